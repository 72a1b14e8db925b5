/*
 * Checks how objects get their ids, find each other through them and answer messages. A battle's
 * world gives ids out of a range of its own, its registry leads from an id back to the object, and
 * sendMessageTo goes by id, yielding 0 when nobody holds it. FakeLife and PlainObj are objects
 * with and without life, and FakeLife records what reached it. The field or world is made before
 * its objects and outlives them, except where a test wants an object left over or made outside a
 * battle. The later tests set the next id by hand to reach the end of a range at once.
 */
#include "world/GameObj.h"

#include "BattlefieldTestSupport.h"
#include "LogCapture.h"
#include "base/GEAutoreleasePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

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
        // Clearing the field takes its objects out of the registry, which is why the lookups of
        // all six ids further down find nothing.
        field->clear();
    }
    // One by one within a battle; the next battle's ids all stand above the last one's.
    for (size_t i = 1; i < ids.size(); ++i) {
        // Index 3 is the first object of the second battle. Its id comes from another range, so it
        // is larger but need not follow directly.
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
    // Made outside any battle, it gets no id (said so), no registry holds it and no message reaches it.
    gktest::LogCapture log;
    // The held battlefields ended with the loop, so no battle is running when this one is made.
    FakeLife later;
    EXPECT_EQ(later.getId(), -1);
    EXPECT_EQ(log.countContaining("ERR", "An object made outside a battle gets no id"), 1u) << log.all();
    EXPECT_EQ(GameObjManager::getInstance()->size(), 0u);
    EXPECT_EQ(GameObj::sendMessageTo(later.getId(), -1, GOMSG_HEAL, 10, 0), 0);
    ge::GEPoolManager::sharedPoolManager()->pop();
}

// Life is kept between 0 and the maximum, and reaching 0 is a one-way step: the second 0 does not
// count as another death and the later 50 is ignored. A maximum of -5 is stored as 0, so setting
// 20 is cut to 0 and kills.
TEST(GameObj, SetLifeClampsDiesOnceAndNeverRevives) {
    battletest::HeldBattlefield field;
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
        // The values are set one after another on the same object, since dying once and staying
        // dead show only in a sequence.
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
    battletest::HeldBattlefield field;
    FakeLife victim;
    FakeLife attacker;
    PlainObj site;

    // The result 1 says that the receiver handled the message. The sender's id travels along and
    // is looked up on arrival, which is how the victim comes to know its attacker.
    EXPECT_EQ(attacker.sendMessage(victim.getId(), GOMSG_DAMAGE, 12, 0), 1);
    EXPECT_EQ(victim.lastAttacker, &attacker);
    EXPECT_EQ(victim.lastDamage, 12);
    EXPECT_EQ(site.sendMessage(victim.getId(), GOMSG_DAMAGE, 5, 0), 1);
    EXPECT_EQ(victim.lastAttacker, nullptr) << "a sender without life hits without an attacker";
    // The damage still lands when no object answers to the sender's id; only the attacker is
    // missing.
    EXPECT_EQ(GameObj::sendMessageTo(victim.getId(), 9999, GOMSG_DAMAGE, 1, 0), 1);
    EXPECT_EQ(victim.lastAttacker, nullptr) << "a gone sender hits without an attacker";
    EXPECT_EQ(victim.hits, 3);

    // 40 + 1000 is far above the maximum of 100, so the heal is cut there.
    victim.setLife(40);
    EXPECT_EQ(GameObj::sendMessageTo(victim.getId(), -1, GOMSG_HEAL, 1000, 0), 1);
    EXPECT_EQ(victim.getLife(), 100) << "a large heal fills exactly to the maximum";

    // The receiver is the one who attacks, and the first argument is the id of its target.
    EXPECT_EQ(victim.sendMessage(victim.getId(), GOMSG_ATTACK, attacker.getId(), 0), 1);
    EXPECT_EQ(victim.lastTarget, &attacker);
    // Cleared by hand, so that a null after the next message means that no new target was taken.
    victim.lastTarget = nullptr;
    attacker.setLife(0);
    victim.sendMessage(victim.getId(), GOMSG_ATTACK, attacker.getId(), 0);
    EXPECT_EQ(victim.lastTarget, nullptr) << "a dead target is not attacked";
    // Handled and so answered with 1, although it changes nothing: the result does not tell
    // whether life was gained.
    EXPECT_EQ(attacker.sendMessage(attacker.getId(), GOMSG_HEAL, 50, 0), 1);
    EXPECT_EQ(attacker.getLife(), 0) << "a heal does not revive";
    EXPECT_EQ(victim.sendMessage(victim.getId(), GOMSG_GO_RALLY, 0, 0), 0) << "LifeObj leaves GOMSG_GO_RALLY unhandled";
    ge::GEPoolManager::sharedPoolManager()->pop();
}

TEST(GameObj, EnteringTheFieldTwiceShowsTheBornEffectOnce) {
    battletest::ResourceRoot root;
    battletest::HeldBattlefield field;
    root.write("effect/born.gk", "<begin=Root>\nname=born\n<end>\n");
    FakeLife object;
    object.setBornEffect("effect/born.gk");
    // Entering the field answers 0 even though the effect is shown, so here 0 does not mean that
    // nobody was reached.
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

// A world of the generation, made after the worlds of the generations before it have come and gone.
std::unique_ptr<BattleWorld> worldOfGeneration(int generation) {
    // The new world is made before the assignment lets go of the old one. The loop ends only for a
    // generation that the worlds really come to, from 0 to kGenerationCount - 1.
    auto world = std::make_unique<BattleWorld>();
    while (world->getGeneration() != generation) {
        world = std::make_unique<BattleWorld>();
    }
    return world;
}

// Generation g owns the ids from g * kIdsPerBattle to (g + 1) * kIdsPerBattle - 1, so generation 5
// ends at 6 * kIdsPerBattle - 1 and the last one at INT_MAX. Past the end an object gets -1, not
// an id of the next generation.
TEST(GameObj, ABattleThatHasUsedUpItsIdsGivesTheNextObjectNone) {
    constexpr int kIdsPerBattle = 1 << BattleWorld::kIndexBits;
    struct Case {
        const char* what;
        int generation;
        // The ids of the objects made from the last id of the generation on; -1 for none.
        std::vector<int> ids;
    };
    const int last = BattleWorld::kGenerationCount - 1;
    const std::vector<Case> cases = {
        {"the last id of a generation", 5, {6 * kIdsPerBattle - 1}},
        {"one past the last id of a generation", 5, {6 * kIdsPerBattle - 1, -1, -1}},
        {"the last generation", last, {INT_MAX, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<BattleWorld> world = worldOfGeneration(c.generation);
        GameObjManager& registry = world->objects();
        ASSERT_TRUE(registry.setNextIdForTest(c.ids.front()));
        gktest::LogCapture log;
        // Declared after the world, so the objects are gone before the registry they are entered
        // in.
        std::vector<std::unique_ptr<PlainObj>> made;
        for (size_t i = 0; i < c.ids.size(); ++i) {
            made.push_back(std::make_unique<PlainObj>());
            EXPECT_EQ(made.back()->getId(), c.ids[i]) << "object " << i;
        }
        EXPECT_EQ(registry.find(c.ids.front()), made.front().get());
        EXPECT_EQ(BattleWorld::ofId(c.ids.front()), world.get());
        EXPECT_EQ(registry.size(), 1u) << "an object without an id is not entered";
        // The range is used up as soon as its last id is given, even before another object asks.
        EXPECT_EQ(registry.peekNextId(), -1);
        EXPECT_EQ(log.countContaining("ERR", "object ids"), c.ids.size() - 1);
        // With a single object this removes the holder of the last id and empties the registry.
        // Otherwise it removes one with -1, and the holder must stay.
        made.pop_back();
        EXPECT_EQ(registry.size(), c.ids.size() == 1 ? 0u : 1u) << "the one that goes takes only its own id";
    }
}

TEST(GameObj, TheNextIdIsSetOnlyInAnEmptyRegistryAndInsideItsGeneration) {
    constexpr int kIdsPerBattle = 1 << BattleWorld::kIndexBits;
    std::unique_ptr<BattleWorld> world = worldOfGeneration(3);
    GameObjManager& registry = world->objects();
    // Generation 3 runs from 3 * kIdsPerBattle to 4 * kIdsPerBattle - 1, so these two values are
    // its nearest neighbours on either side.
    EXPECT_FALSE(registry.setNextIdForTest(3 * kIdsPerBattle - 1)) << "the generation before";
    EXPECT_FALSE(registry.setNextIdForTest(4 * kIdsPerBattle)) << "the generation after";
    ASSERT_TRUE(registry.setNextIdForTest(3 * kIdsPerBattle + 10));
    PlainObj object;
    EXPECT_EQ(object.getId(), 3 * kIdsPerBattle + 10);
    // This id lies inside the range, so the refusal comes from the object already entered.
    EXPECT_FALSE(registry.setNextIdForTest(3 * kIdsPerBattle + 20)) << "an object has entered";
}

// Generations go round: an object left over from a long-gone battle shares its id with an object of a
// later battle of the same generation, and its going must not take the later one out.
TEST(GameObj, AnObjectLeavesOnlyARegistryThatHoldsItUnderItsId) {
    const int generation = 7;
    std::unique_ptr<BattleWorld> first = worldOfGeneration(generation);
    auto stray = std::make_unique<PlainObj>();
    const int id = stray->getId();
    // The world goes while its object lives on, so stray keeps an id whose registry no longer
    // exists.
    first.reset();
    std::unique_ptr<BattleWorld> later = worldOfGeneration(generation);
    // Starting the later world at the same id makes the clash certain.
    ASSERT_TRUE(later->objects().setNextIdForTest(id));
    PlainObj holder;
    ASSERT_EQ(holder.getId(), id);
    // Going by the id alone would take holder out here. The registry has to see that the object
    // under this id is another one.
    stray.reset();
    EXPECT_EQ(later->objects().find(id), &holder);
    EXPECT_EQ(later->objects().size(), 1u);
}

} // namespace
