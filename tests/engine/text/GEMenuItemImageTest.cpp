/*
 * Checks a menu item whose looks come from image files or sprite frames. Small one-colour PNGs are
 * written first, an item is built from their paths, and the pixel at its centre tells which image
 * is showing. The frames used later are cut from the texture the first item loaded, so that item
 * must come first.
 */
#include "text/GEMenuItemImage.h"

#include "../nodes/SpriteTestSupport.h"
#include "../platform/ImageFixtures.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ge;
using testsupport::pixelNear;
using testsupport::RGBA;

namespace {

std::string solidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) {
        // Four bytes for each pixel, with alpha 255 so that the colour read back is not mixed with
        // the background.
        rgba.insert(rgba.end(), {r, g, b, 255});
    }
    return imagefixtures::encodeRgbaPng(width, height, rgba);
}

class MenuItemImageTest : public spritetest::SpriteSceneTest {};

TEST_F(MenuItemImageTest, FileImagesShowThePressedLookWhileSelected) {
    // The files have to exist before create is called with their paths.
    dir.write("ui/normal.png", solidPng(40, 20, 255, 0, 0));
    dir.write("ui/pressed.png", solidPng(40, 20, 0, 255, 0));
    GEMenuItemImage* item = GEMenuItemImage::create("ui/normal.png", "ui/pressed.png");
    ASSERT_NE(item->getNormalImage(), nullptr);
    ASSERT_NE(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->getDisabledImage(), nullptr);
    EXPECT_NE(dynamic_cast<GESprite*>(item->getNormalImage()), nullptr);
    EXPECT_FLOAT_EQ(item->getContentSize().width, 40);
    EXPECT_FLOAT_EQ(item->getContentSize().height, 20);
    EXPECT_TRUE(item->isEnabled());

    item->setPosition(100, 100); // centred there: covers 80..120 × 90..110
    scene->addChild(item);
    drawFrame();
    EXPECT_TRUE(pixelNear(readPixel(100, 100), RGBA{255, 0, 0, 255}));
    item->selected();
    // A change of state shows in the pixels only after another frame is drawn.
    drawFrame();
    EXPECT_TRUE(pixelNear(readPixel(100, 100), RGBA{0, 255, 0, 255}));
    item->unselected();
    drawFrame();
    EXPECT_TRUE(pixelNear(readPixel(100, 100), RGBA{255, 0, 0, 255}));
    EXPECT_TRUE(noGLError());

    // A file that cannot be loaded leaves its image unset; without a normal image the item has no size.
    GEMenuItemImage* broken = GEMenuItemImage::create("ui/missing.png", "ui/pressed.png");
    EXPECT_EQ(broken->getNormalImage(), nullptr);
    EXPECT_NE(broken->getSelectedImage(), nullptr);
    EXPECT_FLOAT_EQ(broken->getContentSize().width, 0);

    // Built empty, then given frames.
    GEMenuItemImage* framed = GEMenuItemImage::create();
    EXPECT_EQ(framed->getChildrenCount(), 0u);
    GETexture2D* texture = static_cast<GESprite*>(item->getNormalImage())->getTexture();
    // Both frames lie within the 40 x 20 texture. The normal one sets the item's size, so the
    // width stays 30 although the disabled frame is 40 wide.
    framed->setNormalSpriteFrame(GESpriteFrame::create(texture, GERect(0, 0, 30, 10)));
    framed->setDisabledSpriteFrame(GESpriteFrame::create(texture, GERect(0, 0, 40, 20)));
    EXPECT_FLOAT_EQ(framed->getContentSize().width, 30);
    framed->setEnabled(false);
    EXPECT_FALSE(framed->getNormalImage()->isVisible());
    EXPECT_TRUE(framed->getDisabledImage()->isVisible());
}

} // namespace
