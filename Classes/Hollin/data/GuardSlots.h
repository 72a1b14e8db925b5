#pragma once
// GuardSlots: the rules of the five guard-tower slots of the save record, which decide the towers a
// battle offers: a slot is locked (-1), empty (0) or holds a tower id, and an id stands in at most one
// slot. It works on five bytes the caller owns; the record's slots change only through it
// (PlayerInfo::placeTowerInSlot, swapTowerSlots). Made on read-only bytes it only reads them: place and
// swap refuse.

#include "base/GEGeometry.h"

#include <cstdint>

class GuardSlots {
public:
    static constexpr int kCount = 5;
    static constexpr int8_t kLocked = -1;
    static constexpr int8_t kEmpty = 0;

    explicit GuardSlots(int8_t* bytes) : m_bytes(bytes), m_writable(bytes) {}
    explicit GuardSlots(const int8_t* bytes) : m_bytes(bytes) {}

    // The byte of slot 0..4; kEmpty for an index outside.
    int8_t get(int index) const;
    bool isLocked(int index) const { return get(index) == kLocked; }
    // The tower id in slot 0..4 when the slot holds one (an id 1..126); 0 otherwise.
    int towerAt(int index) const;
    // Some slot holds the tower `id`.
    bool contains(int id) const;

    // Slot `index` takes `id` (a tower, or kEmpty / kLocked), whatever it held. False, nothing changed:
    // an index outside 0..4, or a tower id that another slot already holds. Locked slots are not
    // looked at: callers refuse them before. False on read-only bytes.
    bool place(int index, int id);
    // Exchanges two slots; false for the same slot, an index outside 0..4 or read-only bytes.
    bool swap(int a, int b);

    // Whether the point `r` (relative to the node holding a picture) falls on a picture of `size` at
    // `picturePosition` (its centre) in that node: left and bottom edges are outside, right and top
    // edges inside, so that neighbouring pictures never both take a touch on their common edge.
    static bool hitsPicture(const ge::GEPoint& r, const ge::GEPoint& picturePosition, const ge::GESize& size);

private:
    static bool isIndex(int index) { return index >= 0 && index < kCount; }

    const int8_t* m_bytes;
    int8_t* m_writable = nullptr;
};
