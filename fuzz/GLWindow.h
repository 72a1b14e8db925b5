#pragma once
// Fuzz entries whose readers make textures: a small offscreen GL window, opened on first use and kept
// for the life of the process.

#include "platform/GEViewShell.h"

#include <SDL.h>

#include <memory>

namespace fuzzsupport {

inline void openGLWindow() {
    static std::unique_ptr<ge::GEViewShell> shell = [] {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || SDL_GL_LoadLibrary(nullptr) != 0) {
            return std::unique_ptr<ge::GEViewShell>();
        }
        return ge::GEViewShell::open(800, 480, "fuzz");
    }();
}

} // namespace fuzzsupport
