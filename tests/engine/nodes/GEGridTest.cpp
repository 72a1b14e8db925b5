// Grids: the mesh of a tiled grid over the window, refused sizes, the projection a grid gives back, and
// a node drawn through an untouched grid looking exactly as it does without one.
#include "nodes/GEGrid.h"

#include "DirectorFixture.h"
#include "nodes/GEDirector.h"
#include "nodes/GELayer.h"
#include "nodes/GERenderTexture.h"
#include "nodes/GEScene.h"
#include "render/GEGLStateCache.h"
#include "render/GEGrabber.h"
#include "render/GEMatrixStack.h"
#include "render/GETexture2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ge;
using testsupport::RGBA;

namespace {

using GridTest = testsupport::DirectorFixture;

void expectQuad(const geQuad3& quad, float x1, float y1, float x2, float y2) {
    const geVertex3F expected[4] = {{x1, y1, 0.0f}, {x2, y1, 0.0f}, {x1, y2, 0.0f}, {x2, y2, 0.0f}};
    const geVertex3F actual[4] = {quad.bl, quad.br, quad.tl, quad.tr};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(actual[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(actual[i].y, expected[i].y);
        EXPECT_FLOAT_EQ(actual[i].z, expected[i].z);
    }
}

bool isZero(const geQuad3& quad) {
    const geQuad3 zero = {};
    return std::memcmp(&quad, &zero, sizeof(quad)) == 0;
}

// A scene of overlapping colour layers with edges at odd places, one of them turned: something whose
// every pixel a misplaced or resampled mesh would change.
GELayer* paintedLayer() {
    GELayer* content = GELayer::create();
    const struct {
        geColor4B color;
        float x, y, w, h, rotation;
    } squares[] = {
        {{30, 60, 200, 255}, 0, 0, 800, 480, 0},     {{255, 0, 0, 255}, 13, 7, 211, 97, 0},
        {{0, 255, 0, 255}, 397, 233, 121, 201, 0},   {{250, 250, 0, 255}, 600, 40, 150, 150, 30},
        {{255, 255, 255, 255}, 781, 461, 19, 19, 0}, {{90, 20, 140, 128}, 101, 301, 333, 77, 0},
    };
    for (const auto& s : squares) {
        GELayerColor* square = GELayerColor::create(s.color, s.w, s.h);
        square->setPosition(s.x, s.y);
        square->setRotation(s.rotation);
        content->addChild(square);
    }
    return content;
}

TEST_F(GridTest, TiledGridOverTheWindowAndRefusedSizes) {
    GETiledGrid3D* grid = GETiledGrid3D::create(geGridSize{20, 12});
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getTexture()->getPixelsWide(), 1024u);
    EXPECT_EQ(grid->getTexture()->getPixelsHigh(), 512u);
    EXPECT_TRUE(grid->getTexture()->getContentSizeInPixels().equals(GESize(800, 480)));
    EXPECT_FLOAT_EQ(grid->getStep().x, 40.0f);
    EXPECT_FLOAT_EQ(grid->getStep().y, 40.0f);
    EXPECT_EQ(grid->getTileCount(), 240u);
    EXPECT_EQ(grid->getIndexCount(), 1440u);
    EXPECT_FALSE(grid->isActive());
    EXPECT_FALSE(grid->isTextureFlipped());
    EXPECT_EQ(grid->getReuseGrid(), 0);

    expectQuad(grid->restTile(geGridSize{0, 0}), 0, 0, 40, 40);
    expectQuad(grid->restTile(geGridSize{1, 0}), 40, 0, 80, 40);
    expectQuad(grid->restTile(geGridSize{0, 1}), 0, 40, 40, 80);
    expectQuad(grid->restTile(geGridSize{19, 11}), 760, 440, 800, 480);
    // The drawn quad changes alone; the rest quad stays.
    grid->setTile(geGridSize{3, 4}, geQuad3{});
    EXPECT_TRUE(isZero(grid->getTile(geGridSize{3, 4})));
    expectQuad(grid->restTile(geGridSize{3, 4}), 120, 160, 160, 200);

    testing::internal::CaptureStdout();
    EXPECT_TRUE(isZero(grid->restTile(geGridSize{20, 0})));
    grid->setTile(geGridSize{0, -1}, grid->restTile(geGridSize{0, 0}));
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("cell (20, 0) lies outside the 20 x 12 grid"), std::string::npos) << log;
    EXPECT_NE(log.find("cell (0, -1) lies outside"), std::string::npos) << log;

    // Sizes without cells, and more tiles than 16-bit indices can number.
    for (const geGridSize& size : {geGridSize{0, 12}, geGridSize{20, 0}, geGridSize{-1, 3}, geGridSize{200, 100}}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        testing::internal::CaptureStdout();
        EXPECT_EQ(GETiledGrid3D::create(size), nullptr);
        log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("cannot be drawn"), std::string::npos) << log;
    }
    EXPECT_NE(GETiledGrid3D::create(geGridSize{128, 128}), nullptr) << "16384 tiles still fit";

    // A texture GL cannot draw into (alpha only): the grabber finds the framebuffer incomplete, says so,
    // and gives the framebuffer binding back; no grid is made over it.
    GETexture2D* alphaOnly = new GETexture2D();
    ASSERT_TRUE(alphaOnly->initWithZeros(kGETexture2DPixelFormat_A8, 64, 64, GESize(64, 64)));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(GEGrabber::create()->grab(alphaOnly));
    GETiledGrid3D* refused = new GETiledGrid3D();
    EXPECT_FALSE(refused->initWithSize(geGridSize{2, 2}, alphaOnly, false));
    refused->release();
    alphaOnly->release();
    log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("GEGrabber::grab: GL cannot draw into the 64 x 64 texture"), std::string::npos) << log;
    EXPECT_EQ(geGLFramebufferBinding(), 0u);

    // Switching a grid off loads the director's projection again, whatever the grid left behind.
    director->setProjection(kGEDirectorProjection3D);
    const kmMat4 projection = topMatrix(KM_GL_PROJECTION);
    const kmMat4 modelView = topMatrix(KM_GL_MODELVIEW);
    grid->setActive(true);
    grid->beforeDraw();
    EXPECT_FALSE(sameMatrix(topMatrix(KM_GL_PROJECTION), projection));
    grid->afterDraw(GENode::create());
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    grid->setActive(false);
    EXPECT_TRUE(sameMatrix(topMatrix(KM_GL_PROJECTION), projection));
    EXPECT_TRUE(sameMatrix(topMatrix(KM_GL_MODELVIEW), modelView));
    EXPECT_TRUE(noGLError());
}

// The pixels of `actual` whose colour differs from `expected` by more than 2 in a channel (the window's
// alpha, which nobody sees, is not compared); with `interiorOnly`,
// only pixels whose neighbours in `expected` all have their colour are compared (edges may resample).
int countDifferent(const std::vector<RGBA>& actual, const std::vector<RGBA>& expected, bool interiorOnly) {
    const int width = GridTest::kWidth;
    const int height = GridTest::kHeight;
    int different = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const RGBA& want = expected[y * width + x];
            bool uniform = true;
            for (int dy = -1; dy <= 1 && interiorOnly && uniform; ++dy) {
                for (int dx = -1; dx <= 1 && uniform; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    uniform = nx >= 0 && ny >= 0 && nx < width && ny < height && expected[ny * width + nx] == want;
                }
            }
            RGBA got = actual[y * width + x];
            got.a = want.a;
            if (uniform && !testsupport::pixelNear(got, want, 2)) {
                if (different++ < 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << actual[y * width + x] << " instead of "
                                  << want;
                }
            }
        }
    }
    return different;
}

TEST_F(GridTest, NodeDrawnThroughAnUntouchedGridLooksAsWithout) {
    GEScene* scene = GEScene::create();
    GELayer* content = paintedLayer();
    scene->addChild(content);
    director->runWithScene(scene);
    GETiledGrid3D* grid = GETiledGrid3D::create(geGridSize{20, 12});
    ASSERT_NE(grid, nullptr);
    content->setGrid(grid);

    // Under the 2-D projection the mesh lies on the window's pixels: every pixel comes back. The 3-D
    // projection magnifies the plane z = 0 a little, so there the texture is resampled at edges.
    double time = 0.0;
    for (int projection : {kGEDirectorProjection2D, kGEDirectorProjection3D}) {
        SCOPED_TRACE(projection);
        director->setProjection(projection);
        grid->setActive(false);
        frameAt(time += 0.1);
        const std::vector<RGBA> direct = readRect(0, 0, kWidth, kHeight);
        grid->setActive(true);
        frameAt(time += 0.1);
        EXPECT_EQ(countDifferent(readRect(0, 0, kWidth, kHeight), direct, projection != kGEDirectorProjection2D), 0);
        EXPECT_EQ(director->getProjection(), projection);
    }

    // Drawn while a render texture is the target, the grid returns to that framebuffer, not to 0.
    GERenderTexture* target = GERenderTexture::create(kWidth, kHeight);
    ASSERT_NE(target, nullptr);
    target->begin();
    content->visit();
    EXPECT_EQ(geGLFramebufferBinding(), target->getFramebuffer());
    target->end();
    EXPECT_EQ(geGLFramebufferBinding(), 0u);

    // Switched off, the grid stays with the node and is not used.
    grid->setActive(false);
    EXPECT_EQ(content->getGrid(), grid);
    EXPECT_TRUE(noGLError());
}

} // namespace
