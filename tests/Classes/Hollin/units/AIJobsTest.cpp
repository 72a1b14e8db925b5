// An AI's job list while its first job waits for the unit to be ready (an attack fired, its animation
// running): the AI does not visit the job until the unit is ready, and forgets the wait as the list
// changes, so that every frame visits exactly the job the list puts first.
#include "units/AI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A unit of the player's camp whose readiness the test sets.
class WaitTestDelegate : public AIDelegate {
public:
    void setPosition(float, float) override {}
    void getPosition(float* x, float* y) override { *x = *y = 0.0f; }
    void getGuardPoint(float* x, float* y) override { *x = *y = 0.0f; }
    float getMoveSpeed() override { return 1.0f; }
    int getCamp() override { return 0; }
    int getLife() override { return 1; }
    int getLifeMax() override { return 1; }
    VisionMask* getVision() override { return nullptr; }
    int getGridCell() override { return -1; }
    int getId() override { return -1; }
    float getAttackRadius() override { return 0.0f; }
    float getAttackCooldown() override { return 0.0f; }
    void standIdle() override {}
    void getCenterOffset(float* x, float* y) override { *x = *y = 0.0f; }
    void clearWaypoints() override {}
    bool canHitFlyers() override { return false; }
    bool isFlying() override { return false; }
    WeaponSlot* getWeaponSlot() override { return nullptr; }
    void setWeaponIndex(int) override {}
    bool isReady() override { return ready; }
    bool prefersNearest() override { return false; }

    bool ready = true;
};

// A job that logs its visits under its name and, told to, starts waiting for the unit after a visit
// as an attack does after firing (or asks for the wait without being first).
class WaitTestJob : public Job {
public:
    WaitTestJob(std::string name, std::vector<std::string>* log, int kind = kAttack)
        : Job(kind), m_name(std::move(name)), m_log(log) {}
    void update(float) override {
        m_log->push_back(m_name);
        if (waitNext) {
            waitNext = false;
            m_ai->waitUntilReady(this);
        }
    }
    void askToWait() { m_ai->waitUntilReady(this); }

    bool waitNext = false;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

class AIJobsTest : public ::testing::Test {
public:
    WaitTestJob* add(const std::string& name, int kind = Job::kAttack) {
        auto job = std::make_unique<WaitTestJob>(name, &log, kind);
        WaitTestJob* raw = job.get();
        ai.addJob(std::move(job), false, false);
        return raw;
    }
    // Runs `frames` updates and gives the visits they made.
    std::vector<std::string> run(int frames) {
        log.clear();
        for (int i = 0; i < frames; ++i) {
            ai.update(1.0f / 30.0f);
        }
        return log;
    }

    WaitTestDelegate unit;
    AI ai{&unit};
    std::vector<std::string> log;
};

using Visits = std::vector<std::string>;

TEST_F(AIJobsTest, AWaitingFirstJobIsLeftAloneUntilItsUnitIsReady) {
    WaitTestJob* attack = add("attack");
    EXPECT_EQ(run(1), Visits{"attack"});
    attack->waitNext = true;
    unit.ready = false;
    EXPECT_EQ(run(1), Visits{"attack"}) << "the visit that starts the wait";
    EXPECT_EQ(run(3), Visits{}) << "not ready: no visit";
    unit.ready = true;
    EXPECT_EQ(run(2), (Visits{"attack", "attack"})) << "ready: visited every frame again";
    unit.ready = false;
    EXPECT_EQ(run(2), (Visits{"attack", "attack"})) << "the wait ended with the unit's readiness";
}

TEST_F(AIJobsTest, AChangeOfTheListEndsTheWait) {
    struct Case {
        const char* name;
        void (*change)(AIJobsTest&, WaitTestJob* waiting);
        Visits visits; // the next two frames, the unit still not ready
    } cases[] = {
        {"a job put first", [](AIJobsTest& t, WaitTestJob*) { t.add("new"); }, {"new", "new"}},
        {"the list cleared and a job added",
         [](AIJobsTest& t, WaitTestJob*) {
             t.ai.clearJobs();
             t.add("new");
         },
         {"new", "new"}},
        {"the waiting job's kind removed",
         [](AIJobsTest& t, WaitTestJob*) { t.ai.removeJobs(Job::kAttack); },
         {"walk", "walk"}},
        {"another kind removed",
         [](AIJobsTest& t, WaitTestJob*) { t.ai.removeJobs(Job::kMove); },
         {"attack", "attack"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ai.clearJobs();
        unit.ready = true;
        add("walk", Job::kMove);
        WaitTestJob* attack = add("attack");
        run(1);
        attack->waitNext = true;
        unit.ready = false;
        ASSERT_EQ(run(2), Visits{"attack"});
        c.change(*this, attack);
        EXPECT_EQ(run(2), c.visits);
    }
}

TEST_F(AIJobsTest, OnlyTheFirstJobAfterItsVisitStartsAWait) {
    add("walk", Job::kMove);
    WaitTestJob* second = add("attack");
    WaitTestJob* first = add("first");
    run(1);
    unit.ready = false;
    // The second job is not the one the update visits: asking changes nothing.
    second->askToWait();
    EXPECT_EQ(run(2), (Visits{"first", "first"}));
    // Nor does the first before it has been visited as first (a new job put first is not yet current).
    WaitTestJob* newest = add("newest");
    newest->askToWait();
    EXPECT_EQ(run(2), (Visits{"newest", "newest"}));
    first->askToWait();
    EXPECT_EQ(run(1), Visits{"newest"});
}

} // namespace
