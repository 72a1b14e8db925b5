/*
 * Holds two HUD steps with empty bodies, so calling them changes nothing.
 */
#include "Battlefield.h"

void Battlefield::refreshHeroPanel() {}

void Battlefield::setCrystalsLabel(int) {}
