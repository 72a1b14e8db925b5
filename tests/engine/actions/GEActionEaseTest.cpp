/*
 * Checks how ease actions bend the time that they pass to an inner action. A recording action
 * stands inside each ease, so the bent time can be read from its list of updates and the calls
 * from the log. The curve table calls update directly, while the last test lets the director's
 * manager step the ease. Reverses and copies are checked for their type, their rate and the inner
 * action they wrap.
 */
#include "actions/GEActionEase.h"

#include "RecordingAction.h"
#include "nodes/GEActionManager.h"
#include "nodes/GEDirector.h"
#include "nodes/GENode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

using namespace ge;
using testsupport::ActionLog;
using testsupport::RecordingInterval;

namespace {

using Names = std::vector<std::string>;

class EaseTest : public ::testing::Test {
protected:
    void TearDown() override { GEDirector::sharedDirector()->purgeDirector(); }

    // The durations of the ease actions checked below come from this default of 2 seconds.
    RecordingInterval* inner(float duration = 2.0f) { return RecordingInterval::make("A", &log, duration); }

    ActionLog log;
};

TEST_F(EaseTest, CurvesTable) {
    struct Case {
        const char* name;
        std::function<GEActionEase*(GEActionInterval*)> make;
        float t;
        float expected;
    };
    auto plain = [](GEActionInterval* a) { return GEActionEase::create(a); };
    auto out2 = [](GEActionInterval* a) { return GEEaseOut::create(a, 2.0f); };
    auto inOut3 = [](GEActionInterval* a) { return GEEaseInOut::create(a, 3.0f); };
    auto expIn = [](GEActionInterval* a) { return GEEaseExponentialIn::create(a); };
    auto expOut = [](GEActionInterval* a) { return GEEaseExponentialOut::create(a); };
    // Out with rate 2 takes the square root: 0.25 gives 0.5. In-out with rate 3 at 0.25 gives 0.5
    // * 0.5^3 = 0.0625, and at 0.75 its mirror image, 1 - 0.0625 = 0.9375. Exponential in at 0.5
    // is 2^-5 - 0.001, and exponential out is 1 - 2^-5 = 0.96875. Time 0 must give exactly 0 for
    // exponential in, where the formula alone would give 2^-10 - 0.001, slightly below zero.
    const std::vector<Case> cases = {
        {"plain", plain, 0.3f, 0.3f},
        {"out rate 2 at 0", out2, 0.0f, 0.0f},
        {"out rate 2 at 0.25", out2, 0.25f, 0.5f},
        {"out rate 2 at 1", out2, 1.0f, 1.0f},
        {"in-out rate 3 at 0.25", inOut3, 0.25f, 0.0625f},
        {"in-out rate 3 at 0.5", inOut3, 0.5f, 0.5f},
        {"in-out rate 3 at 0.75", inOut3, 0.75f, 0.9375f},
        {"in-out rate 3 at 1", inOut3, 1.0f, 1.0f},
        {"exponential in at 0", expIn, 0.0f, 0.0f},
        {"exponential in at 0.5", expIn, 0.5f, 0.03125f - 0.001f},
        {"exponential in at 1 stops short", expIn, 1.0f, 0.999f},
        {"exponential out at 0", expOut, 0.0f, 0.0f},
        {"exponential out at 0.5", expOut, 0.5f, 0.96875f},
        {"exponential out at 1", expOut, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer is kept because the ease passes its result on only through this inner
        // action.
        RecordingInterval* a = inner();
        GEActionEase* ease = c.make(a);
        ASSERT_NE(ease, nullptr);
        EXPECT_FLOAT_EQ(ease->getDuration(), 2.0f);
        ease->startWithTarget(GENode::create());
        ease->update(c.t);
        // One update of the ease must reach the inner action exactly once; the assertion also
        // guards the index below.
        ASSERT_EQ(a->updates.size(), 1u);
        EXPECT_NEAR(a->updates[0], c.expected, 1e-6f);
    }
}

TEST_F(EaseTest, ReversesTable) {
    struct Case {
        const char* name;
        std::function<GEActionEase*(GEActionInterval*)> make;
        // A reference is enough, since type_info cannot be copied and the objects typeid yields
        // last for the whole program.
        const std::type_info& reverseType;
        float reverseRate; // 0: no rate
    };
    const std::vector<Case> cases = {
        {"plain", [](GEActionInterval* a) { return GEActionEase::create(a); }, typeid(GEActionEase), 0.0f},
        {"out rate 2 becomes out rate 0.5", [](GEActionInterval* a) { return GEEaseOut::create(a, 2.0f); },
         typeid(GEEaseOut), 0.5f},
        {"in-out keeps its rate", [](GEActionInterval* a) { return GEEaseInOut::create(a, 3.0f); }, typeid(GEEaseInOut),
         3.0f},
        {"exponential in becomes out", [](GEActionInterval* a) { return GEEaseExponentialIn::create(a); },
         typeid(GEEaseExponentialOut), 0.0f},
        {"exponential out becomes in", [](GEActionInterval* a) { return GEEaseExponentialOut::create(a); },
         typeid(GEEaseExponentialIn), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        GEFiniteTimeAction* reverse = c.make(inner())->reverse();
        ASSERT_NE(reverse, nullptr);
        EXPECT_EQ(typeid(*reverse), c.reverseType);
        // Only cases with a rate may take the cast, because the plain ease is not a
        // GEEaseRateAction.
        if (c.reverseRate != 0.0f) {
            EXPECT_FLOAT_EQ(static_cast<GEEaseRateAction*>(reverse)->getRate(), c.reverseRate);
        }
        reverse->startWithTarget(GENode::create());
        // The reverse wraps "A~", the reversed inner action. It is the only entry, so the forward
        // action was never started.
        EXPECT_EQ(log, Names({"A~.start"})) << "around the inner action's reverse";
    }
    EXPECT_EQ(GEActionEase::create(nullptr), nullptr);
    EXPECT_EQ(GEEaseOut::create(nullptr, 2.0f), nullptr);
}

TEST_F(EaseTest, CopiesCarryRateTagAndACopyOfTheInnerAction) {
    GEEaseInOut* ease = GEEaseInOut::create(inner(), 3.0f);
    ease->setTag(12);
    auto* copy = static_cast<GEEaseInOut*>(ease->copy());
    EXPECT_EQ(typeid(*copy), typeid(GEEaseInOut));
    EXPECT_FLOAT_EQ(copy->getRate(), 3.0f);
    EXPECT_EQ(copy->getTag(), 12);
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.0f);
    ASSERT_NE(copy->getInnerAction(), nullptr);
    // Sharing one inner action would let the original and the copy disturb each other's run, so
    // the copy needs its own.
    EXPECT_NE(copy->getInnerAction(), ease->getInnerAction());
    copy->release();
}

TEST_F(EaseTest, TheManagerStepsTheEaseWhichStartsUpdatesAndStopsItsInnerAction) {
    GEActionManager* manager = GEDirector::sharedDirector()->getActionManager();
    GENode* node = GENode::create();
    RecordingInterval* a = inner(1.0f);
    manager->addAction(GEEaseOut::create(a, 2.0f), node, false);
    // The first step counts as time 0, so elapsed time is 0, 0.25 and 1. The square root of rate 2
    // turns these into 0, 0.5 and 1.
    for (float dt : {0.1f, 0.25f, 0.75f}) {
        log.push_back("|");
        manager->update(dt);
    }
    EXPECT_EQ(log, Names({"A.start", "|", "A.update 0.00", "|", "A.update 0.50", "|", "A.update 1.00", "A.stop"}));
    // The inner action gets its time through update alone, so its own elapsed time stays at 0 even
    // after it has finished.
    EXPECT_FLOAT_EQ(a->getElapsed(), 0.0f) << "the inner action is never stepped";
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(node), 0u);
}

} // namespace
