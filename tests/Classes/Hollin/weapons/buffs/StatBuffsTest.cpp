// Harm, attribute, god, freeze and escape buffs on units of a held battlefield.
#include "BuffTestData.h"
#include "ObjectCD.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEDirector.h"
#include "units/Weapon.h"

#include <gtest/gtest.h>

namespace {

using bufftest::buffNode;
using bufftest::BuffUnit;
using bufftest::makeBuff;

// The teardown goes from the battle's own data outwards: the CD cache is cleared first, then the
// pool is popped to let go of autoreleased objects, and the director is purged last, so that it is
// still there while those objects go.
class StatBuffsTest : public testing::Test {
protected:
    void SetUp() override {
        Farmer::setCampCount(0, 0);
        Farmer::setCampCount(1, 0);
    }
    void TearDown() override {
        GK::clearCDCache();
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    battletest::ResourceRoot root;
};

// Each row turns one description into a message sent from the caster to the target. With percent
// "true" the harm is a share of the life maximum, so 10 of 250 arrives as 25; otherwise its whole
// part is sent. The message kind follows that whole part: 7.9 damages by 7, 0.9 becomes a heal of
// 0, and -20.7 a heal of 20, so the amount itself is not negative.
TEST_F(StatBuffsTest, HarmDamagesFromOneUpAndHealsTheNegatedWholePartBelow) {
    struct Case {
        const char* harm;
        const char* percent; // null: key absent
        int lifeMax;
        int msgId;
        int amount;
    } cases[] = {
        {"10", "true", 250, GOMSG_DAMAGE, 25}, // a tenth of the life maximum
        {"10", "false", 250, GOMSG_DAMAGE, 10}, {"7.9", nullptr, 100, GOMSG_DAMAGE, 7},
        {"0.9", nullptr, 100, GOMSG_HEAL, 0},                                            // below one heals nothing
        {"-20", nullptr, 100, GOMSG_HEAL, 20},  {"-20.7", nullptr, 100, GOMSG_HEAL, 20}, // truncated toward zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "harm " << c.harm << " percent " << (c.percent ? c.percent : "-"));
        battletest::HeldBattlefield field;
        auto* caster = new BuffUnit(kCampPlayer);
        auto* target = new BuffUnit(kCampEnemy);
        target->setLifeMax(c.lifeMax);
        // Half life keeps the two possible bases of a percentage apart: a tenth of the current 125
        // would be 12, not the expected 25.
        target->setLife(c.lifeMax / 2);
        field->addObject(caster);
        field->addObject(target);
        bufftest::Values values = {{"harm", c.harm}};
        // A null percent leaves the key out of the node altogether, which is a different input
        // from the key holding "false".
        if (c.percent != nullptr) {
            values.push_back({"percent", c.percent});
        }
        auto description = buffNode("HarmBuff", "1.5", values);
        Buff* buff = makeBuff(description.get(), caster->getId(), target->getId());
        ASSERT_NE(buff, nullptr);
        target->addBuff(buff);
        target->update(0.1f); // the first update ticks
        ASSERT_EQ(target->received.size(), 1u);
        EXPECT_EQ(target->received[0].sender, caster->getId());
        EXPECT_EQ(target->received[0].msgId, c.msgId);
        EXPECT_EQ(target->received[0].p1, c.amount);
        // The buff lasts 1.5, and its clock stands at 0.1, 1.1 and 2.1 after the three updates.
        // Each of them delivers one message, the last one although the end has already been
        // passed, which makes three in all.
        target->update(1.0f);
        target->update(1.0f); // ends: ticks once more, then goes
        EXPECT_EQ(target->received.size(), 3u);
        EXPECT_TRUE(target->getBuffs().empty());
    }
    auto noHarm = buffNode("HarmBuff", "1", {});
    EXPECT_EQ(createBuffByName(noHarm.get()), nullptr) << "harm is required in a description node";
}

// The four factors are fractions added to one: attack 0.5 turns damage 10 to 15 into 15 to 22,
// since 22.5 is cut to a whole number. The end can't be worked out backwards from the running
// values: 22 divided by 1.5 would give 14, not 15, and a speed stopped at 0 can't be scaled back
// to 2.
TEST_F(StatBuffsTest, AttributeEndGivesBackExactlyWhatItsStartChanged) {
    struct Case {
        const char* attack;
        const char* defense;
        const char* speed;
        const char* attackSpeed;
        // These are the values before the buff starts, and the same ones are expected again once
        // it has ended.
        int damageMin, damageMax;
        float cooldown, moveSpeed, defence;
        // while the buff runs
        int runMin, runMax;
        // A factor below -1 stops at zero: speed 2 with -1.5 would come to -1 but runs at 0. In
        // the last row 7 and 9 times 0.7 are 4.9 and 6.3, cut to 4 and 6, while the cooldown,
        // speed and defence keep their fractions.
        float runCooldown, runSpeed, runDefence;
    } cases[] = {
        {"0.5", "0", "0", "0", 10, 15, 2.0f, 2.0f, 4.0f, 15, 22, 2.0f, 2.0f, 4.0f},
        {"0", "0", "-1.5", "0", 10, 15, 2.0f, 2.0f, 4.0f, 10, 15, 2.0f, 0.0f, 4.0f},     // stopped, not negative
        {"0", "0", "0", "-2", 10, 15, 2.0f, 2.0f, 4.0f, 10, 15, 0.0f, 2.0f, 4.0f},       // -2 acts as -1
        {"-0.3", "0.5", "0.25", "0.5", 7, 9, 1.0f, 1.0f, 4.0f, 4, 6, 1.5f, 1.25f, 6.0f}, // truncated damage
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attack " << c.attack << " defense " << c.defense << " speed " << c.speed
                                        << " attack_speed " << c.attackSpeed);
        battletest::HeldBattlefield field;
        auto* unit = new BuffUnit(kCampPlayer);
        auto slot = bufftest::oneWeaponSlot(c.damageMin, c.damageMax, c.cooldown);
        // The weapon, speed and defence must be in place before the buff is added, because it
        // changes them at that moment.
        ASSERT_TRUE(unit->getWeaponSlot().loadTMD(slot.get()));
        unit->setMoveSpeed(c.moveSpeed);
        unit->setDefence(c.defence);
        field->addObject(unit);
        auto description = buffNode(
            "AttributeBuff", "1",
            {{"attack", c.attack}, {"defense", c.defense}, {"speed", c.speed}, {"attack_speed", c.attackSpeed}});
        // No update comes between this call and the checks of the running values, so the buff has
        // to take effect within addBuff.
        unit->addBuff(makeBuff(description.get(), unit->getId(), unit->getId()));
        Weapon* weapon = unit->getWeaponSlot().getWeapon(0);
        EXPECT_EQ(weapon->getDamageMin(), c.runMin);
        EXPECT_EQ(weapon->getDamageMax(), c.runMax);
        EXPECT_FLOAT_EQ(weapon->getAttackCooldown(), c.runCooldown);
        EXPECT_FLOAT_EQ(unit->getMoveSpeed(), c.runSpeed);
        EXPECT_FLOAT_EQ(unit->getDefence(), c.runDefence);
        // A single step of 1.5 passes the whole duration of 1, so the buff ends inside this one
        // update.
        unit->update(1.5f);
        ASSERT_TRUE(unit->getBuffs().empty());
        EXPECT_EQ(weapon->getDamageMin(), c.damageMin);
        EXPECT_EQ(weapon->getDamageMax(), c.damageMax);
        EXPECT_FLOAT_EQ(weapon->getAttackCooldown(), c.cooldown);
        EXPECT_FLOAT_EQ(unit->getMoveSpeed(), c.moveSpeed);
        EXPECT_FLOAT_EQ(unit->getDefence(), c.defence);
    }
}

// The flags behave as if counted by holder: each buff lets go of its own hold only, and the flag
// falls when no hold is left. The unit's own setUntargetable is one more hold beside those of the
// buffs.
TEST_F(StatBuffsTest, GodAndFreezeHoldTheirFlagUntilTheLastHolderLetsGo) {
    battletest::HeldBattlefield field;
    auto* hero = new BuffUnit(kCampPlayer);
    auto* goblin = new BuffUnit(kCampEnemy);
    field->addObject(hero);
    field->addObject(goblin);
    auto shortGod = buffNode("GodBuff", "1", {});
    auto longGod = buffNode("GodBuff", "2", {});
    // God buffs act on their caster, wherever they are held.
    goblin->addBuff(makeBuff(shortGod.get(), hero->getId(), goblin->getId()));
    hero->addBuff(makeBuff(longGod.get(), hero->getId(), hero->getId()));
    EXPECT_TRUE(hero->isUntargetable());
    // A buff's time runs with the unit that holds it, so both units are updated. At 1.5 the
    // goblin's buff of 1 has ended and the hero's buff of 2 has not; the later step of 1.0 brings
    // the hero's clock to 2.5.
    goblin->update(1.5f);
    hero->update(1.5f);
    EXPECT_TRUE(hero->isUntargetable()) << "the first god buff to end took the second one's flag";
    hero->setUntargetable(false); // the unit's own hold was never taken: the buff's stays
    EXPECT_TRUE(hero->isUntargetable());
    hero->update(1.0f);
    EXPECT_FALSE(hero->isUntargetable());

    // This is the reverse of the case above: here the unit's own hold is the one that has to
    // outlast the buff.
    hero->setUntargetable(true); // as a description's "GOD" does
    auto god = buffNode("GodBuff", "1", {});
    hero->addBuff(makeBuff(god.get(), hero->getId(), hero->getId()));
    hero->update(1.5f);
    EXPECT_TRUE(hero->isUntargetable()) << "a god buff's end undid the description's flag";

    auto freeze = buffNode("FreezeBuff", "1", {});
    auto longFreeze = buffNode("FreezeBuff", "2", {});
    // Freeze acts on the unit that holds the buff, not on its caster, so it is the goblin's AI
    // that is checked. The durations of 1 and 2 overlap: at 1.5 one hold is left, at 2.5 none.
    goblin->addBuff(makeBuff(freeze.get(), hero->getId(), goblin->getId()));
    goblin->addBuff(makeBuff(longFreeze.get(), hero->getId(), goblin->getId()));
    EXPECT_TRUE(goblin->getAI()->isFrozen());
    goblin->update(1.5f);
    EXPECT_TRUE(goblin->getAI()->isFrozen());
    goblin->update(1.0f);
    EXPECT_FALSE(goblin->getAI()->isFrozen());
}

TEST_F(StatBuffsTest, AFreezeWithoutAnAIEndsAtItsFirstUpdate) {
    battletest::HeldBattlefield field;
    auto* rock = new BuffUnit(kCampEnemy, "rock.tmd", false);
    field->addObject(rock);
    auto freeze = buffNode("FreezeBuff", "5", {});
    // The duration of 5 is far longer than the single step of 0.1, so only the absent AI can
    // account for the buff's going. It is accepted when added and dropped at the update.
    rock->addBuff(makeBuff(freeze.get(), -1, rock->getId()));
    ASSERT_EQ(rock->getBuffs().size(), 1u);
    rock->update(0.1f);
    EXPECT_TRUE(rock->getBuffs().empty());
}

TEST_F(StatBuffsTest, EscapePutsTheShooterToFlightUntilItEnds) {
    battletest::HeldBattlefield field;
    auto* shooter = new BuffUnit(kCampPlayer);
    auto* victim = new BuffUnit(kCampEnemy);
    field->addObject(shooter);
    field->addObject(victim);
    // The shooter is given an enmity first, so that the empty list checked below shows the buff
    // cleared it.
    shooter->getAI()->addEnmity(victim->getId(), 5);
    auto escape = buffNode("EscapeBuff", "2", {});
    victim->addBuff(makeBuff(escape.get(), shooter->getId(), victim->getId()));
    EXPECT_NE(shooter->getAI()->getStateFlags() & AI::kEscaping, 0);
    EXPECT_TRUE(shooter->getAI()->getEnmity().empty());
    EXPECT_EQ(victim->getAI()->getStateFlags() & AI::kEscaping, 0);
    // Only the victim, which holds the buff, is updated; the end of the buff must still reach
    // across to the shooter and clear its flag.
    victim->update(2.5f);
    EXPECT_EQ(shooter->getAI()->getStateFlags() & AI::kEscaping, 0);
}

} // namespace
