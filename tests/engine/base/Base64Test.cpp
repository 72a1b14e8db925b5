/*
 * Checks ge::base64Decode against fixed texts and against a small encoder written here. The tests
 * call it through one helper, which turns the raw buffer and returned length into a std::string
 * and frees the buffer. Fixed cases cover padding, skipped whitespace and input that must yield
 * nothing; the round trip covers all 256 byte values.
 */
#include "base/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string decode(const std::string& text, unsigned int* length = nullptr) {
    // Starts as a non-null dummy, so a null after the call shows that the decoder itself cleared
    // the pointer.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    unsigned int got = ge::base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<unsigned int>(text.size()), &out);
    if (length) {
        *length = got;
    }
    // The buffer is handed out exactly when something decoded.
    EXPECT_EQ(got == 0, out == nullptr);
    std::string bytes(reinterpret_cast<const char*>(out), got);
    // The caller owns the buffer; for a null pointer delete[] does nothing.
    delete[] out;
    return bytes;
}

// A plain reference encoder, so the decoder is checked against every byte value.
std::string encode(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes fill 24 bits, read back as four 6-bit indexes. "Ma" gives 0x4D6100, so
        // indexes 19, 22 and 4, then one "=": "TWE=".
        unsigned int group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (i + 2 < bytes.size()) {
            group |= static_cast<unsigned char>(bytes[i + 2]);
        }
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += i + 1 < bytes.size() ? alphabet[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
    }
    return text;
}

} // namespace

TEST(Base64, DecodesGroupsPaddingAndUnpaddedTails) {
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWE", "Ma"},            // three characters without padding give two bytes
        {"TQ", "M"},              // two characters without padding give one byte
        {"TWFu\nTWFu", "ManMan"}, // a line break is skipped
        {" TW\r\nFu\t", "Man"},   // so are blanks
        {"TWFuTQ==TWFu", "ManM"}, // decoding stops at the first "="
        {"SGVsbG8sIFdvcmxkIQ==", "Hello, World!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(decode(c.input), c.expected);
    }
}

TEST(Base64, ASingleLeftoverCharacterIsAnErrorAndNothingIsHandedOut) {
    // In "TWFuT" the first four characters are a valid group, yet the leftover one voids the whole
    // result.
    const char* cases[] = {"Q=", "T", "TWFuT", "TWFuT==", "", "===", "\n\n"};
    for (const char* input : cases) {
        SCOPED_TRACE(input);
        unsigned int length = 99;
        EXPECT_EQ(decode(input, &length), "");
        EXPECT_EQ(length, 0u);
    }
}

TEST(Base64, EveryByteValueSurvivesEncodeAndDecode) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    // The lengths leave remainders 1, 0 and 2 modulo 3, so the encoded texts end in two, no and
    // one "=".
    for (size_t cut : {256u, 255u, 254u}) {
        SCOPED_TRACE(cut);
        std::string part = bytes.substr(0, cut);
        EXPECT_EQ(decode(encode(part)), part);
    }
}
