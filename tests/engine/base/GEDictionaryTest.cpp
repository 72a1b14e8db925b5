/*
 * Tests ge::GEDictionary, a map that keeps its entries in insertion order and retains its values.
 * Keys are strings or integers, one kind at a time, and the choice opens again once the dictionary
 * is emptied. The fixture makes a new dictionary per test and fills it with objects nobody else
 * owns, so a value that is replaced or removed appears in the journal at once. Lookups that fail,
 * deep copies and refused input are covered as well.
 */
#include "base/GEArray.h"
#include "base/GEAutoreleasePool.h"
#include "base/GEDictionary.h"
#include "base/GEInteger.h"
#include "base/GEString.h"

#include "TrackedObject.h"

#include <gtest/gtest.h>

using ge::GEDictionary;
using testsupport::TrackedObject;

namespace {

class GEDictionaryTest : public ::testing::Test {
protected:
    void SetUp() override { dict = new GEDictionary(); }
    void TearDown() override {
        // The dictionary goes here rather than later because its values write to `journal` as they
        // die.
        if (dict) {
            dict->release();
        }
        // Releases the temporaries that the tests got from the `create` functions.
        ge::GEPoolManager::purgePoolManager();
    }

    // A fresh object owned by the dictionary only.
    TrackedObject* put(const std::string& key, const char* name, bool copyable = false) {
        auto* obj = new TrackedObject(&journal, name, copyable);
        dict->setObject(obj, key);
        // From here on the returned pointer is borrowed: it is valid only as long as the
        // dictionary, or an extra retain by the test, keeps the object alive.
        obj->release();
        return obj;
    }

    // Follows the links between elements instead of calling allKeys(), so the order itself is
    // tested. Integer keys are turned into text, so both kinds of dictionary compare against a
    // list of strings.
    static std::vector<std::string> keysInOrder(GEDictionary* d) {
        std::vector<std::string> keys;
        for (ge::GEDictElement* e = d->firstElement(); e; e = e->next()) {
            keys.push_back(d->getDictType() == GEDictionary::kDictInt ? std::to_string(e->getIntKey())
                                                                      : e->getStrKey());
        }
        return keys;
    }

    GEDictionary* dict = nullptr;
    std::vector<std::string> journal;
};

} // namespace

TEST_F(GEDictionaryTest, ReplacingAValueMovesItsKeyToTheEndAndReleasesTheOldValue) {
    put("a", "a1");
    TrackedObject* b = put("b", "b1");
    put("c", "c1");
    EXPECT_EQ(keysInOrder(dict), (std::vector<std::string>{"a", "b", "c"}));

    // The same object again: no extra reference, no move.
    dict->setObject(b, "b");
    EXPECT_EQ(b->retainCount(), 1u);
    EXPECT_EQ(keysInOrder(dict), (std::vector<std::string>{"a", "b", "c"}));

    // While the old value is released, the dictionary already holds the new one.
    std::string seenDuringRelease;
    TrackedObject* a1 = static_cast<TrackedObject*>(dict->objectForKey("a"));
    a1->onDestroy = [&] { seenDuringRelease = static_cast<TrackedObject*>(dict->objectForKey("a"))->name(); };
    // The old value is released only after the new one is in place: the callback of `a1` looks up
    // "a" in the middle of this call and must find `a2`.
    TrackedObject* a2 = put("a", "a2");
    EXPECT_EQ(journal, std::vector<std::string>{"a1"});
    EXPECT_EQ(seenDuringRelease, "a2");
    EXPECT_EQ(a2->retainCount(), 1u);
    EXPECT_EQ(keysInOrder(dict), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(dict->count(), 3u);

    // Keeps `b` alive past its removal, so that its count can still be read.
    b->retain();
    dict->removeObjectForKey("b");
    EXPECT_EQ(b->retainCount(), 1u);
    EXPECT_EQ(dict->objectForKey("b"), nullptr);
    EXPECT_EQ(keysInOrder(dict), (std::vector<std::string>{"c", "a"}));
    dict->removeObjectForKey("missing");
    EXPECT_EQ(dict->count(), 2u);
    b->release();
    EXPECT_EQ(journal, (std::vector<std::string>{"a1", "b1"}));

    // Emptied in insertion order.
    journal.clear();
    // Entries go from first to last, the reverse of how GEArray empties itself.
    dict->removeAllObjects();
    EXPECT_EQ(journal, (std::vector<std::string>{"c1", "a2"}));
    EXPECT_EQ(dict->count(), 0u);
    EXPECT_EQ(dict->firstElement(), nullptr);
}

TEST_F(GEDictionaryTest, LongKeysAreKeptWhole) {
    // Both keys are 300 characters long and share their last 256. A dictionary that kept only
    // those would merge the two entries and would also answer to `tail`.
    const std::string tail(256, 't');
    const std::string first = std::string(44, 'x') + tail;
    const std::string second = std::string(44, 'y') + tail;
    TrackedObject* one = put(first, "one");
    TrackedObject* two = put(second, "two");
    EXPECT_EQ(dict->count(), 2u);
    EXPECT_EQ(dict->objectForKey(first), one);
    EXPECT_EQ(dict->objectForKey(second), two);
    EXPECT_EQ(dict->objectForKey(tail), nullptr);
    EXPECT_EQ(keysInOrder(dict), (std::vector<std::string>{first, second}));
    EXPECT_TRUE(journal.empty());
}

TEST_F(GEDictionaryTest, ValueForKeyNeverGivesNull) {
    // With no entry yet, the kind of key is still open, and a lookup must cope with that.
    EXPECT_EQ(dict->objectForKey("anything"), nullptr); // no key ever set
    dict->setObject(ge::GEString::create("12"), "number");
    dict->setObject(ge::GEInteger::create(5), "boxed");
    put("", "empty key");

    EXPECT_EQ(dict->valueForKey("number")->intValue(), 12);
    // A missing key gives a new autoreleased string object, so callers can chain calls such as
    // intValue() without a null check.
    ge::GEString* missing = dict->valueForKey("missing");
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing->getCString(), "");
    EXPECT_EQ(missing->getAutoreleaseCount(), 1u);

    testing::internal::CaptureStdout();
    // The stored integer 5 is not converted to text; the caller gets the same substitute as for a
    // missing key, plus a message in the log.
    ge::GEString* notAString = dict->valueForKey("boxed");
    std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(notAString, nullptr);
    EXPECT_STREQ(notAString->getCString(), "");
    EXPECT_NE(log.find("not a string"), std::string::npos) << log;

    EXPECT_EQ(static_cast<TrackedObject*>(dict->objectForKey(""))->name(), "empty key");
}

TEST_F(GEDictionaryTest, IntegerKeysAndOneKindOfKeyPerDictionary) {
    auto* ints = GEDictionary::create();
    ints->setObject(ge::GEInteger::create(10), 7);
    ints->setObject(ge::GEInteger::create(20), -3);
    ints->setObject(ge::GEInteger::create(30), 0);
    EXPECT_EQ(static_cast<ge::GEInteger*>(ints->objectForKey(-3))->getValue(), 20);
    EXPECT_EQ(ints->objectForKey(8), nullptr);
    // The integer key 7 exists, but a string lookup does not match it.
    EXPECT_EQ(ints->objectForKey("7"), nullptr);

    testing::internal::CaptureStdout();
    // The first insert fixed the kind of key to integers, so this one is turned away and the count
    // stays at 3.
    ints->setObject(ge::GEInteger::create(40), "7");
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("string key refused"), std::string::npos) << log;
    EXPECT_EQ(ints->count(), 3u);

    // Replacing the value moves the key to the end: 7, -3, 0 becomes -3, 0, 7.
    ints->setObject(ge::GEInteger::create(11), 7);
    EXPECT_EQ(keysInOrder(ints), (std::vector<std::string>{"-3", "0", "7"}));
    // The keys come back boxed as GEInteger objects, in the same order as the entries.
    ge::GEArray* keys = ints->allKeys();
    ASSERT_EQ(keys->count(), 3u);
    EXPECT_EQ(static_cast<ge::GEInteger*>(keys->objectAtIndex(2))->getValue(), 7);

    ints->removeObjectForKey(-3);
    ints->removeObjectForKey(99);
    EXPECT_EQ(keysInOrder(ints), (std::vector<std::string>{"0", "7"}));

    // Once empty, the dictionary may take the other kind of key.
    ints->removeAllObjects();
    ints->setObject(ge::GEInteger::create(1), "now a string");
    EXPECT_EQ(ints->getDictType(), GEDictionary::kDictStr);
    EXPECT_NE(ints->objectForKey("now a string"), nullptr);
}

TEST_F(GEDictionaryTest, DeepCopyKeepsOrderAndLeavesOutWhatCannotBeCopied) {
    put("first", "first", true);
    put("fixed", "fixed", false);
    put("last", "last", true);
    testing::internal::CaptureStdout();
    // The caller owns the copy and releases it below; it is not left to the pool.
    auto* copy = static_cast<GEDictionary*>(dict->copy());
    std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(log.find("cannot be copied"), std::string::npos) << log;
    EXPECT_EQ(keysInOrder(copy), (std::vector<std::string>{"first", "last"}));
    auto* firstCopy = static_cast<TrackedObject*>(copy->objectForKey("first"));
    // The apostrophe shows that the value was copied and not shared; the key stays as it was.
    EXPECT_EQ(firstCopy->name(), "first'");
    EXPECT_EQ(firstCopy->retainCount(), 1u);
    EXPECT_EQ(copy->retainCount(), 1u);

    ge::GEArray* keys = copy->allKeys();
    // The entry without a copyable value is missing altogether, key included, so "last" moves up
    // to index 1.
    ASSERT_EQ(keys->count(), 2u);
    EXPECT_STREQ(static_cast<ge::GEString*>(keys->objectAtIndex(1))->getCString(), "last");

    copy->release();
    // Only the copies have died; the originals still belong to `dict`.
    EXPECT_EQ(journal, (std::vector<std::string>{"first'", "last'"}));
}

TEST_F(GEDictionaryTest, NullValuesAreRefused) {
    testing::internal::CaptureStdout();
    // Null is refused for both kinds of key, and neither call leaves an entry.
    dict->setObject(nullptr, "k");
    dict->setObject(nullptr, 3);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("null object"), std::string::npos);
    EXPECT_EQ(dict->count(), 0u);
}
