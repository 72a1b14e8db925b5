#include "GLTestFixture.h"

using testsupport::GLTestFixture;
using testsupport::pixelNear;
using testsupport::RGBA;

// The fixture every rendering test stands on: a wrong size, a read-back that returns nothing or an error
// check that never fires would make those tests pass without drawing.
TEST_F(GLTestFixture, ClearsReadsBackAndReportsGLErrors) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);

    clear(1, 0, 0);
    EXPECT_EQ(readPixel(0, 0), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(kWidth - 1, kHeight - 1), (RGBA{255, 0, 0, 255}));

    glEnable(GL_SCISSOR_TEST);
    glScissor(10, 20, 2, 1);
    clear(0, 0.5f, 1, 0.5f);
    glDisable(GL_SCISSOR_TEST);
    std::vector<RGBA> rect = readRect(9, 20, 4, 2);
    ASSERT_EQ(rect.size(), 8u);
    EXPECT_EQ(rect[0], (RGBA{255, 0, 0, 255}));
    EXPECT_TRUE(pixelNear(rect[1], {0, 128, 255, 128}, 1));
    EXPECT_TRUE(pixelNear(rect[2], {0, 128, 255, 128}, 1));
    EXPECT_EQ(rect[3], (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(rect[4 + 1], (RGBA{255, 0, 0, 255})) << "the second row lies above the scissor box";
    EXPECT_FALSE(pixelNear(RGBA{10, 0, 0, 0}, RGBA{0, 0, 0, 0}, 2));

    EXPECT_TRUE(noGLError());
    glEnable(0x1234);
    EXPECT_FALSE(noGLError());
    EXPECT_TRUE(noGLError()) << "errors are cleared once reported";
}
