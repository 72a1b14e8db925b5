/*
 * Checks ge::GEArray as a reference-counted container: it holds one reference per stored element,
 * leaves itself unchanged on bad indexes, and copies deeply. Arrays from the `create` functions
 * belong to the autorelease pool, while those made with `new` or `copy` are released by the test.
 * A journal of destroyed objects lets the tests assert both that an element died and in which
 * order.
 */
#include "base/GEArray.h"
#include "base/GEAutoreleasePool.h"

#include "TrackedObject.h"

#include <gtest/gtest.h>

using ge::GEArray;
using testsupport::TrackedObject;

namespace {

class GEArrayTest : public ::testing::Test {
protected:
    // Runs while `journal` still exists, so pooled arrays that still own elements can destroy them
    // without writing to a dead vector.
    void TearDown() override { ge::GEPoolManager::purgePoolManager(); }

    // A copyable object yields a copy whose name gains an apostrophe; one that is not copyable is
    // skipped by a deep copy.
    TrackedObject* make(const char* name, bool copyable = false) { return new TrackedObject(&journal, name, copyable); }

    static std::vector<std::string> names(GEArray* array) {
        std::vector<std::string> result;
        for (unsigned int i = 0; i < array->count(); ++i) {
            result.push_back(static_cast<TrackedObject*>(array->objectAtIndex(i))->name());
        }
        return result;
    }

    std::vector<std::string> journal;
};

} // namespace

TEST_F(GEArrayTest, CreateFromAListStopsAtTheFirstNull) {
    TrackedObject* a = make("a");
    TrackedObject* b = make("b");
    // The `a` behind the null is never reached; had it been added, the count of `a` below would be
    // 3 instead of 2.
    GEArray* array = GEArray::create(a, b, nullptr, a);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(names(array), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(a->retainCount(), 2u);
    EXPECT_EQ(array->getAutoreleaseCount(), 1u);

    // A list that starts with null gives no array at all, not an empty one.
    EXPECT_EQ(GEArray::create(static_cast<ge::GEObject*>(nullptr), a), nullptr);

    // Empties the pool, which held the only reference to the array, so the array goes and gives
    // back its references.
    ge::GEPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(a->retainCount(), 1u);
    a->release();
    b->release();
}

TEST_F(GEArrayTest, ReplaceReleasesTheReplacedElementOnce) {
    TrackedObject* a = make("a");
    TrackedObject* b = make("b");
    TrackedObject* x = make("x");
    auto* array = new GEArray();
    array->addObject(a);
    array->addObject(b);
    // Leaves the array as sole owner, so that dropping an element destroys it visibly.
    a->release();
    b->release();

    // Even with false as the last argument the old element is released: `a` is destroyed during
    // this call.
    array->replaceObjectAtIndex(0, x, false);
    EXPECT_EQ(names(array), (std::vector<std::string>{"x", "b"}));
    EXPECT_EQ(journal, std::vector<std::string>{"a"});
    EXPECT_EQ(x->retainCount(), 2u);
    x->release();

    array->release();
    // The array held x, b and releases from the back, hence b before x.
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "x"}));
}

TEST_F(GEArrayTest, LookupsAndBadIndexesAreSafe) {
    TrackedObject* a = make("a");
    TrackedObject* absent = make("absent");
    auto* array = new GEArray();
    array->addObject(a);
    EXPECT_EQ(array->indexOfObject(absent), 4294967295u);
    EXPECT_FALSE(array->containsObject(absent));
    EXPECT_TRUE(array->containsObject(a));
    EXPECT_EQ(array->lastObject(), a);

    testing::internal::CaptureStdout();
    // With one element, index 1 is already out of range for reading and replacing, and 3 lies
    // beyond the end for inserting.
    EXPECT_EQ(array->objectAtIndex(1), nullptr);
    array->removeObjectAtIndex(5);
    array->insertObject(absent, 3);
    array->replaceObjectAtIndex(1, absent);
    array->addObject(nullptr);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("GEArray: index 1 beyond count 1"), std::string::npos) << log;
    EXPECT_EQ(array->count(), 1u);
    // The refused insert and replace must not have retained the object, or it would leak.
    EXPECT_EQ(absent->retainCount(), 1u);

    array->insertObject(absent, 0);
    EXPECT_EQ(names(array), (std::vector<std::string>{"absent", "a"}));
    array->removeObject(absent);
    EXPECT_EQ(absent->retainCount(), 1u);

    array->release();
    a->release();
    absent->release();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "absent"}));
}

TEST_F(GEArrayTest, InitDropsTheElementsAndRemoveAllGoesFromTheBack) {
    auto* array = new GEArray();
    for (const char* name : {"a", "b", "c"}) {
        TrackedObject* o = make(name);
        array->addObject(o);
        o->release();
    }
    // Three elements need more than 2 slots, and doubling gives 4.
    EXPECT_EQ(array->capacity(), 4u);
    // Initialising an array already in use first releases its elements; the requested capacity of
    // 0 becomes 1.
    array->initWithCapacity(0);
    EXPECT_EQ(journal, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(array->count(), 0u);
    EXPECT_EQ(array->capacity(), 1u);
    array->release();
}

TEST_F(GEArrayTest, DeepCopyCopiesElementsAndLeavesOutWhatCannotBeCopied) {
    auto* array = new GEArray();
    TrackedObject* first = make("first", true);
    TrackedObject* fixed = make("fixed", false);
    TrackedObject* last = make("last", true);
    for (TrackedObject* o : {first, fixed, last}) {
        array->addObject(o);
        o->release();
    }

    testing::internal::CaptureStdout();
    auto* copy = static_cast<GEArray*>(array->copy());
    std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(log.find("cannot be copied"), std::string::npos) << log;
    EXPECT_EQ(names(copy), (std::vector<std::string>{"first'", "last'"}));
    EXPECT_EQ(copy->retainCount(), 1u);
    // Room is made for the source's three elements before copying, so the skipped one leaves a
    // spare slot.
    EXPECT_EQ(copy->capacity(), 3u);
    // The copies belong to the new array alone.
    EXPECT_EQ(copy->objectAtIndex(0)->retainCount(), 1u);
    // Only the source array owns the original; copying took no reference to it.
    EXPECT_EQ(first->retainCount(), 1u);

    copy->release();
    EXPECT_EQ(journal, (std::vector<std::string>{"last'", "first'"}));
    array->release();

    // An empty array copies to an empty array of capacity 1.
    GEArray* empty = GEArray::createWithArray(GEArray::createWithCapacity(7));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count(), 0u);
    // The source had room for 7, but the copy is sized by the source's count of 0, raised to 1.
    EXPECT_EQ(empty->capacity(), 1u);
    EXPECT_EQ(empty->getAutoreleaseCount(), 1u);
}
