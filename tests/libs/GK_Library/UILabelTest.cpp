// Label objects from descriptions: anchors, colours, boxes, lines and fonts from the keys, the atlas
// and bitmap-font kinds, and one read-back of a described window whose labels are drawn where their
// alignments put them.
#include "UILabel.h"

#include "LogCapture.h"
#include "LookupTables.h"
#include "UITestSupport.h"
#include "text/GELabelAtlas.h"
#include "text/GELabelBMFont.h"
#include "text/GELabelTTF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using ge::geColor3B;
using ge::GEPoint;
using uitest::find;

// A bitmap font of two glyphs, "A" and "B", each a solid 10 x 20 cell of a white atlas, advancing by
// 10 on lines of 20; and a character map of ten 16 x 32 white cells from "0".
const char* const kFont = "common lineHeight=20 base=16 scaleW=20 scaleH=20 pages=1 packed=0\n"
                          "page id=0 file=\"glyphs.png\"\n"
                          "chars count=2\n"
                          "char id=65 x=0 y=0 width=10 height=20 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n"
                          "char id=66 x=10 y=0 width=10 height=20 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n";

// Supplies the fonts that the descriptions name, generated in SetUp, and helpers that turn a few
// keys into one label. The drawing support of the base class lets the last test read back what the
// labels put on the screen.
class UILabelTest : public uitest::UIDrawTest {
protected:
    // The base class comes first because it provides the directory that the files are written to.
    void SetUp() override {
        UIDrawTest::SetUp();
        // 20 x 20 pixels hold the two 10 x 20 glyph cells of kFont side by side.
        dir.write("fonts/glyphs.png", uitest::solidPng(20, 20, 255, 255, 255));
        dir.write("fonts/test.fnt", kFont);
        // Ten cells of 16 x 32 in one row, 160 pixels wide, for the digits from 0 to 9.
        dir.write("fonts/digits.png", uitest::solidPng(160, 32, 255, 255, 255));
        // Describes the same map as a property list: firstChar 48 is the character code of "0",
        // and the texture is named without its folder.
        dir.write("fonts/digits.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                  "<key>textureFilename</key><string>digits.png</string><key>itemWidth</key><integer>16</integer>"
                  "<key>itemHeight</key><integer>32</integer><key>firstChar</key><integer>48</integer></dict></plist>");
        // Registers "title" but not "body", the name that ttf() uses, so the labels made by ttf()
        // are rendered with the fallback font.
        fonts.set("title", "DejaVu Serif");
    }
    void TearDown() override {
        // The bitmap-font cache is static and would carry fonts over into the next test. It is
        // emptied before the base class tears down its own part.
        ge::GELabelBMFont::purgeCachedData();
        UIDrawTest::TearDown();
    }

    // One label object of `type` described by `keys`; null when it is not made.
    template <typename T> T* label(const char* type, const std::string& keys) {
        // Numbers the description files. Each instantiation of the template has its own counter,
        // so every label class starts at label1.gk.
        static int made = 0;
        const std::string file = "label" + std::to_string(++made) + ".gk";
        // The cast makes the result null both when no object was made and when the object is of
        // another class.
        return dynamic_cast<T*>(uitest::createFromText(
            dir, file, std::string("<begin=") + type + ">\nname=label\nsrc_x=100\nsrc_y=100\n" + keys + "\n<end>\n"));
    }
    // Fixes the size and the font, so that a case has to add just the text and the keys it is
    // about.
    GK::UILabelTTF* ttf(const std::string& keys) {
        return label<GK::UILabelTTF>("UILabelTTF", "font_size=20\nfont_name=body\n" + keys);
    }

    gktest::FontTable fonts;
};

TEST_F(UILabelTest, TTFLabelsTakeAnchorColourBoxLinesAndFontFromTheirKeys) {
    const geColor3B white{255, 255, 255};
    struct Case {
        const char* keys;
        // h_align and v_align choose the anchor. Without them it is (0, 1), the top-left corner;
        // right and bottom give (1, 0). The values are case-sensitive: "Center" is not recognised
        // and leaves x at 0.
        GEPoint anchor;
        // color packs red in the lowest byte, then green, then blue: 255 is red, 65280 = 255 * 256
        // is green and 16711680 = 255 * 65536 is blue. When it is present, r has no effect, as the
        // case with r=9 shows. Without it, channels that are not given are 255, and a value that
        // is too large wraps: 300 - 256 = 44.
        geColor3B colour;
        // A size of 0 x 0 is expected when no box is given; dim_width=200 alone leaves the height
        // at 0.
        ge::GESize box;
        // A backslash followed by n in the description becomes a line break; a single backslash at
        // the end of the text is kept.
        const char* shown;
    } cases[] = {
        {"text=Score", GEPoint(0, 1), white, ge::GESize(0, 0), "Score"},
        {"text=Score\nh_align=center\nv_align=center", GEPoint(0.5f, 0.5f), white, ge::GESize(0, 0), "Score"},
        {"text=Score\nh_align=right\nv_align=bottom", GEPoint(1, 0), white, ge::GESize(0, 0), "Score"},
        {"text=Score\nh_align=Center\nv_align=bottom", GEPoint(0, 0), white, ge::GESize(0, 0), "Score"},
        {"text=Score\ncolor=255", GEPoint(0, 1), geColor3B{255, 0, 0}, ge::GESize(0, 0), "Score"},
        {"text=Score\ncolor=65280\nr=9", GEPoint(0, 1), geColor3B{0, 255, 0}, ge::GESize(0, 0), "Score"},
        {"text=Score\ncolor=16711680", GEPoint(0, 1), geColor3B{0, 0, 255}, ge::GESize(0, 0), "Score"},
        {"text=Score\nr=0", GEPoint(0, 1), geColor3B{0, 255, 255}, ge::GESize(0, 0), "Score"},
        {"text=Score\nr=300\ng=1", GEPoint(0, 1), geColor3B{44, 1, 255}, ge::GESize(0, 0), "Score"},
        {"text=Score\ndim_width=200", GEPoint(0, 1), white, ge::GESize(200, 0), "Score"},
        {"text=A\\nB", GEPoint(0, 1), white, ge::GESize(0, 0), "A\nB"},
        {"text=A\\", GEPoint(0, 1), white, ge::GESize(0, 0), "A\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        GK::UILabelTTF* made = ttf(c.keys);
        ASSERT_NE(made, nullptr);
        ge::GELabelTTF* core = made->getCoreLabel();
        ASSERT_NE(core, nullptr);
        EXPECT_EQ(core->getParent(), made);
        // The core label sits at its parent's origin, so the anchor alone decides how the text
        // lies around the object's position.
        EXPECT_TRUE(core->getPosition().equals(GEPoint(0, 0)));
        EXPECT_TRUE(core->getAnchorPoint().equals(c.anchor))
            << core->getAnchorPoint().x << "," << core->getAnchorPoint().y;
        EXPECT_EQ(core->getColor(), c.colour);
        EXPECT_TRUE(core->getDimensions().equals(c.box));
        EXPECT_STREQ(core->getString(), c.shown);
    }

    // A text with a line break is two lines high.
    const float oneLine = ttf("text=A")->getCoreLabel()->getContentSize().height;
    const float twoLines = ttf("text=A\\nB")->getCoreLabel()->getContentSize().height;
    // The height of a line depends on the font that is found, so the ratio is held between 1.8 and
    // 2.2 instead of being compared with exact heights.
    EXPECT_GT(twoLines, 1.8f * oneLine);
    EXPECT_LT(twoLines, 2.2f * oneLine);

    // Lines are centred at the top of the box unless the keys say otherwise.
    ge::GELabelTTF* core = ttf("text=Score")->getCoreLabel();
    // These alignments place the lines inside the label's box. They are separate from h_align and
    // v_align, which move the whole label by its anchor.
    EXPECT_EQ(core->getHorizontalAlignment(), ge::kGETextAlignmentCenter);
    EXPECT_EQ(core->getVerticalAlignment(), ge::kGEVerticalTextAlignmentTop);
    core = ttf("text=Score\nh_text_align=right\nv_text_align=bottom")->getCoreLabel();
    EXPECT_EQ(core->getHorizontalAlignment(), ge::kGETextAlignmentRight);
    EXPECT_EQ(core->getVerticalAlignment(), ge::kGEVerticalTextAlignmentBottom);

    // Logical font names: a registered one gives its system font, an unknown one the fallback.
    core = label<GK::UILabelTTF>("UILabelTTF", "font_size=20\nfont_name=title\ntext=Score")->getCoreLabel();
    EXPECT_STREQ(core->getFontName(), "DejaVu Serif");
    core = ttf("text=Score")->getCoreLabel();
    // "body" is not registered, so the label is given an empty font name. The texture checked next
    // shows that text is still rendered.
    EXPECT_STREQ(core->getFontName(), "");
    EXPECT_NE(core->getTexture(), nullptr) << "rendered with the fallback font";

    // The opacity key is stored but does not reach the text until it is set again.
    GK::UILabelTTF* faded = ttf("text=Score\nopacity=0.5");
    // 0.5 * 255 is 127.5, which is cut to 127. The text itself still has its full 255.
    EXPECT_EQ(faded->getOpacity(), 127);
    EXPECT_EQ(faded->getCoreLabel()->getOpacity(), 255);
    faded->setOpacity(60);
    EXPECT_EQ(faded->getCoreLabel()->getOpacity(), 60);
    // setText turns the written line break into a real one, just as the text key does.
    faded->setText("New\\nline");
    EXPECT_STREQ(faded->getCoreLabel()->getString(), "New\nline");
    faded->setColor(geColor3B{1, 2, 3});
    EXPECT_EQ(faded->getCoreLabel()->getColor(), (geColor3B{1, 2, 3}));

    const char* const required[] = {"font_size", "font_name", "text"};
    for (const char* key : required) {
        SCOPED_TRACE(key);
        std::string keys = "font_size=20\nfont_name=body\ntext=Score\n";
        const size_t at = keys.find(key);
        // Removes the key's whole line with its line break. For font_size, at is 0 and the break
        // is at 12, so 12 + 1 - 0 = 13 characters go.
        keys.erase(at, keys.find('\n', at) + 1 - at);
        // A new capture for each key, so the count covers the messages of this one label.
        gktest::LogCapture capture;
        EXPECT_EQ(label<GK::UILabelTTF>("UILabelTTF", keys), nullptr);
        EXPECT_EQ(capture.countContaining("ERR", std::string("Can't found the value:[") + key + "]"), 1u)
            << capture.all();
    }
}

TEST_F(UILabelTest, AtlasAndBitmapFontLabelsFromTheirKeys) {
    GK::UILabelAtlas* atlas = label<GK::UILabelAtlas>(
        "UILabelAtlas", "text=42\nfont_file=fonts/digits.plist\nchar_map_file=none.png\ncolor=255");
    ASSERT_NE(atlas, nullptr);
    ge::GELabelAtlas* atlasCore = atlas->getCoreLabel();
    ASSERT_NE(atlasCore, nullptr) << "the list wins over the ignored map keys";
    EXPECT_TRUE(atlasCore->getAnchorPoint().equals(GEPoint(0, 1))) << "its position is the text's top-left corner";
    // Two characters of 16 pixels each.
    EXPECT_FLOAT_EQ(atlasCore->getContentSize().width, 32);
    EXPECT_EQ(atlasCore->getColor(), (geColor3B{255, 0, 0}));

    atlas = label<GK::UILabelAtlas>(
        "UILabelAtlas", "text=7\nchar_map_file=fonts/digits.png\nitem_width=16\nitem_height=32\nstart_char_map=0");
    ASSERT_NE(atlas, nullptr);
    ASSERT_NE(atlas->getCoreLabel(), nullptr);
    // The key gives the character "0" itself, not a character code of zero.
    EXPECT_EQ(atlas->getCoreLabel()->getMapStartChar(), '0');
    atlas->setText("123");
    // The new text is longer than the one the label was made with, so the label must be able to
    // grow.
    EXPECT_STREQ(atlas->getCoreLabel()->getString(), "123");

    // Without font_file these four keys describe the map, and leaving out a single one prevents
    // the label from being made.
    const char* const mapKeys[] = {"char_map_file", "item_width", "item_height", "start_char_map"};
    for (const char* key : mapKeys) {
        SCOPED_TRACE(key);
        std::string keys = "text=7\nchar_map_file=fonts/digits.png\nitem_width=16\nitem_height=32\nstart_char_map=0\n";
        const size_t at = keys.find(key);
        keys.erase(at, keys.find('\n', at) + 1 - at);
        gktest::LogCapture capture;
        EXPECT_EQ(label<GK::UILabelAtlas>("UILabelAtlas", keys), nullptr);
        EXPECT_EQ(capture.countContaining("ERR", std::string("Can't found the value:[") + key + "]"), 1u)
            << capture.all();
    }
    gktest::LogCapture capture;
    // Here the key is present but has no value, unlike in the loop above, where its whole line was
    // removed.
    EXPECT_EQ(label<GK::UILabelAtlas>("UILabelAtlas", "text=7\nchar_map_file=fonts/digits.png\nitem_width=16\n"
                                                      "item_height=32\nstart_char_map="),
              nullptr)
        << "an empty start character counts as missing";
    EXPECT_EQ(capture.countContaining("ERR", "Can't found the value:[start_char_map]"), 1u) << capture.all();
    GK::UILabelAtlas* empty = label<GK::UILabelAtlas>(
        "UILabelAtlas", "text=7\nchar_map_file=fonts/none.png\nitem_width=16\nitem_height=32\nstart_char_map=0");
    ASSERT_NE(empty, nullptr) << "a map that cannot be loaded leaves a label without text";
    EXPECT_EQ(empty->getCoreLabel(), nullptr);
    // The label has no core to pass these calls on to. They must do nothing, and must not create a
    // core either, so the object still has no children.
    empty->setText("1");
    empty->setColor(geColor3B{1, 2, 3});
    EXPECT_EQ(empty->getChildrenCount(), 0u);

    GK::UILabelBMFont* font =
        label<GK::UILabelBMFont>("UILabelBMFont", "text=AB\nfont_file=fonts/test.fnt\nh_align=right\nr=0");
    ASSERT_NE(font, nullptr);
    ge::GELabelBMFont* fontCore = font->getCoreLabel();
    ASSERT_NE(fontCore, nullptr);
    // h_align=right sets x to 1; without v_align, y stays at the default of 1.
    EXPECT_TRUE(fontCore->getAnchorPoint().equals(GEPoint(1, 1))) << "right edge and top at its position";
    EXPECT_EQ(fontCore->getColor(), (geColor3B{0, 255, 255}));
    font->setText("BA");
    // fontCore was fetched before setText, so this also shows that the core label is kept and
    // updated, not replaced.
    EXPECT_STREQ(fontCore->getString(), "BA");
    // A font file that cannot be loaded still gives a label, though one without a core. Leaving
    // out font_file, as below, gives no label at all.
    GK::UILabelBMFont* fontless = label<GK::UILabelBMFont>("UILabelBMFont", "text=AB\nfont_file=fonts/none.fnt");
    ASSERT_NE(fontless, nullptr);
    EXPECT_EQ(fontless->getCoreLabel(), nullptr);
    // Drops what was logged so far, so that the count below belongs to the label without
    // font_file.
    capture.clear();
    EXPECT_EQ(label<GK::UILabelBMFont>("UILabelBMFont", "text=AB"), nullptr);
    EXPECT_EQ(capture.countContaining("ERR", "Can't found the value:[font_file]"), 1u) << capture.all();
}

// The bounding box of the pixels that match, in GL coordinates (y up); left > right when none does.
struct Box {
    // Each edge starts at the far end of its range, so the first matching pixel sets all four. The
    // edges are pixel indices and belong to the box: its width is right + 1 - left.
    int left = INT_MAX, bottom = INT_MAX, right = INT_MIN, top = INT_MIN;
};

// Expects the pixels row by row from the bottom, each row width pixels long. With a width of 800,
// index 1605 is x = 5 and y = 2.
Box boxOf(const std::vector<testsupport::RGBA>& pixels, int width,
          const std::function<bool(const testsupport::RGBA&)>& match) {
    Box box;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (match(pixels[i])) {
            const int x = static_cast<int>(i) % width;
            const int y = static_cast<int>(i) / width;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.bottom = std::min(box.bottom, y);
            box.top = std::max(box.top, y);
        }
    }
    return box;
}

TEST_F(UILabelTest, ADescribedWindowDrawsItsLabelsWhereTheirAlignmentsPutThem) {
    // The window stands at (50, 40); its labels are placed in its own space.
    GK::Object* window = show("hud.gk", "<begin=UIWindow>\nname=hud\nsrc_x=50\nsrc_y=40\n"
                                        "<begin=UILabelTTF>\nname=centred\nsrc_x=350\nsrc_y=200\nfont_size=40\n"
                                        "font_name=body\ntext=HH\nh_align=center\nv_align=center\ncolor=255\n<end>\n"
                                        "<begin=UILabelTTF>\nname=corner\nsrc_x=50\nsrc_y=360\nfont_size=40\n"
                                        "font_name=body\ntext=HH\ncolor=65280\n<end>\n"
                                        "<begin=UILabelBMFont>\nname=score\nsrc_x=650\nsrc_y=60\ntext=AB\n"
                                        "font_file=fonts/test.fnt\nh_align=right\ncolor=16711680\n<end>\n<end>\n");
    ASSERT_NE(window, nullptr);
    // On black, a pixel that is strong in a single channel can come only from the label of that
    // colour, which is how the three labels are told apart.
    clear(0, 0, 0);
    frame();
    const std::vector<testsupport::RGBA> pixels = readRect(0, 0, kWidth, kHeight);
    EXPECT_TRUE(noGLError());

    // The limits leave out the faint pixels at the smoothed edges of the glyphs, which mix with
    // the black background.
    const Box red = boxOf(pixels, kWidth, [](const testsupport::RGBA& p) { return p.r > 128 && p.g < 64 && p.b < 64; });
    // In an empty box left is greater than right, so the test stops here before it calculates with
    // edges that were not set.
    ASSERT_LE(red.left, red.right) << "the centred label is drawn";
    // The window's position is added to the label's: 50 + 350 = 400 across and 40 + 200 = 240 up.
    // The + 1 makes up for the inclusive edges: pixels 380 to 419 have their middle at 400. The
    // tolerance allows for the uneven space around the glyphs.
    EXPECT_NEAR((red.left + red.right + 1) / 2.0, 400.0, 3.0) << red.left << ".." << red.right;
    EXPECT_NEAR((red.bottom + red.top + 1) / 2.0, 240.0, 4.0) << red.bottom << ".." << red.top;

    const Box green =
        boxOf(pixels, kWidth, [](const testsupport::RGBA& p) { return p.g > 128 && p.r < 64 && p.b < 64; });
    ASSERT_LE(green.left, green.right) << "the top-left label is drawn";
    // 50 + 50 = 100 is the left edge; up to 6 pixels more are allowed for the space before the
    // first glyph.
    EXPECT_GE(green.left, 100) << "its text starts at its position";
    EXPECT_LE(green.left, 106);
    // 40 + 360 = 400 is the top edge. The letters may begin up to 12 pixels lower, because a line
    // of text has room above its capitals.
    EXPECT_LE(green.top + 1, 400) << "and hangs below it";
    EXPECT_GE(green.top + 1, 388);

    const Box blue =
        boxOf(pixels, kWidth, [](const testsupport::RGBA& p) { return p.b > 128 && p.r < 64 && p.g < 64; });
    // 50 + 650 = 700 is the right edge and two glyphs advancing by 10 begin at 680; 40 + 60 = 100
    // is the top, and a line of 20 ends at 80. The cells are solid, so the edges are compared
    // exactly.
    EXPECT_EQ(blue.right + 1, 700) << "the bitmap-font text ends at its position";
    EXPECT_EQ(blue.left, 680);
    EXPECT_EQ(blue.top + 1, 100);
    EXPECT_EQ(blue.bottom, 80);
}

} // namespace
