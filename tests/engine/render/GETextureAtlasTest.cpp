#include "render/GETextureAtlas.h"

#include "../nodes/SpriteTestSupport.h"
#include "../platform/ImageFixtures.h"
#include "nodes/GEAtlasNode.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "render/GEGLStateCache.h"
#include "render/GETexture2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ge;
using testsupport::pixelNear;
using testsupport::RGBA;

namespace {

// A quad covering (x, y) to (x + w, y + h) with the whole texture; `tag` goes into the first vertex's z
// so that tests can tell quads apart.
geV3F_C4B_T2F_Quad quadAt(float x, float y, float w, float h, float tag = 0) {
    geV3F_C4B_T2F_Quad q{};
    q.bl = {{x, y, tag}, {255, 255, 255, 255}, {0, 1}};
    q.br = {{x + w, y, 0}, {255, 255, 255, 255}, {1, 1}};
    q.tl = {{x, y + h, 0}, {255, 255, 255, 255}, {0, 0}};
    q.tr = {{x + w, y + h, 0}, {255, 255, 255, 255}, {1, 0}};
    return q;
}

float tagOf(const geV3F_C4B_T2F_Quad& q) {
    return q.bl.vertices.z;
}

bool isZero(const geV3F_C4B_T2F_Quad& q) {
    static const geV3F_C4B_T2F_Quad zero{};
    return std::memcmp(&q, &zero, sizeof q) == 0;
}

using TextureAtlasTest = spritetest::SpriteSceneTest;

} // namespace

TEST_F(TextureAtlasTest, QuadsInsertRemoveUpdateAndResizeKeepTheirOrder) {
    GETexture2D* texture = spritetest::solidTexture(2, 2, 255, 255, 255);
    GETextureAtlas* atlas = GETextureAtlas::createWithTexture(texture, 10);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getCapacity(), 10u);
    EXPECT_EQ(atlas->getTotalQuads(), 0u);
    const GLushort firstQuads[12] = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(atlas->indices()[i], firstQuads[i]) << "index " << i;
    }
    EXPECT_EQ(atlas->indices()[59], 37) << "the last quad's last index";

    // Writing quad 5 of an empty atlas puts 6 quads in use; the ones before stay zero.
    const geV3F_C4B_T2F_Quad five = quadAt(0, 0, 1, 1, 5);
    atlas->updateQuad(&five, 5);
    EXPECT_EQ(atlas->getTotalQuads(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(isZero(atlas->quads()[i])) << "quad " << i;
    }
    atlas->removeAllQuads();

    const geV3F_C4B_T2F_Quad a = quadAt(0, 0, 1, 1, 1), b = quadAt(0, 0, 1, 1, 2), x = quadAt(0, 0, 1, 1, 9);
    atlas->insertQuad(&a, 0);
    atlas->insertQuad(&b, 1);
    atlas->insertQuad(&x, 0);
    ASSERT_EQ(atlas->getTotalQuads(), 3u);
    EXPECT_EQ(tagOf(atlas->quads()[0]), 9);
    EXPECT_EQ(tagOf(atlas->quads()[1]), 1);
    EXPECT_EQ(tagOf(atlas->quads()[2]), 2);
    atlas->removeQuadAtIndex(1);
    ASSERT_EQ(atlas->getTotalQuads(), 2u);
    EXPECT_EQ(tagOf(atlas->quads()[0]), 9);
    EXPECT_EQ(tagOf(atlas->quads()[1]), 2);

    // Indices past the capacity or the quads in use are refused without touching anything.
    testing::internal::CaptureStdout();
    atlas->updateQuad(&a, 10);
    atlas->insertQuad(&a, 3);
    atlas->removeQuadAtIndex(2);
    EXPECT_EQ(atlas->quadForUpdate(10), nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(atlas->getTotalQuads(), 2u);
    EXPECT_NE(log.find("updateQuad: index 10 is beyond the capacity"), std::string::npos) << log;
    EXPECT_NE(log.find("quadForUpdate: index 10 is beyond the capacity"), std::string::npos) << log;
    EXPECT_NE(log.find("no room for index 3"), std::string::npos) << log;
    EXPECT_NE(log.find("not in use"), std::string::npos) << log;

    // Resizing 10 -> 4 with 7 in use keeps the first 4; back to 10 leaves 6 zero quads after them.
    atlas->removeAllQuads();
    for (unsigned int i = 0; i < 7; ++i) {
        const geV3F_C4B_T2F_Quad q = quadAt(0, 0, 1, 1, static_cast<float>(i + 1));
        atlas->updateQuad(&q, i);
    }
    ASSERT_TRUE(atlas->resizeCapacity(4));
    EXPECT_EQ(atlas->getCapacity(), 4u);
    EXPECT_EQ(atlas->getTotalQuads(), 4u);
    ASSERT_TRUE(atlas->resizeCapacity(10));
    EXPECT_EQ(atlas->getTotalQuads(), 4u);
    for (unsigned int i = 0; i < 4; ++i) {
        EXPECT_EQ(tagOf(atlas->quads()[i]), static_cast<float>(i + 1)) << "quad " << i;
    }
    for (unsigned int i = 4; i < 10; ++i) {
        EXPECT_TRUE(isZero(atlas->quads()[i])) << "quad " << i;
    }
    EXPECT_EQ(atlas->indices()[59], 37) << "indices rebuilt for the new capacity";

    // A full atlas refuses an insert; capacities beyond 16-bit indices are refused.
    ASSERT_TRUE(atlas->resizeCapacity(4));
    testing::internal::CaptureStdout();
    atlas->insertQuad(&a, 0);
    EXPECT_FALSE(atlas->resizeCapacity(GETextureAtlas::kMaxCapacity + 1));
    EXPECT_EQ(GETextureAtlas::createWithTexture(texture, GETextureAtlas::kMaxCapacity + 1), nullptr);
    EXPECT_EQ(GETextureAtlas::createWithTexture(nullptr, 4), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(atlas->getTotalQuads(), 4u);
    EXPECT_EQ(atlas->getCapacity(), 4u);
    EXPECT_TRUE(noGLError());
}

TEST_F(TextureAtlasTest, EveryChangedQuadReachesTheGpuWhateverRangeIsDrawn) {
    ASSERT_NE(dir.write("white.png", imagefixtures::encodeRgbaPng(1, 1, {255, 255, 255, 255})), "");
    // The same story with vertex-array objects and with the plain path that binds buffers per draw.
    for (bool vertexArrays : {true, false}) {
        SCOPED_TRACE(vertexArrays ? "vertex-array objects" : "plain buffers");
        geGLSetVertexArraysAllowed(vertexArrays);
        GEAtlasNode* node = GEAtlasNode::create("white.png", 1, 1, 2);
        ASSERT_NE(node, nullptr);
        scene->addChild(node);
        GETextureAtlas* atlas = node->getTextureAtlas();
        const geV3F_C4B_T2F_Quad left = quadAt(100, 100, 20, 20), moved = quadAt(300, 100, 20, 20);
        atlas->updateQuad(&left, 0);
        atlas->updateQuad(&left, 1);
        node->setQuadsToDraw(2);
        drawFrame();
        EXPECT_TRUE(pixelNear(readPixel(110, 110), RGBA{255, 255, 255, 255}));

        // Quad 1 moves while only quad 0 is drawn: the upload still takes it along.
        atlas->updateQuad(&moved, 1);
        node->setQuadsToDraw(1);
        drawFrame();
        EXPECT_FALSE(atlas->isDirty());
        EXPECT_TRUE(pixelNear(readPixel(310, 110), RGBA{0, 0, 0, 255}));
        node->setQuadsToDraw(2);
        drawFrame();
        EXPECT_TRUE(pixelNear(readPixel(310, 110), RGBA{255, 255, 255, 255})) << "quad 1 stale on the GPU";

        // A quad edited in place through quadForUpdate goes up like an updated one, and editing one past
        // the quads in use brings it into use.
        atlas->quadForUpdate(0)->tl.vertices.y = 160.0f;
        atlas->quadForUpdate(0)->tr.vertices.y = 160.0f;
        drawFrame();
        EXPECT_TRUE(pixelNear(readPixel(110, 150), RGBA{255, 255, 255, 255})) << "the edited quad is stale";
        atlas->removeAllQuads();
        geV3F_C4B_T2F_Quad* third = atlas->quadForUpdate(1);
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(atlas->getTotalQuads(), 2u);
        *third = quadAt(200, 100, 20, 20);
        drawFrame();
        EXPECT_TRUE(pixelNear(readPixel(210, 110), RGBA{255, 255, 255, 255}));

        // Nothing to draw: no upload and no draw call.
        atlas->updateQuad(&left, 1);
        const unsigned long draws = g_numberOfDraws;
        atlas->drawNumberOfQuads(0, 1);
        EXPECT_EQ(g_numberOfDraws, draws);
        EXPECT_TRUE(atlas->isDirty());
        node->removeFromParentAndCleanup(true);
        EXPECT_TRUE(noGLError());
    }
    geGLSetVertexArraysAllowed(true);
}

TEST_F(TextureAtlasTest, AtlasNodeCountsTilesAndDrawsInItsUniformColour) {
    std::vector<uint8_t> white(256 * 64 * 4, 255);
    dir.write("tiles.png", imagefixtures::encodeRgbaPng(256, 64, white));
    GEAtlasNode* node = GEAtlasNode::create("tiles.png", 24, 32, 3);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getItemsPerRow(), 10);
    EXPECT_EQ(node->getItemsPerColumn(), 2);
    EXPECT_EQ(node->getQuadsToDraw(), 3u);
    EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 3u);
    // Decoded images are premultiplied.
    EXPECT_TRUE(node->isOpacityModifyRGB());
    EXPECT_EQ(node->getBlendFunc(), (geBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));

    node->setColor(geColor3B{255, 0, 0});
    node->setOpacity(128);
    EXPECT_EQ(node->getColor(), (geColor3B{255, 0, 0}));
    EXPECT_EQ(node->getOpacity(), 128);
    // The white tile times the uniform colour (128/255, 0, 0, 128/255) over black.
    const geV3F_C4B_T2F_Quad tile = quadAt(100, 100, 24, 32);
    node->getTextureAtlas()->updateQuad(&tile, 0);
    node->setQuadsToDraw(1);
    scene->addChild(node);
    drawFrame();
    EXPECT_TRUE(pixelNear(readPixel(110, 110), RGBA{128, 0, 0, 255}));

    // A texture without premultiplied alpha blends by source alpha and leaves the colour alone.
    node->setTexture(spritetest::solidTexture(4, 4, 255, 255, 255));
    EXPECT_FALSE(node->isOpacityModifyRGB());
    EXPECT_EQ(node->getBlendFunc(), (geBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));

    // Tiles of no width, missing images and capacities beyond 16-bit indices do not make a node.
    testing::internal::CaptureStdout();
    EXPECT_EQ(GEAtlasNode::create("tiles.png", 0, 32, 3), nullptr);
    EXPECT_EQ(GEAtlasNode::create("tiles.png", 24, 0, 3), nullptr);
    EXPECT_EQ(GEAtlasNode::create("missing.png", 24, 32, 3), nullptr);
    EXPECT_EQ(GEAtlasNode::create("tiles.png", 24, 32, GETextureAtlas::kMaxCapacity + 1), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(noGLError());
}

// Quads are untinted when all four corners are white and fully opaque; a write marks the answer stale,
// so a tint given after a range was found untinted shows in the next answer.
TEST_F(TextureAtlasTest, QuadsAreUntintedOnlyWhenEveryCornerIsWhiteAndOpaque) {
    GETextureAtlas* atlas = GETextureAtlas::createWithTexture(spritetest::solidTexture(2, 2, 255, 255, 255), 4);
    ASSERT_NE(atlas, nullptr);
    for (unsigned int i = 0; i < 3; ++i) {
        const geV3F_C4B_T2F_Quad q = quadAt(10.0f * i, 0, 8, 8);
        atlas->updateQuad(&q, i);
    }
    EXPECT_TRUE(atlas->areQuadsUntinted(0, 3));
    EXPECT_TRUE(atlas->areQuadsUntinted(0, 0)) << "no quads";
    EXPECT_FALSE(atlas->areQuadsUntinted(0, 4)) << "the fourth quad is zero: black, transparent";
    EXPECT_FALSE(atlas->areQuadsUntinted(2, 100)) << "cut to the capacity, which ends with the zero quad";
    EXPECT_TRUE(atlas->areQuadsUntinted(9, 1)) << "past the capacity: no quads";

    // One byte off white in one corner of quad 1, in each channel of each corner in turn.
    const struct {
        const char* corner;
        geV3F_C4B_T2F geV3F_C4B_T2F_Quad::*vertex;
    } corners[] = {{"tl", &geV3F_C4B_T2F_Quad::tl},
                   {"bl", &geV3F_C4B_T2F_Quad::bl},
                   {"tr", &geV3F_C4B_T2F_Quad::tr},
                   {"br", &geV3F_C4B_T2F_Quad::br}};
    for (const auto& c : corners) {
        for (int channel = 0; channel < 4; ++channel) {
            SCOPED_TRACE(std::string(c.corner) + " channel " + std::to_string(channel));
            geV3F_C4B_T2F_Quad q = quadAt(10, 0, 8, 8);
            geColor4B& colour = (q.*c.vertex).colors;
            GLubyte* channels[4] = {&colour.r, &colour.g, &colour.b, &colour.a};
            *channels[channel] = 254;
            ASSERT_TRUE(atlas->areQuadsUntinted(0, 3)) << "answered before the write";
            atlas->updateQuad(&q, 1);
            EXPECT_FALSE(atlas->areQuadsUntinted(0, 3));
            EXPECT_TRUE(atlas->areQuadsUntinted(2, 1)) << "a range without quad 1";
            const geV3F_C4B_T2F_Quad white = quadAt(10, 0, 8, 8);
            atlas->updateQuad(&white, 1);
        }
    }
    // Written in place through the array, as sprites swap their quads.
    ASSERT_TRUE(atlas->areQuadsUntinted(0, 3));
    atlas->getQuads()[2].br.colors.a = 128;
    EXPECT_FALSE(atlas->areQuadsUntinted(0, 3));
}
