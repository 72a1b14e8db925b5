/*
 * Checks GELabelAtlas, which draws a string from a texture cut into equal cells, one cell per
 * byte. A byte's code minus the first character gives the cell, and the cell gives the texture
 * coordinates of that character's quad. The tests build a small digit map, compare quads and drawn
 * pixels with values worked out from it, and then change the string to see the atlas grow and the
 * drawn count shrink. The second test takes the same settings from a property list and expects no
 * label when an entry is missing or unusable.
 */
#include "text/GELabelAtlas.h"

#include "../nodes/SpriteTestSupport.h"
#include "../platform/ImageFixtures.h"
#include "nodes/GEScene.h"
#include "render/GETexture2D.h"
#include "render/GETextureAtlas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ge;
using testsupport::pixelNear;
using testsupport::RGBA;

namespace {

// A digit map: ten cells of 16 × 32 pixels in one row, cell d filled with a grey of d × 25.
std::string digitMapPng() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 160; ++x) {
            // Integer division gives the cell: x = 47 is in cell 2 and gets grey 50. The last cell
            // gets 225, so the values fit a byte and each digit can be told apart by its colour.
            const auto grey = static_cast<uint8_t>((x / 16) * 25);
            rgba.insert(rgba.end(), {grey, grey, grey, 255});
        }
    }
    return imagefixtures::encodeRgbaPng(160, 32, rgba);
}

std::string plist(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
}

// Each entry is a separate fragment, so a broken list can be built by leaving one out or replacing
// it.
const char* const kTexture = "<key>textureFilename</key><string>digits.png</string>";
const char* const kWidth16 = "<key>itemWidth</key><integer>16</integer>";
const char* const kHeight32 = "<key>itemHeight</key><integer>32</integer>";
const char* const kFirstZero = "<key>firstChar</key><integer>48</integer>";

class LabelAtlasTest : public spritetest::SpriteSceneTest {};

TEST_F(LabelAtlasTest, EachByteTakesItsCellAndTheLabelDrawsThem) {
    dir.write("fonts/digits.png", digitMapPng());
    GELabelAtlas* label = GELabelAtlas::create("109", "fonts/digits.png", 16, 32, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getItemsPerRow(), 10);
    // Three characters of 16 pixels each.
    EXPECT_FLOAT_EQ(label->getContentSize().width, 48);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 32);
    EXPECT_EQ(label->getQuadsToDraw(), 3u);

    const geV3F_C4B_T2F_Quad* quads = label->getTextureAtlas()->quads();
    // '1', '0' and '9' are cells 1, 0 and 9; a cell is 16 of 160 pixels wide, which is 0.1 of the
    // texture.
    const float expectedLeft[] = {0.1f, 0.0f, 0.9f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(quads[i].tl.texCoords.u, expectedLeft[i]);
        EXPECT_FLOAT_EQ(quads[i].br.texCoords.u, expectedLeft[i] + 0.1f);
        // The map has a single row, so a cell spans the full height of the texture, from 0 at the
        // top to 1 at the bottom.
        EXPECT_FLOAT_EQ(quads[i].tl.texCoords.v, 0.0f);
        EXPECT_FLOAT_EQ(quads[i].br.texCoords.v, 1.0f);
        EXPECT_FLOAT_EQ(quads[i].bl.vertices.x, 16.0f * i);
        EXPECT_FLOAT_EQ(quads[i].tr.vertices.x, 16.0f * i + 16);
        EXPECT_FLOAT_EQ(quads[i].tr.vertices.y, 32);
        EXPECT_EQ(quads[i].tl.colors.a, 255);
    }

    label->setPosition(100, 100);
    scene->addChild(label);
    drawFrame();
    EXPECT_TRUE(noGLError());
    const int greys[] = {25, 0, 225};
    // Samples the middle of each cell, 8 pixels in and 16 up from the label's corner at (100,
    // 100), away from the edges where neighbouring cells meet.
    for (int i = 0; i < 3; ++i) {
        const auto g = static_cast<uint8_t>(greys[i]);
        EXPECT_TRUE(pixelNear(readPixel(100 + 16 * i + 8, 116), RGBA{g, g, g, 255})) << "cell " << i;
    }

    // Longer than the capacity it was made with: the atlas grows and every character is drawn.
    label->setString("12345678901");
    EXPECT_GE(label->getTextureAtlas()->getCapacity(), 11u);
    EXPECT_EQ(label->getQuadsToDraw(), 11u);
    // The eleventh character is '1' again, so its quad starts at 0.1 like the first one.
    EXPECT_FLOAT_EQ(label->getTextureAtlas()->quads()[10].tl.texCoords.u, 0.1f);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 176);
    label->setString("7");
    // A shorter string lowers the number of quads drawn, so the ten left from the longer text do
    // not appear.
    EXPECT_EQ(label->getQuadsToDraw(), 1u);
    EXPECT_STREQ(label->getString(), "7");

    // A code below the first character wraps to cell 256 - 1, past the map.
    label->setString("/");
    EXPECT_FLOAT_EQ(label->getTextureAtlas()->quads()[0].tl.texCoords.u, 0.5f);  // column 255 % 10
    // '/' is 47, one below '0', and -1 as a byte is 255. One row is the whole texture height, so
    // row 25 starts at 25.0, and the coordinate is not clamped to the map.
    EXPECT_FLOAT_EQ(label->getTextureAtlas()->quads()[0].tl.texCoords.v, 25.0f); // row 255 / 10

    EXPECT_EQ(GELabelAtlas::create("1", "fonts/missing.png", 16, 32, '0'), nullptr);
}

TEST_F(LabelAtlasTest, AConfigurationListNamesTheMapBesideIt) {
    dir.write("fonts/digits.png", digitMapPng());
    // The list names digits.png without a directory, so the image is found only if the name is
    // taken relative to the list's own folder.
    dir.write("fonts/digits.plist", plist(std::string(kTexture) + kWidth16 + kHeight32 + kFirstZero));
    GELabelAtlas* label = GELabelAtlas::create("90", "fonts/digits.plist");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getItemWidth(), 16u);
    EXPECT_EQ(label->getItemHeight(), 32u);
    EXPECT_EQ(label->getMapStartChar(), '0');
    EXPECT_EQ(label->getTexture()->getPixelsWide(), 160u) << "fonts/digits.png was read";
    EXPECT_FLOAT_EQ(label->getTextureAtlas()->quads()[0].tl.texCoords.u, 0.9f);

    GELabelAtlasConfiguration configuration;
    ASSERT_TRUE(GELabelAtlas::readConfiguration("fonts/digits.plist", configuration));
    // The configuration holds the full path, already joined with the folder of the list.
    EXPECT_EQ(configuration.textureFile, dir.path() + "fonts/digits.png");

    struct Case {
        const char* what;
        std::string entries;
    };
    // The first four rows each lack one entry. The others have all four, but with a size that is
    // not positive or an image that does not exist.
    const Case broken[] = {
        {"no texture", std::string(kWidth16) + kHeight32 + kFirstZero},
        {"no width", std::string(kTexture) + kHeight32 + kFirstZero},
        {"no height", std::string(kTexture) + kWidth16 + kFirstZero},
        {"no first character", std::string(kTexture) + kWidth16 + kHeight32},
        {"zero width", std::string(kTexture) + "<key>itemWidth</key><integer>0</integer>" + kHeight32 + kFirstZero},
        {"negative height",
         std::string(kTexture) + kWidth16 + "<key>itemHeight</key><integer>-32</integer>" + kFirstZero},
        {"missing image",
         std::string("<key>textureFilename</key><string>gone.png</string>") + kWidth16 + kHeight32 + kFirstZero},
    };
    for (const Case& c : broken) {
        SCOPED_TRACE(c.what);
        dir.write("fonts/broken.plist", plist(c.entries));
        // Creation reports each of these failures by returning null, so a caller has to check the
        // result before using the label.
        EXPECT_EQ(GELabelAtlas::create("1", "fonts/broken.plist"), nullptr);
    }
    EXPECT_EQ(GELabelAtlas::create("1", "fonts/absent.plist"), nullptr);
}

} // namespace
