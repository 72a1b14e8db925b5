/*
 * Checks the rules that actions share: what start and stop do to the target, how an interval
 * treats its duration, how copies are filled and who owns a new action. Small interval classes
 * defined here count destructions and copy steps, so that leaks, double frees and repeated fills
 * show up as numbers. Most tests call the actions directly, without the action manager. Objects
 * made with new or copy are released by hand, while those from create functions are left to the
 * autorelease pool.
 */
#include "nodes/GEAction.h"

#include "actions/GEActionCamera.h"
#include "actions/GEActionColor.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionGrid.h"
#include "actions/GEActionInstant.h"
#include "actions/GEActionMotion.h"
#include "actions/GEActionProgressTimer.h"
#include "actions/GEActionTiledGrid.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEDirector.h"
#include "nodes/GENode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

using namespace ge;

namespace {

class ActionTest : public ::testing::Test {
protected:
    void TearDown() override { GEDirector::sharedDirector()->purgeDirector(); }
};

// An interval whose init gives the answer it was asked for, counting how often one is destroyed.
class AnsweringInterval : public GEActionInterval {
public:
    ~AnsweringInterval() override { ++s_destroyed; }
    // The base is initialised in either case; only the answer varies, so a refusal can be produced
    // at will.
    bool initWithDuration(float duration, bool answer) {
        GEActionInterval::initWithDuration(duration);
        return answer;
    }

    // Shared by all instances, so whoever reads it has to reset it first.
    static int s_destroyed;
};

int AnsweringInterval::s_destroyed = 0;

// Two levels of copy over an interval, each with a field of its own; the fill counters tell how often
// each level's own part of a copy ran on the object.
class InnerAction : public GEActionInterval {
public:
    GEObject* copyWithZone(GEZone* zone) override {
        // The lambda captures the source and receives the copy, and adds only what this class
        // declares. Tag and duration are left to the base named in the template argument.
        return copyWithBase<GEActionInterval>(this, zone, [this](InnerAction* copy) {
            copy->inner = inner;
            ++copy->innerFills;
        });
    }

    int inner = 0;
    // Not copied from the source but raised on the copy itself, so exactly 1 means that this
    // level's part ran once on that object.
    int innerFills = 0;
};

class OuterAction : public InnerAction {
public:
    GEObject* copyWithZone(GEZone* zone) override {
        // Names the inner class as its base, so one copy runs both fills on the same object: the
        // inner part sets its field and this one sets only its own.
        return copyWithBase<InnerAction>(this, zone, [this](OuterAction* copy) {
            copy->outer = outer;
            ++copy->outerFills;
        });
    }

    int outer = 0;
    int outerFills = 0;
};

TEST_F(ActionTest, StopForgetsTheTargetButKeepsTheStartTarget) {
    GENode* node = GENode::create();
    GEAction* action = new GEAction();
    EXPECT_EQ(action->getTag(), kGEActionTagInvalid);
    // A plain action counts as done even before it is started.
    EXPECT_TRUE(action->isDone());
    action->startWithTarget(node);
    EXPECT_EQ(action->getTarget(), node);
    action->stop();
    // Stop clears only the current target; the node it was started on can still be asked for
    // afterwards.
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getStartTarget(), node);
    action->release();
}

TEST_F(ActionTest, ZeroDurationIsKeptAsEpsilon) {
    // Lives on the stack, so it must never be released or handed to anything that would release
    // it.
    GEActionInterval interval;
    interval.initWithDuration(0.0f);
    // Compared exactly, since the stored value must be this very constant and not merely something
    // close to zero.
    EXPECT_EQ(interval.getDuration(), FLT_EPSILON);
    EXPECT_EQ(interval.reverse(), nullptr);
}

// The original is copied in mid-run, at 1.5 s of 2 s and with a target, so any running state
// carried over would show in the copy.
TEST_F(ActionTest, CopyOfAnIntervalKeepsTagAndDurationAndStartsAfresh) {
    GENode* node = GENode::create();
    GEActionInterval* original = new GEActionInterval();
    original->initWithDuration(2.0f);
    original->setTag(9);
    original->startWithTarget(node);
    // A first step of zero keeps the sum at 1.5, whether or not an action counts the time of its
    // first step.
    original->step(0.0f);
    original->step(1.5f);
    ASSERT_FLOAT_EQ(original->getElapsed(), 1.5f);

    GEActionInterval* copy = static_cast<GEActionInterval*>(original->copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    // The single reference belongs to the caller, who releases it below.
    EXPECT_EQ(copy->retainCount(), 1u);
    EXPECT_EQ(copy->getTag(), 9);
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.0f);
    EXPECT_FLOAT_EQ(copy->getElapsed(), 0.0f);
    EXPECT_EQ(copy->getTarget(), nullptr); // a copy is never started
    EXPECT_FALSE(copy->isDone());
    copy->release();
    original->release();
}

TEST_F(ActionTest, CopyWithBaseFillsOneObjectThroughEveryLevelOnce) {
    OuterAction* original = new OuterAction();
    original->initWithDuration(3.0f);
    original->setTag(4);
    original->inner = 5;
    original->outer = 6;
    InnerAction* innerOnly = new InnerAction();
    innerOnly->initWithDuration(1.0f);
    innerOnly->inner = 7;
    // Left without a duration, tag or field values, so whatever is found in it later came through
    // the copy. It can serve only one row, as a second fill would bring its counters to 2.
    OuterAction* given = new OuterAction();

    struct Case {
        const char* what;
        InnerAction* source;
        OuterAction* zoneObject; // what a derived class's copy would have made; null: no zone object
        bool outerExpected;
        int inner;
        float duration;
    };
    const Case cases[] = {
        {"outer action, no zone", original, nullptr, true, 5, 3.0f},
        {"inner action, no zone", innerOnly, nullptr, false, 7, 1.0f},
        {"outer action into a derived class's object", original, given, true, 5, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GEZone zone(c.zoneObject);
        // A null zone asks for a new object. The local zone is passed only when it carries an
        // object to fill.
        GEObject* result = c.source->copyWithZone(c.zoneObject ? &zone : nullptr);
        ASSERT_NE(result, nullptr);
        EXPECT_NE(result, c.source);
        if (c.zoneObject) {
            EXPECT_EQ(result, c.zoneObject) << "the zone's object is filled, not a new one";
        } else {
            EXPECT_EQ(result->retainCount(), 1u);
        }
        // This cast succeeds for every row, because the outer class derives from the inner one;
        // only the later cast to the outer class tells the two apart.
        InnerAction* copy = dynamic_cast<InnerAction*>(result);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->inner, c.inner);
        EXPECT_EQ(copy->innerFills, 1);
        EXPECT_FLOAT_EQ(copy->getDuration(), c.duration);
        // The inner-only source never had its tag set, so its row checks that the default is kept,
        // while the other rows expect 4.
        EXPECT_EQ(copy->getTag(), c.source->getTag());
        OuterAction* outer = dynamic_cast<OuterAction*>(result);
        EXPECT_EQ(outer != nullptr, c.outerExpected) << "the copy has the class of its source";
        if (outer) {
            EXPECT_EQ(outer->outer, 6);
            EXPECT_EQ(outer->outerFills, 1);
        }
        // In the zone row the result is the given object itself, whose one reference is dropped
        // after the loop. Releasing it here as well would free it too early.
        if (!c.zoneObject) {
            result->release();
        }
    }
    given->release();
    innerOnly->release();
    original->release();
}

// Every create function must return an action owned only by the current pool, or null if its init
// refuses. The actions are created but never started, so the null functions of the call-function
// rows are not called.
TEST_F(ActionTest, CreatesGiveAnAutoreleasedActionOrNullWithTheRefusedActionFreedOnce) {
    GENode* receiver = GENode::create();
    struct Case {
        const char* what;
        std::function<GEAction*()> create;
        // Whether init accepts; only the last row expects a refusal.
        bool initialised;
    };
    const Case cases[] = {
        {"show", [] { return GEShow::create(); }, true},
        {"hide", [] { return GEHide::create(); }, true},
        {"flip x", [] { return GEFlipX::create(true); }, true},
        {"flip y", [] { return GEFlipY::create(false); }, true},
        {"call function", [receiver] { return GECallFunc::create(receiver, nullptr); }, true},
        {"call function with node", [receiver] { return GECallFuncN::create(receiver, nullptr); }, true},
        {"call function with data", [receiver] { return GECallFuncND::create(receiver, nullptr, nullptr); }, true},
        {"stop grid", [] { return GEStopGrid::create(); }, true},
        {"fade out tiles to top right",
         [] {
             return GEFadeOutTRTiles::create(geGridSize{2, 2}, 1.0f);
         },
         true},
        {"fade out tiles to bottom left",
         [] {
             return GEFadeOutBLTiles::create(geGridSize{2, 2}, 1.0f);
         },
         true},
        {"fade out tiles upwards",
         [] {
             return GEFadeOutUpTiles::create(geGridSize{2, 2}, 1.0f);
         },
         true},
        {"fade out tiles downwards",
         [] {
             return GEFadeOutDownTiles::create(geGridSize{2, 2}, 1.0f);
         },
         true},
        {"turn off tiles",
         [] {
             return GETurnOffTiles::create(geGridSize{2, 2}, 1.0f);
         },
         true},
        {"split rows", [] { return GESplitRows::create(3, 1.0f); }, true},
        {"split columns", [] { return GESplitCols::create(3, 1.0f); }, true},
        {"orbit camera", [] { return GEOrbitCamera::create(1.0f, 1.0f, 0.0f, 0.0f, 90.0f, 0.0f, 0.0f); }, true},
        {"fade in", [] { return GEFadeIn::create(1.0f); }, true},
        {"fade out", [] { return GEFadeOut::create(1.0f); }, true},
        {"fade to", [] { return GEFadeTo::create(1.0f, 128); }, true},
        {"tint to", [] { return GETintTo::create(1.0f, 1, 2, 3); }, true},
        {"delay", [] { return GEDelayTime::create(1.0f); }, true},
        {"rotate to", [] { return GERotateTo::create(1.0f, 90.0f); }, true},
        {"rotate by", [] { return GERotateBy::create(1.0f, 90.0f); }, true},
        {"move to", [] { return GEMoveTo::create(1.0f, GEPoint(1.0f, 2.0f)); }, true},
        {"move by", [] { return GEMoveBy::create(1.0f, GEPoint(1.0f, 2.0f)); }, true},
        {"jump by", [] { return GEJumpBy::create(1.0f, GEPoint(1.0f, 2.0f), 3.0f, 2); }, true},
        {"bezier by", [] { return GEBezierBy::create(1.0f, geBezierConfig{}); }, true},
        {"scale to", [] { return GEScaleTo::create(1.0f, 2.0f); }, true},
        {"scale by", [] { return GEScaleBy::create(1.0f, 2.0f); }, true},
        {"progress to", [] { return GEProgressTo::create(1.0f, 50.0f); }, true},
        {"by duration, init accepts", [] { return createWithDuration<AnsweringInterval>(1.0f, true); }, true},
        {"by duration, init refuses", [] { return createWithDuration<AnsweringInterval>(1.0f, false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each row, so the count covers this one creation.
        AnsweringInterval::s_destroyed = 0;
        GEAction* action = c.create();
        if (!c.initialised) {
            EXPECT_EQ(action, nullptr);
            // Zero would mean that the refused action leaked or still waits in the pool, and two
            // that it was freed twice.
            EXPECT_EQ(AnsweringInterval::s_destroyed, 1) << "a refused action is freed at once, and once";
            continue;
        }
        ASSERT_NE(action, nullptr);
        // The one reference is the pool's, as the single pending autorelease shows, so a caller
        // who wants to keep the action longer must retain it.
        EXPECT_EQ(action->retainCount(), 1u);
        EXPECT_EQ(action->getAutoreleaseCount(), 1u);
        EXPECT_TRUE(GEPoolManager::sharedPoolManager()->getCurrentPool()->containsObject(action));
        EXPECT_EQ(AnsweringInterval::s_destroyed, 0);
    }
}

} // namespace
