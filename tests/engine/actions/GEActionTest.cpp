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

} // namespace
