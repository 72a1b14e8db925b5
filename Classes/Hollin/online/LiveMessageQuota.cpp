/*
 * Counts accepted messages against two caps; a refused one uses up neither.
 */
#include "online/LiveMessageQuota.h"

#include <cmath>

bool LiveMessageQuota::take(double seconds) {
    if (m_taken >= m_perBattle) {
        return false;
    }
    // Whole clock seconds, not a sliding window: 7.9 and 8.0 count apart.
    const auto second = static_cast<long long>(std::floor(seconds));
    if (second != m_second) {
        m_second = second;
        m_takenThisSecond = 0;
    }
    if (m_takenThisSecond >= m_perSecond) {
        return false;
    }
    ++m_takenThisSecond;
    ++m_taken;
    return true;
}
