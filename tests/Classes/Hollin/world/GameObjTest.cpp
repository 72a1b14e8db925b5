#include "world/GameObj.h"

#include "BattlefieldTestSupport.h"
#include "base/GEAutoreleasePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using battletest::FakeLife;
using battletest::PlainObj;

TEST(GameObj, IdsRiseAcrossLevelsAndAMessageToAGoneIdYieldsZero) {
    battletest::ResourceRoot root;
    std::vector<int> ids;
    for (int level = 0; level < 2; ++level) {
        battletest::HeldBattlefield field;
        for (int i = 0; i < 3; ++i) {
            auto* object = new FakeLife();
            ids.push_back(object->getId());
            field->addObject(object);
        }
        field->clear();
    }
    // One by one within a battle; the next battle's ids all stand above the last one's.
    for (size_t i = 1; i < ids.size(); ++i) {
        if (i == 3) {
            EXPECT_GT(ids[i], ids[i - 1]) << "id " << i;
        } else {
            EXPECT_EQ(ids[i], ids[i - 1] + 1) << "id " << i;
        }
    }
    EXPECT_EQ(GameObjManager::getInstance()->size(), 0u);
    for (int id : ids) {
        EXPECT_EQ(GameObjManager::getInstance()->find(id), nullptr);
        EXPECT_EQ(GameObj::sendMessageTo(id, -1, GOMSG_HEAL, 10, 0), 0);
    }
    // Made outside any battle, it takes an id no battle handed out.
    FakeLife later;
    EXPECT_EQ(std::find(ids.begin(), ids.end(), later.getId()), ids.end());
    EXPECT_EQ(GameObjManager::getInstance()->find(later.getId()), &later);
    ge::GEPoolManager::sharedPoolManager()->pop();
}

TEST(GameObj, SetLifeClampsDiesOnceAndNeverRevives) {
    struct Case {
        const char* name;
        int lifeMax;
        std::vector<int> lives;
        int life;
        bool dead;
        int deaths;
    } cases[] = {
        {"zero kills once", 100, {0, 0}, 0, true, 1},
        {"a dead object is not revived", 100, {0, 50}, 0, true, 1},
        {"above the maximum", 100, {150}, 100, false, 0},
        {"negative gives zero", 100, {-3}, 0, true, 1},
        {"maximum -5 is 0, so any life is 0", -5, {20}, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLife object;
        object.setLifeMax(c.lifeMax);
        for (int life : c.lives) {
            object.setLife(life);
        }
        EXPECT_EQ(object.getLifeMax(), std::max(c.lifeMax, 0));
        EXPECT_EQ(object.getLife(), c.life);
        EXPECT_EQ(object.isDead(), c.dead);
        EXPECT_EQ(object.deaths, c.deaths);
    }
    ge::GEPoolManager::sharedPoolManager()->pop();
}

TEST(GameObj, DamageHealAndAttackMessagesFindTheirPartiesByIdEachTime) {
    FakeLife victim;
    FakeLife attacker;
    PlainObj site;

    EXPECT_EQ(attacker.sendMessage(victim.getId(), GOMSG_DAMAGE, 12, 0), 1);
    EXPECT_EQ(victim.lastAttacker, &attacker);
    EXPECT_EQ(victim.lastDamage, 12);
    EXPECT_EQ(site.sendMessage(victim.getId(), GOMSG_DAMAGE, 5, 0), 1);
    EXPECT_EQ(victim.lastAttacker, nullptr) << "a sender without life hits without an attacker";
    EXPECT_EQ(GameObj::sendMessageTo(victim.getId(), 9999, GOMSG_DAMAGE, 1, 0), 1);
    EXPECT_EQ(victim.lastAttacker, nullptr) << "a gone sender hits without an attacker";
    EXPECT_EQ(victim.hits, 3);

    victim.setLife(40);
    EXPECT_EQ(GameObj::sendMessageTo(victim.getId(), -1, GOMSG_HEAL, 1000, 0), 1);
    EXPECT_EQ(victim.getLife(), 100) << "a large heal fills exactly to the maximum";

    EXPECT_EQ(victim.sendMessage(victim.getId(), GOMSG_ATTACK, attacker.getId(), 0), 1);
    EXPECT_EQ(victim.lastTarget, &attacker);
    victim.lastTarget = nullptr;
    attacker.setLife(0);
    victim.sendMessage(victim.getId(), GOMSG_ATTACK, attacker.getId(), 0);
    EXPECT_EQ(victim.lastTarget, nullptr) << "a dead target is not attacked";
    EXPECT_EQ(attacker.sendMessage(attacker.getId(), GOMSG_HEAL, 50, 0), 1);
    EXPECT_EQ(attacker.getLife(), 0) << "a heal does not revive";
    EXPECT_EQ(victim.sendMessage(victim.getId(), GOMSG_GO_RALLY, 0, 0), 0) << "LifeObj leaves GOMSG_GO_RALLY unhandled";
    ge::GEPoolManager::sharedPoolManager()->pop();
}

TEST(GameObj, EnteringTheFieldTwiceShowsTheBornEffectOnce) {
    battletest::ResourceRoot root;
    root.write("effect/born.gk", "<begin=Root>\nname=born\n<end>\n");
    FakeLife object;
    object.setBornEffect("effect/born.gk");
    EXPECT_EQ(GameObj::sendMessageTo(object.getId(), -1, GOMSG_ENTER_FIELD, 0, 0), 0);
    EXPECT_EQ(GameObj::sendMessageTo(object.getId(), -1, GOMSG_ENTER_FIELD, 0, 0), 0);
    EXPECT_TRUE(object.isBornEffectShown());
    EXPECT_EQ(object.getNode()->getChildrenCount(), 1u);

    FakeLife viewless;
    viewless.detachNode();
    viewless.setBornEffect("effect/born.gk");
    GameObj::sendMessageTo(viewless.getId(), -1, GOMSG_ENTER_FIELD, 0, 0);
    EXPECT_TRUE(viewless.isBornEffectShown()) << "the flag is set even when there is nothing to show on";
    ge::GEPoolManager::sharedPoolManager()->pop();
}

} // namespace
