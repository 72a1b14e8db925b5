// fontgen: a bitmap font describes every glyph inside its page, a character map puts each glyph in
// its cell, and sources the tool cannot honour are refused.
#include "../content/ContentTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using contenttest::Picture;

// The number of pixels of the rectangle whose alpha is above 100.
int opaquePixels(const Picture& picture, int x, int y, int w, int h) {
    // Index 3 of a pixel is its alpha. The threshold leaves out faint edge pixels, and the
    // rectangle is walked as given, without clipping to the picture.
    int count = 0;
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            count += picture.pixel(column, row)[3] > 100 ? 1 : 0;
        }
    }
    return count;
}

// Reads the text description back line by line and holds its rectangles against the page picture
// written by the same run.
TEST(Fontgen, ABitmapFontDescribesEveryGlyphInsideItsPage) {
    testsupport::TempDir dir;
    // The bytes C3 A9 are the UTF-8 form of U+00E9, so two bytes of input must come out as the
    // single id 233.
    const std::string input =
        dir.write("f.fnt.font", "<begin=BitmapFont>\nfont=DejaVuSans\nsize=16\nchars=AB\xC3\xA9\n<end>\n");
    std::string log;
    // One run renders the glyphs once for the description and its page.
    ASSERT_EQ(contenttest::runTool(VEXHOLD_FONTGEN, {input, dir.path() + "f.fnt", dir.path() + "f.png"}, &log), 0)
        << log;
    Picture page;
    ASSERT_TRUE(contenttest::readPicture(dir.path() + "f.png", page));

    std::istringstream lines(testsupport::readFile(dir.path() + "f.fnt"));
    std::string line;
    std::vector<unsigned int> ids;
    int lineHeight = 0;
    int scaleW = 0;
    int scaleH = 0;
    bool pageNamed = false;
    while (std::getline(lines, line)) {
        // The %*d field is matched but neither stored nor counted, so a full match returns 3, not
        // 4.
        if (std::sscanf(line.c_str(), "common lineHeight=%d base=%*d scaleW=%d scaleH=%d", &lineHeight, &scaleW,
                        &scaleH) == 3) {
            continue;
        }
        // Once the page line has been seen the flag stays true, whatever lines follow.
        pageNamed = pageNamed || line == "page id=0 file=\"f.png\"";
        unsigned int id = 0;
        int x = 0, y = 0, w = 0, h = 0, xAdvance = 0;
        // Six stored fields make a full match, as the two offsets are skipped. A line starting
        // with "chars" fails at its "s" and is passed over.
        if (std::sscanf(line.c_str(), "char id=%u x=%d y=%d width=%d height=%d xoffset=%*d yoffset=%*d xadvance=%d",
                        &id, &x, &y, &w, &h, &xAdvance) == 6) {
            SCOPED_TRACE(line);
            ids.push_back(id);
            EXPECT_GT(xAdvance, 0);
            // The right and bottom edges are exclusive, so a rectangle may end exactly at the
            // page's width or height.
            EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= page.width && y + h <= page.height);
            // The space, id 32, has no ink to look for.
            if (id != 32) {
                // More than an eighth of the area must be inked: a rectangle of 8 by 12 needs at
                // least 13 such pixels. A rectangle pointing at an empty part of the page fails
                // here.
                EXPECT_GT(opaquePixels(page, x, y, w, h), w * h / 8) << "the glyph's rectangle holds its picture";
            }
        }
    }
    EXPECT_TRUE(pageNamed);
    // The source lists only A, B and U+00E9; the space is added by the tool.
    EXPECT_EQ(ids, (std::vector<unsigned int>{32, 65, 66, 233})) << "a space comes first, then the chars in order";
    EXPECT_GE(lineHeight, 16);
    EXPECT_EQ(scaleW, page.width);
    EXPECT_EQ(scaleH, page.height);
}

// Checks a one-row map cell by cell: ink inside, and empty columns at both edges.
TEST(Fontgen, ACharMapCentresEachGlyphInItsCell) {
    testsupport::TempDir dir;
    // The characters ./0 have the consecutive codes 46, 47 and 48. Three cells of 12 by 18 give
    // the picture of 36 by 18 expected below.
    const std::string input = dir.write("d.png.charmap", "<begin=CharMap>\nfont=DejaVuSans-Bold\nsize=14\n"
                                                         "chars=./0\ncell_width=12\ncell_height=18\n"
                                                         "color=255,200,0\n<end>\n");
    std::string log;
    ASSERT_EQ(contenttest::runTool(VEXHOLD_FONTGEN, {input, dir.path() + "d.png"}, &log), 0) << log;
    Picture map;
    ASSERT_TRUE(contenttest::readPicture(dir.path() + "d.png", map));
    ASSERT_EQ(map.width, 36);
    ASSERT_EQ(map.height, 18);
    for (int cell = 0; cell < 3; ++cell) {
        SCOPED_TRACE(cell);
        EXPECT_GT(opaquePixels(map, cell * 12, 0, 12, 18), 0);
        // Centred: the glyph leaves the cell's outer columns empty on both sides.
        EXPECT_EQ(opaquePixels(map, cell * 12, 0, 1, 18), 0);
        // Column 11 is the last of a 12-pixel cell; for cell 2 that is x = 24 + 11 = 35.
        EXPECT_EQ(opaquePixels(map, cell * 12 + 11, 0, 1, 18), 0);
    }
    // Cell 2 starts at x 24 and holds the zero, cell 0 holds the dot. Cells filled in reverse
    // order would turn this comparison round.
    EXPECT_GT(opaquePixels(map, 24, 0, 12, 18), opaquePixels(map, 0, 0, 12, 18)) << "the zero outweighs the dot";
}

// Each entry gives a label, the source's name and text, the output's name and a part of the
// expected message. Among them, EE 80 80 encodes U+E000, 0123457 skips the 6, and ten cells of 512
// would need 5120 pixels, above the 4096 limit.
TEST(Fontgen, RefusesSpecsItCannotHonour) {
    contenttest::expectToolRefuses(
        VEXHOLD_FONTGEN,
        {
            {"font not installed", "f.fnt.font", "<begin=BitmapFont>\nfont=NoSuchFont-Bold\nsize=12\nchars=A\n<end>\n",
             "f.fnt", "\"NoSuchFont-Bold\" is not installed"},
            {"glyph missing from the font", "f.fnt.font",
             "<begin=BitmapFont>\nfont=DejaVuSans\nsize=12\nchars=A\xEE\x80\x80\n<end>\n", "f.png",
             "no glyph for U+E000"},
            {"a character twice", "f.fnt.font", "<begin=BitmapFont>\nfont=DejaVuSans\nsize=12\nchars=ABA\n<end>\n",
             "f.fnt", "twice"},
            {"cells out of code order", "d.png.charmap",
             "<begin=CharMap>\nfont=DejaVuSans\nsize=12\nchars=0123457\ncell_width=12\ncell_height=16\n<end>\n",
             "d.png", "without gaps"},
            {"cells too small", "d.png.charmap",
             "<begin=CharMap>\nfont=DejaVuSans\nsize=24\nchars=0\ncell_width=4\ncell_height=4\n<end>\n", "d.png",
             "too small"},
            {"cells wider than a picture", "d.png.charmap",
             "<begin=CharMap>\nfont=DejaVuSans\nsize=12\nchars=0123456789\ncell_width=512\ncell_height=16\n<end>\n",
             "d.png", "wider than 4096"},
            {"a font source for a description", "f.fnt.font", "<begin=CharMap>\n<end>\n", "f.fnt", "cannot make"},
        });
}

} // namespace
