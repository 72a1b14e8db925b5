/*
 * Checks which touches a picture mask stops, which pictures are refused as masks, and how a mask
 * looks once drawn. The tests share maskPng, whose alpha values decide both the touch answers and
 * the dimming. Touch points count y from the bottom while picture rows count from the top, so the
 * two have to be converted. A pause panel or an open build menu overrides the mask; both are
 * shared game state, which the touch test switches on and off again around its checks.
 */
#include "hud/LayerMask.h"

#include "../../../engine/platform/TestView.h"
#include "BattlefieldTestSupport.h"
#include "GLTestFixture.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "hud/BuildMenuState.h"
#include "nodes/GEDirector.h"
#include "nodes/GELayer.h"
#include "nodes/GEScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An 800 x 480 mask, opaque except a transparent window around column 400, row 380 (from the top),
// and pixel (10, 10) at alpha 1.
std::string maskPng(bool withAlpha, uint8_t alpha = 255) {
    // Colour type 2 is PNG's plain RGB, three samples per pixel, so this picture has the right
    // size and fails only for its lack of alpha.
    if (!withAlpha) {
        imagefixtures::PngShape shape;
        shape.width = 800;
        shape.height = 480;
        shape.colorType = 2;
        shape.samples.assign(800 * 480 * 3, 0);
        return imagefixtures::encodePng(shape);
    }
    std::vector<uint8_t> rgba(800 * 480 * 4, 255);
    // Starts at byte 3 and steps by 4, which touches only the alpha of each RGBA pixel; the colour
    // stays white.
    for (size_t pixel = 3; pixel < rgba.size(); pixel += 4) {
        rgba[pixel] = alpha;
    }
    // The hole covers rows 370 to 389 and columns 390 to 409. It is cut after the fill above,
    // which would otherwise overwrite it.
    for (int row = 370; row < 390; ++row) {
        for (int column = 390; column < 410; ++column) {
            rgba[(row * 800 + column) * 4 + 3] = 0;
        }
    }
    // Alpha 1 is the smallest value that is not fully transparent; it pins down that only alpha 0
    // lets a touch through.
    rgba[(10 * 800 + 10) * 4 + 3] = 1;
    return imagefixtures::encodeRgbaPng(800, 480, rgba);
}

TEST(LayerMask, TransparentPixelsLetTouchesThroughAndLostControlBlocksAllUntilAPanelIsUp) {
    battletest::ResourceRoot root;
    root.write("tutorial/mask.png", maskPng(true));
    LayerMask* mask = LayerMask::create("tutorial/mask.png");
    ASSERT_NE(mask, nullptr);
    struct Case {
        float x, y;
        bool blocked;
    } cases[] = {
        {400.0f, 100.0f, false}, // row 380, alpha 0
        {10.5f, 470.0f, true},   // row 10, alpha 1
        {100.0f, 100.0f, true},  {-1.0f, 100.0f, true}, {800.0f, 100.0f, true}, {400.0f, 481.0f, true},
    };
    // The row is 480 - y: y = 100 gives row 380 inside the hole, y = 470 gives row 10. Points off
    // the picture are blocked, including x = 800, one past the last column 799.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(mask->blocksPoint(c.x, c.y), c.blocked);
    }

    // This mask is made from a constant in place of a picture and blocks even the point where the
    // picture mask has its hole.
    LayerMask* lost = LayerMask::create(LayerMask::kLostControl);
    ASSERT_NE(lost, nullptr);
    EXPECT_TRUE(lost->blocksPoint(400.0f, 100.0f));
    {
        // While a pause panel is up every touch goes through to it.
        root.write("logo/pause.gk", "<begin=Root>\nname=pause\n<end>\n");
        // The battlefield lives only in this block, so the build menu checks below run without it.
        battletest::HeldBattlefield field;
        field->setPaused(true, true, false);
        EXPECT_FALSE(lost->blocksPoint(400.0f, 100.0f));
        EXPECT_FALSE(mask->blocksPoint(100.0f, 100.0f));
        field->setPaused(false, true, false);
        EXPECT_TRUE(lost->blocksPoint(400.0f, 100.0f));
    }
    // A build menu the player has open keeps its taps: choosing in it, or tapping away to close it.
    BuildMenuState::instance().setMenuOpen(true);
    EXPECT_FALSE(lost->blocksPoint(400.0f, 100.0f));
    EXPECT_FALSE(mask->blocksPoint(100.0f, 100.0f));
    BuildMenuState::instance().setMenuOpen(false);
    EXPECT_TRUE(lost->blocksPoint(400.0f, 100.0f));
    ge::GEPoolManager::sharedPoolManager()->pop();
    ge::GEDirector::sharedDirector()->purgeDirector();
}

TEST(LayerMask, MasksWithoutAlphaOrOfAnotherSizeAreRefused) {
    battletest::ResourceRoot root;
    root.write("tutorial/opaque.png", maskPng(false));
    // 2 x 2 pixels of 4 bytes make 16. This picture has alpha, so its size is the only reason to
    // refuse it.
    root.write("tutorial/small.png", imagefixtures::encodeRgbaPng(2, 2, std::vector<uint8_t>(16, 0)));
    struct Case {
        const char* file;
        const char* logged;
    } cases[] = {
        {"tutorial/opaque.png", "MaskImage must has Alpha! tutorial/opaque.png"},
        {"tutorial/small.png", "MaskImage must 800 x 480 tutorial/small.png"},
        {"tutorial/none.png", "MaskImage cannot be read! tutorial/none.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh capture for each case keeps the count of 1 from including the errors of the case
        // before.
        gktest::LogCapture log;
        EXPECT_EQ(LayerMask::create(c.file), nullptr);
        EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
    }
    ge::GEPoolManager::sharedPoolManager()->pop();
    ge::GEDirector::sharedDirector()->purgeDirector();
}

// Drawn over a white screen, the mask darkens what it blocks and leaves its hole white.
class LayerMaskDrawing : public testsupport::GLTestFixture {};

TEST_F(LayerMaskDrawing, WhatTheMaskBlocksIsDimmedAndItsHoleStaysClear) {
    battletest::ResourceRoot root;
    root.write("tutorial/half.png", maskPng(true, 140));
    ge::GEDirector* director = ge::GEDirector::sharedDirector();
    testsupport::TestView view(kWidth, kHeight);
    director->setOpenGLView(&view);
    view.setDesignResolutionSize(kWidth, kHeight, ge::kResolutionExactFit);
    ge::GEScene* scene = ge::GEScene::create();
    // Added before the mask so that it is drawn underneath.
    scene->addChild(ge::GELayerColor::create(ge::geColor4B{255, 255, 255, 255}));
    LayerMask* mask = LayerMask::create("tutorial/half.png");
    ASSERT_NE(mask, nullptr);
    scene->addChild(mask);
    director->runWithScene(scene);
    // One pass of the loop draws the scene; the pixels can be read only after it.
    static_cast<ge::GEDisplayLinkDirector*>(director)->mainLoop();

    const testsupport::RGBA hole = readPixel(400, 100); // row 380 from the top
    const testsupport::RGBA blocked = readPixel(100, 100);
    EXPECT_TRUE(testsupport::pixelNear(hole, {255, 255, 255, 255}));
    // The mask picture is white itself, and white blended over white would stay 255, so the
    // drawing must darken by alpha alone. Black at alpha 140 over white gives 255 - 140 = 115,
    // inside the limits of 60 and 140.
    EXPECT_LT(blocked.r, 140) << "dimmed: " << blocked;
    EXPECT_GT(blocked.r, 60) << "dimmed, not blacked out: " << blocked;
    EXPECT_TRUE(noGLError());
    // The director was given a pointer to the local view, so it is purged before the test returns.
    director->purgeDirector();
    ge::GEPoolManager::sharedPoolManager()->pop();
}

} // namespace
