/*
 * Turns bytes in memory into cached textures and runs the scene that the sprite tests draw into.
 * makeTexture decodes a PNG or takes the raw bytes, then hands the image to the texture cache;
 * solidTexture fills a buffer and passes it on. The fixture sets up resource folder, view and
 * scene in that order, and drawFrame runs one turn of the director's main loop.
 */
#include "SpriteTestSupport.h"

#include "../platform/ImageFixtures.h"
#include "base/GEFileUtils.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "platform/GEImage.h"
#include "render/GETexture2D.h"
#include "render/GETextureCache.h"

#include <string>

namespace spritetest {

using namespace ge;

GETexture2D* makeTexture(int width, int height, const std::vector<uint8_t>& rgba, bool premultiplied) {
    GEImage image;
    bool decoded = false;
    if (premultiplied) {
        const std::string png = imagefixtures::encodeRgbaPng(width, height, rgba);
        decoded = image.initWithImageData(png.data(), static_cast<int>(png.size()), GEImage::kFormatPNG);
    } else {
        decoded = image.initWithRawData(rgba.data(), static_cast<int>(rgba.size()), width, height, 8);
    }
    if (!decoded) {
        return nullptr;
    }
    // Kept in the texture cache under a key of its own, so that it outlives the frames a test draws.
    static int made = 0;
    // The counter is static and goes up before use, so no two textures share a key within a run.
    const std::string key = "test-texture-" + std::to_string(++made);
    GETexture2D* texture = GETextureCache::sharedTextureCache()->addUIImage(&image, key.c_str());
    if (texture) {
        texture->setAliasTexParameters();
    }
    return texture;
}

GETexture2D* solidTexture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) {
        rgba.insert(rgba.end(), {r, g, b, a});
    }
    return makeTexture(width, height, rgba, false);
}

void SpriteSceneTest::SetUp() {
    GLTestFixture::SetUp();
    GEFileUtils::sharedFileUtils()->setResourceRoot(dir.path());
    GEFileUtils::setPopupNotify(false);
    director = GEDirector::sharedDirector();
    view = new testsupport::TestView(kWidth, kHeight);
    // The view has to be in place before the scene starts.
    director->setOpenGLView(view);
    scene = GEScene::create();
    director->runWithScene(scene);
}

void SpriteSceneTest::TearDown() {
    // Purged first, because the director was given the view that is deleted next.
    director->purgeDirector();
    delete view;
}

void SpriteSceneTest::drawFrame() {
    static_cast<GEDisplayLinkDirector*>(director)->mainLoop();
}

} // namespace spritetest
