/*
 * Covers the base of the counted objects: ids, retain and release, identity, and the helpers that
 * wrap creation. The tracked objects write their name into a journal when they are destroyed, so
 * the journal shows whether and how often an object was freed. The creation test also uses the
 * pool manager, because a successful object belongs to the pool frame that was current when it was
 * made.
 */
#include "base/GEAutoreleasePool.h"
#include "base/GEObject.h"

#include "TrackedObject.h"

#include <gtest/gtest.h>

#include <functional>

using testsupport::TrackedObject;

// Each test case runs in its own process, so the id counter starts afresh here.
TEST(GEObject, IdsStartAtOneAndAreSharedByEveryClass) {
    std::vector<std::string> journal;
    ge::GEObject* first = new ge::GEObject();
    TrackedObject* second = new TrackedObject(&journal, "second");
    ge::GEObject* third = new ge::GEObject();
    EXPECT_EQ(first->getID(), 1u);
    EXPECT_EQ(second->getID(), 2u);
    EXPECT_EQ(third->getID(), 3u);

    // Ids are never reused, even after the object holding one is gone.
    first->release();
    ge::GEObject* fourth = new ge::GEObject();
    EXPECT_EQ(fourth->getID(), 4u);
    fourth->release();
    second->release();
    third->release();
}

TEST(GEObject, ReleaseFreesAtZeroAndRetainKeepsAlive) {
    std::vector<std::string> journal;
    auto* obj = new TrackedObject(&journal, "a");
    EXPECT_EQ(obj->retainCount(), 1u);
    obj->retain();
    obj->retain();
    EXPECT_EQ(obj->retainCount(), 3u);
    obj->release();
    obj->release();
    // Two retains need two releases; the third release gives up the reference from new and
    // destroys the object.
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(obj->retainCount(), 1u);
    obj->release();
    EXPECT_EQ(journal, std::vector<std::string>{"a"});
}

TEST(GEObject, EqualityIsIdentityAndBaseCannotBeCopied) {
    ge::GEObject a;
    ge::GEObject b;
    EXPECT_TRUE(a.isEqual(&a));
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(nullptr));
    // The base class offers no copy of itself, so callers get null unless a derived class supplies
    // one.
    EXPECT_EQ(a.copy(), nullptr);
    ge::GEZone zone;
    EXPECT_EQ(a.copyWithZone(&zone), nullptr);
}

TEST(GEObject, CreateHelpersAutoreleaseAReadyObjectAndFreeARefusedOneOnce) {
    struct Case {
        const char* what;
        // Takes the journal as an argument because the loop makes a new one for each case.
        std::function<TrackedObject*(std::vector<std::string>*)> create;
        bool initialised;
    };
    const Case cases[] = {
        {"init succeeded",
         [](std::vector<std::string>* j) { return ge::finishCreate(new TrackedObject(j, "obj"), true); }, true},
        {"init failed",
         [](std::vector<std::string>* j) { return ge::finishCreate(new TrackedObject(j, "obj"), false); }, false},
        {"no init step", [](std::vector<std::string>* j) { return ge::createAutoreleased<TrackedObject>(j, "obj"); },
         true},
    };
    ge::GEPoolManager* pools = ge::GEPoolManager::sharedPoolManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> journal;
        // Opens a frame of its own, so that the pop below ends exactly this object's stay in the
        // pool.
        pools->push();
        TrackedObject* obj = c.create(&journal);
        if (c.initialised) {
            ASSERT_NE(obj, nullptr);
            EXPECT_EQ(obj->name(), "obj");
            EXPECT_EQ(obj->retainCount(), 1u);
            // The count of 1 is the pool's to release; a caller that wants the object beyond the
            // frame must retain it.
            EXPECT_EQ(obj->getAutoreleaseCount(), 1u);
            EXPECT_TRUE(journal.empty()) << "alive until its frame ends";
        } else {
            EXPECT_EQ(obj, nullptr);
            EXPECT_EQ(journal, std::vector<std::string>{"obj"}) << "freed at once";
        }
        pools->pop();
        // For the refused object this catches a second free: had it also been put in the pool, the
        // pop would release it again.
        EXPECT_EQ(journal, std::vector<std::string>{"obj"}) << "freed exactly once";
    }
    ge::GEPoolManager::purgePoolManager();
}
