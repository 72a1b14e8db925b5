/*
 * Checks the camera's view matrix against the shared kmGL model-view stack. The setters mark the
 * camera dirty, locate() rebuilds the view when needed and multiplies it onto the current matrix,
 * and restore() returns the camera to its starting state. The stacks are global, so the fixture
 * frees them before and after each test to keep one test's matrices out of the next.
 */
#include "render/GECamera.h"

#include "render/GEMatrixStack.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

using namespace ge;

namespace {

kmMat4 modelviewTop() {
    kmMat4 m;
    kmGLGetMatrix(KM_GL_MODELVIEW, &m);
    return m;
}

kmMat4 identity() {
    kmMat4 m;
    kmMat4Identity(&m);
    return m;
}

// Compares bytes with no tolerance, so a match needs both matrices to come from the same float
// operations; even 0 and -0 count as different.
bool same(const kmMat4& a, const kmMat4& b) {
    return std::memcmp(a.mat, b.mat, sizeof(a.mat)) == 0;
}

class GECameraTest : public testing::Test {
protected:
    void SetUp() override { kmGLFreeAll(); }
    void TearDown() override { kmGLFreeAll(); }
};

} // namespace

TEST_F(GECameraTest, AFreshCameraLooksFromEpsilonAndLocatesAsTheIdentity) {
    GECamera camera;
    float x = -1, y = -1, z = -1;
    camera.getEyeXYZ(&x, &y, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, FLT_EPSILON);
    EXPECT_EQ(GECamera::getZEye(), 1.1920929e-07f);
    camera.getCenterXYZ(&x, &y, &z);
    EXPECT_EQ(x + y + z, 0.0f);
    EXPECT_FALSE(camera.isDirty());
    // A translation goes on the stack first, so that a locate() that loaded its matrix instead of
    // multiplying it would be noticed.
    kmGLTranslatef(5, 6, 0);
    kmMat4 before = modelviewTop();
    camera.locate();
    EXPECT_TRUE(same(modelviewTop(), before));
}

TEST_F(GECameraTest, LocateRebuildsTheViewOnceAfterAChangeAndMultipliesItEachTime) {
    GECamera camera;
    camera.setEyeXYZ(0, 0, 10);
    camera.setCenterXYZ(0, 0, 0);
    EXPECT_TRUE(camera.isDirty());
    camera.locate();
    EXPECT_FALSE(camera.isDirty());

    kmMat4 view;
    kmVec3 eye = {0, 0, 10}, center = {0, 0, 0}, up = {0, 1, 0};
    kmMat4LookAt(&view, &eye, &center, &up);
    EXPECT_TRUE(same(camera.getLookAtMatrix(), view));
    EXPECT_TRUE(same(modelviewTop(), view));
    EXPECT_FLOAT_EQ(modelviewTop().mat[14], -10) << "the scene moves 10 away from the eye";

    // A second locate multiplies the same view again onto the current matrix.
    camera.locate();
    kmMat4 twice;
    kmMat4Multiply(&twice, &view, &view);
    EXPECT_TRUE(same(modelviewTop(), twice));
}

TEST_F(GECameraTest, RestoreBringsBackTheIdentityView) {
    GECamera camera;
    camera.setEyeXYZ(3, 4, 5);
    camera.setUpXYZ(1, 0, 0);
    camera.locate();
    camera.restore();
    EXPECT_FALSE(camera.isDirty());
    float x, y, z;
    camera.getUpXYZ(&x, &y, &z);
    EXPECT_EQ(y, 1.0f);
    camera.getEyeXYZ(&x, &y, &z);
    EXPECT_EQ(z, FLT_EPSILON);
    // The earlier locate() multiplied the old view onto the stack. Clearing it leaves only what
    // the next locate() adds.
    kmGLLoadIdentity();
    camera.locate();
    EXPECT_TRUE(same(modelviewTop(), identity()));
}
