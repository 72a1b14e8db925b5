#pragma once
// The asset byte-substitution codec: assets and save records are stored with every byte mapped
// through a fixed permutation of the 256 byte values. The game hands its table in at launch; the
// codec keeps a copy and its inverse. Before initialisation every byte maps to 0.

#include <cstddef>

namespace GK {

// Copies the 256-byte table (plain byte -> stored byte) and builds its inverse. The table must be a
// permutation of the byte values.
void initSubstitutionTable(const unsigned char* table);

// destination[i] = table[source[i]] for i below length; source and destination may be the same
// buffer. Always returns 1.
int substituteEncode(const unsigned char* source, unsigned char* destination, size_t length);
// destination[i] = inverse[source[i]]; decoding in place is allowed. Always returns 1.
int substituteDecode(const unsigned char* source, unsigned char* destination, size_t length);

} // namespace GK
