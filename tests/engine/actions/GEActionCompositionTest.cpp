/*
 * Checks how sequences, repeats, spawns and time reversal drive their inner actions. Recording
 * actions write each start, update and stop, with the time they were given, into one shared log,
 * and the tests compare that log with the expected order of calls. Most tests add the action to a
 * manager of their own and feed it a list of time steps, with a mark in the log for each frame.
 * The first frame after adding shows time 0 whatever its step is, so the steps that count begin
 * with the second.
 */
#include "actions/GEActionComposition.h"

#include "RecordingAction.h"
#include "actions/GEActionMotion.h"
#include "base/GEArray.h"
#include "nodes/GEActionManager.h"
#include "nodes/GEDirector.h"
#include "nodes/GENode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace ge;
using testsupport::ActionLog;
using testsupport::countEntries;
using testsupport::RecordingInstant;
using testsupport::RecordingInterval;

namespace {

using Names = std::vector<std::string>;

// Gives each test its own manager, node and log. The recording actions hold a pointer to the log
// member, so they must not be used after the fixture is gone.
class CompositionTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new GEActionManager();
        node = GENode::create();
    }
    void TearDown() override {
        // The manager was made with new, so the fixture owns it and gives it up before the
        // director is purged.
        manager->release();
        GEDirector::sharedDirector()->purgeDirector();
    }

    RecordingInterval* interval(const std::string& name, float duration) {
        return RecordingInterval::make(name, &log, duration);
    }
    RecordingInstant* instant(const std::string& name) { return RecordingInstant::make(name, &log); }

    // Adds the action to the manager and runs one frame per time step; "|" marks each frame.
    void run(GEAction* action, const std::vector<float>& steps) {
        manager->addAction(action, node, false);
        for (float dt : steps) {
            // The mark is written before the update, so entries ahead of the first mark come from
            // addAction itself. That shows which composites start an inner action at once, as a
            // repeat does, and which wait for a frame, as a sequence does.
            log.push_back("|");
            manager->update(dt);
        }
    }
    // The manager drops an action once it is done, so a count of zero means that it has finished
    // or was removed.
    bool running() { return manager->numberOfRunningActionsInTarget(node) > 0; }

    GEActionManager* manager = nullptr;
    GENode* node = nullptr;
    ActionLog log;
};

// ---------------------------------------------------------------------------------------------
// Sequences

TEST_F(CompositionTest, SequenceCallOrderTable) {
    struct Case {
        const char* name;
        // Cases hold a factory instead of an action, so that the actions are created when their
        // turn comes and not all together while the table is built.
        std::function<GEFiniteTimeAction*()> make;
        std::vector<float> steps;
        Names expected;
    };
    // A sequence starts its inner actions only when it reaches them: nothing is logged before the first
    // frame ("|").
    const std::vector<Case> cases = {
        {"instant first and last, then a step longer than the whole sequence",
         [&] { return GESequence::create(instant("I1"), interval("B", 1.0f), instant("I2"), nullptr); },
         {0.1f, 5.0f},
         {"|", "I1.start", "I1.update 1.00", "I1.stop", "B.start", "B.update 0.00", //
          "|", "B.update 1.00", "B.stop", "I2.start", "I2.update 1.00", "I2.stop"}},
        {"interval then instant: the instant runs when t reaches the split",
         [&] { return GESequence::create(interval("B", 1.0f), instant("I"), nullptr); },
         {0.1f, 0.5f, 0.5f, 0.5f},
         {"|", "B.start", "B.update 0.00", "|", "B.update 0.50", "|", "B.update 1.00", "B.stop", "I.start",
          "I.update 1.00", "I.stop", "|"}},
        {"a step past the end completes the first action before the second starts",
         [&] { return GESequence::create(interval("A", 1.0f), interval("B", 1.0f), nullptr); },
         {0.1f, 5.0f},
         {"|", "A.start", "A.update 0.00", "|", "A.update 1.00", "A.stop", "B.start", "B.update 1.00", "B.stop"}},
        {"two instant actions each run once, both in the first frame",
         [&] { return GESequence::create(instant("I1"), instant("I2"), nullptr); },
         {0.1f, 0.1f, 0.1f},
         {"|", "I1.start", "I1.update 1.00", "I1.stop", "I2.start", "I2.update 0.00", "|", "I2.stop", "|"}},
        {"an instant in the middle runs once, on the frame that crosses it",
         [&] { return GESequence::create(interval("A", 1.0f), instant("I"), interval("B", 1.0f), nullptr); },
         {0.1f, 0.5f, 1.0f, 0.25f, 0.25f},
         {"|", "A.start", "A.update 0.00", "|", "A.update 0.50", "|", "A.update 1.00", "A.stop", "I.start",
          "I.update 1.00", "I.stop", "B.start", "B.update 0.50", "|", "B.update 0.75", "|", "B.update 1.00", "B.stop"}},
    };
    // The case with an instant in the middle shows the arithmetic. The total is 2 seconds and the
    // first frame counts as 0. Steps 0.5 and 1.0 bring the elapsed time to 1.5, so A ends, the
    // instant runs and B is already at 0.5, all in one frame. Two more steps of 0.25 take B to
    // 0.75 and 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by all cases of the table, so leftovers would break the comparison.
        log.clear();
        GEFiniteTimeAction* sequence = c.make();
        ASSERT_NE(sequence, nullptr);
        run(sequence, c.steps);
        EXPECT_EQ(log, c.expected);
        // The steps of each case are long enough to finish the sequence. Where a step is left
        // over, its frame logs nothing but the mark.
        EXPECT_FALSE(running());
    }
}

TEST_F(CompositionTest, SequenceCreateFoldsLeftAndRefusesWhatIsMissing) {
    RecordingInterval* a = interval("A", 1.0f);
    RecordingInterval* b = interval("B", 2.0f);
    RecordingInterval* c = interval("C", 0.5f);

    EXPECT_EQ(GESequence::create(a), a) << "one action comes back unwrapped";
    // Three actions become a sequence nested in a sequence, and the durations add up: 1 + 2 + 0.5
    // = 3.5.
    GEFiniteTimeAction* three = GESequence::create(a, b, c, nullptr);
    ASSERT_NE(dynamic_cast<GESequence*>(three), nullptr);
    EXPECT_FLOAT_EQ(three->getDuration(), 3.5f);
    EXPECT_FLOAT_EQ(GESequence::create(a, b)->getDuration(), 3.0f);
    EXPECT_FLOAT_EQ(GESequence::create(GEArray::create(a, b, c, nullptr))->getDuration(), 3.5f);
    EXPECT_EQ(GESequence::create(GEArray::create(a, nullptr)), a);

    // The cast picks the overload that takes actions, since a bare nullptr would also match the
    // one that takes an array.
    EXPECT_EQ(GESequence::create(static_cast<GEFiniteTimeAction*>(nullptr), a), nullptr);
    EXPECT_EQ(GESequence::create(GEArray::create()), nullptr);
    EXPECT_EQ(GESequence::create(static_cast<GEArray*>(nullptr)), nullptr);
    EXPECT_EQ(GESequence::create(GEArray::create(a, GEArray::create(), nullptr)), nullptr) << "not an action";
    EXPECT_EQ(GESequence::createWithTwoActions(a, nullptr), nullptr);
    // Two instants add up to zero seconds, yet the sequence reports FLT_EPSILON, so its duration
    // is never zero here.
    EXPECT_EQ(GESequence::create(instant("I"), instant("J"))->getDuration(), FLT_EPSILON);
}

// ---------------------------------------------------------------------------------------------
// Repeats

TEST_F(CompositionTest, RepeatThreeTimesWithStepsOffTheCycleBoundaries) {
    // Repeat time t = 0, 0.23, 0.47, 0.70, 0.93, 1: every cycle ends with update(1) and stop and starts
    // again; a frame that crosses a boundary shows the time reached in the new cycle.
    run(GERepeat::create(interval("B", 1.0f), 3), {0.5f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f});
    // Elapsed time runs 0, 0.7, 1.4, 2.1, 2.8 and 3.5 seconds. At 1.4 the first cycle is completed
    // and the second stands at 0.40; at 2.1 the third stands at 0.10. The last entry is a second
    // stop: one ends the third cycle, the other comes when the repeat itself is stopped.
    EXPECT_EQ(log, Names({"B.start",       "|",       "B.update 0.00", "|", "B.update 0.70", "|",      "B.update 1.00",
                          "B.stop",        "B.start", "B.update 0.40", "|", "B.update 1.00", "B.stop", "B.start",
                          "B.update 0.10", "|",       "B.update 0.80", "|", "B.update 1.00", "B.stop", "B.stop"}));
    EXPECT_FALSE(running());
}

TEST_F(CompositionTest, RepeatOfAnInstantRunsItTheGivenNumberOfTimesAndSoDoCopiesAndReverses) {
    struct Case {
        const char* name;
        unsigned int times;
        // Turns the repeat into the action that is run: itself, a copy or its reverse.
        std::function<GEAction*(GERepeat*)> variant;
    };
    const std::vector<Case> cases = {
        {"once", 1, [](GERepeat* r) { return r; }},
        {"three times", 3, [](GERepeat* r) { return r; }},
        {"a copy", 3, [](GERepeat* r) { return static_cast<GEAction*>(r->copy()->autorelease()); }},
        {"a reverse", 3, [](GERepeat* r) { return r->reverse(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        GEAction* action = c.variant(GERepeat::create(instant("I"), c.times));
        run(action, {0.1f});
        EXPECT_TRUE(running());
        // A reversed recording action logs under its name with "~" added, so adding both counts
        // lets one check serve all variants.
        EXPECT_EQ(countEntries(log, "I.update 1.00") + countEntries(log, "I~.update 1.00"), 0u)
            << "the first frame performs nothing";
        manager->update(0.1f);
        // A single frame performs all the cycles, because an instant takes no time and the whole
        // repeat is already over.
        EXPECT_EQ(countEntries(log, "I.update 1.00") + countEntries(log, "I~.update 1.00"), c.times);
        EXPECT_FALSE(running());
    }
}

TEST_F(CompositionTest, RepeatOfAnActionThatTakesNoTimeIsBoundedPerFrame) {
    struct Case {
        const char* name;
        std::function<GEFiniteTimeAction*()> inner;
        // How often the inner action logs an update at time 1 in one cycle, used to turn the limit
        // on cycles into a limit on log entries.
        size_t performancesPerCycle;
    };
    const std::vector<Case> cases = {
        {"an instant action", [&] { return instant("I"); }, 1},
        {"a sequence of instant actions", [&] { return GESequence::create(instant("I"), instant("I"), nullptr); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The largest possible count makes an unbounded loop visible: it would try to run billions
        // of cycles within one frame.
        GERepeat* repeat = GERepeat::create(c.inner(), UINT_MAX);
        const auto started = std::chrono::steady_clock::now();
        manager->addAction(repeat, node, false);
        for (int frame = 0; frame < 30; ++frame) {
            const size_t before = countEntries(log, "I.update 1.00");
            // Ten frames of ordinary length are followed by twenty of 1000 seconds, so the limit
            // has to hold however much time a frame brings.
            manager->update(frame < 10 ? 1.0f / 60 : 1000.0f);
            // Only this frame's entries count, hence the subtraction. The bound leaves room for
            // one cycle beyond kMaxCyclesPerUpdate.
            EXPECT_LE(countEntries(log, "I.update 1.00") - before,
                      GERepeat::kMaxCyclesPerUpdate * c.performancesPerCycle + c.performancesPerCycle)
                << "frame " << frame;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_GT(countEntries(log, "I.update 1.00"), 0u);
        EXPECT_TRUE(running()) << "4294967295 cycles are far from done";
        // The repeat is still running and would otherwise log into the frames of the next case.
        manager->removeAllActionsFromTarget(node);
    }
}

TEST_F(CompositionTest, RepeatForeverCarriesTheOvershootIntoTheNextCycle) {
    run(GERepeatForever::create(interval("B", 1.0f)), {0.1f, 0.3f, 0.3f, 0.3f, 0.3f});
    // The steps after the first add up to 1.2 seconds. The last frame completes the cycle with
    // update 1.00, starts the action again and passes on the remaining 0.20. Unlike GERepeat, no
    // stop is logged between the cycles.
    EXPECT_EQ(log, Names({"B.start", "|", "B.update 0.00", "|", "B.update 0.30", "|", "B.update 0.60", "|",
                          "B.update 0.90", "|", "B.update 1.00", "B.start", "B.update 0.00", "B.update 0.20"}));
    EXPECT_TRUE(running()) << "never done";
}

// ---------------------------------------------------------------------------------------------
// Spawn, reverse time, copies and reverses

TEST_F(CompositionTest, SpawnPadsTheShorterActionWhichFinishesEarly) {
    // The spawn lasts as long as its longer action. A gets 2 seconds of padding to match B's 3.
    GEFiniteTimeAction* spawn = GESpawn::create(interval("A", 1.0f), interval("B", 3.0f), nullptr);
    ASSERT_NE(spawn, nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 3.0f);
    // Elapsed time is 0, 0.6, 1.5 and 3 seconds. At 0.6 A is at 0.60 and B at 0.6 / 3 = 0.20; at
    // 1.5 A has passed its end and is stopped while B is at 0.50.
    run(spawn, {0.1f, 0.6f, 0.9f, 1.5f});
    // The shorter action sits in a sequence with its padding, which starts it when it is reached.
    EXPECT_EQ(log,
              Names({"B.start", "|", "A.start", "A.update 0.00", "B.update 0.00", "|", "A.update 0.60", "B.update 0.20",
                     "|", "A.update 1.00", "A.stop", "B.update 0.50", "|", "B.update 1.00", "B.stop"}));
}

TEST_F(CompositionTest, ReverseTimeVisitsTheMoveFromItsEndToItsStart) {
    // The move is relative, so the position has to be set before the action starts: x then runs
    // between 10 and 110.
    node->setPosition(GEPoint(10.0f, 20.0f));
    GEReverseTime* reverse = GEReverseTime::create(GEMoveBy::create(1.0f, GEPoint(100.0f, 0.0f)));
    manager->addAction(reverse, node, false);
    std::vector<float> xs;
    for (float dt : {0.0f, 0.25f, 0.25f, 0.5f}) {
        manager->update(dt);
        xs.push_back(node->getPositionX());
    }
    // The inner move gets 1 minus the time. Elapsed 0, 0.25, 0.5 and 1 become 1, 0.75, 0.5 and 0,
    // which puts x at 110, 85, 60 and 10.
    EXPECT_EQ(xs, std::vector<float>({110.0f, 85.0f, 60.0f, 10.0f}));
}

TEST_F(CompositionTest, CopiesAndReversesTable) {
    struct Case {
        const char* name;
        std::function<GEFiniteTimeAction*()> make;
        // Makes the action under test from the source; the source itself is never run.
        std::function<GEFiniteTimeAction*(GEFiniteTimeAction*)> derive;
        std::vector<float> steps;
        Names expected;
    };
    // A copy belongs to its caller, so it goes to the autorelease pool and can be used like the
    // result of reverse.
    auto copyOf = [](GEFiniteTimeAction* a) { return static_cast<GEFiniteTimeAction*>(a->copy()->autorelease()); };
    auto reverseOf = [](GEFiniteTimeAction* a) { return a->reverse(); };
    const std::vector<Case> cases = {
        {"reversed sequence runs the reversed second first",
         [&] { return GESequence::create(interval("A", 1.0f), interval("B", 1.0f), nullptr); },
         reverseOf,
         {0.0f, 5.0f},
         {"|", "B~.start", "B~.update 0.00", "|", "B~.update 1.00", "B~.stop", "A~.start", "A~.update 1.00",
          "A~.stop"}},
        {"copied sequence runs copies",
         [&] { return GESequence::create(interval("A", 1.0f), instant("I"), nullptr); },
         copyOf,
         {0.0f, 5.0f},
         {"|", "A.start", "A.update 0.00", "|", "A.update 1.00", "A.stop", "I.start", "I.update 1.00", "I.stop"}},
        {"reversed spawn starts the padded shorter action late",
         [&] { return GESpawn::create(interval("A", 1.0f), interval("B", 2.0f), nullptr); },
         reverseOf,
         {0.0f, 1.0f, 1.0f},
         {"B~.start", "|", "B~.update 0.00", "|", "A~.start", "A~.update 0.00", "B~.update 0.50", "|", "A~.update 1.00",
          "B~.update 1.00", "A~.stop", "B~.stop"}},
        {"reversed repeat repeats the reverse",
         [&] { return GERepeat::create(interval("A", 1.0f), 2); },
         reverseOf,
         {0.0f, 1.5f, 1.0f},
         {"A~.start", "|", "A~.update 0.00", "|", "A~.update 1.00", "A~.stop", "A~.start", "A~.update 0.50", "|",
          "A~.update 1.00", "A~.stop", "A~.stop"}},
        {"reverse of a reverse time runs forwards",
         [&] { return GEReverseTime::create(interval("A", 1.0f)); },
         reverseOf,
         {0.0f, 0.5f},
         {"A.start", "|", "A.update 0.00", "|", "A.update 0.50"}},
        {"reversed delay waits as long",
         [&] { return GEDelayTime::create(2.0f); },
         reverseOf,
         {0.0f, 1.5f},
         {"|", "|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        GEFiniteTimeAction* source = c.make();
        // Reversing a spawn also reverses the padded sequence, so the delay comes first: with
        // lengths 1 and 2, A~ starts after 1 second, when B~ is at 0.50.
        GEFiniteTimeAction* derived = c.derive(source);
        ASSERT_NE(derived, nullptr);
        EXPECT_FLOAT_EQ(derived->getDuration(), source->getDuration());
        // Drops whatever was logged while the source and the derived action were being made, so
        // that only the run is compared.
        log.clear();
        run(derived, c.steps);
        EXPECT_EQ(log, c.expected);
        // Some cases stop short of the end, such as the delay of 2 seconds that gets 1.5, and
        // their actions must not run on into the next case.
        manager->removeAllActionsFromTarget(node);
    }
}

TEST_F(CompositionTest, MissingInnerActionsGiveNull) {
    RecordingInterval* a = interval("A", 1.0f);
    EXPECT_EQ(GERepeat::create(nullptr, 3), nullptr);
    EXPECT_EQ(GERepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(GESpawn::createWithTwoActions(a, nullptr), nullptr);
    EXPECT_EQ(GESpawn::create(static_cast<GEFiniteTimeAction*>(nullptr)), nullptr);
    EXPECT_EQ(GEReverseTime::create(nullptr), nullptr);
    // A composite whose inner action has no reverse has none either.
    EXPECT_EQ(GESequence::create(a, GEMoveTo::create(1.0f, GEPoint()))->reverse(), nullptr);
    // A move to a fixed point has no reverse, and the composite answers null too instead of
    // wrapping a null action.
    EXPECT_EQ(GERepeatForever::create(GEMoveTo::create(1.0f, GEPoint()))->reverse(), nullptr);
}

} // namespace
