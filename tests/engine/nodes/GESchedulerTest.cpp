/*
 * Drives a GEScheduler with hand-chosen time steps and compares the calls it makes, their order
 * and their time arguments with written-out expectations. Recorders are the scheduled targets: a
 * call appends an entry, stamped with the current frame number, to a log in the fixture, then runs
 * an optional hook that can change the scheduler in mid-update. step() advances the frame number
 * before it updates the scheduler, and callsIn() picks one frame's calls out of the log. Lifetimes
 * are checked through retain counts and destruction flags, so it matters whether the autorelease
 * pool or only the scheduler holds a recorder.
 */
#include "nodes/GEScheduler.h"

#include "base/GEAutoreleasePool.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace ge;

namespace {

// One logged call: what is "name.method", dt the argument received, and frame the number of the
// step() during which it came.
struct Call {
    std::string what;
    float dt;
    int frame;
};

// A target that records its per-frame updates and timer calls, and can run a hook inside each.
class Recorder : public GEObject {
public:
    // The log and the frame counter are borrowed pointers into the fixture. Sharing one log
    // between recorders is what makes the order of calls across targets visible.
    Recorder(std::string name, std::vector<Call>* log, const int* frame, bool* destroyed = nullptr)
        : m_name(std::move(name)), m_log(log), m_frame(frame), m_destroyed(destroyed) {}
    // The flag is set before the hook runs, and the members are still alive in the destructor's
    // body, so onDestroy can call back into the scheduler while the object is being freed.
    ~Recorder() override {
        if (m_destroyed) {
            *m_destroyed = true;
        }
        if (onDestroy) {
            onDestroy();
        }
    }

    void update(float dt) override { record("update", dt, onUpdate); }
    // Three callbacks that differ only in name and hook, so that one target can carry several
    // timers that are told apart in the log.
    void a(float dt) { record("a", dt, onA); }
    void b(float dt) { record("b", dt, onB); }
    void c(float dt) { record("c", dt, onC); }

    std::function<void()> onUpdate, onA, onB, onC, onDestroy;

private:
    // Logs first and runs the hook second, so the entry stands whatever the hook does to the
    // scheduler. The hook is a member of the recorder: the scheduler must keep the target alive
    // until the callback returns, even when the hook unschedules it.
    void record(const char* what, float dt, const std::function<void()>& hook) {
        m_log->push_back({m_name + "." + what, dt, *m_frame});
        if (hook) {
            hook();
        }
    }

    std::string m_name;
    std::vector<Call>* m_log;
    const int* m_frame;
    bool* m_destroyed;
};

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { scheduler = new GEScheduler(); }
    void TearDown() override {
        // Null when a test has already released the scheduler itself. It goes before the pool,
        // whose purge then drops the references left by make().
        if (scheduler) {
            scheduler->release();
        }
        GEPoolManager::purgePoolManager();
    }

    // A recorder owned by the test (released at the end of the test).
    Recorder* make(const std::string& name, bool* destroyed = nullptr) {
        Recorder* r = new Recorder(name, &log, &frame, destroyed);
        // The pool keeps this one reference until TearDown, which is why an unscheduled recorder
        // from make() has a retain count of 1 in the checks below, not 0.
        r->autorelease();
        return r;
    }
    // A recorder that only the scheduler will hold once scheduled: the caller drops it with release().
    Recorder* makeOwned(const std::string& name, bool* destroyed) {
        return new Recorder(name, &log, &frame, destroyed);
    }

    // Counts before updating, so the first step after a reset is frame 1 and a call carries the
    // number of the step that caused it.
    void step(float dt) {
        ++frame;
        scheduler->update(dt);
    }

    // Names of the calls made in frame f, in the order they happened; empty when nothing ran.
    std::vector<std::string> callsIn(int f) const {
        std::vector<std::string> out;
        for (const Call& call : log) {
            if (call.frame == f) {
                out.push_back(call.what);
            }
        }
        return out;
    }

    GEScheduler* scheduler = nullptr;
    std::vector<Call> log;
    int frame = 0;
};

using Names = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------
// Timing

TEST_F(SchedulerTest, TimerTimingTable) {
    // An expected callback: the frame in which it comes, counted from 1, and the time it is given.
    struct Fire {
        int frame;
        float argument;
    };
    struct Case {
        const char* name;
        float interval;
        // Runs after the first one: 2 means three calls and 0 means a single call.
        unsigned int repeat;
        float delay;
        float timeScale;
        std::vector<float> steps;
        std::vector<Fire> fires;
        // Whether the timer has finished within the steps and so let go of its target.
        bool goneAtEnd;
    };
    // In the first case frame 1 starts the clock and frames 2 to 4 bring it to 0.4, 0.8 and 1.2,
    // which passes 1.0. The clock then restarts from zero; were the 0.2 left over kept, the second
    // call would come in frame 6, not 7. In the delay case the first call needs only the 0.5 s
    // delay, reached in frame 3, and the full interval counts from there. Steps of 0.25 and 0.5
    // are exact in binary, so those sums meet their limits on the expected frame.
    const std::vector<Case> cases = {
        // The first update only starts the clock; the callback gets the accumulated time.
        {"interval 1.0, 0.4 s frames",
         1.0f,
         kGERepeatForever,
         0.0f,
         1.0f,
         std::vector<float>(8, 0.4f),
         {{4, 1.2f}, {7, 1.2f}},
         false},
        {"interval 0 runs every frame from the second",
         0.0f,
         kGERepeatForever,
         0.0f,
         1.0f,
         {0.1f, 0.2f, 0.3f},
         {{2, 0.2f}, {3, 0.3f}},
         false},
        {"repeat 2 runs three times, then is gone",
         0.5f,
         2,
         0.0f,
         1.0f,
         std::vector<float>(7, 0.5f),
         {{2, 0.5f}, {3, 0.5f}, {4, 0.5f}},
         true},
        {"delay 0.5 then every 1.0",
         1.0f,
         kGERepeatForever,
         0.5f,
         1.0f,
         std::vector<float>(11, 0.25f),
         {{3, 0.5f}, {7, 1.0f}, {11, 1.0f}},
         false},
        {"delay 0.3 with repeat 0 runs once", 10.0f, 0, 0.3f, 1.0f, std::vector<float>(6, 0.2f), {{3, 0.4f}}, true},
        {"time scale 0.5 halves the steps",
         0.0f,
         kGERepeatForever,
         0.0f,
         0.5f,
         {0.2f, 0.2f, 0.4f},
         {{2, 0.1f}, {3, 0.2f}},
         false},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        frame = 0;
        scheduler->setTimeScale(c.timeScale);

        bool destroyed = false;
        Recorder* target = makeOwned("t", &destroyed);
        // The false is the paused flag: the timer may run from the first step.
        scheduler->scheduleSelector(schedule_selector(Recorder::a), target, c.interval, false, c.repeat, c.delay);
        target->release(); // the scheduler's record is the only owner now

        for (float dt : c.steps) {
            step(dt);
        }
        // Stops the test on a wrong number of calls, since the loop below indexes the log by the
        // expected ones.
        ASSERT_EQ(log.size(), c.fires.size());
        for (size_t i = 0; i < c.fires.size(); ++i) {
            EXPECT_EQ(log[i].frame, c.fires[i].frame) << "call " << i;
            EXPECT_NEAR(log[i].dt, c.fires[i].argument, 1e-5) << "call " << i;
        }
        // A finished timer releases its target with its record.
        EXPECT_EQ(destroyed, c.goneAtEnd);
        // A timer that repeats forever still holds its target here, so releasing the scheduler
        // must free it. The new scheduler gives the next case a start without old timers.
        scheduler->release();
        EXPECT_TRUE(destroyed);
        scheduler = new GEScheduler();
    }
}

TEST_F(SchedulerTest, SchedulingTheSameSelectorAgainOnlyChangesTheInterval) {
    Recorder* t = make("t");
    // Frame 1 starts the clock and frame 2 brings it to 0.5 s, short of the 1.0 s interval, so
    // nothing has run when the interval changes.
    scheduler->scheduleSelector(schedule_selector(Recorder::a), t, 1.0f, false);
    step(0.5f);
    step(0.5f);
    // Already 0.5 s elapsed: the new interval applies to the running clock.
    scheduler->scheduleSelector(schedule_selector(Recorder::a), t, 0.75f, false);
    step(0.5f);
    // The clock reaches 1.0 s in frame 3 and passes 0.75. Had the second call restarted the timer,
    // frame 3 would only have started its clock; had it added another timer, the log could hold
    // more than one entry.
    EXPECT_EQ(callsIn(3), Names({"t.a"}));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(SchedulerTest, PerFrameUpdatesRunInPriorityOrderThenTimers) {
    Recorder* p5 = make("p5");
    Recorder* zeroA = make("zeroA");
    Recorder* m1 = make("m1");
    Recorder* min = make("min");
    Recorder* zeroB = make("zeroB");
    Recorder* timer = make("timer");
    // Registered first and still expected last: timers come after the per-frame updates, whatever
    // the order of registration.
    scheduler->scheduleSelector(schedule_selector(Recorder::a), timer, 0.0f, false);
    scheduler->scheduleUpdateForTarget(p5, 5, false);
    scheduler->scheduleUpdateForTarget(zeroA, 0, false);
    scheduler->scheduleUpdateForTarget(m1, -1, false);
    // INT_MIN is the lowest priority an int can hold, so this checks that the ordering copes with
    // the end of the range.
    scheduler->scheduleUpdateForTarget(min, INT_MIN, false);
    scheduler->scheduleUpdateForTarget(zeroB, 0, false);

    step(0.1f);
    // The second step is needed for the timer, whose first update only starts it; the per-frame
    // updates already run in frame 1.
    step(0.1f);
    EXPECT_EQ(callsIn(2), Names({"min.update", "m1.update", "zeroA.update", "zeroB.update", "p5.update", "timer.a"}));
}

TEST_F(SchedulerTest, EqualNonZeroPrioritiesRunInOrderOfRegistration) {
    Recorder* first = make("first");
    Recorder* second = make("second");
    Recorder* low = make("low");
    scheduler->scheduleUpdateForTarget(first, 3, false);
    scheduler->scheduleUpdateForTarget(second, 3, false);
    // Registered last but with a lower number, so it must move ahead of both entries of priority 3
    // without changing their order.
    scheduler->scheduleUpdateForTarget(low, 2, false);
    step(0.1f);
    EXPECT_EQ(callsIn(1), Names({"low.update", "first.update", "second.update"}));
}

// Hundreds of registrations, removed and made again, keep running by priority, then in order of
// registration: the entries they leave are reused without disturbing the order.
TEST_F(SchedulerTest, ManyUpdatesKeepTheirOrderWhenEntriesAreReused) {
    struct Registration {
        Recorder* target;
        int priority;
        int number;
    };
    std::vector<Registration> registered;
    int made = 0;
    // Numbering goes on across calls, so names stay unique and a higher number means a later
    // registration. Priorities cycle through -1, 0 and 1: recorder 0 gets -1, 1 gets 0, 2 gets 1,
    // 3 gets -1 again.
    auto add = [&](int count) {
        for (int i = 0; i < count; ++i, ++made) {
            Recorder* target = make("r" + std::to_string(made));
            const int priority = made % 3 - 1;
            scheduler->scheduleUpdateForTarget(target, priority, false);
            registered.push_back({target, priority, made});
        }
    };
    // Builds the order without sorting: one pass over the registrations for each priority, lowest
    // first, keeps equal priorities in order of registration.
    auto expectedOrder = [&] {
        Names names;
        for (int priority = -1; priority <= 1; ++priority) {
            for (const Registration& r : registered) {
                if (r.priority == priority) {
                    names.push_back("r" + std::to_string(r.number) + ".update");
                }
            }
        }
        return names;
    };
    add(600);
    step(0.1f);
    EXPECT_EQ(callsIn(1), expectedOrder());
    std::vector<Registration> kept;
    for (const Registration& r : registered) {
        // Removes 214 of the 600: 150 multiples of 4 and 86 of 7, less the 22 counted twice. They
        // are scattered over the three priorities. The 400 added next are more than the entries
        // given up, so reuse alone cannot hold them.
        if (r.number % 4 == 0 || r.number % 7 == 0) {
            scheduler->unscheduleUpdateForTarget(r.target);
        } else {
            kept.push_back(r);
        }
    }
    registered = kept;
    add(400);
    step(0.1f);
    EXPECT_EQ(callsIn(2), expectedOrder());
}

TEST_F(SchedulerTest, PausedTargetsAreSkippedAndResume) {
    Recorder* t = make("t");
    // The last argument registers the target as paused from the start, here for both its update
    // and its timer.
    scheduler->scheduleUpdateForTarget(t, 0, true);
    scheduler->scheduleSelector(schedule_selector(Recorder::a), t, 0.0f, true);
    EXPECT_TRUE(scheduler->isTargetPaused(t));
    step(0.1f);
    step(0.1f);
    EXPECT_TRUE(log.empty());

    scheduler->resumeTarget(t);
    step(0.1f); // the timer's first update only starts it
    step(0.1f);
    // No timer call yet: the paused frames did not start its clock, so frame 3 does that and frame
    // 4 is the first to call it.
    EXPECT_EQ(callsIn(3), Names({"t.update"}));
    EXPECT_EQ(callsIn(4), Names({"t.update", "t.a"}));

    scheduler->pauseTarget(t);
    step(0.1f);
    EXPECT_TRUE(callsIn(5).empty());
}

TEST_F(SchedulerTest, RegistrationsRetainTheirTargetUntilUnscheduled) {
    Recorder* t = make("t");
    scheduler->scheduleUpdateForTarget(t, 0, false);
    scheduler->scheduleSelector(schedule_selector(Recorder::a), t, 1.0f, false);
    scheduler->scheduleSelector(schedule_selector(Recorder::b), t, 1.0f, false);
    // One reference from the pool, one for the per-frame update and one for the timer record,
    // which a and b share.
    EXPECT_EQ(t->retainCount(), 3u);
    scheduler->unscheduleSelector(schedule_selector(Recorder::a), t);
    EXPECT_EQ(t->retainCount(), 3u); // the record still holds b
    scheduler->unscheduleSelector(schedule_selector(Recorder::b), t);
    EXPECT_EQ(t->retainCount(), 2u);
    scheduler->unscheduleUpdateForTarget(t);
    EXPECT_EQ(t->retainCount(), 1u);
    // Unknown and null arguments are ignored.
    scheduler->unscheduleSelector(schedule_selector(Recorder::a), t);
    scheduler->unscheduleSelector(nullptr, t);
    scheduler->unscheduleAllSelectorsForTarget(nullptr);
    scheduler->unscheduleUpdateForTarget(t);
    EXPECT_EQ(t->retainCount(), 1u);
}

TEST_F(SchedulerTest, UnscheduleWithMinPriorityKeepsLowerPriorities) {
    Recorder* low = make("low");
    Recorder* zero = make("zero");
    Recorder* high = make("high");
    Recorder* timer = make("timer");
    scheduler->scheduleUpdateForTarget(low, -5, false);
    scheduler->scheduleUpdateForTarget(zero, 0, false);
    scheduler->scheduleUpdateForTarget(high, 5, false);
    scheduler->scheduleSelector(schedule_selector(Recorder::a), timer, 0.0f, false);

    // The limit is inclusive: priorities 0 and 5 go and -5 stays. Timers have no priority, and
    // this one is removed as well.
    scheduler->unscheduleAllSelectorsWithMinPriority(0);
    step(0.1f);
    step(0.1f);
    EXPECT_EQ(callsIn(2), Names({"low.update"}));
    EXPECT_EQ(zero->retainCount(), 1u);
    EXPECT_EQ(timer->retainCount(), 1u);

    scheduler->unscheduleAll();
    step(0.1f);
    EXPECT_TRUE(callsIn(3).empty());
    EXPECT_EQ(low->retainCount(), 1u);
}

TEST_F(SchedulerTest, DestroyingTheSchedulerReleasesEveryTarget) {
    Recorder* t = make("t");
    Recorder* u = make("u");
    scheduler->scheduleUpdateForTarget(t, 1, false);
    scheduler->scheduleSelector(schedule_selector(Recorder::a), u, 0.5f, false);
    scheduler->release();
    // Keeps TearDown from releasing the scheduler a second time.
    scheduler = nullptr;
    EXPECT_EQ(t->retainCount(), 1u);
    EXPECT_EQ(u->retainCount(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Re-entrancy: callbacks change the scheduler while it runs them

TEST_F(SchedulerTest, UpdateThatUnschedulesItselfIsNotCalledAgain) {
    bool destroyed = false;
    Recorder* t = makeOwned("t", &destroyed);
    Recorder* after = make("after");
    // The scheduler holds the only reference to t, so freeing the entry at once would destroy the
    // object whose hook is still running. The entry has to outlive the call.
    t->onUpdate = [&] { scheduler->unscheduleUpdateForTarget(t); };
    scheduler->scheduleUpdateForTarget(t, 0, false);
    scheduler->scheduleUpdateForTarget(after, 0, false);
    t->release();

    step(0.1f);
    step(0.1f);
    EXPECT_EQ(callsIn(1), Names({"t.update", "after.update"}));
    EXPECT_EQ(callsIn(2), Names({"after.update"}));
    EXPECT_TRUE(destroyed);
}

TEST_F(SchedulerTest, UnscheduleThenRescheduleInOneFrameKeepsTheFirstEntry) {
    Recorder* t = make("t");
    Recorder* other = make("other");
    scheduler->scheduleUpdateForTarget(t, -3, false);
    scheduler->scheduleUpdateForTarget(other, -1, false);
    t->onUpdate = [&] {
        scheduler->unscheduleUpdateForTarget(t);
        scheduler->scheduleUpdateForTarget(t, 7, false); // priority ignored: the first entry stays
    };
    step(0.1f);
    step(0.1f);
    // With the new priority 7 in force, t would come after other, whose priority is -1. Its coming
    // first shows that it still stands at -3.
    EXPECT_EQ(callsIn(2), Names({"t.update", "other.update"}));
}

TEST_F(SchedulerTest, UpdateThatUnschedulesALaterTargetStopsItInTheSameFrame) {
    Recorder* first = make("first");
    Recorder* second = make("second");
    scheduler->scheduleUpdateForTarget(first, 0, false);
    scheduler->scheduleUpdateForTarget(second, 0, false);
    // second comes later in the same walk, so its entry must be passed over at once, not just from
    // the next frame on.
    first->onUpdate = [&] { scheduler->unscheduleAllSelectorsForTarget(second); };
    step(0.1f);
    EXPECT_EQ(callsIn(1), Names({"first.update"}));
    EXPECT_EQ(second->retainCount(), 1u);
}

TEST_F(SchedulerTest, TimerThatUnschedulesItselfLetsTheNextTimerRun) {
    bool destroyed = false;
    Recorder* t = makeOwned("t", &destroyed);
    // Removes the timer being run while its sibling b is still to come in the same turn; b must
    // neither be skipped nor run twice.
    t->onA = [&] { scheduler->unscheduleSelector(schedule_selector(Recorder::a), t); };
    scheduler->scheduleSelector(schedule_selector(Recorder::a), t, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Recorder::b), t, 0.0f, false);
    t->release();
    step(0.1f);
    step(0.1f);
    step(0.1f);
    EXPECT_EQ(callsIn(2), Names({"t.a", "t.b"}));
    EXPECT_EQ(callsIn(3), Names({"t.b"}));
    // One timer left is enough to keep the record, and with it the reference to t.
    EXPECT_FALSE(destroyed);
    // The remaining timer's record held the last reference.
    scheduler->release();
    scheduler = nullptr;
    EXPECT_TRUE(destroyed);
}

TEST_F(SchedulerTest, FinishedTimerLeavesTheTimerItsCallbackScheduledAfresh) {
    // A one-shot timer whose callback arms its selector once more (a retry): the new timer is not the
    // finished one, and must run.
    bool destroyed = false;
    Recorder* t = makeOwned("t", &destroyed);
    bool rearmed = false;
    t->onA = [&] {
        // Arms the timer only once more; without the flag each run would arm another and the
        // target would never be freed.
        if (!rearmed) {
            rearmed = true;
            scheduler->unscheduleSelector(schedule_selector(Recorder::a), t);
            // The finished timer and the new one share target and selector. Cleaning up the
            // finished one by selector would remove the new one too, and the second call would
            // never come.
            scheduler->scheduleSelector(schedule_selector(Recorder::a), t, 0.5f, false, 0);
        }
    };
    scheduler->scheduleSelector(schedule_selector(Recorder::a), t, 0.5f, false, 0);
    t->release();
    for (int i = 0; i < 5; ++i) {
        step(0.5f);
    }
    EXPECT_EQ(callsIn(2), Names({"t.a"}));
    // The new timer got its first, clock-starting update still within frame 2, so the 0.5 s of
    // frame 3 are enough to fire it.
    EXPECT_EQ(callsIn(3), Names({"t.a"}));
    EXPECT_EQ(log.size(), 2u);
    // Both timers are done: nothing holds the target any more.
    EXPECT_TRUE(destroyed);
}

TEST_F(SchedulerTest, TimerThatUnschedulesASiblingTable) {
    struct Case {
        const char* name;
        char runner;  // the timer whose callback unschedules
        char removed; // the sibling it removes
        Names frame2;
        Names frame3;
    };
    // In the second case removing a moves b and c down one place while b runs. A walk by position
    // that simply went on to the next index would step over c. In the third case the same shift
    // happens while the last timer runs.
    const std::vector<Case> cases = {
        {"a removes the later b", 'a', 'b', {"t.a", "t.c"}, {"t.a", "t.c"}},
        {"b removes the earlier a: c is not skipped", 'b', 'a', {"t.a", "t.b", "t.c"}, {"t.b", "t.c"}},
        {"c removes the first", 'c', 'a', {"t.a", "t.b", "t.c"}, {"t.b", "t.c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        frame = 0;
        Recorder* t = make("t");
        auto selectorOf = [](char name) {
            return name == 'a'   ? schedule_selector(Recorder::a)
                   : name == 'b' ? schedule_selector(Recorder::b)
                                 : schedule_selector(Recorder::c);
        };
        const SEL_SCHEDULE removed = selectorOf(c.removed);
        bool done = false;
        // The flag limits the removal to the hook's first run. t and removed are captured by
        // value, while done and the scheduler are used by reference.
        std::function<void()> hook = [&, t, removed] {
            if (!done) {
                done = true;
                scheduler->unscheduleSelector(removed, t);
            }
        };
        (c.runner == 'a' ? t->onA : c.runner == 'b' ? t->onB : t->onC) = hook;
        scheduler->scheduleSelector(schedule_selector(Recorder::a), t, 0.0f, false);
        scheduler->scheduleSelector(schedule_selector(Recorder::b), t, 0.0f, false);
        scheduler->scheduleSelector(schedule_selector(Recorder::c), t, 0.0f, false);
        step(0.1f);
        step(0.1f);
        step(0.1f);
        EXPECT_EQ(callsIn(2), c.frame2);
        EXPECT_EQ(callsIn(3), c.frame3);
        // The recorder lives in the pool until TearDown, so its remaining timers must go now: they
        // would otherwise run on into the next case, add to its log and call a hook whose done
        // flag no longer exists.
        scheduler->unscheduleAllSelectorsForTarget(t);
    }
}

TEST_F(SchedulerTest, TimerThatUnschedulesItsWholeTargetEndsTheTurn) {
    bool destroyed = false;
    Recorder* t = makeOwned("t", &destroyed);
    Recorder* next = make("next");
    t->onA = [&] { scheduler->unscheduleAllSelectorsForTarget(t); };
    scheduler->scheduleUpdateForTarget(t, 0, false);
    scheduler->scheduleSelector(schedule_selector(Recorder::a), t, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Recorder::b), t, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Recorder::a), next, 0.0f, false);
    t->release();

    step(0.1f);
    step(0.1f);
    // b is absent although it was due in this frame: dropping the whole target ends its turn at
    // once, while the walk still goes on to the next target.
    EXPECT_EQ(callsIn(2), Names({"t.update", "t.a", "next.a"}));
    // The record went at the end of the turn, the update entry at the end of the frame: the target is
    // free, and nothing of it runs again.
    EXPECT_TRUE(destroyed);
    step(0.1f);
    EXPECT_EQ(callsIn(3), Names({"next.a"}));
}

TEST_F(SchedulerTest, TargetThatUnschedulesEverythingAndReschedulesKeepsItsRecord) {
    Recorder* t = make("t");
    bool once = false;
    t->onA = [&] {
        if (once) {
            return;
        }
        once = true;
        scheduler->unscheduleAllSelectorsForTarget(t);
        scheduler->scheduleSelector(schedule_selector(Recorder::c), t, 0.0f, false);
    };
    scheduler->scheduleSelector(schedule_selector(Recorder::a), t, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Recorder::b), t, 0.0f, false);
    step(0.1f);
    step(0.1f); // a runs and swaps its timers for c
    step(0.1f); // c's first update only starts it
    step(0.1f);
    // b was due in this frame too, but went with the rest when a unscheduled the target.
    EXPECT_EQ(callsIn(2), Names({"t.a"}));
    EXPECT_TRUE(callsIn(3).empty());
    EXPECT_EQ(callsIn(4), Names({"t.c"}));
    // One reference from the pool and one from the record: unscheduling everything and scheduling
    // again within the callback neither lost the record's reference nor added a second.
    EXPECT_EQ(t->retainCount(), 2u);
}

TEST_F(SchedulerTest, DestructorRunningFromARemovalMayUnscheduleTheNextRecord) {
    // `first` is held only by the scheduler and drops its timers in its callback; when it is freed,
    // its destructor unschedules `second`, whose record the timer walk visits next.
    bool firstDestroyed = false;
    bool secondDestroyed = false;
    Recorder* first = makeOwned("first", &firstDestroyed);
    Recorder* second = makeOwned("second", &secondDestroyed);
    first->onA = [&] { scheduler->unscheduleAllSelectorsForTarget(first); };
    // Runs inside the release that removing first's record causes. A walk that had picked second's
    // record as its next stop beforehand would be left with a pointer to a freed record.
    first->onDestroy = [&] { scheduler->unscheduleAllSelectorsForTarget(second); };
    scheduler->scheduleSelector(schedule_selector(Recorder::a), first, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Recorder::a), second, 0.0f, false);
    first->release();
    second->release();

    step(0.1f);
    step(0.1f);
    EXPECT_TRUE(firstDestroyed);
    // second was also held only by the scheduler, so its destruction shows that its record was
    // really removed during the walk, not just marked.
    EXPECT_TRUE(secondDestroyed);
    step(0.1f);
    EXPECT_TRUE(callsIn(3).empty());
}

TEST_F(SchedulerTest, CallbackMayUnscheduleEverything) {
    Recorder* t = make("t");
    Recorder* u = make("u");
    Recorder* v = make("v");
    scheduler->scheduleUpdateForTarget(u, 1, false);
    scheduler->scheduleSelector(schedule_selector(Recorder::a), t, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Recorder::a), v, 0.0f, false);
    t->onA = [&] { scheduler->unscheduleAll(); };
    step(0.1f);
    step(0.1f);
    // u had its update before the timers began and so still appears; v's timer was due after t's
    // and must not run once everything is unscheduled.
    EXPECT_EQ(callsIn(2), Names({"u.update", "t.a"}));
    step(0.1f);
    EXPECT_TRUE(callsIn(3).empty());
    // Back to the pool's reference alone: t's record, still in use when the callback cleared
    // everything, was let go too.
    EXPECT_EQ(t->retainCount(), 1u);
    EXPECT_EQ(u->retainCount(), 1u);
    EXPECT_EQ(v->retainCount(), 1u);
}

} // namespace
