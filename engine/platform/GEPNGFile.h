#pragma once
// Writes 8-bit RGBA pictures as PNG files with libpng: the host's screenshots and the content tools'
// generated pictures. The same pixels always give the same bytes (no time stamp or text chunk).

#include <string>
#include <vector>

namespace ge {

// Writes `rows` (top row first, each width × 4 bytes of straight RGBA) to `path`. False, logged, on
// any failure; a partly written file is removed.
bool writePNGFile(const std::string& path, int width, int height, const std::vector<const unsigned char*>& rows);

// The same for a contiguous buffer of height rows of width × 4 bytes, top row first.
bool writePNGFile(const std::string& path, int width, int height, const unsigned char* rgba);

} // namespace ge
