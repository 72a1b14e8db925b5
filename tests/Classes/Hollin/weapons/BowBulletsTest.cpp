#include "weapons/Arrow.h"
#include "weapons/BowBullets.h"
#include "units/Weapon.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "TMDNode.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEAnimation.h"
#include "nodes/GEAnimationCache.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(ArrowGeometryTest, RowsAndArcHeights) {
    struct Row {
        float dx, dy;
        int directions, row;
    } rows[] = {{0, 10, 8, 7},  {10, 0, 8, 6}, {0, -10, 8, 4}, {-10, 0, 8, 2}, {10, 10, 8, 7},
                {-1, 10, 8, 0}, {0, 0, 8, -1}, {5, 5, 4, 3},   {0, 10, 1, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "(" << r.dx << ", " << r.dy << ") in " << r.directions);
        EXPECT_EQ(Arrow::directionIndex(ge::GEPoint(50, 50), ge::GEPoint(50 + r.dx, 50 + r.dy), r.directions), r.row);
    }
    struct Height {
        float distance;
        int height;
    } heights[] = {{100, 63}, {190, 119}, {19, 12}, {0, 0}};
    for (const Height& h : heights) {
        EXPECT_EQ(Arrow::controlHeight(h.distance), h.height) << h.distance;
    }
    EXPECT_NE(Arrow::animationName("a.png", "fly", 0), Arrow::animationName("b.png", "fly", 0));
}

// A unit with a hit circle and a head.
class Target : public battletest::FakeLife {
public:
    using FakeLife::FakeLife;
    float getBeAttackedRadius() override { return radius; }
    float getHeadShootOffsetY() override { return 6.0f; }
    float radius = 12.0f;
};

class CountedVolley : public MultiBowBullet {
public:
    explicit CountedVolley(int* deleted) : m_deleted(deleted) {}
    ~CountedVolley() override { ++*m_deleted; }

private:
    int* m_deleted;
};

class CountedBow : public BowBullet {
public:
    explicit CountedBow(int* deleted) : m_deleted(deleted) {}
    ~CountedBow() override { ++*m_deleted; }

private:
    int* m_deleted;
};

std::string arrowSheet() {
    // 8 rows of 3 flight and 2 shake frames, 8 x 8 each.
    return imagefixtures::encodeRgbaPng(40, 64, std::vector<uint8_t>(40 * 64 * 4, 220));
}

std::unique_ptr<GK::TMD::Node> arrowNode(const char* kind, int hitRatio, int speed, int count = 0) {
    auto node = std::make_unique<GK::TMD::Node>();
    node->setType(kind);
    node->setName("arrow");
    const std::pair<const char*, std::string> values[] = {{"buff_ratio", "0"},
                                                          {"multi_hurt", "false"},
                                                          {"image", "shots/arrow.png"},
                                                          {"frame_width", "8"},
                                                          {"frame_height", "8"},
                                                          {"directions", "8"},
                                                          {"fly_frames", "3"},
                                                          {"shake_frames", "2"},
                                                          {"shake_duration", "0.5"},
                                                          {"speed", std::to_string(speed)},
                                                          {"falling_radius", "0"},
                                                          {"cnt", std::to_string(count)},
                                                          {"hit_radio", std::to_string(hitRatio)}};
    for (const auto& value : values) {
        node->setValue(value.first, value.second);
    }
    return node;
}

class BowBulletTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        root.write("shots/arrow.png", arrowSheet());
        scene = ge::GEScene::create();
        director->runWithScene(scene);
        frameAt(0.0);
    }
    void TearDown() override {
        GK::clearCDCache();
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    void runFor(double seconds) {
        const double end = now + seconds;
        while (now < end) {
            frameAt(now + 1.0 / 30.0);
        }
    }
    // Loads, places and launches a bullet the way a weapon fires it.
    template <typename T> T* fire(T* bullet, GK::TMD::Node& node, int ownerId, int targetId) {
        EXPECT_TRUE(bullet->loadTMD(&node));
        bullet->setOwnerId(ownerId);
        bullet->setTargetId(targetId);
        bullet->setDamage(9, 9);
        scene->addChild(bullet->getNode());
        bullet->launch();
        return bullet;
    }

    battletest::ResourceRoot root;
    ge::GEScene* scene = nullptr;
};

TEST_F(BowBulletTest, ArrowsFlyHitOrShakeAndVolleysGoOnce) {
    battletest::HeldBattlefield field(harness::BattleStage::kBare);
    Target owner(100, 100);
    Target target(300, 100);
    target.setCamp(kCampEnemy);

    // A sure arrow hits on contact, on its way, and leaves the scene at once.
    auto sure = arrowNode("BowBullet", 100, 400);
    BowBullet* bow = fire(new BowBullet(), *sure, owner.getId(), target.getId());
    Arrow* arrow = bow->getArrow();
    ASSERT_NE(arrow->getSprite(), nullptr);
    EXPECT_TRUE(arrow->willHit());
    EXPECT_EQ(arrow->getDirectionRow(), 6) << "aimed right";
    runFor(0.6);
    EXPECT_EQ(target.hits, 1);
    EXPECT_EQ(target.lastDamage, 9);
    EXPECT_EQ(target.lastAttacker, &owner);
    EXPECT_EQ(scene->getChildrenCount(), 0u) << "the arrow left on contact";

    // An arrow that will not hit touches its target, does nothing and vanishes.
    auto never = arrowNode("BowBullet", 0, 400);
    fire(new BowBullet(), *never, owner.getId(), target.getId());
    runFor(0.6);
    EXPECT_EQ(target.hits, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);

    // A target that walks away is still struck on arrival; an arrow aimed at nothing shakes, then goes.
    fire(new BowBullet(), *never, owner.getId(), target.getId());
    target.setPosition(300, 400);
    runFor(0.6);
    EXPECT_EQ(target.hits, 2) << "a single-target arrow hits its target on arrival, wherever it landed";
    EXPECT_EQ(scene->getChildrenCount(), 0u);

    // A volley: every arrow reports once, the bullet is deleted once, after the last.
    int deleted = 0;
    auto volley = arrowNode("MultiBowBullet", 100, 400, 3);
    target.setPosition(300, 100);
    CountedVolley* counted = fire(new CountedVolley(&deleted), *volley, owner.getId(), target.getId());
    ASSERT_EQ(counted->getArrows().size(), 3u);
    runFor(0.3);
    EXPECT_EQ(deleted, 0);
    runFor(0.8);
    EXPECT_EQ(deleted, 1);
    EXPECT_GE(target.hits, 3) << "the first arrow hits, the others fall around the target";

    // A volley whose target is gone at launch takes its arrows off and goes at once.
    CountedVolley* orphan = new CountedVolley(&deleted);
    fire(orphan, *volley, owner.getId(), 99999);
    EXPECT_EQ(deleted, 2);
    runFor(1.0);
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "only the finished volley's empty container stays";

    // Arrows of one sheet share the cut of its rows, which no shot changes; each flight plays the
    // frames at its own pace: a 2 s flight shows its second frame of three at 0.8 s, although a short
    // flight was shot after it.
    ge::GEAnimationCache* cache = ge::GEAnimationCache::sharedAnimationCache();
    const std::string right = Arrow::animationName("shots/arrow.png", "fly", 6);
    auto slowNode = arrowNode("BowBullet", 0, 100);
    Arrow* slow = fire(new BowBullet(), *slowNode, owner.getId(), target.getId())->getArrow();
    ge::GEAnimation* cut = cache->animationByName(right);
    ASSERT_NE(cut, nullptr);
    const float cutDelay = cut->getDelayPerUnit();
    Target near(130, 100);
    near.setCamp(kCampEnemy);
    fire(new BowBullet(), *slowNode, owner.getId(), near.getId());
    EXPECT_EQ(cache->animationByName(right), cut) << "the second arrow reuses the cut";
    EXPECT_FLOAT_EQ(cut->getDelayPerUnit(), cutDelay) << "a shot leaves the shared cut as it was";
    runFor(0.8);
    EXPECT_FLOAT_EQ(slow->getSprite()->getTextureRect().origin.x, 8.0f) << "the slow arrow's second frame";
    runFor(2.0);
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "both arrows are gone";

    // Refused descriptions.
    gktest::LogCapture log;
    auto still = arrowNode("BowBullet", 100, 0);
    BowBullet refused;
    EXPECT_FALSE(refused.loadTMD(still.get()));
    auto empty = arrowNode("MultiBowBullet", 100, 300, 0);
    MultiBowBullet none;
    EXPECT_FALSE(none.loadTMD(empty.get()));
    EXPECT_EQ(log.countContaining("ERR", "at least one arrow"), 1u);
    auto incomplete = arrowNode("BowBullet", 100, 300);
    GK::TMD::Node partial;
    partial.setType("BowBullet");
    for (const auto& attribute : incomplete->getAttributes()) {
        if (attribute.first != "shake_frames") {
            partial.setValue(attribute.first, attribute.second.value);
        }
    }
    BowBullet missing;
    EXPECT_FALSE(missing.loadTMD(&partial));
    EXPECT_EQ(log.countContaining("ERR", "Can't found the value:[shake_frames]"), 1u);
}

TEST_F(BowBulletTest, ABulletWhoseArrowsAreTakenOffInFlightGoesOnceAndHitsNothing) {
    battletest::HeldBattlefield field(harness::BattleStage::kBare);
    Target owner(100, 100);
    Target target(300, 100);
    target.setCamp(kCampEnemy);
    const struct Case {
        const char* kind;
        int count;
    } cases[] = {{"BowBullet", 0}, {"MultiBowBullet", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        int deleted = 0;
        auto description = arrowNode(c.kind, 100, 100, c.count);
        Bullet* bullet = std::string(c.kind) == "BowBullet" ? static_cast<Bullet*>(new CountedBow(&deleted))
                                                            : new CountedVolley(&deleted);
        fire(bullet, *description, owner.getId(), target.getId());
        runFor(0.3); // 200 points at 100 points a second: still in flight
        ASSERT_EQ(deleted, 0);
        // The battle ends under the flight: the scene takes its children off with cleanup.
        scene->removeAllChildrenWithCleanup(true);
        EXPECT_EQ(deleted, 1);
        runFor(3.0);
        EXPECT_EQ(deleted, 1) << "deleted once";
        EXPECT_EQ(target.hits, 0);
    }
}

// A volley's arrow aimed at a point of the ground where it leaves from has no way to fly: it lands at
// once, so the volley finishes and no arrow of it stays on the field. Here the owner stands on its
// target's spot and the falling radius is 0: the volley's second and third arrows fall on that spot, with
// no unit of the (gridless) field to strike.
TEST_F(BowBulletTest, AVolleysArrowAimedWhereItLeavesFromLandsAtOnce) {
    battletest::HeldBattlefield field(harness::BattleStage::kBare);
    Target owner(100, 100);
    Target target(100, 100);
    target.setCamp(kCampEnemy);
    int deleted = 0;
    auto volley = arrowNode("MultiBowBullet", 100, 400, 3);
    fire(new CountedVolley(&deleted), *volley, owner.getId(), target.getId());
    runFor(0.1);
    EXPECT_EQ(deleted, 1) << "the volley finished";
    // A landed arrow shakes for half a second, then goes: the volley leaves its empty container, no arrow.
    runFor(0.6);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(static_cast<ge::GENode*>(scene->getChildren()->objectAtIndex(0))->getChildrenCount(), 0u);
}

TEST_F(BowBulletTest, ABulletDroppedUnshotLetsItsArrowsGo) {
    battletest::HeldBattlefield field(harness::BattleStage::kBare);
    // A weapon's loaded bullet is never shot; its arrows are made (and scheduled) at load. Once the
    // bullet is deleted, nothing else may keep them, the scheduler included.
    for (int count : {0, 3}) {
        SCOPED_TRACE(count);
        auto description = arrowNode(count == 0 ? "BowBullet" : "MultiBowBullet", 100, 100, count);
        std::vector<Arrow*> arrows;
        Bullet* bullet = nullptr;
        if (count == 0) {
            auto* bow = new BowBullet();
            ASSERT_TRUE(bow->loadTMD(description.get()));
            arrows.push_back(bow->getArrow());
            bullet = bow;
        } else {
            auto* volley = new MultiBowBullet();
            ASSERT_TRUE(volley->loadTMD(description.get()));
            arrows = volley->getArrows();
            bullet = volley;
        }
        ASSERT_EQ(arrows.size(), count == 0 ? 1u : 3u);
        for (Arrow* arrow : arrows) {
            arrow->retain();
        }
        delete bullet;
        runFor(0.1);
        for (Arrow* arrow : arrows) {
            EXPECT_EQ(arrow->retainCount(), 1u) << "only this test still holds the arrow";
            arrow->release();
        }
    }
}

} // namespace
