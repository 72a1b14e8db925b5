#include "weapons/MagicBall.h"
#include "weapons/MagicBallBullet.h"

#include "BulletTestSupport.h"
#include "EventReceiver.h"
#include "LogCapture.h"
#include "Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace magicballtest {
namespace {

using bullettest::Counted;
using bullettest::makeNode;
using bullettest::Unit;

// Counts the "hit" triggers of the balls' fly effect, which raise event 5 here.
class HitProbe : public GK::IEventReceiver {
public:
    bool onEvent(int, const GK::EventData& event) override {
        hits += event.eventId == 5 ? 1 : 0;
        return true;
    }
    int hits = 0;
};

const char* const kFly = "<begin=Root>\nname=fly\n<begin=Group>\nname=magicball\n<begin=Trigger>\ntrigger_name=hit\n"
                         "<begin=ActionGroup>\n<begin=Action>\naction_type=event\nevent_id=5\nevent_target=ball_probe\n"
                         "<end>\n<end>\n<end>\n<end>\n<end>\n";
// Plays 0.2 s, then says it has played.
const char* const kExplode = "<begin=Root>\nname=boom\n<begin=ActionGroup>\n<begin=Action>\naction_type=idle\n"
                             "duration=0.2\n<end>\n<begin=Action>\naction_type=event\nevent_id=1\n"
                             "event_target=action_event\n<end>\n<end>\n<end>\n";
// Never says it has played.
const char* const kMute = "<begin=Root>\nname=mute\n<begin=ActionGroup>\n<begin=Action>\naction_type=idle\n"
                          "duration=0.2\n<end>\n<end>\n<end>\n";

class MagicBallBulletTest : public bullettest::BulletTest {
protected:
    void SetUp() override {
        BulletTest::SetUp();
        root.write("fx/fly.gk", kFly);
        root.write("fx/explode.gk", kExplode);
        root.write("fx/mute.gk", kMute);
        root.write("fx/plain.gk", "<begin=Root>\nname=plain\n<end>\n");
        ASSERT_TRUE(probe.registerReceiver("ball_probe"));
    }
    std::unique_ptr<GK::TMD::Node> ballNode(int speed, const char* multiHurt = "false",
                                            const char* vision = "masks/3.png", const char* explode = "fx/explode.gk") {
        return makeNode("MagicBallBullet", "ball",
                        {{"buff_ratio", "0"},
                         {"multi_hurt", multiHurt},
                         {"vision", vision},
                         {"speed", std::to_string(speed)},
                         {"bezier_fly_mode", "false"},
                         {"fly_file", "fx/fly.gk"},
                         {"explode_file", explode}});
    }
    HitProbe probe;
};

TEST_F(MagicBallBulletTest, BallsExplodeOnContactOrLandAndGoOnceTheirExplosionHasPlayed) {
    Unit* owner = place(100, 106, kCampPlayer);
    Unit* target = place(300, 100, kCampEnemy, 20.0f);
    int deleted = 0;

    // Straight at a standing target: the ball explodes on its hit circle, short of the aim point.
    auto node = ballNode(300);
    auto* bullet = new Counted<MagicBallBullet>(&deleted);
    ASSERT_TRUE(fire(bullet, *node, owner->getId(), target->getId()));
    MagicBall* ball = bullet->getBall();
    ASSERT_NE(ball->getBallObjectId(), -1);
    runFor(0.7);
    EXPECT_TRUE(ball->isArrived());
    EXPECT_LT(ball->getPositionX(), 300.0f - 1.0f) << "stopped at the circle, not at the aim point";
    EXPECT_EQ(target->hits, 1);
    EXPECT_EQ(target->lastDamage, 9);
    EXPECT_EQ(probe.hits, 1) << "the ball object's \"hit\" trigger";
    EXPECT_EQ(deleted, 0) << "the explosion is still playing";
    runFor(0.3);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u) << "the ball left the scene";
    runFor(0.5);
    EXPECT_EQ(deleted, 1);

    // Speed 0 flies at 1 point per second; a landing without contact hits the nearest object.
    Unit* near = place(103, 100, kCampEnemy, 1.0f);
    auto slowNode = ballNode(0);
    auto* slow = new Counted<MagicBallBullet>(&deleted);
    ASSERT_TRUE(fire(slow, *slowNode, owner->getId(), near->getId()));
    EXPECT_EQ(slow->getBall()->getSpeed(), 1);
    runFor(1.0);
    EXPECT_NEAR(slow->getBall()->getPositionX(), 101.0f, 0.1f);
    EXPECT_EQ(near->hits, 0);
    runFor(2.1);
    EXPECT_EQ(near->hits, 1) << "landed 6 points from it, outside its circle of 1: the nearest";
    runFor(0.3);
    EXPECT_EQ(deleted, 2);
}

TEST_F(MagicBallBulletTest, LandingsChooseTheObjectOnThePointAndMultiHurtRetriesAtTheEnd) {
    Unit* owner = place(100, 26, kCampPlayer);
    int deleted = 0;

    // Multi hurt: contact with a target whose area holds nothing hittable lets the ball fly on; the
    // area of the landing point is tried again. The "up" mask looks at the cell above: above the
    // target (row 0) nothing stands, above the aim point (row 1) the bystander does.
    Unit* target = place(300, 20, kCampEnemy);
    Unit* bystander = place(300, 50, kCampEnemy);
    auto multi = ballNode(400, "true", "masks/up.png");
    auto* bullet = new Counted<MagicBallBullet>(&deleted);
    ASSERT_TRUE(fire(bullet, *multi, owner->getId(), target->getId()));
    runFor(0.45);
    EXPECT_FALSE(bullet->getBall()->isArrived()) << "touched, nothing hit: flies on";
    runFor(0.2);
    EXPECT_EQ(target->hits, 0);
    EXPECT_EQ(bystander->hits, 1);
    runFor(0.3);
    EXPECT_EQ(deleted, 1);

    // Single: the aimed-at target walks away. Of the two in the area, the one whose circle covers
    // the landing point is hit, although the other stands nearer to it.
    Unit* runner = place(400, 300, kCampEnemy);
    Unit* close = place(402, 306, kCampEnemy, 1.0f);
    Unit* covering = place(400, 318, kCampEnemy, 15.0f);
    auto single = ballNode(400);
    ASSERT_TRUE(fire(new Counted<MagicBallBullet>(&deleted), *single, owner->getId(), runner->getId()));
    runner->setPosition(700, 440);
    field->refileGrid();
    runFor(1.5);
    EXPECT_EQ(runner->hits, 0);
    EXPECT_EQ(close->hits, 0);
    EXPECT_EQ(covering->hits, 1);
    EXPECT_EQ(deleted, 2);
}

TEST_F(MagicBallBulletTest, MissingEventsTimeOutAndBrokenLaunchesOrLoadsLeaveNothing) {
    Unit* owner = place(100, 106, kCampPlayer);
    Unit* target = place(200, 100, kCampEnemy);
    int deleted = 0;
    gktest::LogCapture log;

    // An explosion that never raises its event finishes after 5 s, logged.
    auto mute = ballNode(400, "false", "masks/3.png", "fx/mute.gk");
    ASSERT_TRUE(fire(new Counted<MagicBallBullet>(&deleted), *mute, owner->getId(), target->getId()));
    runFor(4.5);
    EXPECT_EQ(target->hits, 1);
    EXPECT_EQ(deleted, 0);
    runFor(1.0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(log.countContaining("ERR", "raised no event 1"), 1u) << log.all();

    // Owner or target gone at launch: the ball leaves, the bullet goes, nothing is hit.
    auto node = ballNode(400);
    ASSERT_TRUE(fire(new Counted<MagicBallBullet>(&deleted), *node, owner->getId(), 99999));
    ASSERT_TRUE(fire(new Counted<MagicBallBullet>(&deleted), *node, 99999, target->getId()));
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    runFor(1.0);
    EXPECT_EQ(target->hits, 1);

    // A ball cleared off the field in flight (the battle ends) takes its bullet with it, unfired.
    auto slow = ballNode(10);
    ASSERT_TRUE(fire(new Counted<MagicBallBullet>(&deleted), *slow, owner->getId(), target->getId()));
    runFor(0.2);
    scene->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(deleted, 4);
    runFor(0.5);
    EXPECT_EQ(target->hits, 1);

    // Loads: a fly effect without "magicball" is only logged; a missing effect or (in CD text) a
    // missing vision fails.
    struct Case {
        const char* name;
        std::unique_ptr<GK::TMD::Node> node;
        bool loads;
        const char* logged;
    };
    Case cases[] = {
        {"no magicball object",
         makeNode("MagicBallBullet", "b",
                  {{"buff_ratio", "0"},
                   {"multi_hurt", "false"},
                   {"vision", "masks/3.png"},
                   {"speed", "10"},
                   {"bezier_fly_mode", "true"},
                   {"fly_file", "fx/plain.gk"},
                   {"explode_file", "fx/explode.gk"}}),
         true, "MagicBall [magicball] object not found!"},
        {"missing explode effect", ballNode(10, "false", "masks/3.png", "fx/none.gk"), false,
         "load magic ball file fx/none.gk failed!"},
        {"node without vision", ballNode(10, "false", ""), true, "MagicBallBullet【//】load vision failed!"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        MagicBallBullet bullet;
        EXPECT_EQ(bullet.loadTMD(c.node.get()), c.loads);
        EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
    }
    root.write("shots/ball.cd", "<begin=MagicBallBullet>\nbullet_speed=10\nbullet_bezier_fly_mode=1\n"
                                "bullet_fly_file=../fx/fly.gk\nbullet_explode_file=../fx/explode.gk\n<end>\n");
    GK::ObjectCD* cd = GK::loadCDFile("shots/ball.cd", 0);
    ASSERT_NE(cd, nullptr);
    MagicBallBullet noVision;
    EXPECT_FALSE(noVision.init(cd));
    EXPECT_EQ(log.countContaining("ERR", "MagicBallBullet【shots/ball.cd】load 【bullet_vision】must exist!"), 1u)
        << log.all();
    cd->attributes["vision"] = "../masks/3.png";
    MagicBallBullet withVision;
    EXPECT_TRUE(withVision.init(cd)) << "files resolve against the description's folder";
    GK::freeCD(cd);
}

TEST_F(MagicBallBulletTest, ABulletDroppedUnshotLetsItsBallGo) {
    // A weapon's loaded bullet is never shot; its ball is made (and scheduled) at load.
    auto node = ballNode(400);
    EXPECT_TRUE(droppedUnshotLetsGo<MagicBallBullet>(*node, [](MagicBallBullet& b) { return b.getBall(); }));
}

} // namespace

} // namespace magicballtest
