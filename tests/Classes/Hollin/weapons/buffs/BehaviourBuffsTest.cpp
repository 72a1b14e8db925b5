// Cyclone, charm, repel and animal buffs: whom a whirlwind hits, camps and their counts under a charm,
// knock-back distances and the freeze they share with freeze buffs, an animal form that fails to load.
#include "BuffTestData.h"
#include "ImageFixtures.h"
#include "ObjectCD.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEActionManager.h"
#include "world/VisionMask.h"
#include "nodes/GEDirector.h"
#include "weapons/buffs/CharmBuff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using bufftest::buffNode;
using bufftest::BuffUnit;
using bufftest::makeBuff;

// Each test builds its own battlefield, places units around a caster, attaches a buff and then
// moves time on by hand with update, so the moment at which a buff acts or ends is exact. The
// tests share the resource folder, from which masks and buff files are read, and one sight mask
// given to every placed unit.
class BehaviourBuffsTest : public testing::Test {
protected:
    // The camp counts are static in Farmer and outlive a test, so they start from zero here. The
    // picture has to be written before the mask loads: 5 x 5 pixels of 4 bytes, 100 bytes in all.
    void SetUp() override {
        Farmer::setCampCount(0, 0);
        Farmer::setCampCount(1, 0);
        root.write("sight.png", imagefixtures::encodeRgbaPng(5, 5, std::vector<uint8_t>(5 * 5 * 4, 0)));
        ASSERT_TRUE(sight.loadFromImage("sight.png"));
    }
    // Clearing the CD cache keeps descriptions read from this test's folder out of the next test.
    // The autorelease pool is emptied while the director still exists, so nodes released by it can
    // still reach the director.
    void TearDown() override {
        GK::clearCDCache();
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    // Position and vision are set before the unit joins the field, so it is complete when it is
    // registered. The same pointer comes back so that calls can be chained; the tests do not
    // delete a unit after placing it.
    BuffUnit* place(battletest::HeldBattlefield& field, BuffUnit* unit, float x, float y) {
        unit->setPosition(x, y);
        unit->setVision(&sight);
        field->addObject(unit);
        return unit;
    }
    battletest::ResourceRoot root;
    VisionMask sight;
};

// Four units stand 10 points from the caster, one on each side, so distance cannot explain who is
// hit: camp, flying and being untargetable decide. The whole scene runs twice, and only the
// flyer's result may change with attack_fly.
TEST_F(BehaviourBuffsTest, ACycloneHidesItsCasterAndHitsOnlyEnemiesItMayTarget) {
    for (const char* attackFly : {"false", "true"}) {
        SCOPED_TRACE(testing::Message() << "attack_fly " << attackFly);
        battletest::HeldBattlefield field;
        BuffUnit* caster = place(field, new BuffUnit(kCampPlayer), 200.0f, 200.0f);
        BuffUnit* walker = place(field, new BuffUnit(kCampEnemy), 210.0f, 200.0f);
        BuffUnit* flyer = place(field, new BuffUnit(kCampEnemy), 190.0f, 200.0f);
        flyer->setFlying(true);
        BuffUnit* ally = place(field, new BuffUnit(kCampPlayer), 200.0f, 210.0f);
        BuffUnit* god = place(field, new BuffUnit(kCampEnemy), 200.0f, 190.0f);
        // An enemy like the walker and just as near, so its empty list below can come only from
        // this flag.
        god->setUntargetable(true);
        auto description =
            buffNode("CycloneBuff", "1.5", {{"damage", "6"}, {"attack_fly", attackFly}, {"vision", "sight.png"}});
        // The caster is also the target: a cyclone is worn by the unit that casts it, and its
        // position is where the hits are looked for.
        caster->addBuff(makeBuff(description.get(), caster->getId(), caster->getId()));
        EXPECT_FALSE(caster->isVisible());
        EXPECT_TRUE(caster->getAI()->isPassive());
        // The first tick, 0.1 into a duration of 1.5, already deals the damage. Exactly one
        // message is expected, so a second hit in the same tick would fail as well.
        caster->update(0.1f);
        ASSERT_EQ(walker->received.size(), 1u);
        EXPECT_EQ(walker->received[0].msgId, GOMSG_DAMAGE);
        EXPECT_EQ(walker->received[0].p1, 6);
        EXPECT_EQ(walker->received[0].sender, caster->getId());
        // The value is wrapped in a string because comparing two char pointers would compare
        // addresses, not text.
        EXPECT_EQ(flyer->received.size(), std::string(attackFly) == "true" ? 1u : 0u);
        EXPECT_TRUE(ally->received.empty());
        EXPECT_TRUE(god->received.empty());
        // The time is now 2.1, past the 1.5 of the buff, so its end must give back both visibility
        // and an active AI.
        caster->update(2.0f);
        EXPECT_TRUE(caster->isVisible());
        EXPECT_FALSE(caster->getAI()->isPassive());
    }
    // No file none.png is written in this test, and the mask is loaded during creation, so the
    // failure shows as a null buff before any unit is involved.
    auto noMask = buffNode("CycloneBuff", "1", {{"damage", "6"}, {"attack_fly", "false"}, {"vision", "none.png"}});
    EXPECT_EQ(createBuffByName(noMask.get()), nullptr) << "a mask that does not load fails the buff";
}

// A pattern is searched for within the type name, not matched against the whole of it: "troll$"
// finds "cave_troll". "big_orc.tmd" fails both, since orc is not at its start and the name ends in
// .tmd. An empty list matches nothing.
TEST_F(BehaviourBuffsTest, CharmPatternsMatchInOrderAndABadPatternEndsTheSearch) {
    struct Case {
        std::vector<std::string> patterns;
        const char* typeName;
        bool matches;
    } cases[] = {
        {{"^orc", "troll$"}, "orc_archer.tmd", true},
        {{"^orc", "troll$"}, "goblin.tmd", false},
        {{"^orc", "troll$"}, "cave_troll", true},
        {{"^orc", "troll$"}, "big_orc.tmd", false},
        {{"(", "^orc"}, "orc_archer.tmd", false}, // the first pattern does not compile
        {{"^gob", "("}, "goblin.tmd", true},      // a match before the bad pattern counts
        {{}, "orc_archer.tmd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typeName << " against " << c.patterns.size() << " patterns");
        EXPECT_EQ(CharmBuff::matches(c.patterns, c.typeName), c.matches);
    }
}

// One caster and two units of the target camp stand on the field, and only the orc fits the
// pattern. For a player charming an enemy the counts of player and enemy go from 1 and 2 to 2 and
// 1, then back to 1 and 2 when the charm ends. The goblin gets the same buff and must stay where
// it is.
TEST_F(BehaviourBuffsTest, ACharmMovesTheCampCountsWithTheRealCampsAndBack) {
    struct Case {
        int casterCamp;
        int targetCamp;
        const char* duration;
        bool changes;
    } cases[] = {
        {kCampPlayer, kCampEnemy, "1", true},   {kCampEnemy, kCampPlayer, "1", true},
        {kCampPlayer, kCampNeutral, "1", true}, {kCampEnemy, kCampNeutral, "1", true},
        {kCampNeutral, kCampEnemy, "1", true},  {kCampEnemy, kCampEnemy, "1", false},
        {kCampPlayer, kCampEnemy, "0", true}, // for good
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "caster camp " << c.casterCamp << " target camp " << c.targetCamp
                                        << " duration " << c.duration);
        battletest::HeldBattlefield field;
        std::vector<BuffUnit*> units;
        units.push_back(place(field, new BuffUnit(c.casterCamp, "shaman.tmd"), 100.0f, 100.0f));
        units.push_back(place(field, new BuffUnit(c.targetCamp, "orc_archer.tmd"), 120.0f, 100.0f));
        units.push_back(place(field, new BuffUnit(c.targetCamp, "goblin.tmd"), 140.0f, 100.0f));
        // The expected count is taken from the units themselves, so it holds for each case without
        // a table of numbers. Only player and enemy are compared: when a neutral caster charms an
        // enemy, the enemy count drops from 2 to 1 and the player count stays at 0.
        auto countsMatch = [&units] {
            for (int camp : {kCampPlayer, kCampEnemy}) {
                int live = 0;
                for (BuffUnit* unit : units) {
                    live += unit->getCamp() == camp ? 1 : 0;
                }
                EXPECT_EQ(Farmer::getCampCount(camp), live) << "camp " << camp;
            }
        };
        auto description = buffNode("CharmBuff", c.duration, {{"succ_effect", ""}, {"failed_effect", ""}});
        // The release hands the node to the description, which takes a raw pointer; keeping it in
        // the smart pointer too would free it twice.
        description->addChild(bufftest::makeNode("Pattern", "^orc", {}).release());
        BuffUnit* orc = units[1];
        BuffUnit* goblin = units[2];
        orc->addBuff(makeBuff(description.get(), units[0]->getId(), orc->getId()));
        goblin->addBuff(makeBuff(description.get(), units[0]->getId(), goblin->getId()));
        // In the same-camp case both camps are equal, so this line cannot tell a move from none;
        // there the count check shows that nothing was added or taken twice.
        EXPECT_EQ(orc->getCamp(), c.changes ? c.casterCamp : c.targetCamp);
        EXPECT_EQ(goblin->getCamp(), c.targetCamp) << "the goblin matches no pattern";
        countsMatch();
        // 1.5 is past a duration of 1, so a timed charm ends in this single step, while a duration
        // of 0 does not run out.
        orc->update(1.5f);
        goblin->update(1.5f);
        const bool permanent = std::string(c.duration) == "0";
        EXPECT_EQ(orc->getCamp(), permanent ? c.casterCamp : c.targetCamp);
        countsMatch();
    }
}

TEST_F(BehaviourBuffsTest, ACharmWhoseCasterHasLeftTheFieldChangesNoCampAtItsEnd) {
    // An arrow still flying when its shooter is killed and removed carries the charm to a matching target:
    // nothing wins the target over, and its end must not move it anywhere either.
    battletest::HeldBattlefield field;
    BuffUnit* shaman = place(field, new BuffUnit(kCampPlayer, "shaman.tmd"), 100.0f, 100.0f);
    BuffUnit* orc = place(field, new BuffUnit(kCampEnemy, "orc_archer.tmd"), 120.0f, 100.0f);
    // The id is read before the removal, since the shaman pointer must not be used after it. The
    // buff knows its caster by this id alone and finds nobody under it.
    const int shamanId = shaman->getId();
    field->removeObject(shaman, true, true);
    ASSERT_EQ(GameObjManager::getInstance()->find(shamanId), nullptr);
    auto description = buffNode("CharmBuff", "1", {{"succ_effect", ""}, {"failed_effect", ""}});
    description->addChild(bufftest::makeNode("Pattern", "^orc", {}).release());
    // The counts are taken after the shaman has gone, so its own removal does not blur the
    // comparison at the end.
    const int players = Farmer::getCampCount(kCampPlayer);
    const int enemies = Farmer::getCampCount(kCampEnemy);
    orc->addBuff(makeBuff(description.get(), shamanId, orc->getId()));
    EXPECT_EQ(orc->getCamp(), kCampEnemy);
    orc->update(1.5f);
    EXPECT_EQ(orc->getCamp(), kCampEnemy) << "the charm that never took hold gives the orc no camp at its end";
    EXPECT_EQ(Farmer::getCampCount(kCampPlayer), players);
    EXPECT_EQ(Farmer::getCampCount(kCampEnemy), enemies);
}

// The distance is power less mass, and not below zero: 100 - 30 gives 70, while 20 - 30 gives 0
// and starts no action. The push runs along the line from caster to target, (30, 40) with length
// 50, so each point of distance adds 0.6 to x and 0.8 to y. A push of 70 therefore ends at (172,
// 196).
TEST_F(BehaviourBuffsTest, ARepelPushesByPowerLessMassAndFreezesAlongsideAFreezeBuff) {
    struct Case {
        const char* power;
        float mass;
        const char* jumpHeight;
        const char* rotate;
        float distance;
        bool spins;
    } cases[] = {
        {"100", 30.0f, "0", "0", 70.0f, false},  // a slide
        {"100", 60.0f, "50", "90", 40.0f, true}, // too heavy to jump: it slides
        {"100", 0.0f, "50", "90", 100.0f, true}, // a hop
        {"20", 30.0f, "0", "90", 0.0f, false},   // nothing at all, no spin either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "power " << c.power << " mass " << c.mass << " jump " << c.jumpHeight);
        battletest::HeldBattlefield field;
        BuffUnit* caster = place(field, new BuffUnit(kCampPlayer), 100.0f, 100.0f);
        auto* target = new BuffUnit(kCampEnemy);
        // The push and the spin are actions run on the view node, so the unit needs one before the
        // repel is attached.
        target->giveViewNode();
        target->setMass(c.mass);
        place(field, target, 130.0f, 140.0f); // 3-4-5 away from the caster
        auto freeze = buffNode("FreezeBuff", "3", {});
        // The freeze goes on first and lasts 3, longer than the repel's 1, so the repel ends while
        // the freeze is still due.
        target->addBuff(makeBuff(freeze.get(), caster->getId(), target->getId()));
        auto repel = buffNode(
            "RepelBuff", "1",
            {{"power", c.power}, {"rotate_angle", c.rotate}, {"jump_times", "2"}, {"jump_height", c.jumpHeight}});
        target->addBuff(makeBuff(repel.get(), caster->getId(), target->getId()));
        ge::GENode* node = target->getNode();
        // The movement is one action and the spin a second one beside it. With no distance to
        // cover neither starts, even though the last case asks for an angle of 90.
        EXPECT_EQ(node->numberOfRunningActions(), c.distance > 0.0f ? (c.spins ? 2u : 1u) : 0u);
        ge::GEActionManager* actions = ge::GEDirector::sharedDirector()->getActionManager();
        // Actions run on the action manager's clock, apart from the unit's update. Twelve steps of
        // 0.1 make 1.2, enough to finish a movement of length 1 despite rounding.
        for (int step = 0; step < 12; ++step) {
            actions->update(0.1f);
        }
        EXPECT_NEAR(node->getPositionX(), 130.0f + 0.6f * c.distance, 0.01f);
        EXPECT_NEAR(node->getPositionY(), 140.0f + 0.8f * c.distance, 0.01f);
        EXPECT_FLOAT_EQ(node->getRotation(), 0.0f) << "the spin turns back";
        target->update(1.5f); // the repel ends; the freeze still runs
        EXPECT_TRUE(target->getAI()->isFrozen()) << "the repel's end thawed a frozen unit";
        // The actions moved the node; once the repel is over the unit's own position must agree
        // with it, or the unit would be drawn in one place and fight in another.
        EXPECT_FLOAT_EQ(target->getPositionX(), node->getPositionX());
        // The unit's time is now 3.5, past the freeze's 3, so the last holder of the frozen state
        // has let go.
        target->update(2.0f);
        EXPECT_FALSE(target->getAI()->isFrozen());
    }
}

// A knock-back toward an edge of the 800 x 480 field ends 10 points inside it: a unit thrown off the field
// could neither be seen nor reached.
TEST_F(BehaviourBuffsTest, ARepelNearTheEdgeOfTheFieldStopsOnTheField) {
    // The south case shows the full push of 100, from y 260 to 160. In the north-west case the
    // direction is (-0.6, 0.8) and the full push would end at (-30, 500). The x limit of 10 is
    // reached after 20 / 0.6 = 33.33 points, where y is 420 + 0.8 * 33.33 = 446.67. The push is
    // shortened along its line; limiting each axis alone would give (10, 470) and bend the path.
    struct Case {
        const char* name;
        float casterX, casterY, targetX, targetY;
        float endX, endY;
    } cases[] = {
        {"west", 60.0f, 200.0f, 30.0f, 200.0f, 10.0f, 200.0f},
        {"east", 700.0f, 200.0f, 760.0f, 200.0f, 790.0f, 200.0f},
        {"north-west, stopped by the west edge", 60.0f, 380.0f, 30.0f, 420.0f, 10.0f, 446.67f},
        {"south, far from the edge", 400.0f, 300.0f, 400.0f, 260.0f, 400.0f, 160.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        battletest::HeldBattlefield field;
        BuffUnit* caster = place(field, new BuffUnit(kCampEnemy), c.casterX, c.casterY);
        auto* target = new BuffUnit(kCampPlayer);
        target->giveViewNode();
        place(field, target, c.targetX, c.targetY);
        auto repel = buffNode("RepelBuff", "1",
                              {{"power", "100"}, {"rotate_angle", "0"}, {"jump_times", "1"}, {"jump_height", "0"}});
        target->addBuff(makeBuff(repel.get(), caster->getId(), target->getId()));
        ge::GEActionManager* actions = ge::GEDirector::sharedDirector()->getActionManager();
        for (int step = 0; step < 12; ++step) {
            actions->update(0.1f);
        }
        EXPECT_NEAR(target->getNode()->getPositionX(), c.endX, 0.01f);
        EXPECT_NEAR(target->getNode()->getPositionY(), c.endY, 0.01f);
    }
}

// A form file that cannot be loaded costs the unit its new look, not the buff: the state flag is
// set and cleared on time as usual. A description without the key is stricter and yields no buff.
TEST_F(BehaviourBuffsTest, AnAnimalFormThatFailsToLoadLeavesTheUnitButItsAnimalState) {
    battletest::HeldBattlefield field;
    auto* unit = new BuffUnit(kCampEnemy);
    unit->giveViewNode();
    place(field, unit, 100.0f, 100.0f);
    root.write("buff/pig.cfg",
               "<begin=Buff>\nname=AnimalBuff\nduration=1\nreplace=false\nanimal_avata=none.cfg\n<end>\n");
    Buff* animal = createBuff("buff/pig.cfg");
    ASSERT_NE(animal, nullptr);
    // createBuff takes just the file, so the target has to be set by hand before the buff is
    // attached.
    animal->setTargetId(unit->getId());
    // Counted before the buff goes on, so that a half-built animal left under the node would show
    // as an extra child.
    const auto children = unit->getNode()->getChildrenCount();
    unit->addBuff(animal);
    EXPECT_EQ(unit->getNode()->getChildrenCount(), children);
    EXPECT_NE(unit->getAI()->getStateFlags() & AI::kAnimalForm, 0);
    unit->update(1.5f);
    EXPECT_EQ(unit->getAI()->getStateFlags() & AI::kAnimalForm, 0);
    root.write("buff/bare.cfg", "<begin=Buff>\nname=AnimalBuff\nduration=1\nreplace=false\n<end>\n");
    EXPECT_EQ(createBuff("buff/bare.cfg"), nullptr) << "animal_avata is required in a CD description";
}

} // namespace
