// The guard-slot rules on five bytes: placing and swapping over a table of slot contents, a seeded run
// of random moves that keeps every tower in at most one slot, and the edges of the picture hit test.
#include "data/GuardSlots.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace {

using Bytes = std::array<int8_t, 5>;

// Each row gets its own five bytes, makes one move and compares both the returned verdict and the
// whole array, so a refused move that still wrote a byte would fail. Swapping slots 0 and 3 of {1,
// 0, 0, 2, 0} must give {2, 0, 0, 1, 0}; placing 7 in slot 3 while slot 1 holds it must return
// false.
TEST(GuardSlotsTest, PlaceAndSwapKeepATowerInOneSlot) {
    enum Op { kPlace, kSwap };
    struct Case {
        const char* what;
        Bytes before;
        Op op;
        int a;
        int b; // the id placed, or the second slot swapped
        bool done;
        Bytes after;
    } const cases[] = {
        {"a tower into an empty slot", {0, 0, 0, 0, 0}, kPlace, 2, 7, true, {0, 0, 7, 0, 0}},
        {"a tower over another", {3, 0, 0, 0, 0}, kPlace, 0, 7, true, {7, 0, 0, 0, 0}},
        {"a tower already in a slot", {0, 7, 0, 0, 0}, kPlace, 3, 7, false, {0, 7, 0, 0, 0}},
        {"the same tower onto its own slot", {0, 7, 0, 0, 0}, kPlace, 1, 7, false, {0, 7, 0, 0, 0}},
        {"emptying a slot", {0, 7, 0, 0, 0}, kPlace, 1, 0, true, {0, 0, 0, 0, 0}},
        {"locking a slot", {0, 7, 0, 0, 0}, kPlace, 4, -1, true, {0, 7, 0, 0, -1}},
        {"an id past the last tower", {0, 0, 0, 0, 0}, kPlace, 0, 127, false, {0, 0, 0, 0, 0}},
        {"a slot past the fifth", {0, 0, 0, 0, 0}, kPlace, 5, 7, false, {0, 0, 0, 0, 0}},
        {"a slot before the first", {0, 0, 0, 0, 0}, kPlace, -1, 7, false, {0, 0, 0, 0, 0}},
        {"swapping two towers", {1, 0, 0, 2, 0}, kSwap, 0, 3, true, {2, 0, 0, 1, 0}},
        {"swapping onto an empty slot", {1, 0, 0, 0, 0}, kSwap, 0, 4, true, {0, 0, 0, 0, 1}},
        {"swapping a slot with itself", {1, 0, 0, 0, 0}, kSwap, 0, 0, false, {1, 0, 0, 0, 0}},
        {"swapping past the fifth", {1, 0, 0, 0, 0}, kSwap, 0, 5, false, {1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // GuardSlots works directly on the bytes it is given, so the constant row is copied first
        // and the copy is what the last check reads.
        Bytes bytes = c.before;
        GuardSlots slots(bytes.data());
        EXPECT_EQ(c.op == kPlace ? slots.place(c.a, c.b) : slots.swap(c.a, c.b), c.done);
        EXPECT_EQ(bytes, c.after);
    }
}

TEST(GuardSlotsTest, ReadingSlotsSeesOnlyTowerIds) {
    Bytes bytes = {-1, 0, 126, 1, 0};
    const GuardSlots slots(bytes.data());
    // The locked slot 0 (-1) reads as tower 0, the same as an empty one; isLocked is what tells
    // the two apart.
    const int towers[5] = {0, 0, 126, 1, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(slots.towerAt(i), towers[i]) << "slot " << i;
    }
    EXPECT_TRUE(slots.isLocked(0));
    EXPECT_FALSE(slots.isLocked(5)) << "outside the slots";
    EXPECT_EQ(slots.towerAt(7), 0);
    // 126 is the highest id a slot takes, as the table above has 127 refused.
    EXPECT_TRUE(slots.contains(126));
    EXPECT_FALSE(slots.contains(0)) << "empty is no tower";
    EXPECT_FALSE(slots.contains(-1)) << "locked is no tower";

    // Made on read-only bytes (the record as it is read), the rules only read.
    const Bytes kept = bytes;
    // The cast picks the read-only constructor; bytes itself is writable, so without it the moves
    // below would be carried out.
    GuardSlots reader(static_cast<const int8_t*>(bytes.data()));
    EXPECT_EQ(reader.towerAt(2), 126);
    // Both moves would be legal on writable bytes: slot 1 is empty and tower 5 stands nowhere, and
    // slots 2 and 3 hold different towers. The refusal therefore comes from the read-only bytes
    // alone.
    EXPECT_FALSE(reader.place(1, 5));
    EXPECT_FALSE(reader.swap(2, 3));
    EXPECT_EQ(bytes, kept);
}

TEST(GuardSlotsTest, RandomMovesNeverPutATowerInTwoSlots) {
    // The fixed seed makes a failing move number come up again on the next run.
    std::mt19937 rolls(37);
    Bytes bytes = {0, 0, 0, -1, 0};
    GuardSlots slots(bytes.data());
    for (int move = 0; move < 2000; ++move) {
        // The remainder runs from 0 to 5, one past the last slot, so refused moves are mixed in
        // with the legal ones.
        const int a = static_cast<int>(rolls() % 6);
        if (rolls() % 2 == 0) {
            slots.place(a, static_cast<int>(rolls() % 6));
        } else {
            slots.swap(a, static_cast<int>(rolls() % 6));
        }
        for (int i = 0; i < 5; ++i) {
            for (int j = i + 1; j < 5; ++j) {
                // Only positive bytes count as towers: 0 and -1 may stand in several slots at
                // once, as the four zeros at the start do.
                ASSERT_FALSE(bytes[i] > 0 && bytes[i] == bytes[j]) << "move " << move << ": slots " << i << ", " << j;
            }
        }
    }
}

TEST(GuardSlotsTest, TheHitTestTakesRightAndTopEdgesOnly) {
    const ge::GEPoint centre(10.0f, 20.0f);
    const ge::GESize size(30.0f, 40.0f); // edges at x -5 and 25, y 0 and 40
    struct Case {
        float x;
        float y;
        bool hit;
    } const cases[] = {
        {10, 20, true},   {-5, 20, false}, {-4.9f, 20, true},  {25, 20, true}, {25.1f, 20, false}, {10, 0, false},
        {10, 0.1f, true}, {10, 40, true},  {10, 40.1f, false}, {25, 40, true}, {-5, 0, false},
    };
    for (const Case& c : cases) {
        // A point hits when -5 < x <= 25 and 0 < y <= 40. The corner (25, 40) is therefore inside
        // and (-5, 0) outside, and a point on an edge shared by two pictures belongs to only one
        // of them.
        EXPECT_EQ(GuardSlots::hitsPicture(ge::GEPoint(c.x, c.y), centre, size), c.hit) << c.x << "," << c.y;
    }
}

} // namespace
