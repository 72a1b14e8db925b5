#include "text/GELabelBMFont.h"

#include "../nodes/SpriteTestSupport.h"
#include "../platform/ImageFixtures.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "text/GEBMFontConfiguration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ge;
using testsupport::pixelNear;
using testsupport::RGBA;

namespace {

// The glyphs of the test font: 10 × 20 pixels each (the space has no area), advancing by 10, on lines
// 20 pixels high. Glyph k sits at x = 10k of the atlas and is filled with a grey of 20 + 20k.
const char* const kGlyphs = "ABChelowrd";

std::string fontDescription() {
    std::string fnt = "info face=\"Test\" size=20 bold=0 padding=0,0,0,0 spacing=1,1\n"
                      "common lineHeight=20 base=16 scaleW=128 scaleH=20 pages=1 packed=0\n"
                      "page id=0 file=\"glyphs.png\"\n"
                      "chars count=11\n"
                      "char id=32 x=120 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n";
    for (int k = 0; kGlyphs[k]; ++k) {
        fnt += "char id=" + std::to_string(static_cast<int>(kGlyphs[k])) + " x=" + std::to_string(10 * k) +
               " y=0 width=10 height=20 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n";
    }
    return fnt;
}

std::string glyphAtlasPng() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 128; ++x) {
            const auto grey = static_cast<uint8_t>(20 + 20 * (x / 10));
            rgba.insert(rgba.end(), {grey, grey, grey, 255});
        }
    }
    return imagefixtures::encodeRgbaPng(128, 20, rgba);
}

std::string narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

GESprite* glyph(GELabelBMFont* label, int tag) {
    return dynamic_cast<GESprite*>(label->getChildByTag(tag));
}

class LabelBMFontTest : public spritetest::SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        dir.write("fonts/glyphs.png", glyphAtlasPng());
        dir.write("fonts/test.fnt", fontDescription());
    }
    void TearDown() override {
        GELabelBMFont::purgeCachedData();
        SpriteSceneTest::TearDown();
    }

    GELabelBMFont* label(const char* text, float width = kGELabelAutomaticWidth,
                         GETextAlignment alignment = kGETextAlignmentLeft) {
        GELabelBMFont* made = GELabelBMFont::create(text, "fonts/test.fnt", width, alignment, GEPoint(0, 0));
        EXPECT_NE(made, nullptr);
        return made;
    }
};

TEST_F(LabelBMFontTest, LaysOutLinesFromTheGlyphMetricsAndReusesItsSprites) {
    GELabelBMFont* ab = label("AB\nC");
    ASSERT_NE(ab, nullptr);
    EXPECT_TRUE(ab->getAnchorPoint().equals(GEPoint(0.5f, 0.5f)));
    EXPECT_FLOAT_EQ(ab->getContentSize().width, 20);
    EXPECT_FLOAT_EQ(ab->getContentSize().height, 40);
    EXPECT_EQ(ab->getChildByTag(2), nullptr) << "a newline has no sprite";
    struct Place {
        int tag;
        float x, y;
    };
    for (const Place& p : {Place{0, 5, 30}, Place{1, 15, 30}, Place{3, 5, 10}}) {
        SCOPED_TRACE(p.tag);
        GESprite* sprite = glyph(ab, p.tag);
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(sprite->isVisible());
        EXPECT_FLOAT_EQ(sprite->getPositionX(), p.x);
        EXPECT_FLOAT_EQ(sprite->getPositionY(), p.y);
        EXPECT_FLOAT_EQ(sprite->getTextureRect().size.width, 10);
    }
    EXPECT_FLOAT_EQ(glyph(ab, 3)->getTextureRect().origin.x, 20) << "C is the third glyph of the atlas";

    // A trailing newline opens no line.
    ab->setString("AB\n");
    EXPECT_FLOAT_EQ(ab->getContentSize().height, 20);

    // A shorter text reuses the first sprites and hides the rest.
    GESprite* first = glyph(ab, 0);
    ab->setString("CA");
    EXPECT_EQ(glyph(ab, 0), first);
    EXPECT_FLOAT_EQ(first->getTextureRect().origin.x, 20);
    EXPECT_FALSE(glyph(ab, 3)->isVisible());
    EXPECT_EQ(ab->getChildrenCount(), 3u);
    EXPECT_FLOAT_EQ(ab->getContentSize().width, 20);
    EXPECT_STREQ(ab->getString(), "CA");

    // A character the font lacks takes no sprite and no room.
    ab->setString("A?B");
    EXPECT_FALSE(glyph(ab, 1) && glyph(ab, 1)->isVisible());
    EXPECT_FLOAT_EQ(glyph(ab, 2)->getPositionX(), 15);
    EXPECT_FLOAT_EQ(ab->getContentSize().width, 20);

    // Opacity: an opaque label leaves reused sprites at 255; a faded one fades every laid-out sprite.
    ab->setOpacity(128);
    EXPECT_EQ(glyph(ab, 0)->getOpacity(), 128);
    ab->setColor(geColor3B{255, 0, 0});
    ab->setString("BAC");
    for (int tag = 0; tag < 3; ++tag) {
        EXPECT_EQ(glyph(ab, tag)->getOpacity(), 128) << tag;
        EXPECT_EQ(glyph(ab, tag)->getColor(), (geColor3B{255, 0, 0})) << tag;
    }
    ab->setOpacity(255);
    ab->setString("AB");
    EXPECT_EQ(glyph(ab, 0)->getOpacity(), 255);

    // The label draws its glyphs from the atlas, in its colour.
    ab->setColor(geColor3B{255, 255, 255});
    ab->setPosition(100, 100); // centred: glyphs at 90..100 and 100..110, rows 90..110
    scene->addChild(ab);
    drawFrame();
    EXPECT_TRUE(noGLError());
    EXPECT_TRUE(pixelNear(readPixel(95, 100), RGBA{20, 20, 20, 255}));
    EXPECT_TRUE(pixelNear(readPixel(105, 100), RGBA{40, 40, 40, 255}));
    EXPECT_TRUE(pixelNear(readPixel(115, 100), RGBA{0, 0, 0, 255}));

    // Unloadable fonts give no label; the director's purge empties the font cache.
    EXPECT_EQ(GELabelBMFont::create("A", "fonts/absent.fnt"), nullptr);
    dir.write("fonts/noimage.fnt", "common lineHeight=20\npage id=0 file=\"none.png\"\n");
    EXPECT_EQ(GELabelBMFont::create("A", "fonts/noimage.fnt"), nullptr);
    GEBMFontConfiguration* cached = ab->getConfiguration();
    EXPECT_EQ(FNTConfigLoadFile("fonts/test.fnt"), cached);
    director->purgeCachedData();
    EXPECT_NE(FNTConfigLoadFile("fonts/test.fnt"), cached);
}

TEST(LabelBMFontText, Utf8TextBecomesOneUnitPerCharacter) {
    struct Case {
        const char* bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"AB", u"AB"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\uF600"}, // above 0xFFFF: cut to 16 bits
        {"\xC3\x41", u"\xFFFF"},         // a broken sequence swallows its announced length
        {"\xC3\x41Z", u"\xFFFFZ"},
        {"A\xC3", u"A\xFFFF"}, // cut at the end of the text
        {"A\xE2\x82", u"A\xFFFF"},
        {"\x80Z", u"\xFFFFZ"},
        {"\xFFZ", u"\xFFFFZ"},
        {"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GELabelBMFont::utf8ToUnits(c.bytes), c.expected) << testing::PrintToString(c.bytes);
    }
}

TEST_F(LabelBMFontTest, WrapsAtTheWidthAndAlignsEachLine) {
    GELabelBMFont* hello = label("hello world", 100);
    EXPECT_EQ(narrow(hello->getLayoutString()), "hello\nworld");
    EXPECT_FLOAT_EQ(hello->getContentSize().height, 40);
    EXPECT_FLOAT_EQ(glyph(hello, 6)->getPositionX(), 5) << "w starts the second line";
    EXPECT_STREQ(hello->getString(), "hello world");

    struct Case {
        const char* text;
        float width;
        bool breakWithoutSpace;
        const char* expected;
    };
    const Case cases[] = {
        {"ABCABCABCABC", 50, false, "ABCABCABCABC"}, // one word wider than the width stays whole
        {"ABCABCABCABC", 50, true, "ABCAB\nCABCA\nBC"},
        {"ABC", 5, true, "A\nB\nC"}, // narrower than one glyph: one per line, and it ends
        {"AB AB", 70, false, "AB AB"},
        {"AB\nC ABC", 40, false, "AB\nC\nABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GELabelBMFont* wrapped = label(c.text, c.width);
        wrapped->setLineBreakWithoutSpace(c.breakWithoutSpace);
        EXPECT_EQ(narrow(wrapped->getLayoutString()), c.expected);
    }

    // The width is measured in the label's scaled units: doubling the scale wraps again.
    GELabelBMFont* scaled = label("AB AB", 70);
    EXPECT_EQ(narrow(scaled->getLayoutString()), "AB AB");
    scaled->setScale(2);
    EXPECT_EQ(narrow(scaled->getLayoutString()), "AB\nAB");

    // Centre and right alignment move each line by its shortfall against the widest line.
    GELabelBMFont* centred = label("AB\nC", kGELabelAutomaticWidth, kGETextAlignmentCenter);
    EXPECT_FLOAT_EQ(glyph(centred, 0)->getPositionX(), 5);
    EXPECT_FLOAT_EQ(glyph(centred, 3)->getPositionX(), 10);
    centred->setAlignment(kGETextAlignmentRight);
    EXPECT_FLOAT_EQ(glyph(centred, 3)->getPositionX(), 15);
    EXPECT_FLOAT_EQ(glyph(centred, 1)->getPositionX(), 15);
    centred->setAlignment(kGETextAlignmentLeft);
    EXPECT_FLOAT_EQ(glyph(centred, 3)->getPositionX(), 5);

    GELabelBMFont* wrappedCentre = label("hello world", 100, kGETextAlignmentCenter);
    wrappedCentre->setString("hello worldd");
    EXPECT_EQ(narrow(wrappedCentre->getLayoutString()), "hello\nworldd");
    EXPECT_FLOAT_EQ(wrappedCentre->getContentSize().width, 60);
    EXPECT_FLOAT_EQ(glyph(wrappedCentre, 0)->getPositionX(), 10) << "the 50-wide line moves by 5";
    EXPECT_FLOAT_EQ(glyph(wrappedCentre, 6)->getPositionX(), 5);
}

} // namespace
