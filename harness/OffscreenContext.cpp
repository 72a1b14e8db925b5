#include "OffscreenContext.h"

#include "platform/GEViewShell.h"

#include <cstdlib>

namespace harness {

namespace {

struct Offscreen {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string error;
    bool tried = false;
};

Offscreen& offscreen() {
    static Offscreen s;
    return s;
}

bool open(Offscreen& s) {
    // ctest sets SDL_VIDEODRIVER=offscreen; a program started by hand gets the same driver.
    if (!std::getenv("SDL_VIDEODRIVER")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    // Mesa's helper threads (llvmpipe workers, the shader disk cache writer) would still run when
    // LeakSanitizer stops the process at exit; a program started by hand gets ctest's settings.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        s.error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    ge::GEViewShell::requestGLContextAttributes();
    s.window = SDL_CreateWindow("vexhold-offscreen", 0, 0, kOffscreenWidth, kOffscreenHeight,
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

} // namespace

bool openOffscreenContext(std::string* error) {
    Offscreen& s = offscreen();
    if (!s.tried) {
        s.tried = true;
        open(s);
    }
    if (s.context != nullptr && SDL_GL_MakeCurrent(s.window, s.context) != 0) {
        s.error = std::string("make current: ") + SDL_GetError();
        if (error != nullptr) {
            *error = s.error;
        }
        return false;
    }
    if (s.context == nullptr && error != nullptr) {
        *error = s.error;
    }
    return s.context != nullptr;
}

SDL_Window* offscreenWindow() {
    return offscreen().context != nullptr ? offscreen().window : nullptr;
}

SDL_GLContext offscreenContext() {
    return offscreen().context;
}

} // namespace harness
