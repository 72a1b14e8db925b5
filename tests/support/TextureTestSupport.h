#pragma once
// Helpers of the texture tests: draw a texture pixel for pixel through its own program, read an RGBA
// texture back through a framebuffer, and build PVR version-2 files in memory.

#include "GLTestFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ge {
class GETexture2D;
}

namespace texturetest {

// Draws the texture unscaled, with nearest filtering and blending off, its bottom-left corner at
// (x, y) of the fixture's surface; texture row 0 (t = 0) lands on surface row y.
void drawTexture(ge::GETexture2D* texture, int x, int y);

// Reads level 0 of a colour-renderable texture (RGBA or RGB, unsigned bytes) through a framebuffer;
// row 0 of the result is texture row 0. Leaves the default framebuffer bound.
std::vector<testsupport::RGBA> readTexture(GLuint name, int width, int height);

// A PVR version-2 file: the 52-byte header and `levels` as its level data.
std::string pvrFile(uint32_t width, uint32_t height, uint32_t pixelType, const std::string& levels,
                    uint32_t alphaMask = 0xFF);
// The same with a header data length that differs from the data that follows.
std::string pvrFileWithLength(uint32_t width, uint32_t height, uint32_t pixelType, uint32_t dataLength,
                              const std::string& levels);

} // namespace texturetest
