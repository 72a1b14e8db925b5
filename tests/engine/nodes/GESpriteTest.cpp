/*
 * Checks what a sprite shows: where its quad lies and which texels the corners take, how colour
 * and opacity reach the vertices, which blend function and shader program are chosen, and how a
 * frame is picked from a named animation. Geometry and vertex colours are read from getQuad
 * without drawing. The rendering tests add sprites to the fixture's scene, call drawFrame and read
 * back pixels well inside flat areas, with a small tolerance for rounding where colours blend.
 * What the create functions return is not released by the tests, whereas a sprite made with new
 * is.
 */
#include "nodes/GESprite.h"

#include "SpriteTestSupport.h"
#include "base/GEArray.h"
#include "nodes/GEAnimation.h"
#include "nodes/GEAnimationCache.h"
#include "nodes/GEDirector.h"
#include "nodes/GELayer.h"
#include "nodes/GEScene.h"
#include "nodes/GESpriteBatchNode.h"
#include "nodes/GESpriteFrame.h"
#include "render/GEGLProgram.h"
#include "render/GEGLStateCache.h"
#include "render/GEShaderCache.h"
#include "render/GETexture2D.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace ge;
using testsupport::pixelNear;
using testsupport::RGBA;

namespace {

using SpriteTest = spritetest::SpriteSceneTest;

// Texture coordinates are fractions of 256 x 128 pixels.
geTex2F uv(float u, float v) {
    // The arguments are pixel positions counted from the top left of the image: uv(10, 30) is
    // (0.0390625, 0.234375). It fits just the 256 x 128 texture of the geometry test.
    return geTex2F{u / 256.0f, v / 128.0f};
}

::testing::AssertionResult texNear(const geTex2F& actual, const geTex2F& expected) {
    // One pixel is 1/256 or 1/128 here, thousands of times the tolerance, so a corner that is off
    // by a single pixel fails. The message scales the values back to pixels for reading.
    if (std::abs(actual.u - expected.u) < 1e-6f && std::abs(actual.v - expected.v) < 1e-6f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.u * 256 << "/256, " << actual.v * 128 << "/128) instead of ("
                                         << expected.u * 256 << "/256, " << expected.v * 128 << "/128)";
}

} // namespace

// Each case builds a sprite from a frame, applies the flips and then compares the quad with
// positions and texture coordinates worked out by hand.
TEST_F(SpriteTest, QuadGeometryFollowsRegionTrimOffsetFlipsAndRotation) {
    GETexture2D* texture = spritetest::solidTexture(256, 128, 255, 255, 255);
    struct Case {
        const char* name;
        GERect rect; // pixels, content scale 1
        bool rotated;
        GESize untrimmedSize;
        GEPoint frameOffset; // of the trimmed region from the untrimmed center
        bool flipX, flipY;
        GEPoint offsetPosition; // the quad's lower-left corner in the sprite
        // Corners are named by their place in the sprite, not in the image. A rotated region is
        // stored turned clockwise, so its top-left corner is the top right of the stored area,
        // (30, 30). Flipping x then swaps the image rows 30 and 70, and flipping y swaps the
        // columns 10 and 30.
        geTex2F tl, bl, tr, br;
    };
    // The lower-left corner is half the trimmed margin plus the frame offset. For 40 x 20 in 50 x
    // 30 with offset (2, -3) that is 5 + 2 = 7 and 5 - 3 = 2. A flip negates the offset on its
    // axis: flipping x gives 5 - 2 = 3, flipping y gives 5 + 3 = 8.
    const Case cases[] = {
        {"plain region", GERect(10, 30, 40, 20), false, GESize(40, 20), GEPoint(0, 0), false, false, GEPoint(0, 0),
         uv(10, 30), uv(10, 50), uv(50, 30), uv(50, 50)},
        {"trimmed, offset", GERect(10, 30, 40, 20), false, GESize(50, 30), GEPoint(2, -3), false, false, GEPoint(7, 2),
         uv(10, 30), uv(10, 50), uv(50, 30), uv(50, 50)},
        {"trimmed, offset, flip x", GERect(10, 30, 40, 20), false, GESize(50, 30), GEPoint(2, -3), true, false,
         GEPoint(3, 2), uv(50, 30), uv(50, 50), uv(10, 30), uv(10, 50)},
        {"trimmed, offset, flip y", GERect(10, 30, 40, 20), false, GESize(50, 30), GEPoint(2, -3), false, true,
         GEPoint(7, 8), uv(10, 50), uv(10, 30), uv(50, 50), uv(50, 30)},
        {"flip x and y", GERect(10, 30, 40, 20), false, GESize(40, 20), GEPoint(0, 0), true, true, GEPoint(0, 0),
         uv(50, 50), uv(50, 30), uv(10, 50), uv(10, 30)},
        // Stored rotated: the 40-wide region runs 40 pixels down the image and 20 across.
        {"rotated", GERect(10, 30, 40, 20), true, GESize(40, 20), GEPoint(0, 0), false, false, GEPoint(0, 0),
         uv(30, 30), uv(10, 30), uv(30, 70), uv(10, 70)},
        {"rotated, flip x", GERect(10, 30, 40, 20), true, GESize(40, 20), GEPoint(0, 0), true, false, GEPoint(0, 0),
         uv(30, 70), uv(10, 70), uv(30, 30), uv(10, 30)},
        {"rotated, flip y", GERect(10, 30, 40, 20), true, GESize(40, 20), GEPoint(0, 0), false, true, GEPoint(0, 0),
         uv(10, 30), uv(30, 30), uv(10, 70), uv(30, 70)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GESpriteFrame* frame =
            GESpriteFrame::createWithTexture(texture, c.rect, c.rotated, c.frameOffset, c.untrimmedSize);
        GESprite* sprite = GESprite::createWithSpriteFrame(frame);
        ASSERT_NE(sprite, nullptr);
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        // The sprite takes the untrimmed size, so trimming a frame does not change its layout.
        EXPECT_TRUE(sprite->getContentSize().equals(c.untrimmedSize));
        EXPECT_FLOAT_EQ(sprite->getOffsetPosition().x, c.offsetPosition.x);
        EXPECT_FLOAT_EQ(sprite->getOffsetPosition().y, c.offsetPosition.y);
        const geV3F_C4B_T2F_Quad& q = sprite->getQuad();
        EXPECT_FLOAT_EQ(q.bl.vertices.x, c.offsetPosition.x);
        EXPECT_FLOAT_EQ(q.bl.vertices.y, c.offsetPosition.y);
        // The quad is as large as the region, and rotation does not swap the sides: a rotated 40 x
        // 20 region still makes a quad 40 wide and 20 high.
        EXPECT_FLOAT_EQ(q.tr.vertices.x, c.offsetPosition.x + c.rect.size.width);
        EXPECT_FLOAT_EQ(q.tr.vertices.y, c.offsetPosition.y + c.rect.size.height);
        // The other two corners must complete an upright rectangle.
        EXPECT_FLOAT_EQ(q.tl.vertices.x, q.bl.vertices.x);
        EXPECT_FLOAT_EQ(q.tl.vertices.y, q.tr.vertices.y);
        EXPECT_FLOAT_EQ(q.br.vertices.x, q.tr.vertices.x);
        EXPECT_FLOAT_EQ(q.br.vertices.y, q.bl.vertices.y);
        EXPECT_TRUE(texNear(q.tl.texCoords, c.tl)) << "top-left";
        EXPECT_TRUE(texNear(q.bl.texCoords, c.bl)) << "bottom-left";
        EXPECT_TRUE(texNear(q.tr.texCoords, c.tr)) << "top-right";
        EXPECT_TRUE(texNear(q.br.texCoords, c.br)) << "bottom-right";
        // Flips belong to the sprite and not to the frame, so they do not affect this comparison.
        EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    }

    // Flipping back restores the geometry; the frame shown is still the same one.
    GESpriteFrame* frame =
        GESpriteFrame::createWithTexture(texture, GERect(10, 30, 40, 20), false, GEPoint(2, -3), GESize(50, 30));
    GESprite* sprite = GESprite::createWithSpriteFrame(frame);
    // The position goes from 7 to 3 and must come back to 7, which needs the frame's own offset to
    // survive the first flip.
    sprite->setFlipX(true);
    sprite->setFlipX(false);
    EXPECT_FLOAT_EQ(sprite->getOffsetPosition().x, 7);
    EXPECT_TRUE(texNear(sprite->getQuad().tl.texCoords, uv(10, 30)));
    GESpriteFrame* shown = sprite->displayFrame();
    EXPECT_TRUE(shown->getRectInPixels().equals(GERect(10, 30, 40, 20)));
    EXPECT_TRUE(shown->getOffsetInPixels().equals(GEPoint(2, -3)));
    EXPECT_TRUE(shown->getUntrimmedSizeInPixels().equals(GESize(50, 30)));
    EXPECT_EQ(shown->getTexture(), texture);
    // One pixel more in height is enough to make it a different frame.
    EXPECT_FALSE(sprite->isFrameDisplayed(GESpriteFrame::createWithTexture(texture, GERect(10, 30, 40, 21))));
}

TEST_F(SpriteTest, ColourOpacityBlendAndTextureFollowTheImage) {
    // The same bytes are loaded in two ways: through the PNG decoder the red becomes 255 x 128 /
    // 255 = 128, while the raw upload keeps it at 255.
    GETexture2D* premultiplied = spritetest::makeTexture(1, 1, {255, 0, 0, 128}, true);
    GETexture2D* straight = spritetest::makeTexture(1, 1, {255, 0, 0, 128}, false);
    ASSERT_TRUE(premultiplied->hasPremultipliedAlpha());
    ASSERT_FALSE(straight->hasPremultipliedAlpha());

    GESprite* sprite = GESprite::createWithTexture(premultiplied);
    // The colour already contains its alpha, so the source factor is one. GL_SRC_ALPHA would apply
    // the alpha twice.
    EXPECT_EQ(sprite->getBlendFunc(), (geBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_TRUE(sprite->isOpacityModifyRGB());
    EXPECT_EQ(sprite->getShaderProgram(),
              GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionTextureColor));
    EXPECT_TRUE(sprite->getAnchorPoint().equals(GEPoint(0.5f, 0.5f)));

    // With opacity modifying the colour, the vertices hold colour x 128 / 255, rounded down: 200
    // becomes 100, 100 becomes 50 and 50 becomes 25. While the flag is on, getColor still gives
    // the colour that was set.
    sprite->setOpacity(128);
    sprite->setColor(geColor3B{200, 100, 50});
    EXPECT_EQ(sprite->getColor(), (geColor3B{200, 100, 50}));
    for (const geV3F_C4B_T2F* v :
         {&sprite->getQuad().tl, &sprite->getQuad().bl, &sprite->getQuad().tr, &sprite->getQuad().br}) {
        EXPECT_EQ(v->colors.r, 100);
        EXPECT_EQ(v->colors.g, 50);
        EXPECT_EQ(v->colors.b, 25);
        EXPECT_EQ(v->colors.a, 128);
    }
    // Switching the flag off keeps the premultiplied colours until the next colour change.
    sprite->setOpacityModifyRGB(false);
    EXPECT_EQ(sprite->getQuad().tl.colors.r, 100);
    // With the flag off getColor gives the scaled values, so the full colour has to be set again
    // to get it back.
    EXPECT_EQ(sprite->getColor(), (geColor3B{100, 50, 25}));
    sprite->setColor(geColor3B{200, 100, 50});
    EXPECT_EQ(sprite->getQuad().tl.colors.r, 200);

    // A straight texture blends by source alpha and does not scale the colour.
    sprite->setTexture(straight);
    EXPECT_EQ(sprite->getTexture(), straight);
    EXPECT_EQ(sprite->getBlendFunc(), (geBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_FALSE(sprite->isOpacityModifyRGB());
    EXPECT_EQ(straight->retainCount(), 2u) << "the sprite retains its texture beside the cache";

    // A sprite without texture: zero rectangle, drawn with texture name 0.
    GESprite* empty = GESprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getTexture(), nullptr);
    EXPECT_TRUE(empty->getTextureRect().equals(GERectZero));
    scene->addChild(empty);
    // The counter keeps running, so the difference is what counts. The empty sprite is the one
    // node added to the scene and accounts for the single draw.
    const unsigned long before = g_numberOfDraws;
    drawFrame();
    EXPECT_EQ(g_numberOfDraws, before + 1);

    // Files that do not load make no sprite.
    testing::internal::CaptureStdout();
    EXPECT_EQ(GESprite::create("missing.png"), nullptr);
    EXPECT_EQ(GESprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(GESprite::createWithSpriteFrame(nullptr), nullptr);
    // A failed init leaves the object with its caller, so this one is released by hand. The create
    // functions above return null instead.
    GESprite* unnamed = new GESprite();
    EXPECT_FALSE(unnamed->initWithSpriteFrameName("nowhere.png"));
    unnamed->release();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("could not load the image missing.png"), std::string::npos) << log;
    EXPECT_NE(log.find("no sprite frame named nowhere.png"), std::string::npos) << log;
    EXPECT_TRUE(noGLError());
}

TEST_F(SpriteTest, DrawsItsImageUprightFlippedAndBlendedOverTheScene) {
    // Rows from the top: red, green / blue, white.
    GETexture2D* corners =
        spritetest::makeTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, false);
    GESprite* sprite = GESprite::createWithTexture(corners);
    // Two texels scaled by 20 make a square of 40 around (200, 240), from 180 to 220 across and
    // 220 to 260 up. The pixels read at 190 and 210 and at 230 and 250 are thus near the middle of
    // a texel, and y grows upwards.
    sprite->setScale(20);
    sprite->setPosition(200, 240);
    scene->addChild(sprite);

    // Half-transparent red from a premultiplied and from a straight image, over blue: both blend to
    // half red, half blue.
    GELayerColor* blue = GELayerColor::create(geColor4B{0, 0, 255, 255}, 200, 100);
    // The layer covers 500 to 700 across and 200 to 300 up, which puts blue under both
    // half-transparent sprites.
    blue->setPosition(500, 200);
    scene->addChild(blue);
    GESprite* premultiplied = GESprite::createWithTexture(spritetest::makeTexture(1, 1, {255, 0, 0, 128}, true));
    GESprite* straight = GESprite::createWithTexture(spritetest::makeTexture(1, 1, {255, 0, 0, 128}, false));
    premultiplied->setScale(20);
    straight->setScale(20);
    premultiplied->setPosition(550, 250);
    straight->setPosition(650, 250);
    // The higher order draws these after the layer, as blending needs the blue to be there first.
    scene->addChild(premultiplied, 1);
    scene->addChild(straight, 1);
    drawFrame();

    EXPECT_TRUE(pixelNear(readPixel(190, 250), RGBA{255, 0, 0, 255})) << "top left";
    EXPECT_TRUE(pixelNear(readPixel(210, 250), RGBA{0, 255, 0, 255})) << "top right";
    EXPECT_TRUE(pixelNear(readPixel(190, 230), RGBA{0, 0, 255, 255})) << "bottom left";
    EXPECT_TRUE(pixelNear(readPixel(210, 230), RGBA{255, 255, 255, 255})) << "bottom right";
    // Red is 128 as stored, blue is 255 x (1 - 128/255) = 127, and alpha is 128 + 127 = 255.
    EXPECT_TRUE(pixelNear(readPixel(550, 250), RGBA{128, 0, 127, 255}, 3)) << "premultiplied";
    // Straight alpha also blends the surface's alpha by itself: 0.5 x 0.5 + 1 x 0.5.
    EXPECT_TRUE(pixelNear(readPixel(650, 250), RGBA{128, 0, 127, 191}, 3)) << "straight";

    sprite->setFlipX(true);
    // Magenta multiplies the texel by (1, 0, 1). After the mirroring the top left takes the green
    // texel and turns black, while red on the right keeps its value.
    sprite->setColor(geColor3B{255, 0, 255});
    drawFrame();
    EXPECT_TRUE(pixelNear(readPixel(190, 250), RGBA{0, 0, 0, 255})) << "green tinted magenta";
    EXPECT_TRUE(pixelNear(readPixel(210, 250), RGBA{255, 0, 0, 255})) << "red, mirrored";
    EXPECT_TRUE(pixelNear(readPixel(190, 230), RGBA{255, 0, 255, 255})) << "white tinted, mirrored";
    EXPECT_TRUE(noGLError());
}

TEST_F(SpriteTest, FramesOfNamedAnimationsAreShownAndBadNamesIgnored) {
    GETexture2D* texture = spritetest::solidTexture(64, 64, 255, 255, 255);
    GEArray* frames = GEArray::create();
    frames->addObject(GESpriteFrame::create(texture, GERect(0, 0, 16, 16)));
    frames->addObject(GESpriteFrame::create(texture, GERect(16, 0, 16, 32)));
    // The sprite finds the animation in the shared cache by this name.
    GEAnimationCache::sharedAnimationCache()->addAnimation(GEAnimation::createWithSpriteFrames(frames, 0.1f), "walk");

    GESprite* sprite = GESprite::createWithSpriteFrame(static_cast<GESpriteFrame*>(frames->objectAtIndex(0)));
    // Frames count from zero, so 1 is the second. It is taller than the first, which shows that
    // the content size follows the new frame.
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_TRUE(sprite->getTextureRect().equals(GERect(16, 0, 16, 32)));
    EXPECT_TRUE(sprite->getContentSize().equals(GESize(16, 32)));
    EXPECT_TRUE(sprite->isFrameDisplayed(static_cast<GESpriteFrame*>(frames->objectAtIndex(1))));

    testing::internal::CaptureStdout();
    // An unknown name, an index equal to the number of frames and a negative index. Each is
    // reported, and the sprite has to stay on frame 1.
    sprite->setDisplayFrameWithAnimationName("run", 0);
    sprite->setDisplayFrameWithAnimationName("walk", 2);
    sprite->setDisplayFrameWithAnimationName("walk", -1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(sprite->getTextureRect().equals(GERect(16, 0, 16, 32))) << "nothing changed";
    EXPECT_NE(log.find("no animation named run"), std::string::npos) << log;
    EXPECT_NE(log.find("walk has no frame 2 (2 frames)"), std::string::npos) << log;
    EXPECT_NE(log.find("walk has no frame -1"), std::string::npos) << log;
}

// A sprite of its own colours is drawn by the texture-only program and a tinted or faded one by the
// coloured program; each shows its texel times its colour over what lies under it.
TEST_F(SpriteTest, AnUntintedSpriteIsDrawnByTheTextureOnlyProgram) {
    // Decoded premultiplied: (200, 100, 0, 200).
    GESprite* sprite = GESprite::createWithTexture(spritetest::makeTexture(1, 1, {255, 128, 0, 200}, true));
    sprite->setScale(20);
    sprite->setPosition(200, 240);
    scene->addChild(sprite);
    GEShaderCache* shaders = GEShaderCache::sharedShaderCache();
    // Over black the result is the premultiplied texel times colour and opacity. Faded, 51/255 is
    // one fifth, so (200, 100, 0) becomes (40, 20, 0). Alpha ends at 255 since the surface is
    // opaque. The last row shows that the sprite goes back to the texture-only program.
    const struct {
        const char* name;
        geColor3B colour;
        GLubyte opacity;
        const char* drawnBy;
        RGBA overBlack;
    } cases[] = {
        {"white", {255, 255, 255}, 255, kGEShader_PositionTexture, {200, 100, 0, 255}},
        {"tinted green", {0, 255, 0}, 255, kGEShader_PositionTextureColor, {0, 100, 0, 255}},
        {"faded", {255, 255, 255}, 51, kGEShader_PositionTextureColor, {40, 20, 0, 255}},
        {"white again", {255, 255, 255}, 255, kGEShader_PositionTexture, {200, 100, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One sprite serves all rows, so colour and opacity are both set every time to leave
        // nothing over from the row before.
        sprite->setColor(c.colour);
        sprite->setOpacity(c.opacity);
        drawFrame();
        GLint current = 0;
        // GL still reports the program used last, and this sprite is the one node added to the
        // scene.
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(static_cast<GLuint>(current), shaders->programForKey(c.drawnBy)->getProgram());
        EXPECT_TRUE(pixelNear(readPixel(200, 240), c.overBlack, 2));
    }
    EXPECT_TRUE(noGLError());
}
