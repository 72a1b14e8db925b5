#pragma once
// ThreatTable: the threat list of a unit's AI, a threat per target id. Read in threat order, highest
// first, with equal threats in the order a stable sort after every change would leave them: an entry
// that rises (or is new) goes behind the entries it now equals, one that falls goes in front of them,
// one added 0 stays. Each change costs one probe of an open-addressed array that holds the entries
// themselves (one cache line in the common case, which matters when a hit adds to every unit of a
// camp) and no move; the order is kept as a key per entry (the tick of its last change, negative for a
// fall) and the list is sorted only when it is read whole. The AI owns its table.
// A unit keeps an entry for most units of the other camp, so the tables together grow with the square
// of the units, and a hit's spread touches one entry in each table of a camp: an entry is 12 bytes and
// the array up to three quarters full, which keeps the tables of a large battle about half as big as
// 16-byte entries at most half full would, and more of them in the processor's caches. The ticks are
// 32 bits; when they run out the keys are numbered anew in the same order.

#include <cstddef>
#include <cstdint>
#include <vector>

class ThreatTable {
public:
    struct Enmity {
        int id;
        int threat;
    };

    // The last tick a change may take before the keys are numbered anew.
    static constexpr int32_t kTickLimit = 0x7ffffff0;

    ThreatTable() = default;
    // A table whose ticks end at `tickLimit` (at least 1), which the tests set low to renumber often.
    explicit ThreatTable(int32_t tickLimit) : m_tickLimit(tickLimit < 1 ? 1 : tickLimit) {}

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
        int32_t id;
        int32_t threat;
        int32_t key;
    };

    static bool before(const Entry& a, const Entry& b) {
        return a.threat > b.threat || (a.threat == b.threat && a.key < b.key);
    }
    // The slot of the id, or the empty slot where it would go; the array must not be empty.
    size_t slotOf(int id) const;
    size_t home(int id) const;
    void grow();
    // The next tick; the keys are numbered anew first when the ticks have run out.
    int32_t nextTick();
    // Gives the entries the keys 1, 2, ... (rises) and below them -1, -2, ... (falls) in their order,
    // and the tick the highest of them, so that later rises still come last and falls first.
    void renumber();
    // The first entry, found again after it was removed or fell; null when empty.
    const Entry* top() const;

    // Linear probing; the size is a power of two, at most three quarters full.
    std::vector<Entry> m_slots;
    size_t m_count = 0;
    int m_shift = 32;
    int32_t m_tick = 0;
    int32_t m_tickLimit = kTickLimit;
    // The slot of the first entry (-1: none), searched again when stale, and a copy of that entry
    // (valid while m_top is not -1 and not stale).
    mutable int m_top = -1;
    mutable Entry m_first{0, 0, 0};
    mutable bool m_topStale = false;
    mutable std::vector<Enmity> m_sorted;
    mutable bool m_sortedStale = false;
};
