// Render textures: nodes drawn into a texture land on the matching pixels, come back upright as an
// image and a PNG file, show upright on screen, and nested passes each return to the target before them.
#include "nodes/GERenderTexture.h"

#include "SpriteTestSupport.h"
#include "nodes/GEDirector.h"
#include "nodes/GELayer.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "platform/GEImage.h"
#include "render/GEGLStateCache.h"
#include "render/GEMatrixMath.h"
#include "render/GEMatrixStack.h"

#include <gtest/gtest.h>

#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace ge;
using testsupport::pixelNear;
using testsupport::RGBA;

namespace {

using RenderTextureTest = spritetest::SpriteSceneTest;

const RGBA kClear{0, 0, 0, 0};
const RGBA kRed{255, 0, 0, 255};
const RGBA kGreen{0, 255, 0, 255};
const RGBA kBlue{0, 0, 255, 255};

// A square of one colour with its lower-left corner at (x, y), drawn by visiting it.
void drawSquare(float x, float y, float side, GLubyte r, GLubyte g, GLubyte b) {
    GELayerColor* square = GELayerColor::create(geColor4B{r, g, b, 255}, side, side);
    square->setPosition(x, y);
    square->visit();
}

// Pixel (x, y) of an image whose first row is the top one.
RGBA imagePixel(GEImage* image, int x, int y) {
    const unsigned char* p = image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
    return RGBA{p[0], p[1], p[2], p[3]};
}

bool sameMatrix(const kmMat4& a, const kmMat4& b) {
    return std::memcmp(a.mat, b.mat, sizeof(a.mat)) == 0;
}

} // namespace

TEST_F(RenderTextureTest, DrawsIntoItsTextureAndReadsBackUprightAsImageFileAndSprite) {
    GERenderTexture* target = GERenderTexture::create(64, 32);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->getTexture()->getContentSizeInPixels().equals(GESize(64, 32)));
    EXPECT_EQ(target->getSprite()->getParent(), target);
    EXPECT_EQ(target->getSprite()->getScaleY(), -1.0f);
    EXPECT_EQ(target->getSprite()->getBlendFunc(), (geBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));

    GLint viewport[4] = {};
    kmMat4 modelView;
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    target->beginWithClear(0, 0, 0, 0);
    EXPECT_TRUE(target->isDrawing());
    EXPECT_EQ(geGLFramebufferBinding(), target->getFramebuffer());
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 32);
    // Window coordinates are texture pixels: the bottom-left corner is the texture's first row.
    drawSquare(0, 0, 8, 255, 0, 0);
    drawSquare(56, 24, 8, 0, 255, 0);
    target->end();
    EXPECT_FALSE(target->isDrawing());
    EXPECT_EQ(geGLFramebufferBinding(), 0u);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
    kmMat4 after;
    kmGLGetMatrix(KM_GL_MODELVIEW, &after);
    EXPECT_TRUE(sameMatrix(modelView, after));

    GEImage* image = target->newGEImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 64);
    EXPECT_EQ(image->getHeight(), 32);
    EXPECT_TRUE(pixelNear(imagePixel(image, 60, 0), kGreen)) << "top right comes first";
    EXPECT_TRUE(pixelNear(imagePixel(image, 2, 31), kRed)) << "bottom left comes last";
    EXPECT_TRUE(pixelNear(imagePixel(image, 2, 0), kClear));
    EXPECT_TRUE(pixelNear(imagePixel(image, 32, 16), kClear));
    image->release();

    // The texture keeps its contents from pass to pass; clear() empties it.
    target->begin();
    drawSquare(28, 12, 8, 0, 0, 255);
    target->end();
    image = target->newGEImage();
    EXPECT_TRUE(pixelNear(imagePixel(image, 60, 0), kGreen));
    EXPECT_TRUE(pixelNear(imagePixel(image, 32, 16), kBlue));
    image->release();

    // The PNG file reads back as the image does; a relative name lands in the writable folder.
    setenv("VEXHOLD_HOME", dir.path().c_str(), 1);
    ASSERT_TRUE(target->saveToFile("shot.png"));
    GEImage file;
    ASSERT_TRUE(file.initWithImageFile((dir.path() + "shot.png").c_str()));
    EXPECT_EQ(file.getWidth(), 64);
    EXPECT_TRUE(pixelNear(imagePixel(&file, 60, 0), kGreen));
    EXPECT_TRUE(pixelNear(imagePixel(&file, 2, 31), kRed));

    // On screen the sprite shows the texture upright, centered on the node.
    target->setPosition(400, 240);
    scene->addChild(target);
    drawFrame();
    EXPECT_TRUE(pixelNear(readPixel(428, 252), kGreen)) << "top right";
    EXPECT_TRUE(pixelNear(readPixel(372, 228), kRed)) << "bottom left";
    EXPECT_TRUE(pixelNear(readPixel(400, 240), kBlue));

    target->clear(0, 0, 0, 0);
    image = target->newGEImage();
    EXPECT_TRUE(pixelNear(imagePixel(image, 60, 0), kClear));
    image->release();

    // Textures with a depth buffer draw too.
    GERenderTexture* deep = new GERenderTexture();
    EXPECT_TRUE(deep->initWithWidthAndHeight(16, 16, kGETexture2DPixelFormat_RGBA8888, GL_DEPTH_COMPONENT16));
    deep->beginWithClear(0, 0, 1, 1);
    drawSquare(0, 0, 4, 255, 0, 0);
    deep->end();
    image = deep->newGEImage();
    EXPECT_TRUE(pixelNear(imagePixel(image, 1, 15), kRed));
    EXPECT_TRUE(pixelNear(imagePixel(image, 8, 8), kBlue));
    image->release();
    deep->release();

    // What cannot be drawn into is refused with a reason.
    testing::internal::CaptureStdout();
    EXPECT_EQ(GERenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(GERenderTexture::create(100000, 10), nullptr);
    EXPECT_EQ(GERenderTexture::create(8, 8, kGETexture2DPixelFormat_A8), nullptr);
    target->end();
    EXPECT_FALSE(target->saveToFile("/nonexistent-folder/shot.png"));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("a texture of 0 x 10 points cannot be made"), std::string::npos) << log;
    EXPECT_NE(log.find("a texture of 100000 x 10 points cannot be made"), std::string::npos) << log;
    EXPECT_NE(log.find("GL cannot draw into a 8 x 8 texture of format 3"), std::string::npos) << log;
    EXPECT_NE(log.find("end: not drawing into this render texture"), std::string::npos) << log;
    EXPECT_NE(log.find("Cannot write /nonexistent-folder/shot.png"), std::string::npos) << log;
    EXPECT_TRUE(noGLError());
}

TEST_F(RenderTextureTest, NestedPassesEachReturnToTheTargetBeforeThem) {
    GERenderTexture* outer = GERenderTexture::create(100, 60);
    GERenderTexture* inner = GERenderTexture::create(40, 20);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    // Drawing goes to a framebuffer of the caller's, not the window's: the passes return to it.
    GERenderTexture* screen = GERenderTexture::create(200, 100);
    geGLBindFramebuffer(screen->getFramebuffer());
    kmMat4 modelView;
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    const int depth = kmGLGetStackDepth(KM_GL_MODELVIEW);

    outer->beginWithClear(0, 0, 0, 0);
    drawSquare(0, 0, 10, 0, 0, 255);
    inner->beginWithClear(0, 0, 0, 0);
    EXPECT_EQ(geGLFramebufferBinding(), inner->getFramebuffer());
    // Points are pixels of the inner texture, whatever the outer one's size.
    drawSquare(0, 0, 10, 255, 0, 0);
    drawSquare(30, 10, 10, 255, 0, 0);
    testing::internal::CaptureStdout();
    outer->end();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("a render texture begun after this one has not ended"), std::string::npos) << log;
    EXPECT_EQ(geGLFramebufferBinding(), inner->getFramebuffer()) << "the outer end waits for the inner one";
    inner->end();

    EXPECT_EQ(geGLFramebufferBinding(), outer->getFramebuffer());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 100);
    EXPECT_EQ(viewport[3], 60);
    // The outer pass goes on at its own scale.
    drawSquare(90, 50, 10, 0, 255, 0);
    outer->end();
    EXPECT_EQ(geGLFramebufferBinding(), screen->getFramebuffer());
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), depth);
    kmMat4 after;
    kmGLGetMatrix(KM_GL_MODELVIEW, &after);
    EXPECT_TRUE(sameMatrix(modelView, after));
    geGLBindFramebuffer(0);

    GEImage* image = outer->newGEImage();
    EXPECT_TRUE(pixelNear(imagePixel(image, 5, 55), kBlue)) << "outer bottom left";
    EXPECT_TRUE(pixelNear(imagePixel(image, 95, 5), kGreen)) << "outer top right";
    EXPECT_TRUE(pixelNear(imagePixel(image, 35, 45), kClear)) << "the inner pass drew nothing here";
    image->release();
    image = inner->newGEImage();
    EXPECT_TRUE(pixelNear(imagePixel(image, 5, 15), kRed)) << "inner bottom left";
    EXPECT_TRUE(pixelNear(imagePixel(image, 35, 5), kRed)) << "inner top right";
    EXPECT_TRUE(pixelNear(imagePixel(image, 20, 10), kClear));
    image->release();
    image = screen->newGEImage();
    EXPECT_TRUE(pixelNear(imagePixel(image, 5, 95), kClear)) << "nothing leaked into the caller's framebuffer";
    image->release();
    EXPECT_TRUE(noGLError());
}
