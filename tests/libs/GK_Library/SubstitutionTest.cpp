/*
 * Checks the byte substitution codec: its output with no table set, and that decoding undoes
 * encoding once one is. The codec keeps the table between calls, so the first test holds only
 * while nothing in the process has called initSubstitutionTable.
 */
#include "Substitution.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A non-identity permutation: i -> 255 - i rotated by 3.
std::vector<unsigned char> testTable() {
    std::vector<unsigned char> table(256);
    for (int i = 0; i < 256; ++i) {
        // Index 0 gives 258 & 0xff = 2 and index 3 gives 255. No value from 0 to 255 repeats,
        // which is what makes the mapping reversible.
        table[i] = static_cast<unsigned char>((255 - i + 3) & 0xff);
    }
    return table;
}

TEST(Substitution, EveryByteMapsToZeroBeforeTheTableIsSet) {
    std::vector<unsigned char> bytes = {1, 2, 255, 0};
    std::vector<unsigned char> out(4, 9);
    EXPECT_EQ(GK::substituteEncode(bytes.data(), out.data(), bytes.size()), 1);
    EXPECT_EQ(out, std::vector<unsigned char>(4, 0));
    out.assign(4, 9);
    EXPECT_EQ(GK::substituteDecode(bytes.data(), out.data(), bytes.size()), 1);
    EXPECT_EQ(out, std::vector<unsigned char>(4, 0));
}

TEST(Substitution, EncodeThenDecodeRestoresEveryByteInPlaceOrNot) {
    std::vector<unsigned char> table = testTable();
    GK::initSubstitutionTable(table.data());
    table.assign(256, 0); // the codec keeps its own copy

    std::vector<unsigned char> plain(1000);
    for (size_t i = 0; i < plain.size(); ++i) {
        // The factor 7 is odd, so 256 consecutive indices give 256 different bytes and the 1000
        // bytes use the whole table.
        plain[i] = static_cast<unsigned char>(i * 7 + 3);
    }
    std::vector<unsigned char> stored(plain.size());
    EXPECT_EQ(GK::substituteEncode(plain.data(), stored.data(), plain.size()), 1);
    EXPECT_NE(stored, plain);
    // plain[0] is 3, which the table maps to 255.
    EXPECT_EQ(stored[0], static_cast<unsigned char>(255 - 3 + 3));

    std::vector<unsigned char> decoded(plain.size());
    GK::substituteDecode(stored.data(), decoded.data(), stored.size());
    EXPECT_EQ(decoded, plain);

    std::vector<unsigned char> inPlace = stored;
    GK::substituteDecode(inPlace.data(), inPlace.data(), inPlace.size());
    EXPECT_EQ(inPlace, decoded);

    std::vector<unsigned char> untouched = {5, 6};
    EXPECT_EQ(GK::substituteDecode(untouched.data(), untouched.data(), 0), 1);
    EXPECT_EQ(untouched, (std::vector<unsigned char>{5, 6}));
}

} // namespace
