/*
 * Moves a shown integer towards its target, fast while far away and one by one near the end, and
 * ticks as it goes. Each call of step makes one move, whatever time has passed.
 */
#include "hud/ShiftyNumber.h"

#include "app/Sound.h"

#include <cstdlib>

namespace {
int g_tickCounter = 0;
} // namespace

ShiftyNumber::~ShiftyNumber() {
    Sound::destroy(m_sound);
}

void ShiftyNumber::setSound(const std::string& file) {
    // The old sound is owned here, so it goes before its pointer is overwritten.
    Sound::destroy(m_sound);
    m_sound = Sound::create(file);
}

void ShiftyNumber::setValue(int value) {
    m_shown = value;
    m_target = value;
}

int ShiftyNumber::tickCount() {
    return g_tickCounter;
}

void ShiftyNumber::step(float) {
    if (m_shown == m_target) {
        return;
    }
    // Widened: the gap between two ints may not fit one.
    const long long gap = static_cast<long long>(m_target) - m_shown;
    const long long size = std::llabs(gap);
    // Division drops the fraction, so from 0 to 100 the number shows 10, 19, 27 and so on. At a
    // gap of 11 a tenth is still 1; below 10 it would be 0 and the number would stall, hence the
    // single steps.
    if (size >= 11) {
        m_shown = static_cast<int>(m_shown + gap / 10);
    } else if (size >= 3) {
        m_shown += gap > 0 ? 1 : -1;
    } else {
        m_shown = m_target;
    }
    if (m_sound != nullptr) {
        ++g_tickCounter;
        if (g_tickCounter % 2 == 0) {
            m_sound->play(false);
        }
    }
}
