/*
 * Tests the action manager's rules for timing, stepping order and reference counts, and what
 * happens when an action changes the manager in the middle of an update. Probe records its updates
 * and stops and can run a hook from its step; WatchedNode reports its own destruction. The fixture
 * gives each test a fresh manager and a shared log, where step() writes "|" before each update so
 * that expected logs show the frame borders. Probes from make() are autoreleased and can be
 * inspected after the manager drops them; tests that watch an object die during a step give up
 * their own reference first.
 */
#include "nodes/GEActionManager.h"

#include "base/GEAutoreleasePool.h"
#include "nodes/GEAction.h"
#include "nodes/GEDirector.h"
#include "nodes/GENode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ge;

namespace {

// An interval action that records what the manager does with it and can run a hook in its step.
class Probe : public GEActionInterval {
public:
    Probe(std::string name, std::vector<std::string>* log, float duration, bool* destroyed = nullptr)
        : m_name(std::move(name)), m_log(log), m_destroyed(destroyed) {
        initWithDuration(duration);
    }
    ~Probe() override {
        if (m_destroyed) {
            *m_destroyed = true;
        }
    }

    // An autoreleased probe.
    static Probe* make(const std::string& name, std::vector<std::string>* log, float duration,
                       bool* destroyed = nullptr) {
        Probe* probe = new Probe(name, log, duration, destroyed);
        probe->autorelease();
        return probe;
    }

    void step(float dt) override {
        // The base step calls update, so the log entry is written before the hook changes
        // anything.
        GEActionInterval::step(dt);
        if (onStep) {
            // A hook may set onStep to null or cause this probe to lose its owner. Running a copy
            // keeps the closure and its captures alive until the hook returns.
            std::function<void()> hook = onStep;
            hook();
        }
    }
    void update(float t) override {
        updates.push_back(t);
        m_log->push_back(m_name + ".update");
    }
    bool isDone() override {
        ++isDoneCalls;
        return GEActionInterval::isDone();
    }
    void stop() override {
        ++stopCalls;
        m_log->push_back(m_name + ".stop");
        GEActionInterval::stop();
    }

    std::vector<float> updates;
    int isDoneCalls = 0;
    int stopCalls = 0;
    std::function<void()> onStep;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    // Optional, and written by the destructor, so the flag must outlive the probe.
    bool* m_destroyed;
};

// A node that runs a hook when it is destroyed.
class WatchedNode : public GENode {
public:
    explicit WatchedNode(bool* destroyed) : m_destroyed(destroyed) {}
    ~WatchedNode() override {
        *m_destroyed = true;
        // Runs while the GENode part is still intact, so the hook may call the manager about other
        // nodes. The flag is already set by then.
        if (onDestroy) {
            onDestroy();
        }
    }
    std::function<void()> onDestroy;

private:
    bool* m_destroyed;
};

class ActionManagerTest : public ::testing::Test {
protected:
    void SetUp() override { manager = new GEActionManager(); }
    void TearDown() override {
        // Null when the test has released the manager itself.
        if (manager) {
            manager->release();
        }
        // One test works on the director's own action manager; purging keeps its state from
        // reaching the next test.
        GEDirector::sharedDirector()->purgeDirector();
    }

    GENode* node() { return GENode::create(); }
    void step(float dt) {
        log.push_back("|");
        manager->update(dt);
    }

    GEActionManager* manager = nullptr;
    std::vector<std::string> log;
};

using Floats = std::vector<float>;
using Names = std::vector<std::string>;

TEST_F(ActionManagerTest, IntervalTimeRuleTable) {
    struct Case {
        const char* name;
        float duration;
        Floats steps;
        Floats updates;
        size_t framesRunning; // frames after which the action is still in the manager
    };
    // The first step always gives update(0) whatever its dt, and time counts from there. In the
    // third row 0.1 gives 0, 0.5 gives 0.5, and 2.0 makes 2.5, which is capped at 1; the action
    // leaves in that frame, so the fourth step reaches nothing. An action of 0 s still needs two
    // frames, one for 0 and one for 1.
    const std::vector<Case> cases = {
        {"0 s: update(0), then update(1) and removed", 0.0f, {0.1f, 0.1f, 0.1f}, {0.0f, 1.0f}, 1},
        {"first step ignores a large dt", 1.0f, {5.0f, 0.25f, 1.0f}, {0.0f, 0.25f, 1.0f}, 2},
        {"a step past the end gives 1 and removes at once", 1.0f, {0.1f, 0.5f, 2.0f, 0.1f}, {0.0f, 0.5f, 1.0f}, 2},
        {"reaches exactly 1", 1.0f, {0.1f, 0.5f, 0.5f}, {0.0f, 0.5f, 1.0f}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GENode* target = node();
        Probe* probe = Probe::make("p", &log, c.duration);
        manager->addAction(probe, target, false);
        EXPECT_EQ(probe->getTarget(), target);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            manager->update(c.steps[i]);
            EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), i < c.framesRunning ? 1u : 0u) << "frame " << i;
        }
        ASSERT_EQ(probe->updates.size(), c.updates.size());
        for (size_t i = 0; i < c.updates.size(); ++i) {
            EXPECT_FLOAT_EQ(probe->updates[i], c.updates[i]) << "update " << i;
        }
        // Finishing stops the action exactly once and clears its target, but the start target
        // stays readable.
        EXPECT_EQ(probe->stopCalls, 1);
        EXPECT_EQ(probe->getTarget(), nullptr);
        EXPECT_EQ(probe->getStartTarget(), target);
    }
}

TEST_F(ActionManagerTest, EntriesAreSteppedInCreationOrderAndActionsInArrayOrder) {
    GENode* a = node();
    GENode* b = node();
    GENode* c = node();
    // The nodes were created as a, b, c, but b gets its first action before a, and that fixes the
    // order of the entries. b2 comes last of all and still runs in b's turn, right after b1.
    manager->addAction(Probe::make("b1", &log, 10), b, false);
    manager->addAction(Probe::make("a1", &log, 10), a, false);
    manager->addAction(Probe::make("c1", &log, 10), c, false);
    manager->addAction(Probe::make("b2", &log, 10), b, false);
    step(0.1f);
    EXPECT_EQ(log, Names({"|", "b1.update", "b2.update", "a1.update", "c1.update"}));
}

TEST_F(ActionManagerTest, AddingStartsTheActionAtOnceAndRetainsTargetAndAction) {
    GENode* target = node();
    Probe* probe = Probe::make("p", &log, 1.0f);
    // Counts are compared with this starting value, so the test does not depend on how many
    // references a new node has.
    const unsigned int targetCount = target->retainCount();
    manager->addAction(probe, target, false);
    EXPECT_EQ(probe->getTarget(), target);
    EXPECT_EQ(target->retainCount(), targetCount + 1);
    // One reference belongs to the autorelease pool, the other to the manager.
    EXPECT_EQ(probe->retainCount(), 2u);

    manager->removeAction(probe);
    EXPECT_EQ(target->retainCount(), targetCount); // the entry went with its last action
    EXPECT_EQ(probe->retainCount(), 1u);
    EXPECT_EQ(probe->stopCalls, 0); // removal does not stop
    // Null arguments must simply be tolerated; there is nothing to check but that the calls
    // return.
    manager->removeAction(nullptr);
    manager->removeAllActionsFromTarget(nullptr);
}

TEST_F(ActionManagerTest, PausedTargetsAreNotStepped) {
    GENode* target = node();
    Probe* probe = Probe::make("p", &log, 1.0f);
    manager->addAction(probe, target, true);
    step(0.1f);
    // Not even the initial update(0) is delivered while the target is paused.
    EXPECT_TRUE(probe->updates.empty());
    manager->resumeTarget(target);
    step(0.1f);
    EXPECT_EQ(probe->updates.size(), 1u);

    // Pausing a node without actions leaves no trace: a later action runs with the caller's flag.
    GENode* other = node();
    manager->pauseTarget(other);
    Probe* second = Probe::make("q", &log, 1.0f);
    manager->addAction(second, other, false);
    step(0.1f);
    EXPECT_EQ(second->updates.size(), 1u);
}

TEST_F(ActionManagerTest, RemoveByTagRemovesOnlyTheFirstMatch) {
    GENode* target = node();
    Probe* first = Probe::make("first", &log, 1.0f);
    Probe* second = Probe::make("second", &log, 1.0f);
    first->setTag(7);
    second->setTag(7);
    manager->addAction(first, target, false);
    manager->addAction(second, target, false);
    EXPECT_EQ(manager->getActionByTag(7, target), first);
    manager->removeActionByTag(7, target);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), 1u);
    EXPECT_EQ(manager->getActionByTag(7, target), second);
    // A tag that matches nothing leaves the remaining action alone.
    manager->removeActionByTag(8, target);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), 1u);
}

TEST_F(ActionManagerTest, DestroyingTheManagerReleasesEveryTargetAndAction) {
    GENode* a = node();
    GENode* b = node();
    const unsigned int count = a->retainCount();
    bool destroyed = false;
    manager->addAction(Probe::make("a", &log, 1.0f, &destroyed), a, false);
    manager->addAction(Probe::make("b", &log, 1.0f), b, false);
    manager->release();
    // Keeps TearDown from releasing the manager a second time.
    manager = nullptr;
    EXPECT_EQ(a->retainCount(), count);
    EXPECT_EQ(b->retainCount(), count);
    // The pool still holds the probe from make(), so it dies here and not with the manager. The
    // counts of a and b are read first because the pop may free them too.
    GEPoolManager::sharedPoolManager()->pop();
    EXPECT_TRUE(destroyed);
}

// ---------------------------------------------------------------------------------------------
// Actions that change the manager during their step

TEST_F(ActionManagerTest, ActionThatRemovesAllOfItsNodeFinishesItsStepAndIsReleasedAfter) {
    GENode* target = node();
    const unsigned int targetCount = target->retainCount();
    bool destroyed = false;
    // Made with new instead of make(), so that no pool reference keeps it alive. After the release
    // below the manager is its only owner, and the flag shows exactly when it lets go: not inside
    // the hook, but before update returns.
    Probe* self = new Probe("self", &log, 1.0f, &destroyed);
    Probe* sibling = Probe::make("sibling", &log, 1.0f);
    self->onStep = [&] {
        manager->removeAllActionsFromTarget(target);
        EXPECT_FALSE(destroyed); // still inside its own step
    };
    manager->addAction(self, target, false);
    manager->addAction(sibling, target, false);
    self->release();

    step(0.1f);
    EXPECT_TRUE(destroyed);
    // The sibling was removed before its turn came, so it never ran.
    EXPECT_TRUE(sibling->updates.empty());
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), 0u);
    EXPECT_EQ(target->retainCount(), targetCount); // the entry went at the end of its turn
    EXPECT_EQ(sibling->retainCount(), 1u);
}

TEST_F(ActionManagerTest, SalvagedActionIsNeitherAskedIsDoneNorStopped) {
    GENode* target = node();
    Probe* self = Probe::make("self", &log, 0.0f);
    self->onStep = [&] { manager->removeAction(self); };
    manager->addAction(self, target, false);
    step(0.1f);
    // An action removed during its own step is only released afterwards. Asking isDone or calling
    // stop would treat it as if it were still managed.
    EXPECT_EQ(self->isDoneCalls, 0);
    EXPECT_EQ(self->stopCalls, 0);
    EXPECT_EQ(self->retainCount(), 1u);
}

TEST_F(ActionManagerTest, EntryEmptiedDuringItsTurnSurvivesWhenGivenANewAction) {
    GENode* target = node();
    Probe* self = Probe::make("self", &log, 1.0f);
    Probe* replacement = Probe::make("replacement", &log, 1.0f);
    // The entry is empty for a moment in the middle of its turn. Whether to delete it must be
    // decided at the end of the turn, when it holds the replacement; otherwise the new action
    // would be lost.
    self->onStep = [&] {
        manager->removeAllActionsFromTarget(target);
        manager->addAction(replacement, target, false);
    };
    manager->addAction(self, target, false);
    step(0.1f);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), 1u);
    step(0.1f);
    // One update after two frames shows that the replacement was not stepped in the frame that
    // added it, unlike an action appended behind the running one.
    EXPECT_EQ(replacement->updates.size(), 1u);
}

TEST_F(ActionManagerTest, RemovingAnEarlierActionDoesNotSkipTheNextOne) {
    GENode* target = node();
    Probe* x = Probe::make("x", &log, 1.0f);
    Probe* y = Probe::make("y", &log, 1.0f);
    Probe* z = Probe::make("z", &log, 1.0f);
    y->onStep = [&] {
        // Clearing the hook makes it act once, so the second frame shows undisturbed stepping.
        y->onStep = nullptr;
        // Removing x moves y from index 1 to 0 and z from 2 to 1. Unless the walk steps back as
        // well, it would go on at index 2 and miss z in this frame.
        manager->removeAction(x);
    };
    manager->addAction(x, target, false);
    manager->addAction(y, target, false);
    manager->addAction(z, target, false);
    step(0.1f);
    step(0.1f);
    EXPECT_EQ(log, Names({"|", "x.update", "y.update", "z.update", "|", "y.update", "z.update"}));
}

TEST_F(ActionManagerTest, ActionAddedToTheSteppedNodeRunsInTheSameFrame) {
    GENode* target = node();
    Probe* first = Probe::make("first", &log, 1.0f);
    Probe* added = Probe::make("added", &log, 1.0f);
    first->onStep = [&] {
        first->onStep = nullptr;
        manager->addAction(added, target, false);
    };
    manager->addAction(first, target, false);
    step(0.5f);
    EXPECT_EQ(log, Names({"|", "first.update", "added.update"}));
    // The frame's dt was 0.5, but this is the action's first step, so it gets 0.
    EXPECT_EQ(added->updates, Floats({0.0f}));
}

TEST_F(ActionManagerTest, ActionAddedToANewNodeRunsInTheSameUpdate) {
    GENode* a = node();
    GENode* b = node();
    Probe* first = Probe::make("first", &log, 1.0f);
    Probe* added = Probe::make("added", &log, 1.0f);
    first->onStep = [&] {
        first->onStep = nullptr;
        // b has no entry yet. The new one goes behind a's, where the running walk still reaches
        // it.
        manager->addAction(added, b, false);
    };
    manager->addAction(first, a, false);
    step(0.5f);
    EXPECT_EQ(log, Names({"|", "first.update", "added.update"}));
}

TEST_F(ActionManagerTest, RemovingAnotherNodesActionsTable) {
    struct Case {
        const char* name;
        bool removeAll; // all of the other node's actions, or only its first
        Names expected;
    };
    const std::vector<Case> cases = {
        {"remove all of a later node", true, {"|", "first.update", "third.update"}},
        {"remove one action of a later node", false, {"|", "first.update", "other2.update", "third.update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rows share one log and one manager, so each starts with an empty log and removes
        // its actions at the end; otherwise probes of the first row would also write into the
        // second.
        log.clear();
        GENode* a = node();
        GENode* b = node();
        GENode* d = node();
        const unsigned int count = b->retainCount();
        Probe* first = Probe::make("first", &log, 1.0f);
        Probe* other1 = Probe::make("other1", &log, 1.0f);
        Probe* other2 = Probe::make("other2", &log, 1.0f);
        Probe* third = Probe::make("third", &log, 1.0f);
        first->onStep = [&, removeAll = c.removeAll] {
            first->onStep = nullptr;
            if (removeAll) {
                manager->removeAllActionsFromTarget(b);
                EXPECT_EQ(b->retainCount(), count); // deleted at once: it is not being stepped
            } else {
                // Here b's entry survives with other2 in it, which must still run when the walk
                // gets there.
                manager->removeAction(other1);
            }
        };
        manager->addAction(first, a, false);
        manager->addAction(other1, b, false);
        manager->addAction(other2, b, false);
        manager->addAction(third, d, false);
        step(0.1f);
        EXPECT_EQ(log, c.expected);
        manager->removeAllActionsFromTarget(a);
        manager->removeAllActionsFromTarget(b);
        manager->removeAllActionsFromTarget(d);
    }
}

TEST_F(ActionManagerTest, TargetFreedAtTheEndOfItsTurnMayClearTheNextEntry) {
    // `first` is held only by the manager; its action clears it, so the entry is deleted at the end of
    // its turn and the node freed. The node's destructor then clears `second`, the entry the walk goes
    // on with.
    bool firstDestroyed = false;
    bool secondDestroyed = false;
    WatchedNode* first = new WatchedNode(&firstDestroyed);
    WatchedNode* second = new WatchedNode(&secondDestroyed);
    Probe* clearing = Probe::make("clearing", &log, 1.0f);
    Probe* next = Probe::make("next", &log, 1.0f);
    clearing->onStep = [&] { manager->removeAllActionsFromTarget(first); };
    first->onDestroy = [&] { manager->removeAllActionsFromTarget(second); };
    manager->addAction(clearing, first, false);
    manager->addAction(next, second, false);
    // The entries hold their own references, so after these two calls the manager alone keeps the
    // nodes alive.
    first->release();
    second->release();

    step(0.1f);
    EXPECT_TRUE(firstDestroyed);
    EXPECT_TRUE(secondDestroyed);
    step(0.1f);
    // "next" still gets its update in the first frame, and the bare second "|" shows that no entry
    // is left after it.
    EXPECT_EQ(log, Names({"|", "clearing.update", "next.update", "|"}));
}

TEST_F(ActionManagerTest, NodeForwardsRunStopAndPause) {
    GENode* target = node();
    Probe* probe = Probe::make("p", &log, 1.0f);
    probe->setTag(3);
    GEActionManager* shared = GEDirector::sharedDirector()->getActionManager();
    EXPECT_EQ(target->getActionManager(), shared);

    // A node that is not running starts its actions paused; entering resumes them.
    target->runAction(probe);
    EXPECT_EQ(target->numberOfRunningActions(), 1u);
    // Updated directly because step() drives the fixture's manager, not the director's.
    shared->update(0.1f);
    EXPECT_TRUE(probe->updates.empty());
    target->onEnter();
    shared->update(0.1f);
    EXPECT_EQ(probe->updates.size(), 1u);
    target->onExit();
    shared->update(0.1f);
    // Still one update: onExit has paused the action, so this frame did not reach it.
    EXPECT_EQ(probe->updates.size(), 1u);

    EXPECT_EQ(target->getActionByTag(3), probe);
    target->stopActionByTag(3);
    EXPECT_EQ(target->numberOfRunningActions(), 0u);

    // Moving to another manager drops the node's actions from the old one.
    target->runAction(Probe::make("q", &log, 1.0f));
    target->setActionManager(manager);
    EXPECT_EQ(shared->numberOfRunningActionsInTarget(target), 0u);
    target->runAction(Probe::make("r", &log, 1.0f));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), 1u);
    // Cleanup acts on the manager the node uses now, which since the switch is the fixture's.
    target->cleanup();
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), 0u);
}

} // namespace
