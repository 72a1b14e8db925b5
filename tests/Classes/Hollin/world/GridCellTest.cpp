// A grid cell against an ordered set over seeded runs of filings and removals, ids filed twice and
// removed when absent among them: after every change the ids must read in the same ascending order
// and every probed id must be counted alike.
#include "world/GridCell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

struct CellRun {
    const char* name;
    uint32_t seed;
    int ids;        // ids drawn from -ids/2 to ids/2
    int eraseEvery; // one in that many changes takes an id out
};

TEST(GridCellTest, ReadsLikeAnOrderedSetAfterEveryChange) {
    const CellRun runs[] = {
        {"few ids, each filed many times", 3u, 5, 2},
        {"many ids, mostly filed", 9u, 200, 4},
        {"removals as often as filings", 21u, 40, 1},
    };
    for (const CellRun& run : runs) {
        SCOPED_TRACE(run.name);
        GridCell cell;
        std::set<int> model;
        uint32_t state = run.seed;
        auto next = [&state](int below) {
            state = state * 1664525u + 1013904223u;
            return static_cast<int>((state >> 8) % static_cast<uint32_t>(below));
        };
        for (int change = 0; change < 2000; ++change) {
            const int id = next(run.ids + 1) - run.ids / 2;
            if (next(run.eraseEvery + 1) == 0) {
                cell.erase(id);
                model.erase(id);
            } else {
                cell.insert(id);
                model.insert(id);
            }
            ASSERT_EQ(std::vector<int>(cell.begin(), cell.end()), std::vector<int>(model.begin(), model.end()))
                << "change " << change;
            ASSERT_EQ(cell.size(), model.size()) << "change " << change;
            ASSERT_EQ(cell.empty(), model.empty()) << "change " << change;
            for (int probe = -run.ids / 2 - 1; probe <= run.ids / 2 + 1; ++probe) {
                ASSERT_EQ(cell.count(probe), model.count(probe)) << "change " << change << " id " << probe;
            }
        }
        cell.clear();
        EXPECT_TRUE(cell.empty());
        EXPECT_EQ(cell.begin(), cell.end());
    }
}

} // namespace
