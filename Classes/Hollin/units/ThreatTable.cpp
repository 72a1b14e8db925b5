#include "units/ThreatTable.h"

#include <algorithm>

namespace {

constexpr size_t kFirstSlots = 8;

} // namespace

size_t ThreatTable::home(int id) const {
    return static_cast<size_t>((static_cast<uint32_t>(id) * 2654435769u) >> m_shift);
}

size_t ThreatTable::slotOf(int id) const {
    const size_t mask = m_slots.size() - 1;
    size_t slot = home(id);
    while (m_slots[slot] != 0 && m_entries[m_slots[slot] - 1].id != id) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

void ThreatTable::grow() {
    const size_t size = std::max(kFirstSlots, m_slots.size() * 2);
    int bits = 0;
    while ((size_t{1} << bits) < size) {
        ++bits;
    }
    m_shift = 32 - bits;
    m_slots.assign(size, 0);
    const size_t mask = size - 1;
    for (size_t pos = 0; pos < m_entries.size(); ++pos) {
        size_t slot = home(m_entries[pos].id);
        while (m_slots[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        m_slots[slot] = static_cast<uint32_t>(pos + 1);
    }
}

void ThreatTable::add(int id, int threat) {
    size_t slot = m_slots.empty() ? 0 : slotOf(id);
    const bool isNew = m_slots.empty() || m_slots[slot] == 0;
    if (isNew) {
        if ((m_entries.size() + 1) * 2 > m_slots.size()) {
            grow();
            slot = slotOf(id);
        }
        m_entries.push_back({id, 0, 0});
        m_slots[slot] = static_cast<uint32_t>(m_entries.size());
    }
    const int pos = static_cast<int>(m_slots[slot] - 1);
    Entry& entry = m_entries[static_cast<size_t>(pos)];
    const int old = entry.threat;
    entry.threat = old + threat;
    if (isNew || entry.threat > old) {
        entry.key = ++m_tick;
    } else if (entry.threat < old) {
        entry.key = -++m_tick;
    } else {
        return;
    }
    m_sortedStale = true;
    if (m_topStale) {
        return;
    }
    if (m_top == -1) {
        m_top = pos;
    } else if (pos == m_top) {
        // A first entry that rises stays first; one that falls may not.
        m_topStale = entry.threat < old;
    } else if (before(entry, m_entries[static_cast<size_t>(m_top)])) {
        m_top = pos;
    }
}

bool ThreatTable::find(int id, int* threat) const {
    if (m_entries.empty()) {
        return false;
    }
    const uint32_t at = m_slots[slotOf(id)];
    if (at == 0) {
        return false;
    }
    *threat = m_entries[at - 1].threat;
    return true;
}

void ThreatTable::remove(int id) {
    if (m_entries.empty()) {
        return;
    }
    size_t slot = slotOf(id);
    if (m_slots[slot] == 0) {
        return;
    }
    const int pos = static_cast<int>(m_slots[slot] - 1);
    // Backward-shift deletion: later slots of the probe run whose home is not between the freed slot
    // and themselves move up into it, so that no look-up stops short.
    const size_t mask = m_slots.size() - 1;
    size_t next = slot;
    for (;;) {
        next = (next + 1) & mask;
        if (m_slots[next] == 0) {
            break;
        }
        const size_t wanted = home(m_entries[m_slots[next] - 1].id);
        const bool stays = slot <= next ? (slot < wanted && wanted <= next) : (slot < wanted || wanted <= next);
        if (!stays) {
            m_slots[slot] = m_slots[next];
            slot = next;
        }
    }
    m_slots[slot] = 0;
    // The last entry fills the hole.
    const int last = static_cast<int>(m_entries.size()) - 1;
    if (pos != last) {
        m_entries[static_cast<size_t>(pos)] = m_entries[static_cast<size_t>(last)];
        m_slots[slotOf(m_entries[static_cast<size_t>(pos)].id)] = static_cast<uint32_t>(pos + 1);
    }
    m_entries.pop_back();
    m_sortedStale = true;
    if (m_entries.empty()) {
        m_top = -1;
        m_topStale = false;
    } else if (!m_topStale) {
        if (m_top == pos) {
            m_topStale = true;
        } else if (m_top == last) {
            m_top = pos;
        }
    }
}

void ThreatTable::clear() {
    m_entries.clear();
    std::fill(m_slots.begin(), m_slots.end(), 0u);
    m_top = -1;
    m_topStale = false;
    m_sorted.clear();
    m_sortedStale = false;
}

const ThreatTable::Entry* ThreatTable::top() const {
    if (m_entries.empty()) {
        return nullptr;
    }
    if (m_topStale) {
        int best = 0;
        for (int pos = 1; pos < static_cast<int>(m_entries.size()); ++pos) {
            if (before(m_entries[static_cast<size_t>(pos)], m_entries[static_cast<size_t>(best)])) {
                best = pos;
            }
        }
        m_top = best;
        m_topStale = false;
    }
    return &m_entries[static_cast<size_t>(m_top)];
}

int ThreatTable::topId() const {
    const Entry* first = top();
    return first != nullptr ? first->id : -1;
}

int ThreatTable::topThreat() const {
    const Entry* first = top();
    return first != nullptr ? first->threat : 0;
}

const std::vector<ThreatTable::Enmity>& ThreatTable::sorted() const {
    if (m_sortedStale) {
        std::vector<Entry> order(m_entries);
        std::sort(order.begin(), order.end(), before);
        m_sorted.clear();
        for (const Entry& entry : order) {
            m_sorted.push_back({entry.id, entry.threat});
        }
        m_sortedStale = false;
    }
    return m_sorted;
}
