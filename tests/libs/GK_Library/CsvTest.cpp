/*
 * Parses CSV text from memory and from an asset file and checks how it is split into a header,
 * rows and cells. The first line becomes the header and later lines become rows, which need not be
 * equally long. Cells are addressed by column, then row, and a place outside the table reads as an
 * empty string.
 */
#include "Csv.h"

#include "LogCapture.h"
#include "MemFile.h"
#include "TestSupport.h"
#include "base/GEFileUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

GK::CSV parseText(const std::string& text) {
    GK::CSV table;
    GK::MemFile file;
    EXPECT_TRUE(file.open("table.csv", GK::kAssetFileFlags, static_cast<uint32_t>(text.size()), 512, text.data()));
    EXPECT_TRUE(table.parse(file));
    return table;
}

// CRLF, LF and a lone CR each end a line, and the last line needs none. A comma at the very end
// adds no cell, so "a, b,," gives three cells, the third from between the two commas.
TEST(CSV, HeaderRowsQuotesAndLineEndings) {
    GK::CSV table = parseText("wave,unit,count\r\n"
                              "id,\"x, \"\"quoted\"\" y\",3\r\n"
                              "\r\n"
                              "a, b,,\n"
                              "\"\",last\r"
                              "tail");
    EXPECT_EQ(table.getHeader(), (std::vector<std::string>{"wave", "unit", "count"}));
    ASSERT_EQ(table.getRowCount(), 5u);
    EXPECT_EQ(table.getRow(0), (std::vector<std::string>{"id", "x, \"quoted\" y", "3"}));
    EXPECT_TRUE(table.getRow(1).empty()) << "an empty line is an empty row";
    EXPECT_EQ(table.getRow(2), (std::vector<std::string>{"a", " b", ""})) << "blanks stay; no empty last cell";
    EXPECT_EQ(table.getRow(3), (std::vector<std::string>{"", "last"}));
    EXPECT_EQ(table.getRow(4), (std::vector<std::string>{"tail"}));

    EXPECT_EQ(table.getCell(1, 0), "x, \"quoted\" y");
    EXPECT_EQ(table.getCell(0, 1), "");
    EXPECT_EQ(table.getCell(3, 2), "") << "a column past the row's cells";
    EXPECT_EQ(table.getCell(0, 99), "");
}

TEST(CSV, HeaderOnlyFileHasNoRows) {
    GK::CSV table = parseText("a,b\n");
    EXPECT_EQ(table.getHeader().size(), 2u);
    EXPECT_EQ(table.getRowCount(), 0u);
    EXPECT_EQ(table.getCell(0, 0), "");
}

// The open quote takes the rest of its line, "abc,def", as one cell; parsing then resumes just
// after the quote, so abc and def come again as cells of their own.
TEST(CSV, UnterminatedQuoteIsLoggedAndTheRestOfTheLineReappears) {
    gktest::LogCapture capture;
    GK::CSV table = parseText("h\n1,\"abc,def\n2,ok");
    EXPECT_EQ(capture.countContaining("ERR", ">>ERR:Invalid quotation! ([CSV]"), 1u) << capture.all();
    EXPECT_NE(capture.all().find("<parseToken>"), std::string::npos);
    ASSERT_EQ(table.getRowCount(), 2u);
    EXPECT_EQ(table.getRow(0), (std::vector<std::string>{"1", "abc,def", "abc", "def"}));
    EXPECT_EQ(table.getRow(1), (std::vector<std::string>{"2", "ok"})) << "the next line is read normally";
}

TEST(CSV, ParseTokenSpans) {
    GK::CSV table;
    std::string cell;
    // The result is the index of the comma that ends the cell, counted in the raw text with its
    // quotes. Starting at the end of the text gives -1 and clears the cell.
    EXPECT_EQ(table.parseToken("ab,c", 0, cell), 2);
    EXPECT_EQ(cell, "ab");
    EXPECT_EQ(table.parseToken("\"a\"\"b\",c", 0, cell), 6);
    EXPECT_EQ(cell, "a\"b");
    EXPECT_EQ(table.parseToken("ab", 2, cell), -1);
    EXPECT_EQ(cell, "");
}

TEST(CSV, LoadReadsTheAssetAndAppends) {
    testsupport::TempDir root;
    root.write("gate/campaign/waves.csv", "time,unit\n0,orc\n");
    ge::GEFileUtils::sharedFileUtils()->setResourceRoot(root.path());
    GK::CSV table;
    ASSERT_TRUE(table.load("gate/campaign/waves.csv"));
    // A second load adds to the table: the header grows from two names to four, and each load
    // brings one row.
    ASSERT_TRUE(table.load("gate/campaign/waves.csv"));
    EXPECT_EQ(table.getHeader(), (std::vector<std::string>{"time", "unit", "time", "unit"}));
    EXPECT_EQ(table.getRowCount(), 2u);

    ge::GEFileUtils::setPopupNotify(false);
    gktest::LogCapture capture;
    EXPECT_FALSE(table.load("gate/campaign/missing.csv"));
    EXPECT_EQ(capture.count("ERR"), 1u);
    ge::GEFileUtils::purgeFileUtils();
}

} // namespace
