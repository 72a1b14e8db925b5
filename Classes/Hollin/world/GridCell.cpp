/*
 * Keeps the ids sorted and unique: each operation binary-searches the array, and insert and erase
 * write at the position found, which keeps the order.
 */
#include "world/GridCell.h"

#include <algorithm>

void GridCell::insert(int id) {
    auto at = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    if (at == m_ids.end() || *at != id) {
        m_ids.insert(at, id);
    }
}

void GridCell::erase(int id) {
    auto at = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    if (at != m_ids.end() && *at == id) {
        m_ids.erase(at);
    }
}

size_t GridCell::count(int id) const {
    return std::binary_search(m_ids.begin(), m_ids.end(), id) ? 1 : 0;
}
