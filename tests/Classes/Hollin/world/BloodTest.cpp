/*
 * Checks how blood files are loaded and how their stains reach the field. BloodMgr turns a file
 * into a Blood with a list of entries for each kind, and show then puts a stain of the wanted kind
 * at a point of the field. A stain without a fading time is written into the background's texture
 * and its decoded picture, while one with a fading time becomes a sprite on the ground layer and
 * leaves when its time is up. The layers come from the battlefield, so a test that calls show
 * holds one first. The last test covers files that fail to load.
 */
#include "world/Blood.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "Decal.h"
#include "Image.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "TextureTestSupport.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "nodes/GESprite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class BloodTest : public testsupport::DirectorFixture {
protected:
    void TearDown() override {
        GK::clearCDCache();
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    battletest::ResourceRoot root;
};

TEST_F(BloodTest, StainsAreStampedOnlyWhollyInsideTheBackgroundAndSplashesJoinTheObjectsLayer) {
    root.write("bg/field.png", imagefixtures::encodeSolidPng(800, 480, 255, 255, 255));
    root.write("blood/red.png", imagefixtures::encodeSolidPng(40, 40, 200, 0, 0));
    root.write("blood/dark.png", imagefixtures::encodeSolidPng(40, 40, 90, 0, 0));
    root.write("blood/spew.gk", "<begin=Root>\nname=spew\n<end>\n");
    // Pictures and splashes are named relative to the blood file's own folder: spew.gk is found as
    // blood/spew.gk. Both hit entries use the same picture, but only the first has a splash.
    root.write("blood/unit.blood", "<begin=Blood>\n"
                                   "<begin=B>\nimage=red.png\ntype=hit\nspew=spew.gk\n<end>\n"
                                   "<begin=B>\nimage=red.png\ntype=hit\n<end>\n"
                                   "<begin=B>\nimage=dark.png\ntype=dead\n<end>\n<end>\n");
    Blood* blood = BloodMgr::getInstance()->loadBlood("blood/unit.blood");
    ASSERT_NE(blood, nullptr);
    // A second load of the same path gives back the very same object, not an equal copy.
    EXPECT_EQ(BloodMgr::getInstance()->loadBlood("blood/unit.blood"), blood);
    EXPECT_EQ(blood->entries(Blood::kHit).size(), 2u);
    EXPECT_EQ(blood->entries(Blood::kHit)[0].stain, blood->entries(Blood::kHit)[1].stain) << "one picture, one decal";
    EXPECT_EQ(blood->entries(Blood::kHit)[0].splash, "blood/spew.gk");
    EXPECT_TRUE(blood->entries(Blood::kExplode).empty());

    battletest::HeldBattlefield field;
    GK::DecalTarget target;
    ASSERT_TRUE(target.load("bg/field.png"));
    // The points are stain centres with y counted up from the bottom, while pixel rows count down
    // from the top. A 40 by 40 stain at (20, 200) covers x 0 to 39 and heights 180 to 220, which
    // are rows 480 - 220 = 260 to 299.
    struct Case {
        int x, y, kind;
    } cases[] = {
        {15, 200, Blood::kHit},      // x0 = -5: dropped
        {780, 100, Blood::kHit},     // x0 + w = 800: dropped
        {100, 300, Blood::kExplode}, // no stain of that kind
        {400, 20, Blood::kHit},      // y0 = 0: inside, rows 440 .. 479
        {20, 200, Blood::kHit},      // column 0, row 260
        {500, 300, Blood::kDead},    // column 480, row 160
    };
    // A fixed seed keeps the run repeatable. Both hit entries hold the red picture, so the pixel
    // checks below do not depend on which of them a hit uses.
    std::srand(3);
    for (const Case& c : cases) {
        blood->show(&target, c.x, c.y, c.kind);
    }
    // Read back from the texture itself, so this sees what would be drawn; the decoded picture in
    // memory is checked apart from it further down.
    const std::vector<testsupport::RGBA> pixels = texturetest::readTexture(target.getTexture()->getName(), 800, 480);
    auto at = [&](int column, int row) { return pixels[static_cast<size_t>(row * 800 + column)]; };
    const testsupport::RGBA white{255, 255, 255, 255}, red{200, 0, 0, 255}, dark{90, 0, 0, 255};
    // Opposite corners of the stain at (20, 200), then the pixels just right of it and just above
    // it: together they fix both its place and its size.
    EXPECT_EQ(at(0, 260), red);
    EXPECT_EQ(at(39, 299), red);
    EXPECT_EQ(at(40, 260), white);
    EXPECT_EQ(at(0, 259), white);
    EXPECT_EQ(at(480, 160), dark);
    EXPECT_EQ(at(0, 280 - 100), white) << "nothing of the stain at x 15";
    // Had it been stamped, the stain at (780, 100) would cover columns 760 to 799 and rows 360 to
    // 399, and so this pixel.
    EXPECT_EQ(at(799, 380), white) << "nothing of the stain at x 780";
    EXPECT_EQ(at(400, 460), red) << "a stain touching the top edge inside is stamped";
    const unsigned char* cpu = target.getImage()->getData();
    // Four bytes a pixel, red first: the stain's 200 stands where the white background had 255.
    EXPECT_EQ(cpu[(260 * 800 + 0) * 4], 200) << "the decoded picture keeps the stain too";

    ge::GENode* objects = field->getLayer(Battlefield::kLayerObjects);
    // A lower bound is enough, since how many of the hits bring a splash depends on the entries
    // they use.
    EXPECT_GE(objects->getChildrenCount(), 1u) << "a hit with a splash put its effect on the objects layer";
}

// A stain with a fading time lies on the ground layer instead of being stamped: whole at first, fading
// after its share of the time, gone from the layer when the time is up; the background stays clean.
TEST_F(BloodTest, AFadingStainLiesOnTheGroundAndLeavesIt) {
    root.write("bg/field.png", imagefixtures::encodeSolidPng(800, 480, 255, 255, 255));
    root.write("blood/red.png", imagefixtures::encodeSolidPng(20, 20, 200, 0, 0));
    root.write("blood/fading.blood", "<begin=Blood>\n<begin=B>\nimage=red.png\ntype=dead\nfade_time=2\n<end>\n<end>\n");
    Blood* blood = BloodMgr::getInstance()->loadBlood("blood/fading.blood");
    ASSERT_NE(blood, nullptr);
    ASSERT_EQ(blood->entries(Blood::kDead).size(), 1u);
    EXPECT_FLOAT_EQ(blood->entries(Blood::kDead)[0].fadeTime, 2.0f);

    battletest::HeldBattlefield field;
    GK::DecalTarget target;
    ASSERT_TRUE(target.load("bg/field.png"));
    ge::GENode* ground = field->getLayer(Battlefield::kLayerGround);
    // The layer may already have children of its own, so the stain is measured against this count.
    const unsigned before = ground->getChildrenCount();
    // The clock is set before show, so that the stain's two seconds run from 10.0 to 12.0.
    frameAt(10.0);
    blood->show(&target, 300, 200, Blood::kDead);
    ASSERT_EQ(ground->getChildrenCount(), before + 1) << "the stain lies on the ground layer";
    // A child just added is the last in the list. The cast gives null, and the test stops, if
    // something other than a sprite was put there.
    auto* stain = dynamic_cast<ge::GESprite*>(
        static_cast<ge::GENode*>(ground->getChildren()->objectAtIndex(ground->getChildrenCount() - 1)));
    ASSERT_NE(stain, nullptr);
    EXPECT_FLOAT_EQ(stain->getPositionX(), 300.0f);
    EXPECT_FLOAT_EQ(stain->getPositionY(), 200.0f);
    const std::vector<testsupport::RGBA> pixels = texturetest::readTexture(target.getTexture()->getName(), 800, 480);
    // Height 200 is row 480 - 200 = 280, so this is the middle of where a stamped stain would be.
    EXPECT_EQ(pixels[static_cast<size_t>(280 * 800 + 300)], (testsupport::RGBA{255, 255, 255, 255}))
        << "nothing is stamped into the background";

    // Whole for 60 % of its two seconds, then fading, then gone; frames a tenth of a second apart. The
    // test holds the stain so that it can look at it once the layer let it go.
    struct Step {
        double at;
        bool lying;
        bool whole;
    } steps[] = {{10.5, true, true}, {11.1, true, true}, {11.6, true, false}, {12.3, false, false}};
    // Without this the layer's release could free the sprite, and the getParent call of the last
    // step would read freed memory. The release after the loop pairs with it.
    stain->retain();
    double clock = 10.0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        // Adding 0.1 again and again leaves the clock a hair off the step's time. Without the
        // small margin one more frame could run, and 11.1 would become 11.2, where fading begins.
        while (clock < step.at - 1e-9) {
            clock += 0.1;
            frameAt(clock);
        }
        EXPECT_EQ(stain->getParent() == ground, step.lying);
        if (step.lying) {
            EXPECT_EQ(stain->getOpacity() == 255, step.whole) << int(stain->getOpacity());
        }
    }
    stain->release();
    EXPECT_EQ(ground->getChildrenCount(), before);
}

// Each text has one fault, and the loader must both name it and report the file as failed. Text
// after the number and an endless time are refused like a negative one.
TEST_F(BloodTest, ABadEntryFailsTheWholeFileAndIsTriedAgainLater) {
    root.write("blood/red.png", imagefixtures::encodeSolidPng(4, 4, 200, 0, 0));
    struct Case {
        const char* name;
        const char* text;
        const char* logged;
    } cases[] = {
        {"unknown type", "<begin=B>\n<begin=E>\nimage=red.png\ntype=splat\n<end>\n<end>\n",
         "Invalid blood type! splat"},
        {"no image", "<begin=B>\n<begin=E>\ntype=hit\n<end>\n<end>\n", "Cannot Find The Value:[image]"},
        {"no type", "<begin=B>\n<begin=E>\nimage=red.png\n<end>\n<end>\n", "Cannot Find The Value:[type]"},
        {"missing picture", "<begin=B>\n<begin=E>\nimage=none.png\ntype=hit\n<end>\n<end>\n",
         "Dead blood load failed!"},
        {"negative fading", "<begin=B>\n<begin=E>\nimage=red.png\ntype=hit\nfade_time=-1\n<end>\n<end>\n",
         "Invalid blood fade_time! -1"},
        {"fading not a number", "<begin=B>\n<begin=E>\nimage=red.png\ntype=hit\nfade_time=3s\n<end>\n<end>\n",
         "Invalid blood fade_time! 3s"},
        {"endless fading", "<begin=B>\n<begin=E>\nimage=red.png\ntype=hit\nfade_time=inf\n<end>\n<end>\n",
         "Invalid blood fade_time! inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = root.write(std::string("blood/") + c.name + ".blood", c.text);
        gktest::LogCapture log;
        EXPECT_EQ(BloodMgr::getInstance()->loadBlood(path), nullptr);
        // At least one and not exactly one, because for the missing picture this text is also the
        // start of the closing message counted next.
        EXPECT_GE(log.countContaining("ERR", c.logged), 1u) << log.all();
        EXPECT_EQ(log.countContaining("ERR", "Dead blood load failed! " + path), 1u) << log.all();
    }
    const std::string later =
        root.write("blood/later.blood", "<begin=B>\n<begin=E>\nimage=late.png\ntype=dead\n<end>\n<end>\n");
    // The failure must not be remembered: once the picture is there, the same path loads.
    EXPECT_EQ(BloodMgr::getInstance()->loadBlood(later), nullptr);
    root.write("blood/late.png", imagefixtures::encodeSolidPng(4, 4, 1, 2, 3));
    EXPECT_NE(BloodMgr::getInstance()->loadBlood(later), nullptr);
}

} // namespace
