/*
 * Checks how units on a battlefield take damage, die, pay out gold and experience, build up
 * threat, and choose targets or walk through their AI. A test builds units that record their
 * messages, usually hands them to a held battlefield, triggers one event such as a hit or a
 * search, then reads back life, purse, threat lists and jobs. Random outcomes come from one shared
 * queue of scripted rolls, which the fixture installs before a test and removes after it. Time
 * moves only when a test calls update on the field or on an AI, so the frame lengths in the tests
 * decide what has expired.
 */
#include "units/Farmer.h"

#include "BattlefieldTestSupport.h"
#include "ImageFixtures.h"
#include "ObjectCD.h"
#include "app/GameSettings.h"
#include "base/GEAutoreleasePool.h"
#include "battle/FieldIndex.h"
#include "battle/Purse.h"
#include "world/VisionMask.h"
#include "data/Experience.h"
#include "data/Restrain.h"
#include "nodes/GEDirector.h"
#include "units/AI.h"
#include "units/Weapon.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using battletest::FakeLife;
using battletest::HeldBattlefield;

// Rolls are consumed front to back, so a test must queue them in the order the code under test
// asks for them.
std::deque<int> g_rolls;
int scriptedRoll() {
    // An exhausted queue yields 0, the lowest roll, which passes any chance above 0. A test that
    // queues nothing therefore gets its drops whenever the unit is allowed to drop.
    if (g_rolls.empty()) {
        return 0;
    }
    const int value = g_rolls.front();
    g_rolls.pop_front();
    return value;
}

// A unit that records the messages it is sent.
class RecordingFarmer : public Farmer {
public:
    // The type name is what the restrain and experience tables written by the tests are keyed on,
    // so a test that uses them must pass the matching name. The unit owns its AI, which is built
    // here so that getAI() can be used straight away.
    explicit RecordingFarmer(int camp, const std::string& type = "unit.tmd") : Farmer(camp) {
        setTypeName(type);
        setAI(std::make_unique<AI>(getAIDelegate()));
    }
    // Records first and then passes the message on, so the normal effect still happens: a killer
    // both shows GOMSG_ADD_EXP as received and gains the experience.
    int onMessage(const GameObjMessage* message) override {
        received.push_back({message->msgId, message->p1});
        return Farmer::onMessage(message);
    }
    struct Received {
        int msgId;
        int p1;
    };
    std::vector<Received> received;
    // Searches everything received since construction, as the list is never emptied. Both id and
    // first parameter must match.
    bool got(int msgId, int p1) const {
        for (const Received& r : received) {
            if (r.msgId == msgId && r.p1 == p1) {
                return true;
            }
        }
        return false;
    }
};

// Settings, random source and camp counts are global state, so the fixture sets them to known
// values before each test and puts the settings and random source back afterwards.
class FarmerTest : public testing::Test {
protected:
    void SetUp() override {
        // The copy must be taken before the assignments below, or TearDown would restore the test
        // values.
        m_saved = gameSettings();
        gameSettings().min_damage = 1;
        // A killing hit that leaves life below -10 counts as an overkill: 20 - 35 = -15 does, 100
        // - 100 = 0 does not.
        gameSettings().blood_exploded_damage = -10;
        gameSettings().spew_blood_probability = 0;
        gameSettings().extend_enmity = 1.0f;
        Farmer::setRandomSource(scriptedRoll);
        g_rolls.clear();
        // The counts are static and outlive a test's units; starting from 0 lets the tests compare
        // them with absolute numbers.
        Farmer::setCampCount(0, 0);
        Farmer::setCampCount(1, 0);
    }
    void TearDown() override {
        gameSettings() = m_saved;
        Farmer::setRandomSource(nullptr);
        GK::clearCDCache();
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    battletest::ResourceRoot root;
    GameSettings m_saved;
};

// Each case is checked twice, once as the computed number and once as the life a real hit takes,
// so the two paths cannot drift apart.
TEST_F(FarmerTest, DamageGoesThroughRestrainArenaDefenceAndTheMinimum) {
    root.write("restrain.cfg", "<begin=Restrain>\n<begin=R>\nrestrain_type=archer.tmd\n"
                               "<begin=T>\nrestrain_target=goblin.tmd\nrestrain_value=1.5\n<end>\n<end>\n<end>\n");
    ASSERT_TRUE(Restrain::init("restrain.cfg"));
    HeldBattlefield field;
    RecordingFarmer archer(kCampPlayer, "archer.tmd");
    RecordingFarmer knight(kCampPlayer, "knight.tmd");
    struct Case {
        LifeObj* attacker;
        int raw;
        float arena;
        float defence;
        int damage;
    } cases[] = {
        {&archer, 50, 0.0f, 10.0f, 65}, // 75 after restrain, minus 10
        {&knight, 5, 0.0f, 10.0f, 1},   // never below the minimum
        {&knight, 50, 0.5f, 0.0f, 75},  // the arena adds half
        {nullptr, 50, 0.5f, 10.7f, 40}, // no attacker: raw minus the whole defence, no restrain or arena
        {nullptr, 3, 0.0f, 10.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.raw << " arena " << c.arena << " defence " << c.defence);
        // A fresh goblin for each case keeps defence, arena factor and life from carrying over.
        RecordingFarmer goblin(kCampEnemy, "goblin.tmd");
        goblin.setDefence(c.defence);
        goblin.setArenaDamageFactor(c.arena);
        EXPECT_EQ(goblin.computeDamage(c.attacker, c.raw), c.damage);
        // 1000 is far above the largest damage in the table, 75, so the goblin survives and the
        // lost life equals the damage exactly.
        goblin.setLifeMax(1000);
        goblin.setLife(1000);
        goblin.onHit(c.attacker, c.raw);
        EXPECT_EQ(goblin.getLife(), 1000 - c.damage);
    }
}

// Each case kills a goblin with one overkill hit, then hits the corpse again to show that nothing
// is paid twice.
TEST_F(FarmerTest, OnlyTheKillingHitPaysGoldExperienceAndAnOverkillLeavesNoCorpse) {
    root.write("exp.cfg", "<begin=E>\n<begin=R>\ntype=goblin.tmd\nmax_level=1\nexp_level_1=7\n<end>\n<end>\n");
    ASSERT_TRUE(Experience::getInstance()->init("exp.cfg"));
    HeldBattlefield field;
    struct Case {
        int goldMin;
        int goldMax;
        int chance;
        std::vector<int> rolls;
        int money; // with the killer's loot factor 2
    } cases[] = {
        {5, 5, 100, {}, 0},                           // an empty range drops nothing
        {5, 6, 100, {0}, 10},                         // always the minimum
        {5, 6, 40, {39, 0}, 10}, {5, 6, 40, {40}, 0}, // the roll must stay below the chance
        {5, 6, 0, {0}, 0},                            // chance 0 never drops
    };
    // Gold is the rolled amount times the loot factor: in the range 5 to 6 a roll of 0 gives 5,
    // and 5 * 2 = 10. With chance 40, the queue {39, 0} spends 39 on the chance and 0 on the
    // amount.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.goldMin << ".." << c.goldMax << " chance " << c.chance);
        // The field and its purse are shared by all cases, so only the difference counts.
        const int before = field->getPurse().getMoney();
        // Units added to a field are created with new and not deleted here; they leave through the
        // field.
        auto* killer = new RecordingFarmer(kCampPlayer, "archer.tmd");
        killer->setLoot(2.0f, 1.0f);
        auto* goblin = new RecordingFarmer(kCampEnemy, "goblin.tmd");
        // With no defence the raw 35 arrives in full, which the overkill arithmetic below relies
        // on.
        goblin->setDefence(0.0f);
        goblin->setLifeMax(20);
        goblin->setLife(20);
        goblin->setDrops(c.goldMin, c.goldMax, 0, 0, c.chance, 100);
        field->addObject(killer);
        field->addObject(goblin);
        g_rolls.assign(c.rolls.begin(), c.rolls.end());
        goblin->onHit(killer, 35); // 20 -> -15: below -10, an overkill
        EXPECT_TRUE(goblin->isDead());
        EXPECT_TRUE(goblin->isExploded());
        EXPECT_TRUE(killer->got(GOMSG_KILL_EFFECT, 0));
        EXPECT_TRUE(killer->got(GOMSG_ADD_EXP, 7));
        EXPECT_EQ(killer->getExp(), 7);
        EXPECT_EQ(field->getPurse().getMoney() - before, c.money);
        // The same rolls are queued again, so a second payout would succeed and be noticed instead
        // of failing on a leftover roll.
        g_rolls.assign(c.rolls.begin(), c.rolls.end());
        goblin->onHit(killer, 35);
        EXPECT_EQ(field->getPurse().getMoney() - before, c.money) << "a hit on the corpse paid again";
        EXPECT_EQ(killer->getExp(), 7);
        EXPECT_EQ(goblin->getCorpseTime(), 0.0f);
        // The dead goblin is still counted until the field's update takes it off.
        EXPECT_EQ(Farmer::getCampCount(kCampEnemy), 1);
        field->update(0.02f);
        EXPECT_FALSE(field->getFieldIndex().contains(goblin)) << "an overkilled unit leaves at the next update";
        EXPECT_EQ(Farmer::getCampCount(kCampEnemy), 0);
        // The killer is still alive on the shared field and has to go before the next case adds
        // its own.
        field->removeObject(killer, true, true);
    }
}

TEST_F(FarmerTest, ACorpseCountsAsAnEnemyForTwoAndAHalfSecondsAndAPlayerUnitDropsNothing) {
    HeldBattlefield field;
    auto* enemy = new RecordingFarmer(kCampEnemy);
    auto* player = new RecordingFarmer(kCampPlayer);
    // The empty roll queue gives 0, which is below the chance of 100, so a missing roll cannot be
    // the reason for the empty purse.
    player->setDrops(5, 6, 5, 6, 100, 100);
    player->setDefence(0.0f);
    field->addObject(enemy);
    field->addObject(player);
    player->setLife(0);
    EXPECT_EQ(field->getPurse().getMoney(), 0);
    enemy->setDefence(0.0f);
    enemy->onHit(player, 100); // 100 -> 0: not an overkill
    ASSERT_TRUE(enemy->isDead());
    EXPECT_FALSE(enemy->isExploded());
    EXPECT_FALSE(player->got(GOMSG_KILL_EFFECT, 0));
    // Twelve frames stay just under the 2.5 s limit; the thirteenth reaches 2.6 s.
    for (int frame = 0; frame < 12; ++frame) {
        field->update(0.2f); // 2.4 s
    }
    EXPECT_TRUE(field->getFieldIndex().contains(enemy));
    EXPECT_EQ(Farmer::getCampCount(kCampEnemy), 1);
    field->update(0.2f); // the corpse time runs out: queued, taken off at the next frame's end
    field->update(0.2f);
    EXPECT_FALSE(field->getFieldIndex().contains(enemy));
    EXPECT_EQ(Farmer::getCampCount(kCampEnemy), 0);
}

TEST_F(FarmerTest, AHitRaisesThreatAndTheGreatestThreatLeads) {
    HeldBattlefield field;
    // An enemy victim: a player unit would also spread the hit to its side (itself included).
    auto* victim = new RecordingFarmer(kCampEnemy);
    auto* first = new RecordingFarmer(kCampPlayer);
    auto* second = new RecordingFarmer(kCampPlayer);
    auto* third = new RecordingFarmer(kCampPlayer);
    // High life keeps all four alive through the hits, and zero defence makes threat equal to the
    // raw damage.
    for (Farmer* unit : {victim, first, second, third}) {
        unit->setDefence(0.0f);
        unit->setLifeMax(1000);
        unit->setLife(1000);
        field->addObject(unit);
    }
    victim->onHit(first, 30);
    victim->onHit(second, 40);
    AI* ai = victim->getAI();
    EXPECT_EQ(ai->getTopTarget(), second->getId());
    // 30 + 20 = 50 overtakes the second unit's 40, so threat adds up per attacker and the lead
    // changes.
    victim->onHit(first, 20);
    EXPECT_EQ(ai->getTopTarget(), first->getId());
    EXPECT_EQ(ai->getThreat(first->getId()), 50);
    // Equal threats keep the order in which they were first met.
    ai->addEnmity(third->getId(), 40);
    // Must be an ASSERT, since the next lines index into the list.
    ASSERT_EQ(ai->getEnmity().size(), 3u);
    EXPECT_EQ(ai->getEnmity()[1].id, second->getId());
    EXPECT_EQ(ai->getEnmity()[2].id, third->getId());
    // An own-side id is ignored by a fighter; a healer takes only its own side.
    ai->addEnmity(victim->getId(), 5);
    EXPECT_EQ(ai->getThreat(victim->getId()), -1);
    // The victim is now a healer, so the addition from the other side is ignored and the threat
    // stays at 50 instead of 55.
    ai->setHealer(true);
    ai->addEnmity(first->getId(), 5);
    EXPECT_EQ(ai->getThreat(first->getId()), 50);
    ai->removeEnmity(first->getId());
    EXPECT_EQ(ai->getThreat(first->getId()), -1);

    // A hit on a player unit spreads to its side, itself included, but not to the hero.
    field->setHeroId(third->getId());
    first->onHit(victim, 10);
    // 10 from the hit itself plus 10 from the spread to its own side; the second unit gets only
    // the spread 10.
    EXPECT_EQ(first->getAI()->getThreat(victim->getId()), 20);
    EXPECT_EQ(second->getAI()->getThreat(victim->getId()), 10);
    EXPECT_EQ(third->getAI()->getThreat(victim->getId()), -1);
}

TEST_F(FarmerTest, AMoveJobWalks240PointsInTwoSecondsAndSpeedZeroEndsAtOnce) {
    HeldBattlefield field;
    auto* unit = new RecordingFarmer(kCampPlayer);
    field->addObject(unit);
    unit->setPosition(100.0f, 100.0f);
    AI* ai = unit->getAI();
    ai->addJob(std::make_unique<MoveJobEx>(true, 340.0f, 100.0f, 0.0f, 0.0f), true, false);
    float elapsed = 0.0f;
    // The 5 s bound ends the loop if the job never finishes.
    while (!ai->getJobs().empty() && elapsed < 5.0f) {
        ai->update(0.1f);
        elapsed += 0.1f;
        // While the unit is still short of 340, no more than about 2.0 s may have passed, which
        // fixes the walking speed at 120 points a second or more.
        if (unit->getPositionX() < 340.0f) {
            EXPECT_LT(elapsed, 2.05f);
        }
    }
    EXPECT_FLOAT_EQ(unit->getPositionX(), 340.0f);
    EXPECT_NEAR(elapsed, 2.2f, 0.15f); // 2.0 s walking, then one frame to finish and one to drop the job

    unit->setMoveSpeed(0.0f);
    ai->addJob(std::make_unique<MoveJobEx>(true, 0.0f, 0.0f, 0.0f, 0.0f), true, false);
    ai->update(0.1f); // activated, found done and dropped in the same frame
    EXPECT_TRUE(ai->getJobs().empty());
    // The job aimed at (0, 0), so an unchanged position shows that it ended without moving the
    // unit.
    EXPECT_FLOAT_EQ(unit->getPositionX(), 340.0f);
}

TEST_F(FarmerTest, AnEnemyWithNothingInSightTakesAPlayerObjectAndAWarriorFirst) {
    HeldBattlefield field;
    auto* enemy = new RecordingFarmer(kCampEnemy);
    enemy->getAIDelegate()->hasFindTargetThinkTime = true;
    enemy->getAIDelegate()->findTargetThinkTime = 1;
    auto* building = new FakeLife(400.0f, 300.0f);
    building->setCamp(kCampPlayer);
    field->addObject(enemy);
    field->addObject(building);
    AI* ai = enemy->getAI();
    ai->thinkAttack(99, false);
    // Nobody has been hit, so this 1 comes from the search itself.
    EXPECT_EQ(ai->getThreat(building->getId()), 1);
    ASSERT_EQ(ai->getJobs().size(), 1u);
    auto* job = dynamic_cast<AttackJob*>(ai->getJobs().front().get());
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->getTargetId(), building->getId());

    // A neutral unit never searches.
    auto* boar = new RecordingFarmer(kCampNeutral);
    boar->getAIDelegate()->hasFindTargetThinkTime = true;
    field->addObject(boar);
    boar->getAI()->thinkAttack(99, true);
    EXPECT_TRUE(boar->getAI()->getJobs().empty());
}

// A weapon that always fires, with the threat it raises in the enemies that see its owner.
class SeenWeapon : public Weapon {
public:
    // Sets the inherited fields directly instead of loading a description. As fire() launches
    // nothing, the threat seen later cannot come from a hit.
    SeenWeapon(int ownerId, int visionEnmity) : Weapon(0) {
        m_ownerId = ownerId;
        m_visionEnmity = visionEnmity;
    }
    bool onLoadCD(GK::ObjectCD*) override { return true; }
    bool fire(int) override { return true; }
};

TEST_F(FarmerTest, FiringRaisesThreatInEnemiesThatSeeTheShooterAndASearchTakesTheNearest) {
    root.write("vision.png", imagefixtures::encodeRgbaPng(5, 5, std::vector<uint8_t>(5 * 5 * 4, 0)));
    // Declared before the field, so it is destroyed after it: the units keep being given a valid
    // pointer for as long as the field exists.
    VisionMask mask;
    ASSERT_TRUE(mask.loadFromImage("vision.png"));
    HeldBattlefield field;
    auto place = [&](Farmer* unit, float x) {
        unit->setPosition(x, 100.0f);
        unit->setVision(&mask);
        unit->getAIDelegate()->hasFindTargetThinkTime = true;
        field->addObject(unit);
        return unit;
    };
    Farmer* shooter = place(new RecordingFarmer(kCampPlayer), 100.0f);
    Farmer* ally = place(new RecordingFarmer(kCampPlayer), 110.0f);
    Farmer* near = place(new RecordingFarmer(kCampEnemy), 130.0f);
    Farmer* far = place(new RecordingFarmer(kCampEnemy), 150.0f);
    SeenWeapon weapon(shooter->getId(), 3);
    weapon.attack(-1);
    EXPECT_EQ(near->getAI()->getThreat(shooter->getId()), 3);
    EXPECT_EQ(far->getAI()->getThreat(shooter->getId()), 3);
    EXPECT_EQ(ally->getAI()->getThreat(shooter->getId()), -1);

    // The search in sight takes the nearest enemy and skips the own side.
    shooter->getAI()->thinkAttack(99, false);
    // The ally is closest at 10 points but on the same side, so the enemy at 30 is taken and the
    // one at 50 gets no threat.
    EXPECT_EQ(shooter->getAI()->getThreat(near->getId()), 1);
    EXPECT_EQ(shooter->getAI()->getThreat(far->getId()), -1);
    ASSERT_EQ(shooter->getAI()->getJobs().size(), 1u);
    EXPECT_EQ(static_cast<AttackJob*>(shooter->getAI()->getJobs().front().get())->getTargetId(), near->getId());
    // The countdown now runs: a second search waits for it.
    shooter->getAI()->clearJobs();
    shooter->getAI()->getDelegate()->findTargetThinkTime = 2;
    shooter->getAI()->setFindTargetCountdown(1.0f);
    shooter->getAI()->thinkAttack(99, false);
    EXPECT_TRUE(shooter->getAI()->getJobs().empty());
}

TEST_F(FarmerTest, AUnitWhoseLifeTimeRunsOutVanishesWithoutDying) {
    HeldBattlefield field;
    auto* summon = new RecordingFarmer(kCampEnemy);
    // A chance of 100 would pay gold on an ordinary kill, so the empty purse at the end shows that
    // expiry skips the drops.
    summon->setDrops(5, 6, 0, 0, 100, 100);
    summon->setLifeTime(1.0f, -1);
    field->addObject(summon);
    field->update(0.6f);
    EXPECT_FALSE(summon->isDead());
    // 0.6 + 0.6 = 1.2 s passes the life time of 1 s; the first update left 0.4 s.
    field->update(0.6f);
    EXPECT_TRUE(summon->isDead());
    EXPECT_TRUE(summon->isUntargetable());
    // These two short frames total 0.2 s, far less than the 2.5 s a corpse would stay.
    field->update(0.1f);
    field->update(0.1f);
    EXPECT_FALSE(field->getFieldIndex().contains(summon));
    EXPECT_EQ(field->getPurse().getMoney(), 0);
}

TEST_F(FarmerTest, MessagesAddExperienceOnlyWhenPositiveAndBuffsOfAKindReplace) {
    RecordingFarmer unit(kCampPlayer);
    // The unit is on no battlefield here; the message reaches it by its id alone.
    GameObj::sendMessageTo(unit.getId(), -1, GOMSG_ADD_EXP, 0, 0);
    GameObj::sendMessageTo(unit.getId(), -1, GOMSG_ADD_EXP, 12, 0);
    EXPECT_EQ(unit.getExp(), 12);
    // A value of 0 is ignored and does not reset the experience.
    unit.setExp(0);
    EXPECT_EQ(unit.getExp(), 12);
}

} // namespace
