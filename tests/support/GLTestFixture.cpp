#include "GLTestFixture.h"

#include "platform/GEViewShell.h"
#include "render/GEGLStateCache.h"

#include <SDL.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace testsupport {

namespace {

// The one window and context of the process, made by the first GL test and kept until the process ends:
// destroying SDL's last GL window unloads the GL driver, and LeakSanitizer could then no longer match
// Mesa's own leaks to the driver entries of lsan.supp.
struct SharedContext {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string error;
    bool tried = false;
};

SharedContext& shared() {
    static SharedContext s;
    return s;
}

bool openSharedContext() {
    SharedContext& s = shared();
    if (s.tried) {
        return s.context != nullptr;
    }
    s.tried = true;
    // ctest sets SDL_VIDEODRIVER=offscreen; a test binary started by hand gets the same driver.
    if (!std::getenv("SDL_VIDEODRIVER")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    // Mesa's helper threads (llvmpipe workers, the shader disk cache writer) would still run when
    // LeakSanitizer stops the process at exit; a binary started by hand gets ctest's settings.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        s.error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    // The same context the game's window asks for.
    ge::GEViewShell::requestGLContextAttributes();
    s.window = SDL_CreateWindow("vexhold-test", 0, 0, GLTestFixture::kWidth, GLTestFixture::kHeight,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!s.window) {
        s.error = std::string("SDL window: ") + SDL_GetError();
        return false;
    }
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) {
        s.error = std::string("GL ES 2 context: ") + SDL_GetError();
        return false;
    }
    return true;
}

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
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

::testing::AssertionResult pixelNear(const RGBA& actual, const RGBA& expected, int tolerance) {
    auto near = [tolerance](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= tolerance; };
    if (near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b) &&
        near(actual.a, expected.a)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel " << actual << " is not within " << tolerance << " of " << expected;
}

void GLTestFixture::SetUp() {
    ASSERT_TRUE(openSharedContext()) << shared().error;
    ASSERT_EQ(SDL_GL_MakeCurrent(shared().window, shared().context), 0) << SDL_GetError();
    glViewport(0, 0, kWidth, kHeight);
    ge::geGLInvalidateStateCache();
    takeGLErrors();
}

void GLTestFixture::clear(float r, float g, float b, float a) {
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

RGBA GLTestFixture::readPixel(int x, int y) {
    RGBA p;
    glFinish();
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

std::vector<RGBA> GLTestFixture::readRect(int x, int y, int w, int h) {
    std::vector<RGBA> pixels(static_cast<size_t>(w > 0 ? w : 0) * static_cast<size_t>(h > 0 ? h : 0));
    if (pixels.empty()) {
        return pixels;
    }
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
        names << " " << glErrorName(e) << " (0x" << std::hex << e << std::dec << ")";
    }
    return ::testing::AssertionFailure() << "pending GL errors:" << names.str();
}

} // namespace testsupport
