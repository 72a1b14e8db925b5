#pragma once
// The asset codec: the 256-entry byte-substitution table with which assets and save records are
// stored, and the file-data hook that undoes it on every file the engine reads. The application hands
// the table to GK::initSubstitutionTable and installs decodeAssetData at launch; the asset tool
// (tools/assetcodec) encodes content with the same table.

#include <cstddef>

namespace GK {

// Plain byte value -> stored byte value; a fixed permutation of the 256 byte values.
const unsigned char* getAssetSubstitutionTable();

// The file-data hook: decodes the whole buffer in place and returns it; the size does not change.
unsigned char* decodeAssetData(const char* path, unsigned char* data, unsigned long* size);

// Encode / decode `length` bytes with the table, without relying on the table the launch installed
// (destination may be the source). For the game's own stored files, such as the save slots.
void encodeAssetBytes(const unsigned char* source, unsigned char* destination, size_t length);
void decodeAssetBytes(const unsigned char* source, unsigned char* destination, size_t length);

} // namespace GK
