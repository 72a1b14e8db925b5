// The grid cell of a point: the cells of the field's edges, and no cell for a point outside the field,
// however near, which the formula alone would put in an unrelated cell (another row, the other side).
#include "world/FieldStage.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FieldStageTest, APointHasTheCellItStandsInAndNoneOutsideTheField) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float x;
        float y;
        int cell;
    } cases[] = {
        {0.0f, 0.0f, 0},
        {779.9f, 0.0f, 29},
        {790.0f, 100.0f, 29 + 30 * 4}, // the strip right of 780 belongs to the last column
        {799.9f, 479.9f, 599},
        {0.0f, 479.0f, 30 * 19},
        {-1.0f, 100.0f, -1},  // truncated, it would stand in column 0
        {-30.0f, 100.0f, -1}, // the last column of the row below
        {800.0f, 100.0f, -1}, // the first column of the row above
        {810.0f, 100.0f, -1},
        {100.0f, 480.0f, -1}, // past the last cell
        {100.0f, -1.0f, -1},  // truncated, it would stand in row 0
        {100.0f, -30.0f, -1},
        {nan, 100.0f, -1},
        {100.0f, nan, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        int cell = -2;
        FieldStage::cellIndexOf(c.x, c.y, &cell);
        EXPECT_EQ(cell, c.cell);
    }
}

} // namespace
