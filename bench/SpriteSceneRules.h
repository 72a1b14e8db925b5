#pragma once
// The sprite scene that sprites_scene (our engine) and sprites_loop (a hand-written GL ES 2 loop) both
// draw, so that the two differ only in how they draw: N sprites of one SIZE x SIZE texture in an 800 x
// 480 window, each starting at a seeded random place with a random velocity and spin, moving and
// turning every frame and bouncing at the window's edges; 30 warm-up frames, then FRAMES timed frames.

#include <GLES2/gl2.h>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace spritescene {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kWarmUpFrames = 30;
constexpr float kFrameTime = 1.0f / 60.0f;
// The colour of every texel: orange, partly transparent, premultiplied by its alpha as every decoded
// picture of the game is (and as the peers' hand-written loops blend it, with GL_ONE).
constexpr unsigned char kTexel[4] = {200, 100, 0, 200};

struct Options {
    int sprites = 1000;
    int size = 32;
    int frames = 200;
};

// "N SIZE FRAMES", each optional; false (with the usage printed) for a value that is not a positive number.
inline bool parseOptions(int argc, char** argv, Options& options) {
    int* fields[] = {&options.sprites, &options.size, &options.frames};
    for (int i = 1; i < argc && i <= 3; ++i) {
        *fields[i - 1] = std::atoi(argv[i]);
        if (*fields[i - 1] <= 0) {
            std::fprintf(stderr, "usage: %s [SPRITES [SIZE [FRAMES]]]\n", argv[0]);
            return false;
        }
    }
    return true;
}

// One sprite: position, velocity (pixels per second), rotation and spin (degrees, counter-clockwise).
struct Mover {
    float x, y, vx, vy, rotation, spin;
};

// The same seeded start in every program.
inline std::vector<Mover> startingMovers(int count) {
    std::vector<Mover> movers(count);
    std::srand(1);
    for (Mover& m : movers) {
        m.x = static_cast<float>(std::rand() % kWidth);
        m.y = static_cast<float>(std::rand() % kHeight);
        m.vx = static_cast<float>(std::rand() % 200 - 100);
        m.vy = static_cast<float>(std::rand() % 200 - 100);
        m.rotation = 0.0f;
        m.spin = static_cast<float>(std::rand() % 360 - 180);
    }
    return movers;
}

// One frame of motion.
inline void step(Mover& m) {
    m.x += m.vx * kFrameTime;
    m.y += m.vy * kFrameTime;
    m.rotation += m.spin * kFrameTime;
    if (m.x < 0 || m.x > kWidth) {
        m.vx = -m.vx;
    }
    if (m.y < 0 || m.y > kHeight) {
        m.vy = -m.vy;
    }
}

// Opens a frame: the timing starts (after the warm-up frames' drawing is done) at the first timed
// frame, and the window's events are handled as any program must.
inline void beginFrame(int frame, std::chrono::steady_clock::time_point& start) {
    if (frame == kWarmUpFrames) {
        glFinish();
        start = std::chrono::steady_clock::now();
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

// Milliseconds since `start`.
inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace spritescene
