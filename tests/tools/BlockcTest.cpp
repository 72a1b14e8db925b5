// blockc: the text grid becomes the binary block file the game reads; malformed grids are refused.
#include "../content/ContentTestSupport.h"

#include "TestSupport.h"
#include "world/BlockGrid.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compiles a 20 by 30 grid and checks the result twice: as raw bytes for size and header, then
// through BlockGrid, so that the tool and the reader must agree on the layout.
TEST(Blockc, CompilesTheTextGridIntoLittleEndianCountsAndOneBytePerCell) {
    testsupport::TempDir dir;
    std::string text = "; two fords\n\n";
    for (int row = 0; row < 20; ++row) {
        std::string line(30, '.');
        if (row == 0) {
            // The marks sit in three corners, so a flipped or transposed grid fails the lookups
            // below.
            line[0] = '#';
            line[29] = 'x';
        }
        if (row == 19) {
            line[29] = '7';
        }
        // Odd rows end in CRLF. A carriage return kept as a cell would make those rows 31 wide
        // beside rows of 30.
        text += line + (row % 2 ? "\r\n" : "\n");
    }
    const std::string source = dir.write("a.block.grid", text);
    const std::string output = dir.path() + "a.block";
    std::string log;
    ASSERT_EQ(contenttest::runTool(VEXHOLD_BLOCKC, {source, output}, &log), 0) << log;
    const std::string bytes = testsupport::readFile(output);
    ASSERT_EQ(bytes.size(), 20u * 30u + 8u);
    // Row count 20 is 0x14 and column count 30 is 0x1e, low byte first. The explicit length 8
    // keeps the zero bytes, at which a plain literal would be cut.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x14\0\0\0\x1e\0\0\0", 8));

    BlockGrid grid;
    ASSERT_TRUE(grid.loadFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    // The first text row is the top of the world: y 479.9 falls in row 0, y 0.5 in row 19.
    EXPECT_EQ(grid.cellAt(ge::GEPoint(0.0f, 479.9f)), 1);
    EXPECT_EQ(grid.cellAt(ge::GEPoint(799.0f, 479.0f)), -1);
    EXPECT_EQ(grid.cellAt(ge::GEPoint(799.0f, 0.5f)), 7);
    EXPECT_EQ(grid.cellAt(ge::GEPoint(400.0f, 240.0f)), 0);
}

TEST(Blockc, RefusesRaggedRowsUnknownCellsAndEmptyGrids) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"ragged", "...\n..\n", "row of 2 cells, the first row has 3"},
        {"unknown cell", "..?\n", "cell 3 is '?'"},
        {"only comments", "; nothing\n", "0 rows"},
        {"too wide", std::string(1001, '.') + "\n", "1 rows of 1001 cells"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string source = dir.write("bad.block.grid", c.text);
        std::string log;
        EXPECT_EQ(contenttest::runTool(VEXHOLD_BLOCKC, {source, dir.path() + "bad.block"}, &log), 1);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        // A refused grid must leave no bytes at the output path.
        EXPECT_TRUE(testsupport::readFile(dir.path() + "bad.block").empty());
    }
}

} // namespace
