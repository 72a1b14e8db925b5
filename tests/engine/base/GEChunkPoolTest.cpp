/*
 * Checks that GEChunkPool hands out distinct records, reuses returned ones last in, first out with
 * their contents intact, and lays out a chunk's fresh records side by side.
 */
#include "base/GEChunkPool.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using ge::GEChunkPool;

struct Record {
    int value = 0;
    std::vector<int> items;
};

TEST(ChunkPoolTest, RecordsAreDistinctReusedLastGivenFirstAndLaidOutInAddressOrder) {
    GEChunkPool<Record, 4> pool;
    std::vector<Record*> taken;
    for (int i = 0; i < 10; ++i) {
        taken.push_back(pool.take());
        taken.back()->value = i;
    }
    EXPECT_EQ(std::set<Record*>(taken.begin(), taken.end()).size(), taken.size()) << "over three chunks";
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(taken[i], taken[0] + i) << "a chunk hands out its records in address order";
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(taken[i]->value, i) << "no record overlaps another";
    }

    pool.give(taken[2]);
    pool.give(taken[7]);
    EXPECT_EQ(pool.take(), taken[7]);
    Record* again = pool.take();
    EXPECT_EQ(again, taken[2]);
    EXPECT_EQ(again->value, 2) << "a record keeps what its last user left";
    // With 4 records per chunk, ten fill two chunks and the first two places of the third, so the
    // next fresh one is two past record 8.
    EXPECT_EQ(pool.take(), taken[8] + 2) << "then the rest of the last chunk";
}

} // namespace
