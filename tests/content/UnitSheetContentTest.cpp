// The generated unit and arrow sheets load the way the game cuts them: the knight sheet as a view of
// four facing rows, every frame with a figure in it; the arrow sheet as an arrow of eight direction rows.
#include "ContentTestSupport.h"

#include "../engine/nodes/SpriteTestSupport.h"
#include "Sprite.h"
#include "TMDNode.h"
#include "nodes/GEAnimation.h"
#include "nodes/GEAnimationCache.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteFrame.h"
#include "units/AVata.h"
#include "weapons/Arrow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Adds access to the data folder to a scene that can be drawn and read back pixel by pixel.
class UnitSheetContentTest : public spritetest::SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        access = std::make_unique<contenttest::DataFolderAccess>();
    }
    void TearDown() override {
        // The caches are shared and keyed by name, so they are emptied before the scene goes;
        // otherwise a later test could find these animations. The folder access is released last.
        purgeAnimationCaches();
        SpriteSceneTest::TearDown();
        access.reset();
    }
    std::unique_ptr<contenttest::DataFolderAccess> access;
};

// The view description is built by hand in memory, so the sheet is tested apart from any unit
// file. The knight's frames are judged by drawn pixels, the arrow's by their rectangles.
TEST_F(UnitSheetContentTest, KnightAndArrowSheetsCutIntoLitFrames) {
    GK::TMD::Node view;
    view.setType("Avata");
    view.setName("knight");
    for (const char* key : {"radius", "be_attacked_off_x", "be_attacked_off_y", "weapon_off_x", "weapon_off_y",
                            "head_shoot_off_x", "head_shoot_off_y", "foot_off_x", "foot_off_y"}) {
        view.setValue(key, "0");
    }
    view.setValue("be_attacked_radius", "13");
    view.setValue("scale", "1");
    for (const char* name : {"idle", "walk"}) {
        // The node is handed to the view by addChild and is not deleted here.
        auto* entry = new GK::TMD::Node();
        entry->setType("AnimControl");
        entry->setName(name);
        // Values are given as text, as a description holds them. Frames are 48 by 64, four to a
        // row, and the anchor x of 24 is the middle of the width.
        const std::pair<const char*, const char*> values[] = {{"ani_image", "farmer/sheet/knight.png"},
                                                              {"ani_frame_width", "48"},
                                                              {"ani_frame_height", "64"},
                                                              {"ani_frame_count", "4"},
                                                              {"ani_frame_delay", "0.1"},
                                                              {"ani_frame_repeat", "true"},
                                                              {"ani_frame_anchor_x", "24"},
                                                              {"ani_frame_anchor_y", "0"}};
        for (const auto& value : values) {
            entry->setValue(value.first, value.second);
        }
        view.addChild(entry);
    }
    Avata knight;
    ASSERT_TRUE(knight.loadTMD(&view));
    // The cache is found under the name given to the view above.
    ge::GEAnimationCache* cache = getAnimationCache("knight");
    int frames = 0;
    for (int row = 0; row < 4; ++row) {
        ge::GEAnimation* walk = cache->animationByName(AnimationSet::getDirectionName("walk", row));
        ASSERT_NE(walk, nullptr) << row;
        for (unsigned int i = 0; i < walk->getFrames()->count(); ++i) {
            SCOPED_TRACE(::testing::Message() << "row " << row << " frame " << i);
            auto* frame = static_cast<ge::GEAnimationFrame*>(walk->getFrames()->objectAtIndex(i));
            ge::GESprite* sprite = ge::GESprite::createWithSpriteFrame(frame->getSpriteFrame());
            sprite->setPosition(ge::GEPoint(400, 240));
            scene->addChild(sprite);
            drawFrame();
            int lit = 0;
            // The sprite is centred on 400, 240, so its frame starts at 400 - 24 = 376 and 240 -
            // 32 = 208.
            for (const testsupport::RGBA& pixel : readRect(376, 208, 48, 64)) {
                lit += (pixel.r > 64 || pixel.g > 64 || pixel.b > 64) ? 1 : 0;
            }
            // A sixth of the frame's 3072 pixels is 512; an empty or wrongly cut frame stays below
            // that.
            EXPECT_GT(lit, 48 * 64 / 6);
            // Removed before the next frame is drawn, so that its pixels are not counted again.
            scene->removeChild(sprite, true);
            ++frames;
        }
    }
    // Four rows of four frames. The inner loop follows each row's own count, so this total is what
    // catches a short row.
    EXPECT_EQ(frames, 16);

    ArrowConfig config;
    config.image = "bullet/arrow.png";
    config.frameWidth = 16;
    config.frameHeight = 16;
    config.directions = 8;
    // The flying frames come first in a row and the shaking ones after them, so a row holds five
    // frames.
    config.flyFrames = 3;
    config.shakeFrames = 2;
    config.shakeDuration = 0.5f;
    config.speed = 300;
    config.hitRatio = 100;
    Arrow* arrow = Arrow::create();
    ASSERT_TRUE(arrow->init(config));
    ASSERT_NE(arrow->getSprite(), nullptr);
    for (int row = 0; row < 8; ++row) {
        ge::GEAnimation* shake = ge::GEAnimationCache::sharedAnimationCache()->animationByName(
            Arrow::animationName(config.image, "delay", row));
        ASSERT_NE(shake, nullptr);
        auto* last = static_cast<ge::GEAnimationFrame*>(shake->getFrames()->objectAtIndex(1));
        // The second shaking frame is column 3 + 1 = 4, so x is 4 * 16 = 64; y goes down by 16 a
        // row, reaching 112 in row 7.
        EXPECT_TRUE(last->getSpriteFrame()->getRect().equals(ge::GERect(64, row * 16.0f, 16, 16))) << row;
    }
}

} // namespace
