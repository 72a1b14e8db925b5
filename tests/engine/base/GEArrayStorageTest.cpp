/*
 * Exercises the low-level array functions that work on plain structs: ge::geArray, which retains
 * what it stores, and ge::geCArray, which stores bare pointers. The tests read `num`, `max` and
 * `arr` directly, so they pin the growth steps as well as the contents. Tracked objects add their
 * name to a shared journal when destroyed, which shows when the last reference went and in what
 * order.
 */
#include "base/GEArrayStorage.h"

#include "TrackedObject.h"

#include <gtest/gtest.h>

using testsupport::TrackedObject;

namespace {

class GEArrayStorageTest : public ::testing::Test {
protected:
    TrackedObject* make(const char* name) { return new TrackedObject(&journal, name); }

    std::vector<std::string> names(ge::geArray* arr) {
        std::vector<std::string> result;
        for (unsigned int i = 0; i < arr->num; ++i) {
            result.push_back(static_cast<TrackedObject*>(arr->arr[i])->name());
        }
        return result;
    }

    // Has to outlive the objects from make(), which hold its address and write to it when
    // destroyed.
    std::vector<std::string> journal;
};

} // namespace

TEST_F(GEArrayStorageTest, CapacityStartsAtOneAndDoublesAsObjectsArrive) {
    ge::geArray* arr = ge::geArrayNew(0);
    ASSERT_NE(arr, nullptr);
    // A requested capacity of 0 is raised to 1, since doubling 0 would never grow.
    EXPECT_EQ(arr->max, 1u);
    std::vector<unsigned int> capacities;
    std::vector<TrackedObject*> objects;
    for (int i = 0; i < 5; ++i) {
        objects.push_back(make("o"));
        ge::geArrayAppendObjectWithResize(arr, objects.back());
        capacities.push_back(arr->max);
    }
    // The array grows only when full: the third append finds 2 of 2 slots used and doubles to 4,
    // the fourth fits, the fifth doubles to 8.
    EXPECT_EQ(capacities, (std::vector<unsigned int>{1, 2, 4, 4, 8}));
    EXPECT_EQ(objects[0]->retainCount(), 2u);

    ASSERT_TRUE(ge::geArrayEnsureExtraCapacity(arr, 20));
    // 5 held plus 20 extra need 25 slots; doubling from 8 passes 16 and stops at 32.
    EXPECT_EQ(arr->max, 32u);
    EXPECT_EQ(arr->num, 5u);

    for (TrackedObject* o : objects) {
        o->release();
    }
    EXPECT_TRUE(journal.empty());
    ge::geArrayFree(arr);
    // The call nulls the caller's own pointer, which is why it can be repeated below.
    EXPECT_EQ(arr, nullptr);
    EXPECT_EQ(journal.size(), 5u);
    ge::geArrayFree(arr); // null is ignored
}

TEST_F(GEArrayStorageTest, InsertRemoveAndLookupKeepOrderAndReferences) {
    ge::geArray* arr = ge::geArrayNew(2);
    TrackedObject* a = make("a");
    TrackedObject* b = make("b");
    TrackedObject* c = make("c");
    ge::geArrayAppendObject(arr, a);
    ge::geArrayAppendObject(arr, c);
    // The two appends filled the capacity of 2, so this insert has to grow the array to 4, the
    // capacity still seen at the end.
    ge::geArrayInsertObjectAtIndex(arr, b, 1);
    ge::geArrayInsertObjectAtIndex(arr, a, 3); // index == count appends
    EXPECT_EQ(names(arr), (std::vector<std::string>{"a", "b", "c", "a"}));
    // One reference is the test's own, plus one for each of the two slots holding `a`.
    EXPECT_EQ(a->retainCount(), 3u);

    testing::internal::CaptureStdout();
    ge::geArrayInsertObjectAtIndex(arr, b, 9);
    // Index 4 equals the count: valid for an insert, out of range for a removal.
    ge::geArrayRemoveObjectAtIndex(arr, 4);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("refused"), std::string::npos);
    EXPECT_EQ(arr->num, 4u);
    EXPECT_EQ(b->retainCount(), 2u);

    EXPECT_EQ(ge::geArrayGetIndexOfObject(arr, c), 2u);
    EXPECT_EQ(ge::geArrayGetIndexOfObject(arr, a), 0u);

    // Only the first occurrence goes; without release the caller takes over the reference.
    ge::geArrayRemoveObject(arr, a, false);
    EXPECT_EQ(names(arr), (std::vector<std::string>{"b", "c", "a"}));
    // The slot is gone but its reference is not: the test now holds two and the remaining slot
    // one.
    EXPECT_EQ(a->retainCount(), 3u);
    a->release();
    ge::geArrayRemoveObjectAtIndex(arr, 0);
    EXPECT_EQ(b->retainCount(), 1u);
    EXPECT_FALSE(ge::geArrayContainsObject(arr, b));
    // Not found is the largest 32-bit unsigned value, because 0 is a real index.
    EXPECT_EQ(ge::geArrayGetIndexOfObject(arr, b), 4294967295u);

    a->release();
    b->release();
    c->release();
    EXPECT_EQ(journal, std::vector<std::string>{"b"});
    ge::geArrayRemoveAllObjects(arr);
    // Released from the last to the first.
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(arr->num, 0u);
    // Emptying keeps the storage for reuse.
    EXPECT_EQ(arr->max, 4u);
    ge::geArrayFree(arr);
}

TEST(GeCArray, KeepsAFreeSlotAfterEveryAppendAndRemovesFirstOccurrence) {
    ge::geCArray* arr = ge::geCArrayNew(1);
    int values[3] = {0, 1, 2};
    ge::geCArrayAppendValueWithResize(arr, &values[0]);
    // Growth comes after the append here: as soon as `num` reaches `max` the capacity doubles, so
    // 1, 2, 3 and 4 values give 2, 4, 4 and 8.
    EXPECT_EQ(arr->max, 2u);
    ge::geCArrayAppendValueWithResize(arr, &values[1]);
    EXPECT_EQ(arr->max, 4u);
    ge::geCArrayAppendValueWithResize(arr, &values[0]);
    ge::geCArrayAppendValueWithResize(arr, &values[2]);
    EXPECT_EQ(arr->num, 4u);
    EXPECT_EQ(arr->max, 8u);

    // This pointer stands at indexes 0 and 2; only the first goes and the later values shift down
    // in order.
    ge::geCArrayRemoveValue(arr, &values[0]);
    ASSERT_EQ(arr->num, 3u);
    EXPECT_EQ(arr->arr[0], &values[1]);
    EXPECT_EQ(arr->arr[1], &values[0]);
    EXPECT_EQ(arr->arr[2], &values[2]);
    EXPECT_TRUE(ge::geCArrayContainsValue(arr, &values[2]));
    ge::geCArrayRemoveValue(arr, &values[2]);
    ge::geCArrayRemoveValue(arr, &values[2]); // absent: nothing
    EXPECT_EQ(arr->num, 2u);
    EXPECT_FALSE(ge::geCArrayContainsValue(arr, &values[2]));

    ge::geCArrayRemoveAllValues(arr);
    EXPECT_EQ(arr->num, 0u);
    ge::geCArrayFree(arr);
}
