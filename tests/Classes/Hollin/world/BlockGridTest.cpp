/*
 * Tests the grid of blocked cells under a battlefield, from its bytes up to the walking built on
 * it. Grids are made in memory as two counts followed by one byte a cell, and loaded from a file
 * or straight from the bytes. On a map with a river and two fords, steps are then asked for one at
 * a time until the goal is reached. The last test keeps a Route between calls, which remembers its
 * way as long as both ends stay in their cells.
 */
#include "world/BlockGrid.h"

#include "BattlefieldTestSupport.h"
#include "GameTestData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The two counts are written low byte first, so 30 becomes 1E 00 00 00, and the cells follow from
// byte 8. The number of cell bytes is given apart from the counts so that a test can make the two
// disagree.
std::string blockFile(int32_t rows, int32_t columns, size_t cellBytes, uint8_t fill = 0) {
    std::string bytes;
    for (int32_t value : {rows, columns}) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xFF));
        }
    }
    return bytes + std::string(cellBytes, static_cast<char>(fill));
}

// The right size is 8 bytes of counts plus rows times columns: 8 + 30 x 40 = 1,208. Some rows
// match in size and must fail for another reason: 1,001 x 1 is over the row limit, -2 x -3 gives
// the 6 cells that are there, and 65,536 x 65,536 wraps to 0 in 32 bits, just what an empty body
// holds.
TEST(BlockGrid, TheFileMustHoldExactlyRowsTimesColumnsCellsAfterItsCounts) {
    gametest::GameDataFolder data;
    data.install();
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"30 x 40 in 1,208 bytes", blockFile(30, 40, 1200), true},
        {"1,207 bytes", blockFile(30, 40, 1199), false},
        {"1,209 bytes", blockFile(30, 40, 1201), false},
        {"1,001 rows", blockFile(1001, 1, 1001), false},
        {"1,000 rows", blockFile(1000, 1, 1000), true},
        {"0 columns", blockFile(5, 0, 0), false},
        {"negative rows", blockFile(-2, -3, 6), false},
        {"rows x columns past 32 bits", blockFile(65536, 65536, 0), false},
        {"shorter than the counts", std::string("\x01\0\0", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.writeEncoded("gate/test.block", c.bytes);
        BlockGrid grid;
        EXPECT_EQ(grid.load("gate/test.block"), c.loads);
    }
    BlockGrid missing;
    EXPECT_FALSE(missing.load("gate/none.block"));
}

// The grid spans 800 by 480 with y pointing up, while row 0 is the top one. Point (400, 230) lies
// 250 below the top, and 250 / 24 gives row 10, while 400 / 26.67 gives column 15, the cell set to
// 2.
TEST(BlockGrid, CellsAreReadTopRowFirstAsSignedBytes) {
    std::string bytes = blockFile(20, 30, 600);
    bytes[8 + 0] = 1;                                 // row 0, column 0
    // Byte 255 reads as -1, the same answer as for a point outside, so the value alone doesn't
    // tell a stored -1 from the outside.
    bytes[8 + 19 * 30 + 29] = static_cast<char>(255); // row 19, column 29
    bytes[8 + 10 * 30 + 15] = 2;
    BlockGrid grid;
    ASSERT_TRUE(grid.loadFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    struct Case {
        float x, y;
        int value;
    } cases[] = {
        {0.0f, 479.9f, 1},   {799.0f, 0.5f, -1},  {800.0f, 240.0f, -1}, {-27.0f, 240.0f, -1}, {400.0f, 230.0f, 2},
        {400.0f, 479.0f, 0}, {400.0f, 490.0f, 0}, {400.0f, 600.0f, -1}, {400.0f, -1.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(grid.cellAt(ge::GEPoint(c.x, c.y)), c.value);
    }
    EXPECT_FLOAT_EQ(grid.getCellWidth(), 800.0f / 30.0f);
    EXPECT_FLOAT_EQ(grid.getCellHeight(), 24.0f);
}

// A grid drawn as text, top row first: '#' blocked (1), '.' open.
BlockGrid gridOf(const std::vector<std::string>& rows) {
    // The column count comes from the first row, so there must be at least one row and all must be
    // equally long, or the size no longer fits the counts. No cell bytes are asked for here
    // because the loop adds them.
    std::string bytes = blockFile(static_cast<int32_t>(rows.size()), static_cast<int32_t>(rows[0].size()), 0);
    for (const std::string& row : rows) {
        for (char cell : row) {
            bytes.push_back(cell == '#' ? 1 : 0);
        }
    }
    BlockGrid grid;
    // EXPECT is used because ASSERT returns without a value, which a function returning a grid
    // can't do.
    EXPECT_TRUE(grid.loadFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    return grid;
}

// Level 1-1's ground: a river across the middle (rows 8 and 9, y 240 to 288) with a ford at columns 7-11
// (x 187 to 320) and one at columns 22-26 (x 587 to 720).
const std::vector<std::string> kRiver = {
    "..............................", "..............................", "..............................",
    "..............................", "..............................", "..............................",
    "..............................", "..............................", "#######.....##########.....###",
    "#######.....##########.....###", "..............................", "..............................",
    "..............................", "..............................", "..............................",
    "..............................", "..............................", "..............................",
    "..............................", "..............................",
};

TEST(BlockGrid, AWalkerCrossesTheRiverAtAFordAndGoesStraightWhereNothingBlocks) {
    const BlockGrid grid = gridOf(kRiver);
    struct Case {
        const char* name;
        ge::GEPoint from, to;
        float fordLeft, fordRight; // where the way crosses the river; equal when it goes straight
    } cases[] = {
        {"along the south bank", {100, 150}, {700, 180}, 0, 0},
        {"across the west ford", {250, 150}, {250, 400}, 0, 0},
        {"south to north, nearer the west ford", {400, 150}, {400, 350}, 186.0f, 320.0f},
        {"north to south, nearer the east ford", {560, 400}, {500, 100}, 586.0f, 720.0f},
        {"out of the water, then over a ford", {400, 264}, {400, 350}, 186.0f, 320.0f},
        {"beside the rocks, round by the east ford", {770, 120}, {770, 400}, 586.0f, 720.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ge::GEPoint at = c.from;
        int legs = 0;
        // With equal edges there is no ford to look for, so these rows count as crossed from the
        // start.
        bool crossedAtTheFord = c.fordLeft == c.fordRight;
        // The cap of 8 legs ends the walk if the steps never reach the goal; the check after the
        // loop then fails instead of the test hanging.
        while (!at.equals(c.to) && legs < 8) {
            const ge::GEPoint next = grid.nextStepToward(at, c.to);
            EXPECT_TRUE(grid.isLineOpen(at, next)) << "leg " << legs << " to " << next.x << ", " << next.y;
            // Where the leg passes the river's rows, it passes them inside the ford.
            for (float t = 0.0f; t <= 1.0f; t += 0.01f) {
                // The leg is sampled at steps of a hundredth. One sample within the river's rows
                // and between the ford's edges is enough, as isLineOpen has already checked that
                // the leg touches no blocked cell.
                const float x = at.x + t * (next.x - at.x);
                const float y = at.y + t * (next.y - at.y);
                if (y > 240.0f && y <= 288.0f && x >= c.fordLeft && x <= c.fordRight) {
                    crossedAtTheFord = true;
                }
            }
            at = next;
            ++legs;
        }
        EXPECT_TRUE(at.equals(c.to)) << "the walk ends at its goal";
        EXPECT_EQ(legs == 1, c.fordLeft == c.fordRight) << legs << " legs";
        EXPECT_TRUE(crossedAtTheFord);
    }
}

TEST(BlockGrid, WithNoWayRoundAWalkerGoesStraight) {
    std::vector<std::string> walled = kRiver;
    // Closing one of the river's two rows over the full width shuts both fords.
    walled[8] = std::string(30, '#');
    const BlockGrid grid = gridOf(walled);
    const ge::GEPoint to(400, 350);
    // The goal itself comes back although the line to it is blocked, so a caller can't take a
    // returned step to be open ground.
    EXPECT_TRUE(grid.nextStepToward(ge::GEPoint(400, 150), to).equals(to));
    EXPECT_FALSE(grid.isLineOpen(ge::GEPoint(400, 150), to));
    EXPECT_TRUE(grid.nextStepToward(ge::GEPoint(-50, 150), to).equals(to)) << "from outside the grid";
}

TEST(BlockGrid, ARouteIsWorkedOutAgainOnlyWhenTheWalkerOrTheGoalChangesCell) {
    const BlockGrid grid = gridOf(kRiver);
    BlockGrid::Route route;
    const ge::GEPoint via = route.next(grid, ge::GEPoint(400, 150), ge::GEPoint(400, 350));
    EXPECT_FALSE(via.equals(ge::GEPoint(400, 350)));
    // Both ends move by a point or two but stay in column 15, rows 13 and 5, so the remembered
    // turning point comes back unchanged.
    EXPECT_TRUE(route.next(grid, ge::GEPoint(402, 151), ge::GEPoint(401, 351)).equals(via)) << "the same cells";
    // Straight on once the walker stands at the ford: the moving goal is followed within its cell.
    EXPECT_TRUE(route.next(grid, ge::GEPoint(250, 230), ge::GEPoint(300, 350)).equals(ge::GEPoint(300, 350)));
    // The goal moves from (300, 350) to (303, 352), still in column 11, row 5. On a straight way
    // the answer is the goal as given now, not the one from the call before.
    EXPECT_TRUE(route.next(grid, ge::GEPoint(250, 230), ge::GEPoint(303, 352)).equals(ge::GEPoint(303, 352)));
}

} // namespace
