// The battle harness: each stage brings a new battlefield exactly as far as it says; a held battle and a
// parent node own the field as the header promises (a held one leaves the stage and goes with its
// objects); emptying the caches leaves nothing of a battle behind; the offscreen context draws.
#include "BattleHarness.h"

#include "BattlefieldTestSupport.h"
#include "GLTestFixture.h"
#include "ObjectCD.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEDirector.h"
#include "nodes/GENode.h"
#include "nodes/GEScheduler.h"

#include <gtest/gtest.h>

namespace {

using battletest::FakeLife;
using harness::BattleStage;

// Names a stage for the trace of a failing case. The switch has no default, so a compiler that
// checks enum switches can point out a stage added later; the "?" covers a value outside the enum.
const char* stageName(BattleStage stage) {
    switch (stage) {
    case BattleStage::kBare:
        return "bare";
    case BattleStage::kLaidOut:
        return "laid out";
    case BattleStage::kEntered:
        return "entered";
    case BattleStage::kStarted:
        return "started";
    }
    return "?";
}

class BattleHarnessTest : public testing::Test {
protected:
    // The pool is emptied before the director is purged, so that objects waiting in it are let go
    // while the director they may refer to still exists.
    void TearDown() override {
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    // Two frames: a timer's first frame only starts its clock.
    void step() {
        ge::GEDirector::sharedDirector()->getScheduler()->update(0.1f);
        ge::GEDirector::sharedDirector()->getScheduler()->update(0.1f);
    }
};

// A battlefield that counts how often it leaves the stage and is destroyed.
class CountedField : public Battlefield {
public:
    // The counters belong to the test and must outlive the field. A started field lives on after
    // its holder, so they are declared outside the holder's block.
    CountedField(int* exits, int* deletions) : m_exits(exits), m_deletions(deletions) {}
    ~CountedField() override { ++*m_deletions; }
    void onExit() override {
        ++*m_exits;
        Battlefield::onExit();
    }

private:
    int* m_exits;
    int* m_deletions;
};

TEST_F(BattleHarnessTest, EachStageBringsTheFieldAsFarAsItSays) {
    // Each row turns on one more flag than the row before: first the object layer exists, then the
    // field runs, then the scheduler steps it.
    struct Case {
        BattleStage stage;
        bool laidOut;
        bool running;
        bool stepsItself;
    } cases[] = {
        {BattleStage::kBare, false, false, false},
        {BattleStage::kLaidOut, true, false, false},
        {BattleStage::kEntered, true, true, false},
        {BattleStage::kStarted, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(stageName(c.stage));
        // Both are declared outside the block so that they can be checked after the holder has
        // been destroyed.
        int destroyed = 0;
        Battlefield* held = nullptr;
        {
            harness::HeldBattle field(c.stage);
            held = field.get();
            EXPECT_EQ(Battlefield::current(), held);
            EXPECT_EQ(field->getLayer(Battlefield::kLayerObjects) != nullptr, c.laidOut);
            EXPECT_EQ(field->isRunning(), c.running);
            // A bare field has no object layer to put a unit in, so units are added from the
            // laid-out stage on.
            if (c.laidOut) {
                auto* life = new FakeLife(100.0f, 100.0f, &destroyed);
                field->addObject(life);
                // This steps the shared scheduler and not the field, so the unit's update count
                // rises only if the field has registered itself there.
                step();
                EXPECT_EQ(life->updates > 0, c.stepsItself) << "the scheduler steps the field's objects";
            }
        }
        if (c.stepsItself) {
            EXPECT_EQ(Battlefield::current(), held) << "the scheduler still holds a started field";
            // The scheduler's reference is the last one here, which is why `held` may still be
            // used. This call drops it and destroys the field, so the pointer must not be followed
            // afterwards.
            held->unscheduleAllSelectors();
        }
        EXPECT_EQ(Battlefield::current(), nullptr) << "the held field is gone";
        EXPECT_EQ(destroyed, c.laidOut ? 1 : 0) << "its objects went with it";
    }
}

TEST_F(BattleHarnessTest, AHeldFieldLeavesTheStageOnlyWhenItWasEntered) {
    for (BattleStage stage :
         {BattleStage::kBare, BattleStage::kLaidOut, BattleStage::kEntered, BattleStage::kStarted}) {
        SCOPED_TRACE(stageName(stage));
        int exits = 0;
        int deletions = 0;
        Battlefield* held = nullptr;
        {
            // This holder is handed a field the test made itself and must end its life just as it
            // does for one of its own making.
            harness::HeldBattle field(new CountedField(&exits, &deletions), stage);
            held = field.get();
            EXPECT_EQ(Battlefield::current(), held);
        }
        const bool entered = stage == BattleStage::kEntered || stage == BattleStage::kStarted;
        // A field that never entered must not be told to leave: bare and laid out give 0 exits,
        // entered and started give exactly 1.
        EXPECT_EQ(exits, entered ? 1 : 0);
        if (stage == BattleStage::kStarted) {
            EXPECT_EQ(deletions, 0) << "the scheduler still holds a started field";
            held->unscheduleAllSelectors();
        }
        // For a started field the count goes from 0 to 1 only through the unscheduling above; for
        // the others the end of the holder was enough.
        EXPECT_EQ(deletions, 1);
    }
}

TEST_F(BattleHarnessTest, AnAddedFieldBelongsToItsParentAndEntersWithIt) {
    struct Case {
        BattleStage stage;
        bool parentRunning;
    } cases[] = {
        {BattleStage::kBare, false},
        {BattleStage::kLaidOut, false},
        {BattleStage::kLaidOut, true},
    };
    // The parent's state, not the stage, decides whether the field runs: the same laid-out stage
    // is tried under a resting and a running parent.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(stageName(c.stage)) + (c.parentRunning ? ", running parent" : ""));
        ge::GENode* parent = ge::GENode::create();
        // The parent now has two references, this one and the pool's. Both are dropped at the end
        // of the loop body, and the field must go with the second.
        parent->retain();
        if (c.parentRunning) {
            parent->onEnter();
        }
        Battlefield* field = harness::addBattlefield(parent, c.stage);
        EXPECT_EQ(Battlefield::current(), field);
        EXPECT_EQ(field->getParent(), parent);
        EXPECT_EQ(field->retainCount(), 1u) << "the parent holds the only reference";
        EXPECT_EQ(field->getLayer(Battlefield::kLayerObjects) != nullptr, c.stage == BattleStage::kLaidOut);
        EXPECT_EQ(field->isRunning(), c.parentRunning);
        if (c.parentRunning) {
            // Pairs with the onEnter above, so that the parent is no longer running when its last
            // reference goes.
            parent->onExit();
        }
        parent->release();
        ge::GEPoolManager::sharedPoolManager()->pop(); // the pool's reference to the parent
        EXPECT_EQ(Battlefield::current(), nullptr) << "the field went with its parent";
    }
}

TEST_F(BattleHarnessTest, EmptyingTheAssetCachesDropsTheReadDescriptionsAndDrainsThePool) {
    battletest::ResourceRoot root;
    root.write("plain.gk", "<begin=Root>\nname=plain\n<end>\n");
    ASSERT_NE(GK::loadCDFile("plain.gk", 1), nullptr);
    // Makes sure the description really is in the cache beforehand; otherwise the null after
    // emptying would prove nothing.
    ASSERT_NE(GK::getCDFromCache("plain.gk"), nullptr);
    ge::GENode* kept = ge::GENode::create();
    // One reference from the pool and one from the test. When the pool is drained the count falls
    // from 2 to 1, which can be read because the test's own reference keeps the node alive.
    kept->retain();
    ASSERT_EQ(kept->retainCount(), 2u);

    harness::emptyAssetCaches();

    EXPECT_EQ(GK::getCDFromCache("plain.gk"), nullptr);
    EXPECT_EQ(kept->retainCount(), 1u) << "the autorelease pool was drained";
    kept->release();
}

using OffscreenContextTest = testsupport::GLTestFixture;

TEST_F(OffscreenContextTest, OneWindowForTheProcessThatDrawsAndReadsBack) {
    // Taken before the context is opened again, so that the comparison below shows whether a
    // second window was made.
    SDL_Window* window = harness::offscreenWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(harness::openOffscreenContext());
    EXPECT_EQ(harness::offscreenWindow(), window) << "opened once";
    EXPECT_EQ(SDL_GL_GetCurrentContext(), harness::offscreenContext());
    int width = 0;
    int height = 0;
    // The drawable size is in pixels and can differ from the window size on dense displays; pixels
    // are what the read-back uses.
    SDL_GL_GetDrawableSize(window, &width, &height);
    EXPECT_EQ(width, harness::kOffscreenWidth);
    EXPECT_EQ(height, harness::kOffscreenHeight);
    clear(0.0f, 1.0f, 0.0f);
    // The far corner is read because it is green only if the clear reached the full width and
    // height of the surface.
    EXPECT_TRUE(testsupport::pixelNear(readPixel(kWidth - 1, kHeight - 1), {0, 255, 0, 255}));
    EXPECT_TRUE(noGLError());
}

} // namespace
