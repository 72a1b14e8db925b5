// The drawing primitives drawn headless and read back.
#include "render/GEDrawingPrimitives.h"

#include "GLTestFixture.h"
#include "nodes/GEDirector.h"
#include "render/GEGLProgram.h"
#include "render/GEGLStateCache.h"
#include "render/GEMatrixStack.h"
#include "render/GEShaderCache.h"

#include <gtest/gtest.h>

namespace {

using ge::GEPoint;
using testsupport::GLTestFixture;
using testsupport::pixelNear;
using testsupport::RGBA;

const ge::geColor4F kRed = {1, 0, 0, 1};
const ge::geColor4F kBlue = {0, 0, 1, 1};
const RGBA kBlack = {0, 0, 0, 255};

class GEDrawingPrimitivesTest : public GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        // One design point per pixel, origin at the bottom left.
        ge::kmMat4 ortho;
        ge::kmMat4OrthographicProjection(&ortho, 0, kWidth, 0, kHeight, -1024, 1024);
        ge::kmGLMatrixMode(ge::KM_GL_PROJECTION);
        ge::kmGLLoadMatrix(&ortho);
        ge::kmGLMatrixMode(ge::KM_GL_MODELVIEW);
        ge::kmGLLoadIdentity();
        // Blending is off so that a drawn pixel holds the draw colour itself. The draw colour
        // outlasts a draw call, so it is set back to white for each test.
        ge::geGLEnable(0);
        ge::geDrawColor4F(1, 1, 1, 1);
        clear(0, 0, 0);
    }
    void TearDown() override {
        // The primitives let go of their shader program before the cache that supplied it is
        // purged. The error check comes last so that it also covers the clean-up.
        ge::geDrawFree();
        ge::GEShaderCache::purgeSharedShaderCache();
        EXPECT_TRUE(noGLError());
    }
};

TEST_F(GEDrawingPrimitivesTest, ASolidRectFillsBetweenItsCornersGivenInAnyOrder) {
    struct Case {
        GEPoint origin;
        GEPoint destination;
    };
    // Both diagonals are taken in both directions, so neither argument can be assumed to be the
    // lower left corner.
    const Case cases[] = {{GEPoint(100, 50), GEPoint(300, 200)},
                          {GEPoint(300, 200), GEPoint(100, 50)},
                          {GEPoint(300, 50), GEPoint(100, 200)},
                          {GEPoint(100, 200), GEPoint(300, 50)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from (" << c.origin.x << ", " << c.origin.y << ") to (" << c.destination.x
                                        << ", " << c.destination.y << ")");
        clear(0, 0, 0);
        ge::geDrawSolidRect(c.origin, c.destination, kRed);
        // Pixel centres lie at half coordinates, so the rectangle covers columns 100 to 299 and
        // rows 50 to 199: 299.5 is inside, 300.5 is outside. The black checks below sit just
        // beyond each of the four edges.
        EXPECT_TRUE(pixelNear(readPixel(100, 50), RGBA{255, 0, 0, 255}));
        EXPECT_TRUE(pixelNear(readPixel(299, 199), RGBA{255, 0, 0, 255}));
        EXPECT_TRUE(pixelNear(readPixel(200, 125), RGBA{255, 0, 0, 255}));
        EXPECT_TRUE(pixelNear(readPixel(99, 125), kBlack));
        EXPECT_TRUE(pixelNear(readPixel(300, 125), kBlack));
        EXPECT_TRUE(pixelNear(readPixel(200, 200), kBlack));
        EXPECT_TRUE(pixelNear(readPixel(200, 49), kBlack));
    }
}

TEST_F(GEDrawingPrimitivesTest, APolygonsColourDoesNotLeakIntoTheNextLine) {
    // Green is the stored draw colour, while the polygon gets blue as an argument. The line takes
    // no colour argument, so it shows which of the two is in force afterwards.
    ge::geDrawColor4F(0, 1, 0, 1);
    const GEPoint triangle[3] = {GEPoint(10, 10), GEPoint(200, 10), GEPoint(10, 200)};
    ge::geDrawSolidPoly(triangle, 3, kBlue);
    // At y = 300.5 the line runs through the pixel centres of row 300, so it lands on that row
    // without a rounding choice.
    ge::geDrawLine(GEPoint(0, 300.5f), GEPoint(800, 300.5f));

    EXPECT_TRUE(pixelNear(readPixel(50, 50), RGBA{0, 0, 255, 255}));
    EXPECT_TRUE(pixelNear(readPixel(400, 300), RGBA{0, 255, 0, 255})) << "the line keeps the draw colour";
    EXPECT_TRUE(pixelNear(readPixel(400, 302), kBlack));
    ge::geColor4F color = ge::geDrawGetColor();
    EXPECT_EQ(color.g, 1.0f);
    EXPECT_EQ(color.b, 0.0f);
}

TEST_F(GEDrawingPrimitivesTest, ABezierOfOneSegmentIsTheStraightLineAndMoreSegmentsFollowTheCurve) {
    const GEPoint from(100.5f, 100.5f), to(700.5f, 100.5f);
    const GEPoint up1(100.5f, 400.5f), up2(700.5f, 400.5f);
    ge::geDrawColor4F(1, 1, 1, 1);
    // One segment joins the end points directly: the middle of row 100 is drawn and the top of the
    // curve stays black.
    ge::geDrawCubicBezier(from, up1, up2, to, 1);
    EXPECT_TRUE(pixelNear(readPixel(400, 100), RGBA{255, 255, 255, 255}));
    EXPECT_TRUE(pixelNear(readPixel(400, 325), kBlack));

    clear(0, 0, 0);
    // The weights at t = 1/2 are 1/8, 3/8, 3/8 and 1/8, so y = 100.5 x 1/4 + 400.5 x 3/4 = 325.5.
    // With 50 segments this is the end of the 25th one.
    ge::geDrawCubicBezier(from, up1, up2, to, 50);
    // At t = 1/2 the curve passes (400.5, 325.5), a vertex of the strip.
    EXPECT_TRUE(pixelNear(readPixel(400, 325), RGBA{255, 255, 255, 255}));
    EXPECT_TRUE(pixelNear(readPixel(400, 100), kBlack));
    // The last piece comes down steeply from (699.8, 118.1) to the destination.
    bool lastPieceDrawn = false;
    // Which pixels a steep line hits depends on rasterisation, so one lit pixel anywhere in this
    // small area is enough.
    for (const RGBA& p : readRect(699, 102, 2, 14)) {
        lastPieceDrawn = lastPieceDrawn || p.r == 255;
    }
    EXPECT_TRUE(lastPieceDrawn) << "the curve runs on to its destination";
}

TEST_F(GEDrawingPrimitivesTest, PrimitivesBlendWithTheCallersBlendState) {
    clear(1, 1, 1);
    ge::geGLEnable(ge::GE_GL_BLEND);
    ge::geGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Over white, red stays 1 x 0.5 + 1 x 0.5 = 1, while green and blue fall to 0.5, which reads
    // back as about 128.
    ge::geDrawSolidRect(GEPoint(0, 0), GEPoint(50, 50), ge::geColor4F{1, 0, 0, 0.5f});
    // Alpha blends too: 0.5 x 0.5 + 1 x 0.5 = 0.75.
    EXPECT_TRUE(pixelNear(readPixel(25, 25), RGBA{255, 128, 128, 191}));
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    EXPECT_EQ(source, GL_SRC_ALPHA) << "the primitives leave the blend function alone";
    ge::geGLEnable(0);
}

TEST_F(GEDrawingPrimitivesTest, EachShapeIsOneDrawCallAndEmptyShapesNone) {
    // The draw counter is a global that earlier tests have raised, so counting starts from zero
    // here.
    ge::g_numberOfDraws = 0;
    const GEPoint two[2] = {GEPoint(0, 0), GEPoint(5, 5)};
    // Two points enclose no area, a null array has no points and zero segments make no curve.
    // These calls must return without drawing.
    ge::geDrawSolidPoly(two, 2, kRed);
    ge::geDrawSolidPoly(nullptr, 5, kRed);
    ge::geDrawCubicBezier(GEPoint(0, 0), GEPoint(1, 1), GEPoint(2, 2), GEPoint(3, 3), 0);
    // 4000000000 fits a 32-bit unsigned count but exceeds 2147483647, the largest vertex count a
    // GL draw call can take. The refusal is printed to stdout, hence the capture.
    testing::internal::CaptureStdout();
    ge::geDrawCubicBezier(GEPoint(0, 0), GEPoint(1, 1), GEPoint(2, 2), GEPoint(3, 3), 4000000000u);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("nothing drawn"), std::string::npos);
    EXPECT_EQ(ge::g_numberOfDraws, 0u);

    ge::geDrawLine(GEPoint(0, 0), GEPoint(10, 10));
    ge::geDrawSolidRect(GEPoint(0, 0), GEPoint(10, 10), kRed);
    ge::geDrawCubicBezier(GEPoint(0, 0), GEPoint(1, 1), GEPoint(2, 2), GEPoint(3, 3), 8);
    EXPECT_EQ(ge::g_numberOfDraws, 3u);
}

TEST_F(GEDrawingPrimitivesTest, PrimitivesDrawAfterAVertexArrayObjectWasLeftBound) {
    ASSERT_TRUE(ge::geGLVertexArraysSupported());
    const GLuint vao = ge::geGLGenVertexArray();
    // This object has its own attribute arrays, all disabled. A primitive that relied on the
    // arrays of the default object would draw nothing while it is bound.
    ge::geGLBindVertexArray(vao);
    ge::geDrawSolidRect(GEPoint(0, 0), GEPoint(20, 20), kRed);
    EXPECT_TRUE(pixelNear(readPixel(10, 10), RGBA{255, 0, 0, 255}));
    ge::geGLDeleteVertexArray(vao);
}

TEST_F(GEDrawingPrimitivesTest, TheDirectorsPurgeLetsGoOfTheProgram) {
    ge::GEDirector* director = ge::GEDirector::sharedDirector();
    ge::geDrawSolidRect(GEPoint(0, 0), GEPoint(20, 20), kRed);
    ge::GEGLProgram* program = ge::GEShaderCache::sharedShaderCache()->programForKey(ge::kGEShader_Position_uColor);
    ASSERT_NE(program, nullptr);
    // The test's own reference keeps the program alive through the purge so that its count can
    // still be read. A count of 1 means that both the cache and the primitives have released
    // theirs.
    program->retain();
    director->purgeDirector();
    EXPECT_EQ(program->retainCount(), 1u) << "the primitives still hold the purged cache's program";
    program->release();
}

TEST_F(GEDrawingPrimitivesTest, PrimitivesStillDrawAfterTheShaderCacheIsRebuilt) {
    ge::geDrawSolidRect(GEPoint(0, 0), GEPoint(20, 20), kRed);
    // The first draw made the primitives fetch a program from the cache purged here. The next draw
    // must fetch one from the new cache instead of using the old one.
    ge::GEShaderCache::purgeSharedShaderCache(); // as a purged director does
    clear(0, 0, 0);
    ge::geDrawSolidRect(GEPoint(0, 0), GEPoint(20, 20), kBlue);
    EXPECT_TRUE(pixelNear(readPixel(10, 10), RGBA{0, 0, 255, 255}));
}

} // namespace
