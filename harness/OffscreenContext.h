#pragma once
// The one hidden window with an OpenGL ES 2 context of a process that draws without a screen (tests,
// fuzz targets, benchmarks): 800 x 480 pixels on SDL's "offscreen" driver (Mesa llvmpipe) unless a video
// driver is already chosen, with the context every window of the engine asks for. Opened on first use
// and made current; the process owns both until it ends and nothing closes them (destroying SDL's last
// GL window unloads the GL driver, and LeakSanitizer could then no longer match Mesa's own leaks to the
// driver entries of its suppressions).

#include <SDL.h>

#include <string>

namespace harness {

constexpr int kOffscreenWidth = 800;
constexpr int kOffscreenHeight = 480;

// Opens the window and context on the first call and makes the context current on every call. False
// when either cannot be made (or was not made on an earlier call), with the reason in *error.
bool openOffscreenContext(std::string* error = nullptr);

// The window and context once opened; null before, or when opening failed.
SDL_Window* offscreenWindow();
SDL_GLContext offscreenContext();

} // namespace harness
