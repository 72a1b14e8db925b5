/*
 * Removal searches linearly, ignores an unknown AI, and fills the gap from the end.
 */
#include "units/SpreadTakers.h"

#include <algorithm>

void SpreadTakers::remove(AI* ai) {
    auto found = std::find(m_ais.begin(), m_ais.end(), ai);
    if (found == m_ais.end()) {
        return;
    }
    *found = m_ais.back();
    m_ais.pop_back();
}
