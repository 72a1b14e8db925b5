/*
 * Raises the pause flag, which update reads before it moves the objects.
 */
#include "Battlefield.h"

void Battlefield::showNoCrystalsDialog() {
    m_paused = true;
}
