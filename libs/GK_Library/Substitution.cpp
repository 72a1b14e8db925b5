/*
 * Maps bytes through two 256-entry lookup tables: one call fills both, then encoding indexes the
 * first and decoding the second.
 */
#include "Substitution.h"

namespace GK {

namespace {

unsigned char g_forward[256];
unsigned char g_inverse[256];

} // namespace

void initSubstitutionTable(const unsigned char* table) {
    if (table == nullptr) {
        return;
    }
    for (int i = 0; i < 256; ++i) {
        g_forward[i] = table[i];
        // The roles swap: table[3] = 200 makes g_inverse[200] = 3. A repeated value would
        // overwrite an earlier entry.
        g_inverse[table[i]] = static_cast<unsigned char>(i);
    }
}

int substituteEncode(const unsigned char* source, unsigned char* destination, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        destination[i] = g_forward[source[i]];
    }
    return 1;
}

int substituteDecode(const unsigned char* source, unsigned char* destination, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        destination[i] = g_inverse[source[i]];
    }
    return 1;
}

} // namespace GK
