// The harness's seeded arrow battle as the benchmarks and the checksum tests play it one after another:
// a battle that has gone leaves nothing for the next one's steps to walk.
#include "SeededBattle.h"

#include "SeededBattleFixture.h"
#include "base/GEArray.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEActionManager.h"
#include "nodes/GEDirector.h"
#include "nodes/GENode.h"

#include <gtest/gtest.h>

namespace {

class ArrowBattleTest : public battletest::SeededBattleFixture {};

// The first node under `node` (itself included) with an action running, or null.
ge::GENode* nodeWithActions(ge::GENode* node) {
    ge::GEActionManager* actions = ge::GEDirector::sharedDirector()->getActionManager();
    if (actions->numberOfRunningActionsInTarget(node) > 0) {
        return node;
    }
    ge::GEArray* children = node->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        if (ge::GENode* found = nodeWithActions(static_cast<ge::GENode*>(children->objectAtIndex(i)))) {
            return found;
        }
    }
    return nullptr;
}

// A later battle's steps would otherwise walk the paused animations and flights of every battle before
// it, and a benchmark of several sizes in one process would time more than its own battle.
TEST_F(ArrowBattleTest, ABattleThatHasGoneLeavesNoActionOrTimerBehind) {
    seededbattle::Random::seed(20261214u);
    ge::GENode* animated = nullptr;
    {
        seededbattle::ArrowBattle battle(40);
        ASSERT_TRUE(battle.isReady());
        battle.warmUp();
        // Long enough for units to fall and arrows to land: their views fade out under actions of
        // their own after they have left the battle's lists.
        for (int step = 0; step < 300; ++step) {
            battle.step();
        }
        animated = nodeWithActions(battle.field());
        ASSERT_NE(animated, nullptr) << "the battle runs animations and flights";
        animated->retain();
    }
    // What the frames handed to the autorelease pool goes with it, as at the end of a frame.
    ge::GEPoolManager::sharedPoolManager()->pop();
    ge::GEActionManager* actions = ge::GEDirector::sharedDirector()->getActionManager();
    EXPECT_EQ(actions->numberOfRunningActionsInTarget(animated), 0u);
    EXPECT_EQ(animated->retainCount(), 1u) << "only this test still holds the node";
    animated->release();
}

} // namespace
