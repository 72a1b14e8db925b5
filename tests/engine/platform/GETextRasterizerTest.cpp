/*
 * Lays out text with the shared rasterizer, renders the same text into a GEImage and checks that
 * the measured layout and the drawn pixels agree. Text sizes are taken from layouts rather than
 * written as numbers, and the alpha channel shows where glyphs landed: inkOf reduces it to a
 * bounding rectangle, totalInk to a sum that does not depend on position. The rasterizer and the
 * file utilities are shared by the tests, so a test that lends words or sets a resource root
 * undoes that before it ends.
 */
#include "platform/GETextRasterizer.h"

#include "base/GEFileUtils.h"
#include "platform/GEImage.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using ge::GEImage;
using ge::GETextLayout;
using ge::GETextRasterizer;

namespace {

const char* const kFont = "DejaVu Sans";
constexpr int kSize = 20;

// The rectangle of pixels with any ink; empty (left > right) when there is none.
struct Ink {
    // The sides start out crossed, so the first inked pixel sets all four of them through min and
    // max. Without ink, right stays at -1 and left at 1 << 30, which is what empty() detects.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < left; }
};

Ink inkOf(const GEImage& image, int fromRow = 0, int toRow = -1) {
    Ink ink;
    const int width = image.getWidth();
    const int last = toRow < 0 ? image.getHeight() - 1 : toRow;
    for (int y = fromRow; y <= last; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows follow each other without padding at four bytes a pixel, and alpha is the
            // fourth of them.
            if (image.getData()[(y * width + x) * 4 + 3] != 0) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

// A box side of 0 leaves that side to the text. A failed layout is reported here but does not stop
// the calling test, which then goes on with whatever the layout holds.
GETextLayout layoutOf(const char* text, int boxWidth = 0, int boxHeight = 0, int alignment = 0x11) {
    GETextLayout layout;
    EXPECT_TRUE(GETextRasterizer::sharedTextRasterizer()->layoutText(text, kFont, kSize, boxWidth, boxHeight, alignment,
                                                                     &layout));
    return layout;
}

// Takes the alignment as an int so that tables of cases can store it, and hands back the result of
// initWithString for the caller to assert on.
bool render(GEImage& image, const char* text, int width, int height, int alignment, const char* font = kFont) {
    return image.initWithString(text, width, height, static_cast<GEImage::TextAlign>(alignment), font, kSize);
}

} // namespace

TEST(GETextRasterizer, DrawsWhitePremultipliedInkOnTransparentBlack) {
    GEImage image;
    ASSERT_TRUE(render(image, "Hg", 0, 0, GEImage::kAlignCenter));
    GETextLayout layout = layoutOf("Hg");
    // With no box given, the bitmap is as wide as the text and one line high. This holds because
    // the upright "Hg" needs no margins for overhanging ink.
    EXPECT_EQ(image.getWidth(), layout.textWidth);
    EXPECT_EQ(image.getHeight(), layout.lineHeight);
    EXPECT_TRUE(image.hasAlpha());
    EXPECT_TRUE(image.isPremultipliedAlpha());
    EXPECT_EQ(image.getBitsPerComponent(), 8);
    bool opaqueInk = false;
    for (int i = 0; i < image.getWidth() * image.getHeight(); ++i) {
        const unsigned char* p = image.getData() + i * 4;
        // White multiplied by its coverage has three colour bytes equal to alpha: half coverage
        // gives 128, 128, 128, 128 and the background four zeros. The assert ends the test at the
        // first wrong pixel instead of reporting thousands.
        ASSERT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3]) << "pixel " << i;
        opaqueInk = opaqueInk || p[3] == 255;
    }
    // A fully transparent image would pass the loop above, so at least one pixel must be
    // completely covered.
    EXPECT_TRUE(opaqueInk);
    // The descender of "g" reaches below the baseline, inside the line.
    Ink ink = inkOf(image);
    EXPECT_GT(ink.bottom, layout.ascender);
    EXPECT_LT(ink.bottom, layout.lineHeight);
}

TEST(GETextRasterizer, InkMovesWithTheVerticalAndHorizontalAlignment) {
    const int boxWidth = 200;
    const int boxHeight = 100;
    GETextLayout layout = layoutOf("Ab", boxWidth, boxHeight);
    // The spare space is how far the text can travel inside the box. If it were 0, every expected
    // shift below would be 0 and the cases would prove nothing, hence the two asserts.
    const int spareRows = boxHeight - layout.lineHeight;
    const int spareColumns = boxWidth - layout.textWidth;
    ASSERT_GT(spareRows, 0);
    ASSERT_GT(spareColumns, 0);

    GEImage topLeft;
    ASSERT_TRUE(render(topLeft, "Ab", boxWidth, boxHeight, GEImage::kAlignTopLeft));
    EXPECT_EQ(topLeft.getWidth(), boxWidth);
    EXPECT_EQ(topLeft.getHeight(), boxHeight);
    // The top-left drawing is the yardstick for the other alignments. Comparing ink with ink
    // cancels the small gap between the pen position and the first inked pixel.
    const Ink reference = inkOf(topLeft);
    ASSERT_FALSE(reference.empty());
    EXPECT_LT(reference.top, layout.lineHeight);
    EXPECT_LT(reference.left, 3);

    struct Case {
        int alignment;
        int rowShift;
        int columnShift;
    };
    // Centring moves the text by half the spare space, rounded down. If a line took 23 of the 100
    // rows, 77 would be spare: the middle alignments would shift the ink by 38 rows and the bottom
    // ones by 77.
    const Case cases[] = {
        {GEImage::kAlignTop, 0, spareColumns / 2},
        {GEImage::kAlignTopRight, 0, spareColumns},
        {GEImage::kAlignLeft, static_cast<int>(spareRows * 0.5), 0},
        {GEImage::kAlignCenter, static_cast<int>(spareRows * 0.5), spareColumns / 2},
        {GEImage::kAlignRight, static_cast<int>(spareRows * 0.5), spareColumns},
        {GEImage::kAlignBottomLeft, spareRows, 0},
        {GEImage::kAlignBottom, spareRows, spareColumns / 2},
        {GEImage::kAlignBottomRight, spareRows, spareColumns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alignment 0x" << std::hex << c.alignment);
        GEImage image;
        ASSERT_TRUE(render(image, "Ab", boxWidth, boxHeight, c.alignment));
        Ink ink = inkOf(image);
        // Opposite edges must move by the same amount, which shows that the ink was moved whole
        // and not clipped at a side of the box.
        EXPECT_EQ(ink.top - reference.top, c.rowShift);
        EXPECT_EQ(ink.bottom - reference.bottom, c.rowShift);
        EXPECT_EQ(ink.left - reference.left, c.columnShift);
        EXPECT_EQ(ink.right - reference.right, c.columnShift);
    }
}

TEST(GETextRasterizer, LineBreaksMakeLinesOfOneHeightEach) {
    GETextLayout single = layoutOf("a");
    GETextLayout two = layoutOf("a\nb");
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_EQ(two.textHeight, 2 * single.lineHeight);

    GEImage image;
    ASSERT_TRUE(render(image, "a\nb", 0, 0, GEImage::kAlignTopLeft));
    EXPECT_EQ(image.getHeight(), 2 * single.lineHeight);
    EXPECT_EQ(image.getWidth(), two.textWidth);
    // The image is split at the line height: rows 0 to lineHeight - 1 belong to "a", the next
    // lineHeight rows to "b". Ink in both bands means that neither letter was drawn over the
    // other's line.
    Ink first = inkOf(image, 0, single.lineHeight - 1);
    Ink second = inkOf(image, single.lineHeight, 2 * single.lineHeight - 1);
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(second.empty());

    // An empty line in the middle still takes a line.
    EXPECT_EQ(layoutOf("a\n\nb").textHeight, 3 * single.lineHeight);
}

TEST(GETextRasterizer, NarrowWidthWrapsAtSpacesAndMeasuresAsItDraws) {
    GETextLayout hello = layoutOf("hello");
    // Each word fits, both together do not.
    const int boxWidth = std::max(hello.textWidth, layoutOf("world").textWidth) + 4;
    // Guards the premise: if both words fitted on one line, nothing below would test wrapping.
    ASSERT_GT(layoutOf("hello world").textWidth, boxWidth);
    GETextLayout wrapped = layoutOf("hello world", boxWidth);
    ASSERT_EQ(wrapped.lines.size(), 2u);
    EXPECT_EQ(wrapped.lines[0].width, hello.textWidth); // the space at the break is dropped
    EXPECT_EQ(wrapped.lines[1].width, layoutOf("world").textWidth);
    // The bitmap keeps the requested width even though both lines are narrower, while the height,
    // given as 0, grows to the two lines.
    EXPECT_EQ(wrapped.bitmapWidth, boxWidth);
    EXPECT_EQ(wrapped.bitmapHeight, 2 * wrapped.lineHeight);

    GEImage image;
    ASSERT_TRUE(render(image, "hello world", boxWidth, 0, GEImage::kAlignTopLeft));
    EXPECT_EQ(image.getWidth(), wrapped.bitmapWidth);
    EXPECT_EQ(image.getHeight(), wrapped.bitmapHeight);
    Ink first = inkOf(image, 0, wrapped.lineHeight - 1);
    Ink second = inkOf(image, wrapped.lineHeight, image.getHeight() - 1);
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(second.empty());

    // A word longer than the box is cut between characters, never dropped.
    GETextLayout cut = layoutOf("abcdefghij", layoutOf("abc").textWidth);
    // Ten letters in a box as wide as "abc" have no space to break at, so the layout has to cut
    // inside the word.
    EXPECT_GE(cut.lines.size(), 3u);
    size_t glyphs = 0;
    for (const auto& line : cut.lines) {
        EXPECT_LE(line.width, layoutOf("abc").textWidth);
        // A line covers the glyphs from begin up to, but not including, end. Adding up the lengths
        // gives 10 only if the cuts lose no letter and count none twice.
        glyphs += line.end - line.begin;
    }
    EXPECT_EQ(glyphs, 10u);
}

TEST(GETextRasterizer, ChineseTextWrapsAndRendersFromAFallbackFont) {
    const char* text = "你好世界，中文换行"; // nine characters, no spaces
    GETextLayout oneLine = layoutOf(text);
    // The text takes 27 bytes of UTF-8, three per character, so nine glyphs show that characters
    // are counted and not bytes.
    ASSERT_EQ(oneLine.glyphs.size(), 9u);
    // A third of the full width has room for three equal characters, with 2 pixels to spare for
    // rounding. At an advance of 20 the line is 180 wide and the box 62, which holds 60 but not
    // 80.
    const int boxWidth = oneLine.textWidth / 3 + 2;
    GETextLayout wrapped = layoutOf(text, boxWidth);
    EXPECT_GE(wrapped.lines.size(), 3u);
    // Glyph indices count from 0: the four characters before the comma are 0 to 3, so the comma is
    // glyph 4.
    for (const auto& line : wrapped.lines) {
        EXPECT_LE(line.width, boxWidth);
        // "，" never starts a line.
        EXPECT_NE(line.begin, 4u);
    }

    GEImage image;
    ASSERT_TRUE(render(image, text, boxWidth, 0, GEImage::kAlignTopLeft));
    EXPECT_EQ(image.getHeight(), static_cast<int>(wrapped.lines.size()) * wrapped.lineHeight);
    // Bands are checked one by one, since a blank line would go unnoticed in a check of the whole
    // image.
    for (size_t n = 0; n < wrapped.lines.size(); ++n) {
        EXPECT_FALSE(inkOf(image, n * wrapped.lineHeight, (n + 1) * wrapped.lineHeight - 1).empty()) << "line " << n;
    }
    // DejaVu has no ideographs: real glyphs come from another font, so two characters differ (the
    // missing-glyph box would look the same for both).
    GEImage ni;
    GEImage hao;
    ASSERT_TRUE(render(ni, "你", 0, 0, GEImage::kAlignTopLeft));
    ASSERT_TRUE(render(hao, "好", 0, 0, GEImage::kAlignTopLeft));
    // Equal sizes make the comparison below one of pixels: buffers of different length would
    // differ whatever was drawn in them.
    ASSERT_EQ(ni.getWidth() * ni.getHeight(), hao.getWidth() * hao.getHeight());
    EXPECT_NE(std::vector<unsigned char>(ni.getData(), ni.getData() + ni.getWidth() * ni.getHeight() * 4),
              std::vector<unsigned char>(hao.getData(), hao.getData() + hao.getWidth() * hao.getHeight() * 4));
}

TEST(GETextRasterizer, ChineseLinesKeepTheWordsLentToTheRasterizerWhole) {
    GETextRasterizer* rasterizer = GETextRasterizer::sharedTextRasterizer();
    const char* text = "我们的水晶很多"; // "水晶", crystal, at the fourth and fifth characters
    GETextLayout oneLine = layoutOf(text);
    ASSERT_EQ(oneLine.glyphs.size(), 7u);
    // Room for four characters: without words the line breaks inside "水晶".
    const int boxWidth = oneLine.glyphs[0].advance * 4 + 1;
    // Lays the text out anew on each call, so it reflects the words lent at that moment, and
    // returns how many characters the first line holds. Both ways of breaking give two lines: four
    // characters and three, or three and four.
    auto firstLine = [&] {
        GETextLayout layout = layoutOf(text, boxWidth);
        EXPECT_EQ(layout.lines.size(), 2u);
        return layout.lines.empty() ? 0u : layout.lines[0].end - layout.lines[0].begin;
    };
    // The first expectations need a rasterizer without words, which is why the test also hands
    // back an empty list at its end.
    EXPECT_EQ(rasterizer->wordsKeptWhole(), 0u);
    EXPECT_EQ(firstLine(), 4u);
    // The box would take "我们的水", but that splits "水晶". The break moves before the word, leaving
    // three characters on the first line and "水晶很多", exactly four, on the second. "页面" is not in
    // the text and only adds to the count.
    rasterizer->setWordsKeptWhole({"水晶", "页面"});
    EXPECT_EQ(rasterizer->wordsKeptWhole(), 2u);
    EXPECT_EQ(firstLine(), 3u);
    rasterizer->setWordsKeptWhole({});
    EXPECT_EQ(firstLine(), 4u);
}

TEST(GETextRasterizer, UnknownFontNamesFallBackToDejaVu) {
    GETextRasterizer* rasterizer = GETextRasterizer::sharedTextRasterizer();
    // The file found for the known name is the yardstick for the fallbacks: unknown, empty and
    // null names must all give this same path.
    const std::string dejaVu = rasterizer->fontFileForName(kFont);
    EXPECT_NE(dejaVu.find("DejaVuSans.ttf"), std::string::npos) << dejaVu;
    EXPECT_EQ(rasterizer->fontFileForName("MarkerFelt-Wide"), dejaVu);
    EXPECT_EQ(rasterizer->fontFileForName("Arial"), dejaVu);
    EXPECT_EQ(rasterizer->fontFileForName(""), dejaVu);
    EXPECT_EQ(rasterizer->fontFileForName(nullptr), dejaVu);
    // A PostScript name of an installed font is found as itself.
    EXPECT_NE(rasterizer->fontFileForName("DejaVuSans-Bold").find("DejaVuSans-Bold.ttf"), std::string::npos);

    GEImage unknown;
    GEImage known;
    ASSERT_TRUE(render(unknown, "Fallback", 0, 0, GEImage::kAlignCenter, "No Such Font"));
    ASSERT_TRUE(render(known, "Fallback", 0, 0, GEImage::kAlignCenter));
    // The sizes are asserted first because memcmp reads as many bytes as the known image holds; a
    // smaller unknown image would be read past its end.
    ASSERT_EQ(unknown.getWidth(), known.getWidth());
    ASSERT_EQ(unknown.getHeight(), known.getHeight());
    EXPECT_EQ(0, memcmp(unknown.getData(), known.getData(), known.getWidth() * known.getHeight() * 4));
}

TEST(GETextRasterizer, InkOutsideTheAdvanceBoxIsKeptAndTheTextKeepsItsPlace) {
    // An italic face: the hook of the "j" reaches left of the pen, the "f" leans past its advance.
    const char* const italic = "DejaVuSans-Oblique.ttf";
    const int size = 40;
    // Adds up the alpha of all pixels. Two drawings of the same glyphs have equal sums wherever
    // the glyphs stand, and ink cut off at an edge makes the sum smaller.
    auto totalInk = [](const GEImage& image) {
        long total = 0;
        for (int i = 0; i < image.getWidth() * image.getHeight(); ++i) {
            total += image.getData()[i * 4 + 3];
        }
        return total;
    };
    GETextLayout tightLayout;
    ASSERT_TRUE(GETextRasterizer::sharedTextRasterizer()->layoutText("jf", italic, size, 0, 0, GEImage::kAlignCenter,
                                                                     &tightLayout));
    EXPECT_GT(tightLayout.marginX, 0) << "the overhang this case is about";
    EXPECT_EQ(tightLayout.boxWidth, tightLayout.textWidth);
    EXPECT_EQ(tightLayout.boxHeight, tightLayout.lineHeight);
    // The margin is added on both sides: a text 25 wide with a marginX of 3 gives a bitmap of 31
    // columns, with the text box starting at column 3.
    EXPECT_EQ(tightLayout.bitmapWidth, tightLayout.boxWidth + 2 * tightLayout.marginX);
    EXPECT_EQ(tightLayout.bitmapHeight, tightLayout.boxHeight + 2 * tightLayout.marginY);

    GEImage tight;
    GEImage roomy;
    ASSERT_TRUE(tight.initWithString("jf", 0, 0, GEImage::kAlignCenter, italic, size));
    // This box is far larger than the text, so the overhanging ink has room inside it and the
    // drawing can serve as the complete one.
    ASSERT_TRUE(roomy.initWithString("jf", 300, 200, GEImage::kAlignCenter, italic, size));
    EXPECT_EQ(tight.getWidth(), tightLayout.bitmapWidth);
    EXPECT_EQ(tight.getHeight(), tightLayout.bitmapHeight);
    EXPECT_EQ(totalInk(tight), totalInk(roomy));

    // Relative to its box, the ink sits where it does in the roomy box, centred there.
    GETextLayout roomyLayout;
    ASSERT_TRUE(GETextRasterizer::sharedTextRasterizer()->layoutText("jf", italic, size, 300, 200,
                                                                     GEImage::kAlignCenter, &roomyLayout));
    // Overhang that fits inside the box needs no margin, so bitmap and box coincide and the pen
    // position below needs no correction.
    ASSERT_EQ(roomyLayout.marginX, 0);
    const Ink inTight = inkOf(tight);
    const Ink inRoomy = inkOf(roomy);
    // Where the centred text starts: a text 25 wide in the 300 columns begins at column 137.
    const int roomyPen = (300 - roomyLayout.textWidth) / 2;
    // Subtracting the start of the text on both sides leaves the ink's offset from the pen. It may
    // be negative, as for a hook reaching left, and must be the same in both images.
    EXPECT_EQ(inTight.left - tightLayout.marginX, inRoomy.left - roomyPen);
    EXPECT_EQ(inTight.right - tightLayout.marginX, inRoomy.right - roomyPen);
    EXPECT_EQ(inTight.top - tightLayout.marginY, inRoomy.top - roomyLayout.offsetY);
    EXPECT_EQ(inTight.bottom - tightLayout.marginY, inRoomy.bottom - roomyLayout.offsetY);

    // The margins are measured from the glyphs' metrics without rendering them: whatever the font,
    // size and script, the drawn ink fits the measured bitmap.
    struct Case {
        const char* text;
        const char* font;
        int size;
    };
    // The cases vary what the margins depend on: several lines with the overhang on either side, a
    // mix of scripts, a bold slanted face and a very small size.
    const Case cases[] = {
        {"jf\nfj", italic, 13},
        {"Wj\xe6\xb1\x89\xe5\xad\x97j", kFont, 17},
        {"(fy)", "DejaVuSans-BoldOblique.ttf", 31},
        {"AVj", "DejaVuSerif-Italic.ttf", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " in " << c.font << " at " << c.size);
        GEImage fitted;
        GEImage spacious;
        ASSERT_TRUE(fitted.initWithString(c.text, 0, 0, GEImage::kAlignLeft, c.font, c.size));
        ASSERT_TRUE(spacious.initWithString(c.text, 400, 300, GEImage::kAlignCenter, c.font, c.size));
        // Two blank images would have equal sums, so the fitted one must contain some ink. The
        // differing alignments do not matter to the sums.
        EXPECT_GT(totalInk(fitted), 0);
        EXPECT_EQ(totalInk(fitted), totalInk(spacious));
    }
}

TEST(GETextRasterizer, FontFileNamesResolveToTheResourceRootThenToInstalledFiles) {
    GETextRasterizer* rasterizer = GETextRasterizer::sharedTextRasterizer();
    const std::string installed = rasterizer->fontFileForName("DejaVuSans-Oblique.ttf");
    ASSERT_NE(installed.find("/DejaVuSans-Oblique.ttf"), std::string::npos) << installed;
    EXPECT_EQ(rasterizer->fontFileForName("dejavusans-oblique.TTF"), installed) << "letter case aside";

    // The game ships its own font and names it by its file.
    testsupport::TempDir resources;
    // The shipped font is a copy of an installed one under another name, so the returned path
    // alone tells which place was searched successfully.
    const std::string shipped = resources.write("wqy_mh.TTF", testsupport::readFile(installed));
    ge::GEFileUtils::sharedFileUtils()->setResourceRoot(resources.path());
    EXPECT_EQ(rasterizer->fontFileForName("wqy_mh.TTF"), shipped);

    // A file found nowhere falls back as any unknown name does.
    EXPECT_EQ(rasterizer->fontFileForName("NoSuchFont.ttf"), rasterizer->fontFileForName(kFont));
    // Drops the shared file utilities together with the resource root, so that later tests do not
    // look for fonts in this test's folder.
    ge::GEFileUtils::purgeFileUtils();
}

TEST(GETextRasterizer, RefusesWhatCannotBeDrawnAndSurvivesBrokenUtf8) {
    GEImage image;
    EXPECT_FALSE(image.initWithString(nullptr, 0, 0, GEImage::kAlignCenter, kFont, kSize));
    EXPECT_FALSE(image.initWithString("a", 0, 0, GEImage::kAlignCenter, kFont, 0));
    EXPECT_FALSE(image.initWithString("a", 0, 0, GEImage::kAlignCenter, kFont, -4));
    EXPECT_FALSE(image.initWithString("", 0, 0, GEImage::kAlignCenter, kFont, kSize)); // a 0-wide bitmap
    // The same image went through all the refused calls, and none of them left pixels behind.
    EXPECT_EQ(image.getData(), nullptr);

    // An empty text in a box is a transparent box.
    ASSERT_TRUE(image.initWithString("", 16, 8, GEImage::kAlignCenter, kFont, kSize));
    // This also shows that an image whose earlier initialisations failed can still be initialised.
    EXPECT_EQ(image.getWidth(), 16);
    EXPECT_EQ(image.getHeight(), 8);
    EXPECT_TRUE(inkOf(image).empty());

    // Cut and invalid sequences become one replacement glyph each; nothing is read past the text.
    for (const char* broken : {"a\xC3",
                               "\xFF\xFE"
                               "b",
                               "\xE4\xBD", "\xF0\x9F\x98", "\xED\xA0\x80"}) {
        // In the list above, the literal is split before "b" because a hex escape takes in every
        // hex digit that follows: "\xFEb" would be read as a single escape.
        SCOPED_TRACE(broken);
        GEImage text;
        EXPECT_TRUE(text.initWithString(broken, 0, 0, GEImage::kAlignCenter, kFont, kSize));
        EXPECT_GT(text.getWidth(), 0);
    }
    // Neither byte can start a character, so there are two glyphs.
    EXPECT_EQ(layoutOf("\xFF\xFE").glyphs.size(), 2u);
    // The first byte announces three and only two are there. Both bytes get a glyph of their own,
    // so the count is 2 and not 1.
    EXPECT_EQ(layoutOf("\xE4\xBD").glyphs.size(), 2u);
}
