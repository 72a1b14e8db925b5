// The sprite scene drawn by the engine: N sprites of one texture in a sprite batch node, each moved and
// turned through the node interface every frame, the frame drawn by the director's main loop. Prints
// ms/frame and the draw calls per frame. Headless (no display), drawing goes to SDL's offscreen driver
// and every frame ends with glFinish: without it the renderer may drop a frame's drawing and the time
// would mean nothing.
#include "SpriteSceneRules.h"

#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteBatchNode.h"
#include "platform/GEEGLView.h"
#include "platform/GEViewShell.h"
#include "render/GEGLStateCache.h"
#include "render/GETexture2D.h"
#include "shell/GEHost.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace ge;

int main(int argc, char** argv) {
    spritescene::Options options;
    if (!spritescene::parseOptions(argc, argv, options)) {
        return 2;
    }
    geConfigureAllocatorForRendering();
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sprites_scene: SDL video: %s\n", SDL_GetError());
        return 1;
    }
    std::unique_ptr<GEViewShell> shell = GEViewShell::open(spritescene::kWidth, spritescene::kHeight, "sprites_scene");
    if (!shell) {
        return 1;
    }
    GEDirector* director = GEDirector::sharedDirector();
    director->setOpenGLView(GEEGLView::sharedOpenGLView());

    const size_t texels = static_cast<size_t>(options.size) * options.size;
    std::vector<unsigned char> pixels(texels * 4);
    for (size_t i = 0; i < texels; ++i) {
        std::copy(spritescene::kTexel, spritescene::kTexel + 4, &pixels[i * 4]);
    }
    GETexture2D* texture = new GETexture2D();
    // Premultiplied, as the game's pictures: the batch blends it with (GL_ONE, GL_ONE_MINUS_SRC_ALPHA).
    texture->initWithData(pixels.data(), kGETexture2DPixelFormat_RGBA8888, options.size, options.size,
                          GESize(static_cast<float>(options.size), static_cast<float>(options.size)), true);

    GESpriteBatchNode* batch = GESpriteBatchNode::createWithTexture(texture, options.sprites);
    if (!batch) {
        return 1;
    }
    std::vector<spritescene::Mover> movers = spritescene::startingMovers(options.sprites);
    std::vector<GESprite*> sprites;
    sprites.reserve(movers.size());
    for (size_t i = 0; i < movers.size(); ++i) {
        GESprite* sprite = GESprite::createWithTexture(texture);
        batch->addChild(sprite);
        sprites.push_back(sprite);
    }
    GEScene* scene = GEScene::create();
    scene->addChild(batch);
    director->runWithScene(scene);

    GEDisplayLinkDirector* loop = static_cast<GEDisplayLinkDirector*>(director);
    unsigned long drawsPerFrame = 0;
    auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < spritescene::kWarmUpFrames + options.frames; ++frame) {
        spritescene::beginFrame(frame, start);
        for (size_t i = 0; i < movers.size(); ++i) {
            spritescene::step(movers[i]);
            sprites[i]->setPosition(movers[i].x, movers[i].y);
            // The engine turns clockwise for positive angles.
            sprites[i]->setRotation(-movers[i].rotation);
        }
        g_numberOfDraws = 0;
        loop->mainLoop();
        glFinish();
        drawsPerFrame = g_numberOfDraws;
    }
    const double total = spritescene::millisecondsSince(start);

    std::vector<unsigned char> frame(static_cast<size_t>(spritescene::kWidth) * spritescene::kHeight * 4);
    glReadPixels(0, 0, spritescene::kWidth, spritescene::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    long lit = 0;
    for (size_t i = 0; i < frame.size(); i += 4) {
        lit += frame[i] > 0 ? 1 : 0;
    }
    std::printf("sprites_scene n=%d size=%d ms/frame=%.3f draws/frame=%lu lit=%ld (%s)\n", options.sprites,
                options.size, total / options.frames, drawsPerFrame, lit, SDL_GetCurrentVideoDriver());

    texture->release();
    director->purgeDirector();
    shell.reset();
    SDL_Quit();
    return 0;
}
