/*
 * Tests the three matrix stacks (model-view, projection and texture) through their global
 * functions. Operations act on the stack selected by kmGLMatrixMode, while reading a top or a
 * depth names its stack explicitly, so a test can change one stack and confirm that the others
 * stayed put. Because the stacks are shared by the whole process, the fixture frees them around
 * each test. Most expectations use plain translations, whose products are simple sums.
 */
#include "render/GEMatrixStack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace ge;

namespace {

kmMat4 translation(float x, float y, float z = 0) {
    kmMat4 m;
    kmMat4Translation(&m, x, y, z);
    return m;
}

kmMat4 identity() {
    kmMat4 m;
    kmMat4Identity(&m);
    return m;
}

// Reads the top of the named stack without selecting it, so checking a result does not disturb the
// current mode.
kmMat4 top(unsigned int mode) {
    kmMat4 m;
    std::memset(&m, 0xff, sizeof(m));
    kmGLGetMatrix(mode, &m);
    return m;
}

// Compares with an absolute tolerance and stops at the first element that differs, so a failed
// EXPECT_TRUE prints that element's index and both values.
testing::AssertionResult sameMatrix(const kmMat4& a, const kmMat4& b) {
    for (int i = 0; i < 16; ++i) {
        if (std::abs(a.mat[i] - b.mat[i]) > 1e-5f) {
            return testing::AssertionFailure() << "element " << i << ": " << a.mat[i] << " vs " << b.mat[i];
        }
    }
    return testing::AssertionSuccess();
}

class GEMatrixStackTest : public testing::Test {
protected:
    // Freeing first gives a fresh start whatever ran before; freeing again afterwards leaves
    // nothing for the next test.
    void SetUp() override { kmGLFreeAll(); }
    void TearDown() override { kmGLFreeAll(); }
};

} // namespace

TEST_F(GEMatrixStackTest, EachStackStartsWithOneIdentityAndModelviewIsCurrent) {
    for (unsigned int mode : {KM_GL_MODELVIEW, KM_GL_PROJECTION, KM_GL_TEXTURE}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(kmGLGetStackDepth(mode), 1);
        EXPECT_TRUE(sameMatrix(top(mode), identity()));
    }
    kmGLTranslatef(1, 2, 3);
    EXPECT_TRUE(sameMatrix(top(KM_GL_MODELVIEW), translation(1, 2, 3)));
    EXPECT_TRUE(sameMatrix(top(KM_GL_PROJECTION), identity()));
}

TEST_F(GEMatrixStackTest, PushPopMultiplyTable) {
    // Each step runs on the model-view stack; after it the stack holds `depth` matrices and the top
    // translates by (tx, 0, 0).
    enum Op { Push, Pop, Translate, Load, Identity, Mult };
    // Only Translate, Load and Mult use x. Push copies the top, so tx stays the same while the
    // depth grows, and Pop brings back the earlier value. For example, 5 is pushed and moved by 2
    // to 7, pushed again and multiplied by 10 to 17, reset to 0, and the next pop returns to 7.
    struct Step {
        Op op;
        float x;
        int depth;
        float tx;
    } steps[] = {
        {Translate, 5, 1, 5}, {Push, 0, 2, 5},     {Translate, 2, 2, 7},  {Push, 0, 3, 7},
        {Mult, 10, 3, 17},    {Identity, 0, 3, 0}, {Pop, 0, 2, 7},        {Load, 100, 2, 100},
        {Pop, 0, 1, 5},       {Push, 0, 2, 5},     {Translate, -5, 2, 0}, {Pop, 0, 1, 5},
    };
    int index = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++);
        kmMat4 m = translation(s.x, 0);
        switch (s.op) {
        case Push:
            kmGLPushMatrix();
            break;
        case Pop:
            EXPECT_TRUE(kmGLPopMatrix());
            break;
        case Translate:
            kmGLTranslatef(s.x, 0, 0);
            break;
        case Load:
            kmGLLoadMatrix(&m);
            break;
        case Identity:
            kmGLLoadIdentity();
            break;
        case Mult:
            kmGLMultMatrix(&m);
            break;
        }
        EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), s.depth);
        EXPECT_TRUE(sameMatrix(top(KM_GL_MODELVIEW), translation(s.tx, 0)));
    }
}

TEST_F(GEMatrixStackTest, MultiplyAppliesTheNewMatrixFirst) {
    kmMat4 s;
    kmMat4Identity(&s);
    s.mat[0] = s.mat[5] = 2;
    kmGLTranslatef(10, 0, 0);
    kmGLMultMatrix(&s);
    // top = T(10) x S(2): a point is scaled first, then moved, so the translation stays 10.
    kmMat4 m = top(KM_GL_MODELVIEW);
    // In the opposite order the translation would be scaled as well, and mat[12] would be 2 * 10 =
    // 20.
    EXPECT_FLOAT_EQ(m.mat[0], 2);
    EXPECT_FLOAT_EQ(m.mat[12], 10);
}

TEST_F(GEMatrixStackTest, PoppingTheLastMatrixIsRefusedAndLogged) {
    kmMat4 marked = translation(3, 4, 5);
    kmGLLoadMatrix(&marked);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(kmGLPopMatrix());
    // The second refusal shows that the first one did not lower the depth.
    EXPECT_FALSE(kmGLPopMatrix());
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), 1);
    EXPECT_TRUE(sameMatrix(top(KM_GL_MODELVIEW), marked));
    // The stack still works normally afterwards.
    kmGLPushMatrix();
    kmGLTranslatef(1, 0, 0);
    EXPECT_TRUE(kmGLPopMatrix());
    EXPECT_TRUE(sameMatrix(top(KM_GL_MODELVIEW), marked));
}

TEST_F(GEMatrixStackTest, DeepPushesGrowTheStorageAndKeepEveryMatrix) {
    // 30 matrices fit the first storage, 80 the first growth; go past both.
    const int pushes = 100;
    // Each level gets its own x, so a matrix lost or misplaced when the storage grows is
    // recognised by its number. The identity stays at the bottom, hence the depth of 101 after 100
    // pushes.
    for (int i = 1; i <= pushes; ++i) {
        kmGLPushMatrix();
        kmMat4 m = translation(float(i), 0);
        kmGLLoadMatrix(&m);
    }
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), pushes + 1);
    for (int i = pushes; i >= 1; --i) {
        // The asserts end the test at the first wrong level, since the levels below would probably
        // only repeat the failure.
        ASSERT_TRUE(sameMatrix(top(KM_GL_MODELVIEW), translation(float(i), 0))) << "matrix " << i;
        ASSERT_TRUE(kmGLPopMatrix());
    }
    EXPECT_TRUE(sameMatrix(top(KM_GL_MODELVIEW), identity()));
}

TEST_F(GEMatrixStackTest, ModesSelectSeparateStacksAndUnknownModesChangeNothing) {
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    // An unknown mode leaves the projection stack selected, so the next translation must land
    // there.
    kmGLMatrixMode(0x1703);
    kmGLTranslatef(7, 0, 0);
    EXPECT_TRUE(sameMatrix(top(KM_GL_PROJECTION), translation(7, 0)));
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_PROJECTION), 2);
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), 1);
    EXPECT_TRUE(sameMatrix(top(KM_GL_MODELVIEW), identity()));

    kmGLMatrixMode(KM_GL_TEXTURE);
    kmGLTranslatef(0, 9, 0);
    EXPECT_TRUE(sameMatrix(top(KM_GL_TEXTURE), translation(0, 9)));
    EXPECT_TRUE(sameMatrix(top(KM_GL_PROJECTION), translation(7, 0)));

    // The matrix is filled beforehand to show that reading an unknown mode writes nothing to it.
    kmMat4 untouched = translation(42, 42);
    kmGLGetMatrix(0x1703, &untouched);
    EXPECT_TRUE(sameMatrix(untouched, translation(42, 42)));
    EXPECT_EQ(kmGLGetStackDepth(0x1703), -1);
}

TEST_F(GEMatrixStackTest, FreeAllStartsAgainFromScratch) {
    // The mode, the depth and the top matrix are all changed before the call, so each must be
    // reset for the checks below to hold. The stacks are then used without any explicit setup.
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLTranslatef(1, 1, 1);
    kmGLFreeAll();
    EXPECT_TRUE(sameMatrix(top(KM_GL_MODELVIEW), identity()));
    EXPECT_TRUE(sameMatrix(top(KM_GL_PROJECTION), identity()));
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_PROJECTION), 1);
    // The model-view stack is current again.
    kmGLTranslatef(2, 0, 0);
    EXPECT_TRUE(sameMatrix(top(KM_GL_MODELVIEW), translation(2, 0)));
    EXPECT_TRUE(sameMatrix(top(KM_GL_PROJECTION), identity()));
}
