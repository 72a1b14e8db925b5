#pragma once
// Helpers of the sprite, batch-node, frame and atlas tests: textures made from pixels in memory, and a
// GL fixture with a director running an empty scene over a test view, whose resource root is a temporary folder.

#include "../platform/TestView.h"
#include "GLTestFixture.h"
#include "TestSupport.h"

#include <cstdint>
#include <vector>

namespace ge {
class GEDirector;
class GEScene;
class GETexture2D;
} // namespace ge

namespace spritetest {

// A texture of width × height pixels from RGBA bytes, rows from the top of the image (texture
// coordinate v = 0). Premultiplied: the bytes go through a PNG and the decoder, which premultiplies
// colour by alpha and marks the texture so; otherwise they are uploaded as they stand, marked straight.
// Held by the texture cache until the director is purged; nearest filtering, so that pixels read back
// exactly.
ge::GETexture2D* makeTexture(int width, int height, const std::vector<uint8_t>& rgba, bool premultiplied);

// A texture of one colour.
ge::GETexture2D* solidTexture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

class SpriteSceneTest : public testsupport::GLTestFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Draws one frame of the running scene.
    void drawFrame();

    ge::GEDirector* director = nullptr;
    // The running scene; tests add what they draw to it.
    ge::GEScene* scene = nullptr;
    testsupport::TestView* view = nullptr;
    testsupport::TempDir dir;
};

} // namespace spritetest
