/*
 * Tests the set of counted objects: one entry and one reference per object, however often it is
 * added. The journal of the tracked objects shows when the last owner lets go.
 */
#include "base/GEAutoreleasePool.h"
#include "base/GESet.h"

#include "TrackedObject.h"

#include <gtest/gtest.h>

#include <algorithm>

using ge::GESet;
using testsupport::TrackedObject;

TEST(GESet, HoldsEachObjectOnceWithOneReference) {
    std::vector<std::string> journal;
    auto* touch = new TrackedObject(&journal, "touch");
    auto* set = new GESet();
    set->addObject(touch);
    set->addObject(touch);
    set->addObject(nullptr);
    EXPECT_EQ(set->count(), 1u);
    // One reference from new and one from the set; the second add must not retain again.
    EXPECT_EQ(touch->retainCount(), 2u);
    EXPECT_TRUE(set->containsObject(touch));
    EXPECT_EQ(set->anyObject(), touch);

    set->release();
    EXPECT_EQ(touch->retainCount(), 1u);
    touch->release();
    EXPECT_EQ(journal, std::vector<std::string>{"touch"});
}

TEST(GESet, CopiesRetainAgainAndRemovalReleases) {
    std::vector<std::string> journal;
    std::vector<TrackedObject*> objects;
    auto* set = new GESet();
    for (const char* name : {"a", "b", "c"}) {
        objects.push_back(new TrackedObject(&journal, name));
        set->addObject(objects.back());
        // From here on the set is the only owner, so the counts below come from sets alone.
        objects.back()->release();
    }
    // Walked in ascending pointer order.
    std::vector<ge::GEObject*> walked(set->begin(), set->end());
    // std::less orders unrelated pointers reliably, which the built-in operator does not promise.
    EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end(), std::less<ge::GEObject*>()));
    EXPECT_EQ(walked.size(), 3u);

    GESet* copy = set->copy();
    GESet* mutableCopy = set->mutableCopy();
    EXPECT_EQ(copy->count(), 3u);
    EXPECT_EQ(copy->retainCount(), 1u);
    EXPECT_NE(copy->getID(), set->getID());
    // One reference each for the set and its two copies.
    EXPECT_EQ(objects[0]->retainCount(), 3u);

    set->removeObject(objects[1]);
    set->removeObject(objects[1]); // no longer there: nothing
    // Only the original set gave up its reference; the copies are independent.
    EXPECT_EQ(objects[1]->retainCount(), 2u);
    EXPECT_FALSE(set->containsObject(objects[1]));
    EXPECT_TRUE(copy->containsObject(objects[1]));

    set->release();
    mutableCopy->release();
    // The remaining copy still keeps all three alive, including the one removed from the original.
    EXPECT_TRUE(journal.empty());
    copy->release();
    EXPECT_EQ(journal.size(), 3u);
}
