/*
 * Exercises GEString's readings, construction, equality and copying, plus the free functions
 * geStringToInt and geDecodeUtf8. The string tests share a fixture that purges the pool manager
 * after each of them, while the decoder test handles plain bytes and needs no fixture. Tables of
 * cases run in loops, each row under a trace that names it when a check fails.
 */
#include "base/GEAutoreleasePool.h"
#include "base/GEInteger.h"
#include "base/GEString.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using ge::GEString;

namespace {

class GEStringTest : public ::testing::Test {
protected:
    // Strings made by createWithData are autoreleased and the tests never release them, so the
    // pools have to be emptied here.
    void TearDown() override { ge::GEPoolManager::purgePoolManager(); }
};

} // namespace

TEST_F(GEStringTest, NumericAndBooleanReadings) {
    struct Case {
        const char* text;
        int intValue;
        float floatValue;
        bool boolValue;
    };
    // Only the empty text, "0" and "false" in exactly that case read as false; "00" is true
    // although its integer is 0. Numbers come from the leading part that parses: "1e3" is 1 as an
    // integer, which stops at the 'e', but 1000 as a float. Integers out of range clamp to INT_MAX
    // or INT_MIN.
    const Case cases[] = {
        {"", 0, 0.0f, false},
        {"0", 0, 0.0f, false},
        {"false", 0, 0.0f, false},
        {"False", 0, 0.0f, true},
        {"FALSE", 0, 0.0f, true},
        {"00", 0, 0.0f, true},
        {"42abc", 42, 42.0f, true},
        {"  -7", -7, -7.0f, true},
        {"3.75", 3, 3.75f, true},
        {"1e3", 1, 1000.0f, true},
        {"abc", 0, 0.0f, true},
        {"99999999999", INT_MAX, 99999999999.0f, true},
        {"-99999999999", INT_MIN, -99999999999.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        GEString s(c.text);
        EXPECT_EQ(s.intValue(), c.intValue);
        EXPECT_FLOAT_EQ(s.floatValue(), c.floatValue);
        EXPECT_EQ(s.boolValue(), c.boolValue);
        EXPECT_EQ(ge::geStringToInt(c.text), c.intValue);
    }
    // Null stays out of the table because the trace message appends c.text to a std::string, which
    // needs a non-null pointer.
    EXPECT_EQ(ge::geStringToInt(nullptr), 0);
}

TEST_F(GEStringTest, DataIsReadAsZeroTerminatedText) {
    const unsigned char withZero[] = {'a', 'b', 0, 'c', 'd'};
    GEString* s = GEString::createWithData(withZero, sizeof(withZero));
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->getCString(), "ab");
    EXPECT_EQ(s->length(), 2u);
    EXPECT_EQ(s->getAutoreleaseCount(), 1u);

    // No terminator in the buffer: exactly `length` bytes are read (ASan checks the bound).
    std::unique_ptr<unsigned char[]> exact(new unsigned char[3]{'x', 'y', 'z'});
    EXPECT_EQ(GEString::createWithData(exact.get(), 3)->getString(), "xyz");
    // Zero length with a valid pointer still gives an object holding empty text, whereas a null
    // buffer gives no object at all.
    EXPECT_EQ(GEString::createWithData(exact.get(), 0)->getString(), "");

    EXPECT_EQ(GEString::createWithData(nullptr, 4), nullptr);
}

TEST_F(GEStringTest, EqualityComparesBytesAndCopiesAreOwnedByTheCaller) {
    GEString a("same");
    GEString b("same");
    GEString c("other");
    ge::GEInteger notAString(0);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_FALSE(a.isEqual(&notAString));
    EXPECT_FALSE(a.isEqual(nullptr));

    const unsigned char bytes[] = {'a', 0, 'b'};
    // The explicit length 3 keeps the inner zero. A comparison that stopped at the terminator
    // would see "a" on both sides and wrongly report them equal.
    GEString withZero(std::string(reinterpret_cast<const char*>(bytes), 3));
    EXPECT_FALSE(withZero.isEqual(GEString::create("a")));

    ge::GEObject* copy = a.copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &a);
    EXPECT_TRUE(copy->isEqual(&a));
    // One reference and no pending autorelease mean that the caller must release the copy itself,
    // as happens below.
    EXPECT_EQ(copy->retainCount(), 1u);
    EXPECT_EQ(copy->getAutoreleaseCount(), 0u);
    EXPECT_NE(copy->getID(), a.getID());
    copy->release();

    EXPECT_STREQ(GEString(static_cast<const char*>(nullptr)).getCString(), "");
}

TEST(GEDecodeUtf8, DecodesOneSequenceAndRefusesMalformedOnes) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
        uint32_t codepoint; // when valid
        size_t advance;
    };
    // The position moves on failure too, so a decoding loop cannot stall. A bad first byte, a cut
    // sequence or a bad continuation moves it by 1, which leaves the 'A' after \xe9 to be read
    // next; a complete sequence with a forbidden value is skipped whole, by 2, 3 or 4. For a valid
    // one, c3 a9 gives (0x03 << 6) | 0x29 = 0xE9.
    const Case cases[] = {
        {"ASCII", "A!", true, 0x41, 1},
        {"two bytes", "\xc3\xa9", true, 0xE9, 2},
        {"three bytes", "\xe9\x9b\xaa", true, 0x96EA, 3},
        {"four bytes", "\xf0\x9f\x90\x89", true, 0x1F409, 4},
        {"lone continuation byte", "\x80x", false, 0, 1},
        {"byte that begins nothing", "\xff", false, 0, 1},
        {"cut by the end", "\xe9\x9b", false, 0, 1},
        {"bad continuation", "\xe9\x41\x41", false, 0, 1},
        {"overlong", "\xc0\x80", false, 0, 2},
        {"surrogate", "\xed\xa0\x80", false, 0, 3},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t at = 0;
        uint32_t codepoint = 0;
        const bool valid =
            ge::geDecodeUtf8(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), at, codepoint);
        EXPECT_EQ(valid, c.valid);
        EXPECT_EQ(at, c.advance);
        if (c.valid) {
            EXPECT_EQ(codepoint, c.codepoint);
        }
    }
}
