#include "weapons/SeekerArrow.h"
#include "weapons/SeekerArrowBullet.h"

#include "BulletTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace seekertest {
namespace {

using bullettest::Counted;
using bullettest::makeNode;
using bullettest::Unit;

class SeekerArrowBulletTest : public bullettest::BulletTest {
protected:
    void SetUp() override {
        BulletTest::SetUp();
        root.write("fx/seeker.gk", "<begin=Root>\nname=seeker\n<end>\n");
    }
    std::unique_ptr<GK::TMD::Node> seekerNode(float speed, const char* multiHurt = "false",
                                              const char* file = "fx/seeker.gk") {
        return makeNode(
            "SeekerArrowBullet", "seeker",
            {{"buff_ratio", "0"}, {"multi_hurt", multiHurt}, {"file", file}, {"speed", std::to_string(speed)}});
    }
    void frame() { frameAt(now + 1.0 / 30.0); }
};

TEST_F(SeekerArrowBulletTest, AnglesRunCounterClockwiseFromTheRight) {
    struct Case {
        float dx, dy, angle;
    } cases[] = {{10, 0, 0},   {0, 10, 90},   {-10, 0, 180}, {0, -10, 270}, {5, 5, 45},
                 {-5, 5, 135}, {-5, -5, 225}, {5, -5, 315},  {0, 0, 0},     {0.00005f, 0, 0}};
    SeekerArrow* arrow = SeekerArrow::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.dx << ", " << c.dy << ")");
        EXPECT_NEAR(arrow->angleTo(ge::GEPoint(50, 50), ge::GEPoint(50 + c.dx, 50 + c.dy)), c.angle, 1e-3f);
    }
    arrow->angleTo(ge::GEPoint(0, 0), ge::GEPoint(0, 10));
    arrow->angleTo(ge::GEPoint(0, 0), ge::GEPoint(0, 0));
    EXPECT_FLOAT_EQ(arrow->getAngle(), 90.0f) << "two equal points keep the last angle";
    arrow->step(ge::GEPoint(0, 0), ge::GEPoint(0, 100));
    EXPECT_FLOAT_EQ(arrow->getRotation(), -90.0f) << "the right-pointing look turns up";
    EXPECT_FLOAT_EQ(arrow->getPositionY(), 1.0f) << "speed 1 by default";
}

TEST_F(SeekerArrowBulletTest, ArrowsHomeInAndHitTheTargetOrWhatStandsOnTheirLastPoint) {
    Unit* owner = place(100, 100, kCampPlayer);
    Unit* target = place(120, 94, kCampEnemy);
    int deleted = 0;

    // Speed 8 over 20 points: 8, 16, then the point itself in the third frame.
    auto node = seekerNode(8);
    auto* bullet = new Counted<SeekerArrowBullet>(&deleted);
    ASSERT_TRUE(fire(bullet, *node, owner->getId(), target->getId()));
    SeekerArrow* arrow = bullet->getArrow();
    arrow->retain();
    frame();
    EXPECT_FLOAT_EQ(arrow->getPositionX(), 108.0f);
    frame();
    EXPECT_FLOAT_EQ(arrow->getPositionX(), 116.0f);
    EXPECT_EQ(target->hits, 0);
    frame();
    EXPECT_FLOAT_EQ(arrow->getPositionX(), 120.0f);
    EXPECT_FLOAT_EQ(arrow->getPositionY(), 100.0f) << "exactly on the head";
    EXPECT_EQ(target->hits, 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(arrow->getParent(), nullptr) << "the arrow left the scene";
    arrow->release();

    // The target dies in flight: the arrow ends at its last point and hits whoever's circle covers
    // that point in its cell; the dead target is passed over.
    Unit* runner = place(300, 94, kCampEnemy);
    Unit* standing = place(302, 98, kCampEnemy);
    ASSERT_TRUE(fire(new Counted<SeekerArrowBullet>(&deleted), *seekerNode(20), owner->getId(), runner->getId()));
    runFor(0.2);
    runner->markDead();
    runFor(0.5);
    EXPECT_EQ(runner->hits, 0);
    EXPECT_EQ(standing->hits, 1);
    EXPECT_EQ(deleted, 2);

    // Multi hurt always uses the cell: every covering circle is hit, the living target's too.
    Unit* first = place(500, 97, kCampEnemy);
    Unit* second = place(504, 100, kCampEnemy);
    Unit* friendUnit = place(498, 100, kCampPlayer);
    ASSERT_TRUE(
        fire(new Counted<SeekerArrowBullet>(&deleted), *seekerNode(30, "true"), owner->getId(), first->getId()));
    runFor(0.6);
    EXPECT_EQ(first->hits, 1);
    EXPECT_EQ(second->hits, 1);
    EXPECT_EQ(friendUnit->hits, 0) << "the owner's camp is refused";
    EXPECT_EQ(deleted, 3);

    // Owner or target gone at launch: the arrow leaves, the bullet goes, nothing is hit.
    ASSERT_TRUE(fire(new Counted<SeekerArrowBullet>(&deleted), *node, owner->getId(), 99999));
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(scene->getChildrenCount(), 0u);

    // An arrow cleared off the field in flight (the battle ends) takes its bullet with it, hitting nothing.
    const int hitsBefore = first->hits;
    ASSERT_TRUE(fire(new Counted<SeekerArrowBullet>(&deleted), *seekerNode(2), owner->getId(), first->getId()));
    runFor(0.2);
    scene->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(deleted, 5);
    EXPECT_EQ(first->hits, hitsBefore);

    // A look that does not load fails the load.
    gktest::LogCapture log;
    SeekerArrowBullet broken;
    EXPECT_FALSE(broken.loadTMD(seekerNode(8, "false", "fx/none.gk").get()));
    EXPECT_EQ(log.countContaining("ERR", "Seeker arrow load cd fx/none.gk failed!"), 1u) << log.all();
}

TEST_F(SeekerArrowBulletTest, ABulletDroppedUnshotLetsItsArrowGo) {
    // A weapon's loaded bullet is never shot; its arrow is made (and scheduled) at load.
    auto node = seekerNode(8);
    EXPECT_TRUE(droppedUnshotLetsGo<SeekerArrowBullet>(*node, [](SeekerArrowBullet& b) { return b.getArrow(); }));
}

} // namespace

} // namespace seekertest
