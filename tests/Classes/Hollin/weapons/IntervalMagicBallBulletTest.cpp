/*
 * Flies salvos of magic balls over a field and checks when each ball starts, when the hits arrive
 * and when the bullet and its node go. The fixture writes a fly and an explode effect into the
 * temporary resource root, salvoNode() describes a salvo that uses them, and the inherited fire()
 * launches it. Time moves in frames through runFor(), so the expected values follow from flight
 * time, interval and explosion length together.
 */
#include "weapons/IntervalMagicBallBullet.h"

#include "BulletTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace intervaltest {
namespace {

using bullettest::Counted;
using bullettest::makeNode;
using bullettest::Unit;

const char* const kFly = "<begin=Root>\nname=fly\n<begin=Group>\nname=magicball\n<end>\n<end>\n";
// Idles for 0.2 s, then raises event 1 to say it has played. The bullet waits for that, so a hit
// comes about 0.2 s before its ball is done.
const char* const kExplode = "<begin=Root>\nname=boom\n<begin=ActionGroup>\n<begin=Action>\naction_type=idle\n"
                             "duration=0.2\n<end>\n<begin=Action>\naction_type=event\nevent_id=1\n"
                             "event_target=action_event\n<end>\n<end>\n<end>\n";

class IntervalMagicBallBulletTest : public bullettest::BulletTest {
protected:
    void SetUp() override {
        BulletTest::SetUp();
        root.write("fx/fly.gk", kFly);
        root.write("fx/explode.gk", kExplode);
    }
    std::unique_ptr<GK::TMD::Node> salvoNode(int cnt, const char* interval, int speed = 100,
                                             const char* fly = "fx/fly.gk") {
        return makeNode("IntervalMagicBallBullet", "salvo",
                        {{"buff_ratio", "0"},
                         {"multi_hurt", "false"},
                         {"vision", "masks/3.png"},
                         {"speed", std::to_string(speed)},
                         {"bezier_fly_mode", "false"},
                         {"fly_file", fly},
                         {"explode_file", "fx/explode.gk"},
                         {"cnt", std::to_string(cnt)},
                         {"interval", interval}});
    }
};

TEST_F(IntervalMagicBallBulletTest, OneBallPerIntervalAndTheBulletGoesAfterTheLastExplosion) {
    // The owner stands 6 points higher than the target, level with its head, so the ball flies
    // flat. It meets the circle of radius 10 at sqrt(100 - 36) = 8 points before x 400: 292 points
    // at speed 100, about 2.92 s.
    Unit* owner = place(100, 106, kCampPlayer);
    Unit* target = place(400, 100, kCampEnemy);
    int deleted = 0;
    auto node = salvoNode(3, "0.5");
    auto* bullet = new Counted<IntervalMagicBallBullet>(&deleted);
    ASSERT_TRUE(fire(bullet, *node, owner->getId(), target->getId()));
    ge::GENode* salvo = bullet->getNode();
    EXPECT_EQ(bullet->getLaunched(), 1) << "the first ball at once";
    EXPECT_FLOAT_EQ(bullet->getTargetPoint().y, 106.0f);
    struct Step {
        double until;
        int launched;
    } steps[] = {{0.45, 1}, {0.55, 2}, {0.95, 2}, {1.05, 3}, {2.5, 3}};
    double elapsed = 0.0;
    for (const Step& step : steps) {
        // runFor() moves in whole frames of 1/30 s and may overshoot: 0.45 s takes 14 frames,
        // 0.467 s. The steps therefore stop a little before and after the marks at 0.5 s and 1.0
        // s, not on them.
        runFor(step.until - elapsed);
        elapsed = step.until;
        EXPECT_EQ(bullet->getLaunched(), step.launched) << "at " << step.until << " s";
    }
    EXPECT_EQ(salvo->getChildrenCount(), 3u) << "three balls in flight, each 2.9 s long";
    runFor(1.6); // 4.1 s: the first two have exploded, the last is exploding
    // The third ball starts at about 1.0 s and touches at about 3.92 s, so its 0.2 s explosion is
    // still running here.
    EXPECT_EQ(target->hits, 3);
    EXPECT_EQ(deleted, 0) << "not before the last explosion has played";
    runFor(0.3);
    EXPECT_EQ(deleted, 1);
    runFor(0.1);
    EXPECT_EQ(scene->getChildrenCount(), 0u) << "the emptied node left";
}

TEST_F(IntervalMagicBallBulletTest, LostOwnersOrTargetsDropTheRestOfTheSalvo) {
    Unit* owner = place(100, 106, kCampPlayer);
    Unit* target = place(400, 100, kCampEnemy);
    int deleted = 0;
    auto node = salvoNode(3, "0.5");

    // The owner dies after the second ball: the third is dropped, the two in flight still land.
    ASSERT_TRUE(fire(new Counted<IntervalMagicBallBullet>(&deleted), *node, owner->getId(), target->getId()));
    runFor(0.7);
    field->removeObject(owner, true, true);
    // Reaches 1.2 s, past the third ball's turn at 1.0 s, while the first two are still flying.
    runFor(0.5);
    EXPECT_EQ(deleted, 0);
    runFor(3.0);
    EXPECT_EQ(target->hits, 2);
    EXPECT_EQ(deleted, 1);
    runFor(0.1);
    EXPECT_EQ(scene->getChildrenCount(), 0u) << "nothing is left";

    // Target gone at the first shot: nothing flies and the bullet goes at once.
    Unit* caster = place(100, 200, kCampPlayer);
    ASSERT_TRUE(fire(new Counted<IntervalMagicBallBullet>(&deleted), *node, caster->getId(), 99999));
    EXPECT_EQ(deleted, 2);
    runFor(2.0);
    EXPECT_EQ(scene->getChildrenCount(), 0u);

    // A salvo cleared off the field mid-way (the battle ends) goes with its balls, the rest unfired.
    ASSERT_TRUE(fire(new Counted<IntervalMagicBallBullet>(&deleted), *node, caster->getId(), target->getId()));
    // At 0.6 s two balls are out and the third is still due.
    runFor(0.6);
    scene->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(deleted, 3);
    runFor(1.0);
    EXPECT_EQ(target->hits, 2) << "no ball of the cleared salvo lands";

    // A salvo of no balls, or of effects that do not load, fails its load.
    gktest::LogCapture log;
    IntervalMagicBallBullet empty;
    EXPECT_FALSE(empty.loadTMD(salvoNode(0, "0.5").get()));
    EXPECT_EQ(log.countContaining("ERR", "at least one ball"), 1u) << log.all();
    IntervalMagicBallBullet broken;
    // The ball count is valid here, so the refusal comes from the fly effect alone.
    EXPECT_FALSE(broken.loadTMD(salvoNode(2, "0.5", 100, "fx/none.gk").get()));
    EXPECT_EQ(log.countContaining("ERR", "load magic ball file fx/none.gk failed!"), 1u) << log.all();
}

} // namespace
} // namespace intervaltest
