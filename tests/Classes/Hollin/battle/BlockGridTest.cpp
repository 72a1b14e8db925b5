/*
 * Checks that a block file loads only with usable counts and exactly matching size, and that a
 * loaded grid answers field points with the right cell. Both tests build their bytes with
 * blockFile; one goes through an encoded file, the other straight through loadFromBytes. Points
 * lie on an 800 x 480 field with y growing upwards, while rows are stored from the top down.
 */
#include "battle/BlockGrid.h"

#include "BattlefieldTestSupport.h"
#include "GameTestData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::string blockFile(int32_t rows, int32_t columns, size_t cellBytes, uint8_t fill = 0) {
    std::string bytes;
    for (int32_t value : {rows, columns}) {
        // Lowest byte first: 30 becomes 1E 00 00 00, so the two counts fill 8 bytes before the
        // cells.
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xFF));
        }
    }
    return bytes + std::string(cellBytes, static_cast<char>(fill));
}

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

TEST(BlockGrid, CellsAreReadTopRowFirstAsSignedBytes) {
    std::string bytes = blockFile(20, 30, 600);
    bytes[8 + 0] = 1;                                 // row 0, column 0
    bytes[8 + 19 * 30 + 29] = static_cast<char>(255); // row 19, column 29
    bytes[8 + 10 * 30 + 15] = 2;
    BlockGrid grid;
    ASSERT_TRUE(grid.loadFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    // The expected row fits (480 - y) / 24 truncated toward zero: 230 gives 10.4, row 10, and 490
    // gives -0.4, still row 0. At 600 the row is -5 and the answer is -1, the same value the 255
    // byte gives as a signed cell.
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

} // namespace
