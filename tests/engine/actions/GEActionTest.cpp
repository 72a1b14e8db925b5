#include "actions/GEAction.h"

#include "nodes/GEDirector.h"
#include "nodes/GENode.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace ge;

namespace {

class ActionTest : public ::testing::Test {
protected:
    void TearDown() override { GEDirector::sharedDirector()->purgeDirector(); }
};

// Two levels of copy over an interval, each with a field of its own; the fill counters tell how often
// each level's own part of a copy ran on the object.
class InnerAction : public GEActionInterval {
public:
    GEObject* copyWithZone(GEZone* zone) override {
        return copyWithBase<GEActionInterval>(this, zone, [this](InnerAction* copy) {
            copy->inner = inner;
            ++copy->innerFills;
        });
    }

    int inner = 0;
    int innerFills = 0;
};

class OuterAction : public InnerAction {
public:
    GEObject* copyWithZone(GEZone* zone) override {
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
    EXPECT_TRUE(action->isDone());
    action->startWithTarget(node);
    EXPECT_EQ(action->getTarget(), node);
    action->stop();
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getStartTarget(), node);
    action->release();
}

TEST_F(ActionTest, ZeroDurationIsKeptAsEpsilon) {
    GEActionInterval interval;
    interval.initWithDuration(0.0f);
    EXPECT_EQ(interval.getDuration(), FLT_EPSILON);
    EXPECT_EQ(interval.reverse(), nullptr);
}

TEST_F(ActionTest, CopyOfAnIntervalKeepsTagAndDurationAndStartsAfresh) {
    GENode* node = GENode::create();
    GEActionInterval* original = new GEActionInterval();
    original->initWithDuration(2.0f);
    original->setTag(9);
    original->startWithTarget(node);
    original->step(0.0f);
    original->step(1.5f);
    ASSERT_FLOAT_EQ(original->getElapsed(), 1.5f);

    GEActionInterval* copy = static_cast<GEActionInterval*>(original->copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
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
        GEObject* result = c.source->copyWithZone(c.zoneObject ? &zone : nullptr);
        ASSERT_NE(result, nullptr);
        EXPECT_NE(result, c.source);
        if (c.zoneObject) {
            EXPECT_EQ(result, c.zoneObject) << "the zone's object is filled, not a new one";
        } else {
            EXPECT_EQ(result->retainCount(), 1u);
        }
        InnerAction* copy = dynamic_cast<InnerAction*>(result);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->inner, c.inner);
        EXPECT_EQ(copy->innerFills, 1);
        EXPECT_FLOAT_EQ(copy->getDuration(), c.duration);
        EXPECT_EQ(copy->getTag(), c.source->getTag());
        OuterAction* outer = dynamic_cast<OuterAction*>(result);
        EXPECT_EQ(outer != nullptr, c.outerExpected) << "the copy has the class of its source";
        if (outer) {
            EXPECT_EQ(outer->outer, 6);
            EXPECT_EQ(outer->outerFills, 1);
        }
        if (!c.zoneObject) {
            result->release();
        }
    }
    given->release();
    innerOnly->release();
    original->release();
}

} // namespace
