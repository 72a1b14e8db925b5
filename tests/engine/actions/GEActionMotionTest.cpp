/*
 * Checks the values that rotate, move, jump, bezier and scale actions write to a node. A pose
 * gathers the properties concerned, and helpers set, read and compare it. The table test drives
 * start, update and stop directly at chosen fractions of the run, so its results do not depend on
 * frame timing. The next test goes through the action manager to cover repeated runs, and the last
 * one updates actions whose target has been taken away.
 */
#include "actions/GEActionMotion.h"

#include "actions/GEActionComposition.h"
#include "nodes/GEActionManager.h"
#include "nodes/GEDirector.h"
#include "nodes/GENode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

using namespace ge;

namespace {

// What a motion action may change on a node.
struct Pose {
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    // The scales default to 1, so a row that names only a position or a rotation also demands that
    // the scale stays untouched.
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

std::ostream& operator<<(std::ostream& out, const Pose& p) {
    return out << "(" << p.x << ", " << p.y << ") rot " << p.rotation << " scale " << p.scaleX << "x" << p.scaleY;
}

// The values are matched to the fields by position, so this order must follow the order in which
// Pose declares them.
Pose poseOf(GENode* node) {
    return {node->getPositionX(), node->getPositionY(), node->getRotation(), node->getScaleX(), node->getScaleY()};
}

// Writes every field, so nothing of an earlier run is left on the node.
void apply(GENode* node, const Pose& p) {
    node->setPosition(GEPoint(p.x, p.y));
    node->setRotation(p.rotation);
    node->setScaleX(p.scaleX);
    node->setScaleY(p.scaleY);
}

::testing::AssertionResult poseNear(const Pose& actual, const Pose& expected) {
    // An absolute tolerance for float rounding, the same for pixels, degrees and scale factors. A
    // value that is not a number fails too, because its comparison is false.
    const float tolerance = 1e-3f;
    auto near = [&](float a, float b) { return std::fabs(a - b) <= tolerance; };
    if (near(actual.x, expected.x) && near(actual.y, expected.y) && near(actual.rotation, expected.rotation) &&
        near(actual.scaleX, expected.scaleX) && near(actual.scaleY, expected.scaleY)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << actual << ", expected " << expected;
}

class MotionTest : public ::testing::Test {
protected:
    void TearDown() override { GEDirector::sharedDirector()->purgeDirector(); }
};

TEST_F(MotionTest, ValuesAtChosenTimesTable) {
    struct Sample {
        // The fraction of the run, from 0 to 1, which goes straight into update; the durations of
        // 1 s in the table therefore do not affect the result.
        float t;
        Pose pose;
    };
    struct Case {
        const char* name;
        // A function rather than an action, so each action is made only when its row is reached.
        std::function<GEFiniteTimeAction*()> make;
        Pose start;
        // Expected poses are absolute and include the start. The jump of 100 in two hops from (10,
        // 10) is at the top of its first hop at 0.25, so x is 10 + 25 and y is 10 + 50; at 0.5 it
        // touches down at (60, 10). Scaling 1.5 by 2 ends at 3 and passes 2.25 halfway.
        std::vector<Sample> samples;
    };
    // The points are offsets from where the node stands. Halfway, the control points weigh 0.375
    // each and the end 0.125, which gives x = 37.5 + 12.5 = 50 and y = 37.5 + 37.5 = 75, so a node
    // from (10, 0) is at (60, 75). The reverse at 0.25 is where the forward curve is at 0.75.
    geBezierConfig arc;
    arc.endPosition = GEPoint(100.0f, 0.0f);
    arc.controlPoint_1 = GEPoint(0.0f, 100.0f);
    arc.controlPoint_2 = GEPoint(100.0f, 100.0f);
    // Rotate-to first reduces the start to within one turn and then takes the shorter way. From 0
    // to 350 the difference of 350 exceeds half a turn and becomes -10; from 370 the start becomes
    // 10; from -190 to 170 the difference is a full turn, so nothing moves. Rotate-by skips the
    // reduction, and 370 plus 90 ends at 460.
    const std::vector<Case> cases = {
        {"rotate-to 350 from 0 turns -10 the short way",
         [] { return GERotateTo::create(1.0f, 350.0f); },
         Pose{},
         {{0.5f, {0, 0, -5.0f}}, {1.0f, {0, 0, -10.0f}}}},
        {"rotate-to from 720 starts from the reduced 0",
         [] { return GERotateTo::create(1.0f, 90.0f); },
         Pose{0, 0, 720.0f},
         {{0.0f, {0, 0, 0.0f}}, {1.0f, {0, 0, 90.0f}}}},
        {"rotate-to 170 from -190 does not turn",
         [] { return GERotateTo::create(1.0f, 170.0f); },
         Pose{0, 0, -190.0f},
         {{0.5f, {0, 0, -190.0f}}, {1.0f, {0, 0, -190.0f}}}},
        {"rotate-to writes the reduced start at once",
         [] { return GERotateTo::create(1.0f, 20.0f); },
         Pose{0, 0, 370.0f},
         {{0.0f, {0, 0, 10.0f}}, {1.0f, {0, 0, 20.0f}}}},
        {"rotate-by keeps the start unreduced",
         [] { return GERotateBy::create(1.0f, 90.0f); },
         Pose{0, 0, 370.0f},
         {{0.5f, {0, 0, 415.0f}}, {1.0f, {0, 0, 460.0f}}}},
        {"rotate-by reverse turns back",
         [] { return GERotateBy::create(1.0f, 90.0f)->reverse(); },
         Pose{0, 0, 30.0f},
         {{1.0f, {0, 0, -60.0f}}}},
        {"move-to",
         [] { return GEMoveTo::create(1.0f, GEPoint(100.0f, 50.0f)); },
         Pose{10.0f, 10.0f},
         {{0.5f, {55.0f, 30.0f}}, {1.0f, {100.0f, 50.0f}}}},
        {"move-by from where the node stands",
         [] { return GEMoveBy::create(1.0f, GEPoint(100.0f, -20.0f)); },
         Pose{10.0f, 10.0f},
         {{0.5f, {60.0f, 0.0f}}, {1.0f, {110.0f, -10.0f}}}},
        {"move-by reverse",
         [] { return GEMoveBy::create(1.0f, GEPoint(100.0f, -20.0f))->reverse(); },
         Pose{10.0f, 10.0f},
         {{1.0f, {-90.0f, 30.0f}}}},
        {"jump-by 2 hops of 50",
         [] { return GEJumpBy::create(1.0f, GEPoint(100.0f, 0.0f), 50.0f, 2); },
         Pose{10.0f, 10.0f},
         {{0.25f, {35.0f, 60.0f}}, {0.5f, {60.0f, 10.0f}}, {0.75f, {85.0f, 60.0f}}, {1.0f, {110.0f, 10.0f}}}},
        {"jump-by reverse lands back",
         [] { return GEJumpBy::create(1.0f, GEPoint(100.0f, 40.0f), 50.0f, 1)->reverse(); },
         Pose{100.0f, 40.0f},
         {{0.5f, {50.0f, 70.0f}}, {1.0f, {0.0f, 0.0f}}}},
        {"bezier",
         [&] { return GEBezierBy::create(1.0f, arc); },
         Pose{10.0f, 0.0f},
         {{0.0f, {10.0f, 0.0f}}, {0.5f, {60.0f, 75.0f}}, {1.0f, {110.0f, 0.0f}}}},
        {"bezier reverse runs the curve back to the start",
         [&] { return GEBezierBy::create(1.0f, arc)->reverse(); },
         Pose{110.0f, 0.0f},
         {{0.25f, {110.0f - 15.625f, 56.25f}}, {0.5f, {60.0f, 75.0f}}, {1.0f, {10.0f, 0.0f}}}},
        {"scale-to",
         [] { return GEScaleTo::create(1.0f, 2.0f, 3.0f); },
         Pose{0, 0, 0, 1.0f, 1.0f},
         {{0.5f, {0, 0, 0, 1.5f, 2.0f}}, {1.0f, {0, 0, 0, 2.0f, 3.0f}}}},
        {"scale-by 2 of 1.5",
         [] { return GEScaleBy::create(1.0f, 2.0f); },
         Pose{0, 0, 0, 1.5f, 1.5f},
         {{0.5f, {0, 0, 0, 2.25f, 2.25f}}, {1.0f, {0, 0, 0, 3.0f, 3.0f}}}},
        {"scale-by reverse of 3",
         [] { return GEScaleBy::create(1.0f, 2.0f)->reverse(); },
         Pose{0, 0, 0, 3.0f, 3.0f},
         {{1.0f, {0, 0, 0, 1.5f, 1.5f}}}},
        {"reverse time of a bezier",
         [&] { return GEReverseTime::create(GEBezierBy::create(1.0f, arc)); },
         Pose{10.0f, 0.0f},
         {{0.0f, {110.0f, 0.0f}}, {1.0f, {10.0f, 0.0f}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GENode* node = GENode::create();
        apply(node, c.start);
        GEFiniteTimeAction* action = c.make();
        ASSERT_NE(action, nullptr);
        // A copy behaves like its original.
        for (GEFiniteTimeAction* run : {action, static_cast<GEFiniteTimeAction*>(action->copy()->autorelease())}) {
            // The first run moved the node, so the start pose is set again, and before the start
            // because many of these actions work from where the node stands. The copy was already
            // made before either run began.
            apply(node, c.start);
            run->startWithTarget(node);
            for (const Sample& s : c.samples) {
                run->update(s.t);
                EXPECT_TRUE(poseNear(poseOf(node), s.pose)) << "t = " << s.t;
            }
            run->stop();
        }
    }
}

// The same by-action object runs twice and adds 10 each time, from 0 to 10 and then to 20, which
// shows that it reads its start anew. The to-action then ends at (0, 50) although it starts at x =
// 20.
TEST_F(MotionTest, ByActionsRunAgainFromWhereTheNodeStandsAndToActionsEndAtTheirDestination) {
    GEActionManager* manager = GEDirector::sharedDirector()->getActionManager();
    GENode* node = GENode::create();
    node->onEnter();
    GEFiniteTimeAction* by = GEMoveBy::create(0.5f, GEPoint(10.0f, 0.0f));
    GEFiniteTimeAction* to = GEMoveTo::create(0.5f, GEPoint(0.0f, 50.0f));
    for (int run = 0; run < 2; ++run) {
        node->runAction(by);
        // Three frames of 0.25 s are enough to finish the 0.5 s action, so it is no longer running
        // when the next pass adds it again.
        for (int frame = 0; frame < 3; ++frame) {
            manager->update(0.25f);
        }
    }
    EXPECT_FLOAT_EQ(node->getPositionX(), 20.0f);
    node->runAction(to);
    for (int frame = 0; frame < 3; ++frame) {
        manager->update(0.25f);
    }
    EXPECT_TRUE(node->getPosition().equals(GEPoint(0.0f, 50.0f)));
    EXPECT_EQ(to->reverse(), nullptr) << "a to-action has no reverse";
    node->onExit();
}

// Each action is started and stopped before its update, so it has no target left when the update
// comes.
TEST_F(MotionTest, ActionsWithoutATargetChangeNothing) {
    GENode* node = GENode::create();
    std::vector<GEFiniteTimeAction*> actions = {GERotateTo::create(1.0f, 90.0f),
                                                GERotateBy::create(1.0f, 90.0f),
                                                GEMoveTo::create(1.0f, GEPoint(5.0f, 5.0f)),
                                                GEJumpBy::create(1.0f, GEPoint(5.0f, 5.0f), 3.0f, 1),
                                                GEBezierBy::create(1.0f, geBezierConfig()),
                                                GEScaleTo::create(1.0f, 4.0f)};
    for (GEFiniteTimeAction* action : actions) {
        action->startWithTarget(node);
        action->stop();
        action->update(0.5f);
    }
    // Checked once after all the actions. A move-to that still wrote to the node, for example,
    // would have left it at (2.5, 2.5).
    EXPECT_TRUE(poseNear(poseOf(node), Pose{}));
}

} // namespace
