/*
 * Prepares the shared offscreen context for each rendering test and reads its pixels and errors
 * back. Drawing a frame confined to one pixel sets a flag, and the next pixel read sees it and
 * draws the running scene again in full. Reading through the fixture is therefore what makes the
 * framebuffer current after a confined frame.
 */
#include "GLTestFixture.h"

#include "OffscreenContext.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "render/GEGLStateCache.h"
#include "render/GEMatrixStack.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace testsupport {

namespace {

const char* glErrorName(GLenum e) {
    switch (e) {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default:
        return "unknown GL error";
    }
}

} // namespace

std::ostream& operator<<(std::ostream& out, const RGBA& p) {
    // Without the casts the stream would print the 8-bit channels as characters.
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

bool pixelWithin(const RGBA& actual, const RGBA& expected, int tolerance) {
    // Compares in either direction and includes the limit: with a tolerance of 2, 250 matches 252
    // but not 253.
    auto near = [tolerance](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= tolerance; };
    return near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b) &&
           near(actual.a, expected.a);
}

::testing::AssertionResult pixelNear(const RGBA& actual, const RGBA& expected, int tolerance) {
    if (pixelWithin(actual, expected, tolerance)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel " << actual << " is not within " << tolerance << " of " << expected;
}

void GLTestFixture::SetUp() {
    std::string error;
    // A fatal failure here leaves SetUp, and googletest then skips the test body, so no GL call
    // runs without a context.
    ASSERT_TRUE(harness::openOffscreenContext(&error)) << error;
    glViewport(0, 0, kWidth, kHeight);
    ge::geGLInvalidateStateCache();
    takeGLErrors();
}

void GLTestFixture::clear(float r, float g, float b, float a) {
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

namespace {

// Whether the framebuffer is stale because the last frame was confined. One flag serves the
// process, like the context.
bool lastFrameConfined = false;

} // namespace

void drawConfined(const std::function<void()>& drawFrame) {
    // The scissor limits glClear as well as drawing, so the rest of the surface keeps its old
    // content.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    drawFrame();
    glDisable(GL_SCISSOR_TEST);
    lastFrameConfined = true;
}

void redrawIfConfined() {
    if (!lastFrameConfined) {
        return;
    }
    // Cleared before the scene is looked up, so with no running scene the next read does not try
    // again.
    lastFrameConfined = false;
    ge::GEScene* scene = ge::GEDirector::sharedDirector()->getRunningScene();
    if (scene == nullptr) {
        return;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The visit works on a pushed copy, so the matrix on top of the stack is the same afterwards.
    ge::kmGLPushMatrix();
    scene->visit();
    ge::kmGLPopMatrix();
}

RGBA GLTestFixture::readPixel(int x, int y) {
    redrawIfConfined();
    RGBA p;
    glFinish();
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

std::vector<RGBA> GLTestFixture::readRect(int x, int y, int w, int h) {
    // A negative width or height counts as 0, and an empty rectangle returns before any redraw or
    // GL call.
    std::vector<RGBA> pixels(static_cast<size_t>(w > 0 ? w : 0) * static_cast<size_t>(h > 0 ? h : 0));
    if (pixels.empty()) {
        return pixels;
    }
    redrawIfConfined();
    glFinish();
    // RGBA rows are a multiple of 4 bytes, so the default pack alignment of 4 fits them.
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<GLenum> GLTestFixture::takeGLErrors() {
    std::vector<GLenum> errors;
    // GL keeps at most one flag per error kind; the bound only guards against a lost context.
    for (int i = 0; i < 16; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) {
            break;
        }
        errors.push_back(e);
    }
    return errors;
}

::testing::AssertionResult GLTestFixture::noGLError() {
    std::vector<GLenum> errors = takeGLErrors();
    if (errors.empty()) {
        return ::testing::AssertionSuccess();
    }
    std::ostringstream names;
    for (GLenum e : errors) {
        // std::hex stays set on a stream, so std::dec puts it back after each code.
        names << " " << glErrorName(e) << " (0x" << std::hex << e << std::dec << ")";
    }
    return ::testing::AssertionFailure() << "pending GL errors:" << names.str();
}

} // namespace testsupport
