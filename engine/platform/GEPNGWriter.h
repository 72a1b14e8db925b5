#pragma once
// The engine's one PNG encoder: writes 8-bit RGBA pixels held in memory to a file (the host's screenshot,
// render textures saved to disk). The caller keeps the pixels; nothing is retained.

#include <string>

namespace ge {

// Writes width × height RGBA pixels, tightly packed rows, as a PNG file at `path`. With
// `bottomRowFirst` the first row in memory is the picture's bottom one (as glReadPixels gives it).
// False (logged, and no file left behind) for a bad size, a file that cannot be written or an encoder
// failure.
bool geWritePNG(const std::string& path, int width, int height, const unsigned char* rgba, bool bottomRowFirst);

} // namespace ge
