#pragma once
// ThreatTable: the threat list of a unit's AI, a threat per target id. Read in threat order, highest
// first, with equal threats in the order a stable sort after every change would leave them: an entry
// that rises (or is new) goes behind the entries it now equals, one that falls goes in front of them,
// one added 0 stays. Each change costs one probe of an open-addressed array that holds the entries
// themselves (one cache line in the common case, which matters when a hit adds to every unit of a
// camp) and no move; the order is kept as a key per entry (the tick of its last change, negative for a
// fall) and the list is sorted only when it is read whole. The AI owns its table.

#include <cstddef>
#include <cstdint>
#include <vector>

class ThreatTable {
public:
    struct Enmity {
        int id;
        int threat;
    };

    // Adds `threat` to the id's entry, making one of threat 0 first when the id has none.
    void add(int id, int threat);
    // Asks the processor for the cache line where the id's entry lives, so that a batch of tables can
    // be fetched before they are changed one after the other.
    void prefetch(int id) const;
    // False when the id has no entry; else true with its threat.
    bool find(int id, int* threat) const;
    void remove(int id);
    void clear();
    bool empty() const { return m_count == 0; }
    size_t size() const { return m_count; }
    // The first entry's id (-1 when empty) and threat (0 when empty).
    int topId() const;
    int topThreat() const;
    // Every entry in order.
    const std::vector<Enmity>& sorted() const;

private:
    // A slot of the array; key 0 marks an empty one (a filled slot's key is never 0, ticks start at 1).
    struct Entry {
        int id;
        int threat;
        int64_t key;
    };

    static bool before(const Entry& a, const Entry& b) {
        return a.threat > b.threat || (a.threat == b.threat && a.key < b.key);
    }
    // The slot of the id, or the empty slot where it would go; the array must not be empty.
    size_t slotOf(int id) const;
    size_t home(int id) const;
    void grow();
    // The first entry, found again after it was removed or fell; null when empty.
    const Entry* top() const;

    // Linear probing; the size is a power of two, at most half full.
    std::vector<Entry> m_slots;
    size_t m_count = 0;
    int m_shift = 32;
    int64_t m_tick = 0;
    // The slot of the first entry (-1: none), searched again when stale.
    mutable int m_top = -1;
    mutable bool m_topStale = false;
    mutable std::vector<Enmity> m_sorted;
    mutable bool m_sortedStale = false;
};
