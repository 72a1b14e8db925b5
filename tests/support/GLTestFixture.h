#pragma once
// The headless GL fixture of every rendering test: the process's offscreen window with its OpenGL ES 2
// context of 800 x 480 pixels (harness/OffscreenContext.h), made current before each test; the window
// and the context live until the process ends.

#include "OffscreenContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

namespace testsupport {

// One pixel as glReadPixels gives it (GL_RGBA, GL_UNSIGNED_BYTE).
struct RGBA {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const RGBA& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const RGBA& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& out, const RGBA& p);

// Whether every channel of `actual` lies within `tolerance` of `expected`: for counting pixels.
bool pixelWithin(const RGBA& actual, const RGBA& expected, int tolerance = 2);
// Success when every channel of `actual` lies within `tolerance` of `expected`; the message shows both.
::testing::AssertionResult pixelNear(const RGBA& actual, const RGBA& expected, int tolerance = 2);

// Frames that nobody reads back need not be rasterized: a played test spends most of its time there.
// drawConfined runs a frame's drawing (the scene is visited and every GL call made, as in any frame)
// with the drawing confined to one pixel, which leaves the framebuffer stale; redrawIfConfined then
// draws the running scene again in full, without moving the clock, before pixels are read.
void drawConfined(const std::function<void()>& drawFrame);
void redrawIfConfined();

class GLTestFixture : public ::testing::Test {
public:
    static constexpr int kWidth = harness::kOffscreenWidth;
    static constexpr int kHeight = harness::kOffscreenHeight;

protected:
    // Makes the shared context current, sets the viewport to the whole surface, forgets the engine's GL
    // state cache (so no test inherits another's cached state) and drops any stale GL error.
    void SetUp() override;

    // Clears the colour and depth buffers to the given colour.
    void clear(float r, float g, float b, float a = 1.0f);
    // Finishes drawing (a confined frame drawn again in full) and reads one pixel; (0, 0) is the
    // bottom-left corner, as in GL.
    RGBA readPixel(int x, int y);
    // Reads a rectangle, rows bottom-up as GL stores them: pixel (x + i, y + j) is at j * w + i.
    std::vector<RGBA> readRect(int x, int y, int w, int h);
    // Returns every pending GL error (empty when there is none) and clears them.
    static std::vector<GLenum> takeGLErrors();
    // Success when no GL error is pending; the message names the errors.
    static ::testing::AssertionResult noGLError();
};

} // namespace testsupport
