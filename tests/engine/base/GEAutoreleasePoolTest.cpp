/*
 * Pins the contract of the autorelease pools: autorelease hands one reference to the current pool,
 * and emptying the pool gives back each reference once. GEPoolManager is a shared singleton that
 * keeps the pools as a stack, so the fixture purges it after each test. The tests cover objects
 * deleted while they still wait, nested pools, and destructors that delete or autorelease other
 * objects while a pool is being emptied. A journal of destroyed objects serves as the evidence.
 */
#include "base/GEAutoreleasePool.h"

#include "TrackedObject.h"

#include <gtest/gtest.h>

using ge::GEPoolManager;
using testsupport::TrackedObject;

namespace {

class GEAutoreleasePoolTest : public ::testing::Test {
protected:
    // Without this, a pool left over from one test would break the check that a new manager starts
    // with no pool.
    void TearDown() override { GEPoolManager::purgePoolManager(); }

    // What the main loop does after every drawn frame.
    static void endFrame() { GEPoolManager::sharedPoolManager()->pop(); }

    std::vector<std::string> journal;
};

} // namespace

TEST_F(GEAutoreleasePoolTest, EndOfFrameReleasesOncePerAutorelease) {
    struct Case {
        const char* name;
        int retainsBefore;  // extra owners before autoreleasing
        int autoreleases;   // autorelease calls during the frame
        int retainsAfter;   // owners gained after autoreleasing
        bool deleteInFrame; // deleted directly before the frame ends
        bool destroyed;     // expected gone after the frame
        unsigned int count; // expected count when it survives
    };
    // The references left after the frame are 1 + retainsBefore + retainsAfter - autoreleases. For
    // the object held once more that is 1 + 2 + 0 - 2 = 1, so it survives; for the one nobody else
    // holds it is 1 + 1 + 0 - 2 = 0. A direct delete ignores the count.
    const Case cases[] = {
        {"autoreleased and unowned", 0, 1, 0, false, true, 0},
        {"retained once during the frame", 0, 1, 1, false, false, 1},
        {"autoreleased twice, nobody else holds it", 1, 2, 0, false, true, 0},
        {"autoreleased twice, held once more", 2, 2, 0, false, false, 1},
        {"deleted before the frame ends", 0, 1, 0, true, true, 0},
        {"autoreleased twice, then deleted", 1, 2, 0, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so that the journal's size tells about this object alone.
        journal.clear();
        auto* obj = new TrackedObject(&journal, c.name);
        for (int i = 0; i < c.retainsBefore; ++i) {
            obj->retain();
        }
        const unsigned int countBefore = obj->retainCount();
        for (int i = 0; i < c.autoreleases; ++i) {
            EXPECT_EQ(obj->autorelease(), obj);
        }
        // Autoreleasing hands over a reference without changing the count.
        EXPECT_EQ(obj->retainCount(), countBefore);
        EXPECT_EQ(obj->getAutoreleaseCount(), static_cast<unsigned int>(c.autoreleases));
        // The pool keeps one entry per call, so the same object autoreleased twice stands in it
        // twice. The count also shows that the previous case left nothing behind.
        EXPECT_EQ(GEPoolManager::sharedPoolManager()->getCurrentPool()->count(),
                  static_cast<unsigned int>(c.autoreleases));
        for (int i = 0; i < c.retainsAfter; ++i) {
            obj->retain();
        }
        if (c.deleteInFrame) {
            // The destructor has to take out all of the object's entries, both of them in the last
            // case; otherwise the end of the frame would release freed memory.
            delete obj;
            EXPECT_EQ(GEPoolManager::sharedPoolManager()->getCurrentPool()->count(), 0u);
            EXPECT_EQ(journal.size(), 1u);
        }
        endFrame();
        // For an object deleted in the frame the journal already had one entry, and a second would
        // mean it was destroyed twice.
        EXPECT_EQ(journal.size(), c.destroyed ? 1u : 0u);
        if (!c.destroyed) {
            EXPECT_EQ(obj->retainCount(), c.count);
            EXPECT_EQ(obj->getAutoreleaseCount(), 0u);
            // Gives back the references the pool did not own, which destroys the survivor before
            // the next case.
            for (unsigned int i = 0; i < c.count; ++i) {
                obj->release();
            }
            EXPECT_EQ(journal.size(), 1u);
        }
    }
}

TEST_F(GEAutoreleasePoolTest, ReleasesInReverseOrderOfAutoreleasing) {
    for (const char* name : {"a", "b", "c"}) {
        (new TrackedObject(&journal, name))->autorelease();
    }
    // The pool is emptied from its end, so the object autoreleased last goes first.
    endFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(GEAutoreleasePoolTest, FirstAutoreleaseCreatesAPoolAndSinglePoolIsNeverPopped) {
    GEPoolManager* manager = GEPoolManager::sharedPoolManager();
    // Asking for the manager creates it without a pool; the first autorelease adds one.
    EXPECT_EQ(manager->getCurrentPool(), nullptr);
    manager->pop(); // no pool yet: nothing happens
    EXPECT_EQ(manager->getPoolCount(), 0u);

    (new TrackedObject(&journal, "first"))->autorelease();
    ASSERT_NE(manager->getCurrentPool(), nullptr);
    ge::GEAutoreleasePool* pool = manager->getCurrentPool();
    EXPECT_EQ(manager->getPoolCount(), 1u);

    endFrame();
    EXPECT_EQ(journal, std::vector<std::string>{"first"});
    // With one pool on the stack, pop empties it but keeps the same object, so the pointer stays
    // valid for the next frame.
    EXPECT_EQ(manager->getCurrentPool(), pool);
    EXPECT_EQ(manager->getPoolCount(), 1u);

    (new TrackedObject(&journal, "second"))->autorelease();
    EXPECT_EQ(pool->count(), 1u);
    endFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "second"}));
}

TEST_F(GEAutoreleasePoolTest, PopDropsTheTopPoolAndReturnsToTheOneBelow) {
    GEPoolManager* manager = GEPoolManager::sharedPoolManager();
    manager->push();
    ge::GEAutoreleasePool* bottom = manager->getCurrentPool();
    (new TrackedObject(&journal, "outer"))->autorelease();

    manager->push();
    EXPECT_NE(manager->getCurrentPool(), bottom);
    (new TrackedObject(&journal, "inner"))->autorelease();
    // Autorelease reaches only the top pool, so the bottom one still holds just "outer".
    EXPECT_EQ(bottom->count(), 1u);

    // With two pools on the stack, the top one is emptied and removed, and its neighbour below
    // becomes current.
    manager->pop();
    EXPECT_EQ(journal, std::vector<std::string>{"inner"});
    EXPECT_EQ(manager->getCurrentPool(), bottom);
    EXPECT_EQ(manager->getPoolCount(), 1u);

    // Now the bottom pool is alone, so it is emptied and stays.
    manager->pop();
    EXPECT_EQ(journal, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(GEAutoreleasePoolTest, DeletingAnObjectTakesItOutOfAPoolBelowTheCurrentOne) {
    GEPoolManager* manager = GEPoolManager::sharedPoolManager();
    manager->push();
    ge::GEAutoreleasePool* bottom = manager->getCurrentPool();
    auto* obj = new TrackedObject(&journal, "early");
    obj->autorelease();
    // Makes an empty pool current, so the destructor must search further down than the top pool to
    // find the entry.
    manager->push();
    delete obj;
    // A leftover entry would make the second pop below release an object that no longer exists.
    EXPECT_EQ(bottom->count(), 0u);
    manager->pop();
    manager->pop();
    EXPECT_EQ(journal, std::vector<std::string>{"early"});
}

TEST_F(GEAutoreleasePoolTest, DestructorsRunningDuringTheClearDoNotReenterIt) {
    auto* first = new TrackedObject(&journal, "first");
    first->autorelease();
    auto* victim = new TrackedObject(&journal, "victim");
    // Brings the count to 2: one reference for the pool, one for the killer.
    victim->retain(); // the killer below owns this reference
    victim->autorelease();
    auto* killer = new TrackedObject(&journal, "killer");
    killer->autorelease();

    // Released first (last in): deletes an object that still waits in the pool, and autoreleases a
    // fresh one while the pool is being emptied.
    killer->onDestroy = [&] {
        delete victim;
        (new TrackedObject(&journal, "late"))->autorelease();
    };
    // By the time a destructor runs, the pool no longer counts the object as standing in it.
    std::vector<unsigned int> countsAtDestruction;
    first->onDestroy = [&] { countsAtDestruction.push_back(first->getAutoreleaseCount()); };

    // The clear starts with the killer. Its callback runs before it logs its own name, so "victim"
    // comes ahead of "killer". The pool then holds `first` and the new object on top, so "late"
    // goes before "first".
    endFrame();
    // Every object is gone exactly once (ASan reports any second release of freed memory).
    EXPECT_EQ(journal, (std::vector<std::string>{"victim", "killer", "late", "first"}));
    EXPECT_EQ(countsAtDestruction, std::vector<unsigned int>{0u});
    // The object added during the clear was released by that same clear, not kept for the next
    // frame.
    EXPECT_EQ(GEPoolManager::sharedPoolManager()->getCurrentPool()->count(), 0u);
}

TEST_F(GEAutoreleasePoolTest, PurgeReleasesPendingObjectsAndANewManagerFollows) {
    auto* kept = new TrackedObject(&journal, "kept");
    kept->retain();
    kept->autorelease();
    (new TrackedObject(&journal, "pending"))->autorelease();
    GEPoolManager::purgePoolManager();
    EXPECT_EQ(journal, std::vector<std::string>{"pending"});
    // Purging gives back only the pool's reference; the one from the extra retain remains.
    EXPECT_EQ(kept->retainCount(), 1u);
    EXPECT_EQ(kept->getAutoreleaseCount(), 0u);

    // Hands the test's last reference to a pool of the new manager, so the next end of frame
    // destroys the object.
    kept->autorelease();
    EXPECT_EQ(GEPoolManager::sharedPoolManager()->getCurrentPool()->count(), 1u);
    endFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"pending", "kept"}));
}
