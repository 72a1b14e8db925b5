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
    while (m_slots[slot].key != 0 && m_slots[slot].id != id) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

void ThreatTable::prefetch(int id) const {
    if (!m_slots.empty()) {
        __builtin_prefetch(&m_slots[home(id)], 1);
    }
}

void ThreatTable::grow() {
    const size_t size = std::max(kFirstSlots, m_slots.size() * 2);
    int bits = 0;
    while ((size_t{1} << bits) < size) {
        ++bits;
    }
    std::vector<Entry> old(size, Entry{0, 0, 0});
    old.swap(m_slots);
    m_shift = 32 - bits;
    const size_t mask = size - 1;
    const Entry* first = m_top >= 0 ? &old[static_cast<size_t>(m_top)] : nullptr;
    for (const Entry& entry : old) {
        if (entry.key == 0) {
            continue;
        }
        size_t slot = home(entry.id);
        while (m_slots[slot].key != 0) {
            slot = (slot + 1) & mask;
        }
        m_slots[slot] = entry;
        if (&entry == first) {
            m_top = static_cast<int>(slot);
        }
    }
}

void ThreatTable::add(int id, int threat) {
    size_t slot = m_slots.empty() ? 0 : slotOf(id);
    const bool isNew = m_slots.empty() || m_slots[slot].key == 0;
    if (isNew) {
        if ((m_count + 1) * 4 > m_slots.size() * 3) {
            grow();
            slot = slotOf(id);
        }
        m_slots[slot].id = id;
        m_slots[slot].threat = 0;
        ++m_count;
    }
    Entry& entry = m_slots[slot];
    const int old = entry.threat;
    entry.threat = old + threat;
    if (isNew || entry.threat > old) {
        entry.key = nextTick();
    } else if (entry.threat < old) {
        entry.key = -nextTick();
    } else {
        return;
    }
    m_sortedStale = true;
    if (m_topStale) {
        return;
    }
    // The first entry's threat and key are kept beside the array, so that a change compares with them
    // without reading the first entry's slot (a second cache line for every table a spread changes).
    const int pos = static_cast<int>(slot);
    if (m_top == -1) {
        m_top = pos;
        m_first = entry;
    } else if (pos == m_top) {
        // A first entry that rises stays first; one that falls may not.
        m_topStale = entry.threat < old;
        m_first = entry;
    } else if (before(entry, m_first)) {
        m_top = pos;
        m_first = entry;
    }
}

int32_t ThreatTable::nextTick() {
    if (m_tick >= m_tickLimit) {
        renumber();
    }
    return ++m_tick;
}

void ThreatTable::renumber() {
    // The entry being changed still holds its old key; it takes its new one after this.
    std::vector<Entry*> order;
    order.reserve(m_count);
    for (Entry& entry : m_slots) {
        if (entry.key != 0) {
            order.push_back(&entry);
        }
    }
    std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->key < b->key; });
    const auto firstRise = std::find_if(order.begin(), order.end(), [](const Entry* e) { return e->key > 0; });
    const int32_t falls = static_cast<int32_t>(firstRise - order.begin());
    const int32_t rises = static_cast<int32_t>(order.end() - firstRise);
    // Falls: the most negative key (the latest fall) gets -(rises + falls), the earliest fall -(rises + 1).
    for (int32_t k = 0; k < falls; ++k) {
        order[static_cast<size_t>(k)]->key = -(rises + falls - k);
    }
    for (int32_t k = 0; k < rises; ++k) {
        order[static_cast<size_t>(falls + k)]->key = k + 1;
    }
    m_tick = rises + falls;
    if (m_top >= 0) {
        m_first = m_slots[static_cast<size_t>(m_top)];
    }
}

bool ThreatTable::find(int id, int* threat) const {
    if (m_count == 0) {
        return false;
    }
    const Entry& entry = m_slots[slotOf(id)];
    if (entry.key == 0) {
        return false;
    }
    *threat = entry.threat;
    return true;
}

void ThreatTable::remove(int id) {
    if (m_count == 0) {
        return;
    }
    size_t slot = slotOf(id);
    if (m_slots[slot].key == 0) {
        return;
    }
    if (static_cast<int>(slot) == m_top) {
        m_topStale = true;
    }
    // Backward-shift deletion: later slots of the probe run whose home is not between the freed slot
    // and themselves move up into it, so that no look-up stops short. The first entry's slot follows
    // its entry.
    const size_t mask = m_slots.size() - 1;
    size_t next = slot;
    for (;;) {
        next = (next + 1) & mask;
        if (m_slots[next].key == 0) {
            break;
        }
        const size_t wanted = home(m_slots[next].id);
        const bool stays = slot <= next ? (slot < wanted && wanted <= next) : (slot < wanted || wanted <= next);
        if (!stays) {
            m_slots[slot] = m_slots[next];
            if (static_cast<int>(next) == m_top) {
                m_top = static_cast<int>(slot);
            }
            slot = next;
        }
    }
    m_slots[slot].key = 0;
    --m_count;
    m_sortedStale = true;
    if (m_count == 0) {
        m_top = -1;
        m_topStale = false;
    }
}

void ThreatTable::clear() {
    for (Entry& entry : m_slots) {
        entry.key = 0;
    }
    m_count = 0;
    m_tick = 0;
    m_top = -1;
    m_topStale = false;
    m_sorted.clear();
    m_sortedStale = false;
}

const ThreatTable::Entry* ThreatTable::top() const {
    if (m_count == 0) {
        return nullptr;
    }
    if (m_topStale) {
        // Keys differ within a table, so the order is total and the walk's order does not matter.
        const Entry* best = nullptr;
        for (const Entry& entry : m_slots) {
            if (entry.key != 0 && (best == nullptr || before(entry, *best))) {
                best = &entry;
            }
        }
        m_top = static_cast<int>(best - m_slots.data());
        m_first = *best;
        m_topStale = false;
    }
    return &m_slots[static_cast<size_t>(m_top)];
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
        std::vector<Entry> order;
        order.reserve(m_count);
        for (const Entry& entry : m_slots) {
            if (entry.key != 0) {
                order.push_back(entry);
            }
        }
        std::sort(order.begin(), order.end(), before);
        m_sorted.clear();
        for (const Entry& entry : order) {
            m_sorted.push_back({entry.id, entry.threat});
        }
        m_sortedStale = false;
    }
    return m_sorted;
}
