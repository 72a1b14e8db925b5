/*
 * Strikes units with lightning bolts and checks the bolt's turn and stretch, the pixels it covers,
 * who is hit and which descriptions load. The fixture writes a picture 50 pixels high and an
 * effect around it; with a width factor of 50 the vertical scale is the distance divided by 50.
 * strike() loads a bullet directly instead of through fire(), so that it can keep the view and set
 * the camp rule before launching. The bullet is deleted within the launch while its view stays in
 * the scene, so the checks read the view and the units.
 */
#include "weapons/LightningBullet.h"

#include "BulletTestSupport.h"
#include "LogCapture.h"
#include "Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace lightningtest {
namespace {

using bullettest::Counted;
using bullettest::makeNode;
using bullettest::Unit;

// A red bolt 4 pixels wide and 50 high, anchored at its bottom middle: it points up from its anchor.
std::string boltPicture() {
    std::vector<uint8_t> rgba(4 * 50 * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 255;
        rgba[i + 3] = 255;
    }
    return imagefixtures::encodeRgbaPng(4, 50, rgba);
}

class LightningBulletTest : public bullettest::BulletTest {
protected:
    void SetUp() override {
        BulletTest::SetUp();
        root.write("fx/bolt.png", boltPicture());
        root.write("fx/bolt.gk", "<begin=Root>\nname=bolt\nanchor_x=0\nanchor_y=0\n<begin=Sprite>\nname=beam\n"
                                 "path=./bolt.png\nanchor_x=0.5\nanchor_y=0\n<end>\n<end>\n");
    }
    std::unique_ptr<GK::TMD::Node> boltNode(const char* multiHurt = "false", const char* widthFactor = "50",
                                            const char* vision = "masks/3.png") {
        return makeNode("LightningBullet", "bolt",
                        {{"buff_ratio", "0"},
                         {"multi_hurt", multiHurt},
                         {"vision", vision},
                         {"file", "fx/bolt.gk"},
                         {"width_factor", widthFactor}});
    }
    // Fires a bolt and keeps its view for the checks.
    GK::Object* strike(GK::TMD::Node& node, int ownerId, int targetId, int* deleted, bool sameCamp = false) {
        auto* bullet = new Counted<LightningBullet>(deleted);
        // A fatal ASSERT_ needs a function returning void, so this one, which returns the view,
        // uses EXPECT_.
        EXPECT_TRUE(bullet->loadTMD(&node));
        // Taken before the launch, which deletes the bullet.
        GK::Object* view = bullet->getView();
        bullet->setOwnerId(ownerId);
        bullet->setTargetId(targetId);
        bullet->setDamage(7, 7);
        bullet->setSameCamp(sameCamp);
        scene->addChild(view);
        bullet->launch();
        // Usable only if owner and target exist: otherwise the launch leaves no bolt in the scene.
        return view;
    }
};

TEST_F(LightningBulletTest, BoltsTurnClockwiseFromUp) {
    struct Case {
        const char* name;
        float dx, dy, angle;
    } cases[] = {
        {"right", 100, 0, 90},        {"up", 0, 100, 0},        {"down", 0, -100, 180},       {"left", -100, 0, -90},
        {"down-left", -50, -50, 225}, {"up-right", 50, 50, 45}, {"down-right", 50, -50, 135}, {"nowhere", 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float angle = LightningBullet::boltAngle(ge::GEPoint(10, 10), ge::GEPoint(10 + c.dx, 10 + c.dy));
        EXPECT_FALSE(std::isnan(angle));
        // Compared as they are, not modulo 360: left is -90 and down-left 225, which fits 90 minus
        // the usual counterclockwise angle, 90 - 180 and 90 + 135. Equal points have no direction
        // and give 0.
        EXPECT_NEAR(angle, c.angle, 1e-3f);
    }
}

TEST_F(LightningBulletTest, BoltsStretchToTheHeadHitAtOnceAndCoverTheLineOnScreen) {
    int deleted = 0;
    Unit* owner = place(200, 100, kCampPlayer);
    // The head is 6 points above the position, at (300, 100), level with the weapon point at (200,
    // 100): 100 / 50 gives the scale of 2.
    Unit* right = place(300, 94, kCampEnemy);

    // 100 points to the right: angle 90, twice the picture's length; the target is hit within the launch.
    auto single = boltNode();
    GK::Object* view = strike(*single, owner->getId(), right->getId(), &deleted);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(right->hits, 1);
    EXPECT_EQ(right->lastDamage, 7);
    EXPECT_FLOAT_EQ(view->getRotation(), 90.0f);
    EXPECT_FLOAT_EQ(view->getScaleY(), 2.0f);
    EXPECT_EQ(view->getParent(), scene) << "the bolt stays until its own actions remove it";
    view->removeFromParentAndCleanup(true);

    // Drawn: the bolt covers the line from the weapon point to the head, and nothing beside it.
    Unit* diagonal = place(300, 194, kCampEnemy);
    // From (200, 100) to the head at (300, 200): 45 degrees and about 141 points long. The frame
    // below has to run before there are pixels to read.
    strike(*single, owner->getId(), diagonal->getId(), &deleted);
    frameAt(now + 1.0 / 30.0);
    // The very ends are left out; t = 0.25 reads (225, 125). The bolt is 4 points wide, which
    // leaves room for the rounding.
    for (float t : {0.05f, 0.25f, 0.5f, 0.75f, 0.95f}) {
        const int x = static_cast<int>(std::lround(200.0f + 100.0f * t));
        const int y = static_cast<int>(std::lround(100.0f + 100.0f * t));
        EXPECT_TRUE(testsupport::pixelNear(readPixel(x, y), {255, 0, 0, 255}, 8)) << "on the line at " << t;
    }
    EXPECT_TRUE(testsupport::pixelNear(readPixel(270, 230), {0, 0, 0, 255}, 8)) << "beside the line";
    EXPECT_TRUE(testsupport::pixelNear(readPixel(315, 215), {0, 0, 0, 255}, 8)) << "beyond the head";
    EXPECT_TRUE(testsupport::pixelNear(readPixel(190, 90), {0, 0, 0, 255}, 8)) << "behind the weapon point";

    // A target on the weapon point: length 0 keeps the bolt's shape, and still strikes.
    Unit* onPoint = place(200, 94, kCampEnemy);
    GK::Object* flat = strike(*single, owner->getId(), onPoint->getId(), &deleted);
    EXPECT_EQ(onPoint->hits, 1);
    EXPECT_FALSE(std::isnan(flat->getScaleY()));
    // A scale of 0 / 50 would flatten the bolt to nothing, so the scale stays at 1.
    EXPECT_FLOAT_EQ(flat->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(flat->getRotation(), 0.0f);

    // Multi hurt: the area around the target, never the owner, even when its camp may be hit.
    Unit* centre = place(500, 300, kCampEnemy);
    Unit* beside = place(526, 300, kCampEnemy);
    Unit* ally = place(474, 300, kCampPlayer);
    // At 24 points from the centre it is nearer than the two units beside it, so its 0 hits come
    // from being the owner.
    Unit* caster = place(500, 324, kCampPlayer);
    auto multi = boltNode("true");
    strike(*multi, caster->getId(), centre->getId(), &deleted, true);
    EXPECT_EQ(centre->hits, 1);
    EXPECT_EQ(beside->hits, 1);
    EXPECT_EQ(ally->hits, 1) << "its camp allowed by the weapon";
    EXPECT_EQ(caster->hits, 0) << "never the owner";
    // Without the camp allowed, only the enemies; a dead target strikes nobody.
    strike(*multi, caster->getId(), centre->getId(), &deleted);
    EXPECT_EQ(centre->hits, 2);
    EXPECT_EQ(ally->hits, 1);
    centre->markDead();
    strike(*multi, caster->getId(), centre->getId(), &deleted);
    EXPECT_EQ(beside->hits, 2);

    // Owner or target gone: no bolt, nothing hit, the bullet goes.
    const int before = scene->getChildrenCount();
    strike(*single, owner->getId(), 99999, &deleted);
    // Compared with the count before, as bolts of earlier strikes are still children: their effect
    // has no action that removes them.
    EXPECT_EQ(static_cast<int>(scene->getChildrenCount()), before);
    EXPECT_EQ(deleted, 7);
}

TEST_F(LightningBulletTest, BoltsNeedALengthAndCDTextAVision) {
    gktest::LogCapture log;
    for (const char* factor : {"0", "-5"}) {
        SCOPED_TRACE(factor);
        LightningBullet bullet;
        EXPECT_FALSE(bullet.loadTMD(boltNode("false", factor).get()));
    }
    EXPECT_EQ(log.countContaining("ERR", "must be above 0"), 2u) << log.all();
    LightningBullet noVision;
    // An empty vision is only logged when it comes from a node, while the CD text below is refused
    // for lacking one.
    EXPECT_TRUE(noVision.loadTMD(boltNode("false", "50", "").get()));
    EXPECT_EQ(log.countContaining("ERR", "LightningBullet【//】load vision failed!"), 1u) << log.all();

    root.write("shots/bolt.cd", "<begin=LightningBullet>\nlightning=../fx/bolt.gk\nlightning_width_factor=40\n<end>\n");
    GK::ObjectCD* cd = GK::loadCDFile("shots/bolt.cd", 0);
    ASSERT_NE(cd, nullptr);
    LightningBullet refused;
    EXPECT_FALSE(refused.init(cd));
    EXPECT_EQ(log.countContaining("ERR", "LightningBullet【shots/bolt.cd】load 【bullet_vision】must exist!"), 1u)
        << log.all();
    // The path starts from the folder of shots/bolt.cd. Adding this one value turns the refused
    // description into one that loads.
    cd->attributes["vision"] = "../masks/3.png";
    LightningBullet loaded;
    EXPECT_TRUE(loaded.init(cd));
    EXPECT_FLOAT_EQ(loaded.getWidthFactor(), 40.0f);
    GK::freeCD(cd);
}

} // namespace
} // namespace lightningtest
