/*
 * Checks how a bitmap font description turns into glyph, padding, atlas and kerning data, and how
 * the cache behind FNTConfigLoadFile reads, keeps and drops the result. The parsing tests use
 * GEBMFontConfiguration directly, from a file or a literal line. The cache tests load by name and
 * compare pointers, reference counts and the number of hook calls. Relative names resolve in the
 * fixture's temporary directory. Cache, file utils and autorelease pool are shared by the whole
 * process, so the fixture clears them after each test.
 */
#include "text/GEBMFontConfiguration.h"

#include "base/GEAutoreleasePool.h"
#include "base/GEFileUtils.h"
#include "nodes/GEDirector.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ge;

namespace {

// A small description in the shape the font tools write: CRLF line ends, the count lines, a glyph
// with negative offsets, one kerning pair.
const char* const kFont = "info face=\"Digits\" size=32 bold=0 italic=0 padding=2,4,6,8 spacing=1,1\r\n"
                          "common lineHeight=32 base=26 scaleW=256 scaleH=128 pages=1 packed=0\r\n"
                          "page id=0 file=\"font.png\"\r\n"
                          "chars count=2\r\n"
                          "char id=65   x=10    y=20    width=16    height=24    xoffset=-1    yoffset=3    "
                          "xadvance=15    page=0  chnl=15\r\n"
                          "char id=233  x=30.5  y=0     width=8     height=30    xoffset=0     yoffset=-2   "
                          "xadvance=9     page=0  chnl=15\r\n"
                          "kernings count=1\r\n"
                          "kerning first=65  second=86  amount=-2\r\n";

// Takes the text by value, so the caller's copy stays as it is. std::remove moves the kept
// characters forward and returns the new end; erase then cuts off the leftover tail.
std::string withoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Font files on disk are stored with every byte flipped; the hook flips them back and counts reads.
int g_hookReads = 0;
// Works in place: the same buffer goes back and *size is untouched, because flipping bits never
// changes the length.
unsigned char* flippingHook(const char*, unsigned char* data, unsigned long* size) {
    ++g_hookReads;
    for (unsigned long i = 0; i < *size; ++i) {
        data[i] = static_cast<unsigned char>(~data[i]);
    }
    return data;
}

// Inverting twice restores a byte: 'i' is 0x69, is stored as 0x96, and the hook turns it back into
// 0x69.
std::string flipped(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(~static_cast<unsigned char>(c));
    }
    return text;
}

class BMFontConfiguration : public testing::Test {
protected:
    void SetUp() override {
        // The counter is a global that outlives the fixture, so a test that compares it with fixed
        // numbers needs it at 0.
        g_hookReads = 0;
        GEFileUtils::sharedFileUtils()->setResourceRoot(dir.path());
    }
    // Clears the shared state: first the cached configurations, then the file utils on which the
    // root and hook were set, and last the pool with the autoreleased objects.
    void TearDown() override {
        FNTConfigRemoveCache();
        GEFileUtils::purgeFileUtils();
        GEPoolManager::sharedPoolManager()->pop();
    }

    testsupport::TempDir dir;
};

TEST_F(BMFontConfiguration, ReadsGlyphsMetricsPaddingAtlasAndKerningFromCrlfOrLfFiles) {
    dir.write("fonts/big.fnt", kFont);
    dir.write("fonts/unix.fnt", withoutCarriageReturns(kFont));
    for (const char* name : {"fonts/big.fnt", "fonts/unix.fnt"}) {
        SCOPED_TRACE(name);
        GEBMFontConfiguration* font = GEBMFontConfiguration::create(name);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->getCommonHeight(), 32);
        // The four numbers run top, right, bottom, left, so 2,4,6,8 lands in that order.
        EXPECT_EQ(font->getPadding().top, 2);
        EXPECT_EQ(font->getPadding().right, 4);
        EXPECT_EQ(font->getPadding().bottom, 6);
        EXPECT_EQ(font->getPadding().left, 8);
        // The page line names just font.png; the directory of the description file is put in front
        // of it.
        EXPECT_EQ(font->getAtlasName(), dir.path() + "fonts/font.png");
        EXPECT_EQ(font->getGlyphs().size(), 2u) << "the count line is no glyph";

        const geBMFontDef* a = font->glyphForCharacter('A');
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->charID, 65u);
        EXPECT_FLOAT_EQ(a->rect.origin.x, 10);
        EXPECT_FLOAT_EQ(a->rect.origin.y, 20);
        EXPECT_FLOAT_EQ(a->rect.size.width, 16);
        EXPECT_FLOAT_EQ(a->rect.size.height, 24);
        EXPECT_EQ(a->xOffset, -1);
        EXPECT_EQ(a->yOffset, 3);
        EXPECT_EQ(a->xAdvance, 15);
        // 0xE9 is 233, the id of the second char line, which lies outside ASCII.
        const geBMFontDef* eAcute = font->glyphForCharacter(0xE9);
        ASSERT_NE(eAcute, nullptr);
        EXPECT_FLOAT_EQ(eAcute->rect.origin.x, 30.5f);
        EXPECT_EQ(eAcute->yOffset, -2);
        EXPECT_EQ(font->glyphForCharacter('B'), nullptr);

        ASSERT_EQ(font->getKerning().size(), 1u);
        // A pair is keyed by first × 65536 + second, so 65 and 86 give 4259926.
        EXPECT_EQ(font->getKerning().at(65 * 65536 + 86), -2);
    }
}

TEST_F(BMFontConfiguration, MalformedValuesKeepTheirDefaults) {
    struct Case {
        const char* line;
        int lineHeight;
        int padTop, padRight, padBottom, padLeft;
        int xAdvance;
    };
    // 99999999999 does not fit a 32-bit int and 70000 is above 32767, the top of a signed 16-bit
    // value, so both fields stay 0, while -32768 is the lowest 16-bit value and is kept. Padding
    // is taken up to the first missing number: 1,2 sets top and right, 1,,3,4 sets top alone.
    const Case cases[] = {
        {"common lineHeight=abc", 0, 0, 0, 0, 0, 0},
        {"common lineHeight=99999999999", 0, 0, 0, 0, 0, 0},
        {"common lineHeight=", 0, 0, 0, 0, 0, 0},
        {"info face=\"x\" padding=1,2", 0, 1, 2, 0, 0, 0},
        {"info face=\"x\" padding=1,,3,4", 0, 1, 0, 0, 0, 0},
        {"info face=\"x\"", 0, 0, 0, 0, 0, 0},
        {"char id=65 x=1 y=1 width=1 height=1 xadvance=70000", 0, 0, 0, 0, 0, 0},
        {"char id=65 x=1 y=1 width=1 height=1 xadvance=-32768", 0, 0, 0, 0, 0, -32768},
        {"char id=65 x=1 y=1 width=1 height=1", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new object for each row, so a value left by the row before cannot pass for a default.
        GEBMFontConfiguration font;
        font.parseConfigFile(c.line, "bad.fnt");
        EXPECT_EQ(font.getCommonHeight(), c.lineHeight);
        EXPECT_EQ(font.getPadding().top, c.padTop);
        EXPECT_EQ(font.getPadding().right, c.padRight);
        EXPECT_EQ(font.getPadding().bottom, c.padBottom);
        EXPECT_EQ(font.getPadding().left, c.padLeft);
        const geBMFontDef* a = font.glyphForCharacter('A');
        // Rows without a char line have no glyph for 'A'; the null case counts as 0 so that one
        // column serves all rows.
        EXPECT_EQ(a ? a->xAdvance : 0, c.xAdvance);
    }

    // A page line without a quoted name leaves the atlas alone; nan is no coordinate.
    GEBMFontConfiguration font;
    // The y=2 after the rejected x=nan is still taken: one bad value does not discard the rest of
    // its line.
    font.parseConfigFile("page id=0 file=font.png\nchar id=66 x=nan y=2\n", "bad.fnt");
    EXPECT_EQ(font.getAtlasName(), "");
    ASSERT_NE(font.glyphForCharacter('B'), nullptr);
    EXPECT_FLOAT_EQ(font.glyphForCharacter('B')->rect.origin.x, 0);
    EXPECT_FLOAT_EQ(font.glyphForCharacter('B')->rect.origin.y, 2);
}

TEST_F(BMFontConfiguration, TheCacheReadsEachNameOnceThroughTheDecodeHook) {
    // Has to be installed before the first load, since the file on disk is no readable description
    // until its bytes are flipped back.
    GEFileUtils::sharedFileUtils()->setFileDataHook(flippingHook);
    dir.write("fonts/big.fnt", flipped(kFont));

    GEBMFontConfiguration* first = FNTConfigLoadFile("fonts/big.fnt");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getCommonHeight(), 32) << "the bytes were decoded by the hook";
    EXPECT_EQ(FNTConfigLoadFile("fonts/big.fnt"), first);
    EXPECT_EQ(g_hookReads, 1);

    // The same file under another name is another entry.
    GEBMFontConfiguration* byFullPath = FNTConfigLoadFile((dir.path() + "fonts/big.fnt").c_str());
    ASSERT_NE(byFullPath, nullptr);
    EXPECT_NE(byFullPath, first);
    EXPECT_EQ(g_hookReads, 2);

    // The cache keeps what it read beyond the frame; after it is emptied, the file is read again.
    first->retain();
    GEPoolManager::sharedPoolManager()->pop();
    // With the pool's pending releases done, the 2 is one reference from the cache and one from
    // this test.
    EXPECT_EQ(first->retainCount(), 2u);
    FNTConfigRemoveCache();
    EXPECT_EQ(first->retainCount(), 1u);
    first->release();
    ASSERT_NE(FNTConfigLoadFile("fonts/big.fnt"), nullptr);
    EXPECT_EQ(g_hookReads, 3);
}

// A failed load leaves no entry behind: the same name gives null while the file is absent and a
// font once it is written. A null name also gives null.
TEST_F(BMFontConfiguration, AnUnreadableFileIsNotCachedAndIsTriedAgain) {
    EXPECT_EQ(FNTConfigLoadFile("fonts/late.fnt"), nullptr);
    EXPECT_EQ(FNTConfigLoadFile(nullptr), nullptr);
    dir.write("fonts/late.fnt", kFont);
    GEBMFontConfiguration* font = FNTConfigLoadFile("fonts/late.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getGlyphs().size(), 2u);
}

// The cache connects the text layer to the director when it first fills, so the director's purges
// empty it also in a program that never connected the text layer itself.
TEST_F(BMFontConfiguration, TheDirectorsPurgesEmptyTheCacheThoughNobodyConnectedTheTextLayer) {
    // The text layer is connected when an empty cache fills, so the test starts from an empty
    // cache and default hooks.
    FNTConfigRemoveCache();
    GEDirector::setTextHooks(GEDirectorTextHooks());
    dir.write("fonts/big.fnt", kFont);
    GEDirector* director = GEDirector::sharedDirector();
    for (const bool memoryWarning : {true, false}) {
        SCOPED_TRACE(memoryWarning ? "purgeCachedData" : "purgeDirector");
        GEBMFontConfiguration* font = FNTConfigLoadFile("fonts/big.fnt");
        ASSERT_NE(font, nullptr);
        font->retain();
        GEPoolManager::sharedPoolManager()->pop();
        ASSERT_EQ(font->retainCount(), 2u) << "held by the cache and here";
        if (memoryWarning) {
            director->purgeCachedData();
        } else {
            director->purgeDirector();
            // The next load uses a relative name, so the root is set again after this purge.
            GEFileUtils::sharedFileUtils()->setResourceRoot(dir.path());
        }
        EXPECT_EQ(font->retainCount(), 1u) << "the cache let go of the configuration";
        // font is still retained here, so its address cannot be reused and a different pointer
        // proves a new object. This load also fills the cache for the second round.
        EXPECT_NE(FNTConfigLoadFile("fonts/big.fnt"), font) << "the file is read again";
        font->release();
    }
    EXPECT_NE(GEDirector::getTextHooks().createLabelTTF, nullptr) << "the whole text layer is connected";
}

} // namespace
