/*
 * Fires the two buff bullets at units on a laid out field and counts who receives a buff. The
 * fixture registers a do-nothing buff kind, the node builders hang a description of it under a
 * bullet description, and the inherited fire() loads, copies and launches the bullet. Each unit
 * collects the buffs added to it, so a test reads the result from the units as soon as fire()
 * returns. No frame is run after a launch, so the deletions counted here happen inside it.
 */
#include "units/Buff.h"
#include "weapons/BuffKinds.h"
#include "weapons/BuffBullets.h"

#include "BulletTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace buffbullettest {
namespace {

using bullettest::Counted;
using bullettest::makeNode;
using bullettest::Unit;

// A buff kind that does nothing over time.
class MarkBuff : public Buff {
public:
    void tick(float) override {}
};

class BuffBulletsTest : public bullettest::BulletTest {
protected:
    void SetUp() override {
        BulletTest::SetUp();
        // The name must be registered before a node with a "MarkBuff" child is loaded. The cast
        // gives the lambda the return type Buff*; without it the type would be MarkBuff*, which a
        // pointer to a function returning Buff* does not accept.
        buffKinds().add("MarkBuff", [] { return static_cast<Buff*>(new MarkBuff()); });
    }
    void TearDown() override {
        // Taken out again so that the next test's SetUp adds the name to a registry without it.
        buffKinds().remove("MarkBuff");
        BulletTest::TearDown();
    }
    // A bullet node of the kind whose first child is the buff.
    static std::unique_ptr<GK::TMD::Node> withBuff(std::unique_ptr<GK::TMD::Node> bullet) {
        bullet->addChild(makeNode("MarkBuff", "mark",
                                  {{"duration", "1"}, {"replace", "false"}, {"effect_target", ""}, {"effect", ""}})
                             .release());
        return bullet;
    }
    static std::unique_ptr<GK::TMD::Node> singleNode(const char* targetIsMe, int ratio = 100) {
        return withBuff(
            makeNode("SINGLETON_BUFF_Bullet", "single",
                     {{"buff_ratio", std::to_string(ratio)}, {"multi_hurt", "false"}, {"target_is_me", targetIsMe}}));
    }
    static std::unique_ptr<GK::TMD::Node> areaNode(const char* sameCamp, const char* excludeMe, int ratio = 100) {
        return withBuff(makeNode("AOE_BUFF_Bullet", "area",
                                 {{"buff_ratio", std::to_string(ratio)},
                                  {"multi_hurt", "false"},
                                  {"vision", "masks/3.png"},
                                  {"same_camp", sameCamp},
                                  {"exclude_me", excludeMe}}));
    }
};

TEST_F(BuffBulletsTest, SingleTargetBuffsGoToTheTargetOrTheShooterAndNeverHurt) {
    Unit* owner = place(100, 100, kCampPlayer);
    Unit* target = place(300, 100, kCampEnemy);
    int deleted = 0;

    ASSERT_TRUE(
        fire(new Counted<SINGLETON_BUFF_Bullet>(&deleted), *singleNode("false"), owner->getId(), target->getId(), 50));
    ASSERT_EQ(target->buffs.size(), 1u);
    EXPECT_EQ(target->buffs[0]->getCasterId(), owner->getId());
    EXPECT_EQ(target->buffs[0]->getTargetId(), target->getId());

    ASSERT_TRUE(
        fire(new Counted<SINGLETON_BUFF_Bullet>(&deleted), *singleNode("true"), owner->getId(), target->getId(), 50));
    ASSERT_EQ(owner->buffs.size(), 1u) << "target_is_me: the shooter";
    EXPECT_EQ(owner->buffs[0]->getTargetId(), owner->getId());
    // This shot carried the target's id as well; the count still being 1 shows that the flag
    // decides who receives.
    EXPECT_EQ(target->buffs.size(), 1u);

    // A ratio of 0 never gives; a gone target gets nothing. No damage in any case.
    ASSERT_TRUE(fire(new Counted<SINGLETON_BUFF_Bullet>(&deleted), *singleNode("false", 0), owner->getId(),
                     target->getId(), 50));
    ASSERT_TRUE(fire(new Counted<SINGLETON_BUFF_Bullet>(&deleted), *singleNode("false"), owner->getId(), 99999, 50));
    EXPECT_EQ(target->buffs.size(), 1u);
    EXPECT_EQ(target->hits + owner->hits, 0);
    // Four shots, four deletions: the one that gave nothing and the one without a target also end
    // their bullet. The copy that fire() loads first is not a Counted and leaves the count alone.
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(scene->getChildrenCount(), 0u) << "no node";

    gktest::LogCapture log;
    SINGLETON_BUFF_Bullet missing;
    EXPECT_FALSE(
        missing.loadTMD(makeNode("SINGLETON_BUFF_Bullet", "s", {{"buff_ratio", "1"}, {"multi_hurt", "0"}}).get()));
    EXPECT_EQ(log.countContaining("ERR", "Can't found the value:[target_is_me]"), 1u) << log.all();
}

TEST_F(BuffBulletsTest, AreaBuffsFollowTheCampRelationAndTheShooterChoice) {
    Unit* owner = place(300, 200, kCampPlayer);
    Unit* ally = place(326, 200, kCampPlayer);
    Unit* deadAlly = place(274, 200, kCampPlayer);
    // As close to the owner as the living ally, so distance cannot be what leaves it out.
    deadAlly->markDead();
    Unit* enemy = place(300, 224, kCampEnemy);
    // Stands 24 points from the owner but 48 from the enemy passed as target: this unit being
    // reached shows that the area lies around the shooter. Camp 2 counts as another camp.
    Unit* neutral = place(300, 176, 2);
    Unit* farEnemy = place(600, 200, kCampEnemy);
    Unit* farAlly = place(300, 400, kCampPlayer);
    struct Case {
        const char* sameCamp;
        const char* excludeMe;
        std::set<Unit*> given;
    } cases[] = {
        {"true", "false", {owner, ally}},
        {"true", "true", {ally}},
        {"false", "false", {enemy, neutral}},
        {"false", "true", {enemy, neutral}},
    };
    Unit* all[] = {owner, ally, deadAlly, enemy, neutral, farEnemy, farAlly};
    int deleted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "same_camp " << c.sameCamp << ", exclude_me " << c.excludeMe);
        // The buffs list keeps growing over the cases; the separate counter is reset so that each
        // case compares with 0 or 1.
        for (Unit* unit : all) {
            unit->buffsGiven = 0;
        }
        ASSERT_TRUE(fire(new Counted<AOE_BUFF_Bullet>(&deleted), *areaNode(c.sameCamp, c.excludeMe), owner->getId(),
                         enemy->getId(), 50));
        for (Unit* unit : all) {
            EXPECT_EQ(unit->buffsGiven, c.given.count(unit) ? 1 : 0)
                << "unit at " << unit->getPositionX() << ", " << unit->getPositionY() << " camp " << unit->getCamp();
            EXPECT_EQ(unit->hits, 0) << "buff bullets never hurt";
        }
    }
    EXPECT_EQ(deleted, 4);

    // Without a living shooter nothing happens; a mask that does not load fails the load.
    ASSERT_TRUE(fire(new Counted<AOE_BUFF_Bullet>(&deleted), *areaNode("false", "false"), 99999, enemy->getId()));
    EXPECT_EQ(deleted, 5);
    gktest::LogCapture log;
    auto broken = areaNode("true", "false");
    // SetUp writes no such picture, so a description that would load is spoiled in one value.
    broken->setValue("vision", "masks/none.png");
    AOE_BUFF_Bullet refused;
    EXPECT_FALSE(refused.loadTMD(broken.get()));
}

} // namespace
} // namespace buffbullettest
