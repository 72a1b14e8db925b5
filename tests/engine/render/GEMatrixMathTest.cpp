/*
 * Tests the matrix and vector helpers by pushing known points through the matrices they build and
 * comparing where those points land. Single elements are checked only where the memory layout or
 * an exact formula matters. The small functions in the unnamed namespace do the point arithmetic
 * independently of the code under test, so an error in kmMat4Multiply cannot hide itself. The
 * later tests combine what the earlier ones establish: projection and view are multiplied together
 * and must send the screen's corners to the corners of clip space.
 */
#include "render/GEMatrixMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace ge;

namespace {

// Treats p as a column vector with w = 1. Element (row, k) is read from mat[k * 4 + row], so a
// translation sits in mat[12], mat[13] and mat[14]. The returned x, y and z are not divided by w;
// a caller that needs the divide takes w through wOut.
kmVec3 transformPoint(const kmMat4& m, const kmVec3& p, float* wOut = nullptr) {
    float v[4] = {p.x, p.y, p.z, 1.0f};
    float r[4];
    for (int row = 0; row < 4; ++row) {
        r[row] = 0.0f;
        for (int k = 0; k < 4; ++k) {
            r[row] += m.mat[k * 4 + row] * v[k];
        }
    }
    if (wOut) {
        *wOut = r[3];
    }
    return {r[0], r[1], r[2]};
}

// The point in normalised device coordinates after the perspective divide.
kmVec3 project(const kmMat4& m, const kmVec3& p) {
    // The point must not have w = 0, which in a perspective matrix means a point level with the
    // eye.
    float w = 0.0f;
    kmVec3 r = transformPoint(m, p, &w);
    return {r.x / w, r.y / w, r.z / w};
}

void expectVecNear(const kmVec3& actual, const kmVec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// mat[15] keeps the 1 from the identity, so w is unaffected and the factor applies to x, y and z
// alone.
kmMat4 scale(float s) {
    kmMat4 m;
    kmMat4Identity(&m);
    m.mat[0] = m.mat[5] = m.mat[10] = s;
    return m;
}

} // namespace

TEST(GEMatrixMath, MultiplyIsColumnMajorAndAllowsAliasing) {
    kmMat4 t, s, ts, st;
    kmMat4Translation(&t, 1, 2, 3);
    s = scale(2);
    kmMat4Multiply(&ts, &t, &s);
    kmMat4Multiply(&st, &s, &t);
    // (T x S) p scales first, then translates; (S x T) p translates first.
    expectVecNear(transformPoint(ts, {1, 1, 1}), {3, 4, 5});
    expectVecNear(transformPoint(st, {1, 1, 1}), {4, 6, 8});

    // The product is compared bit for bit with the one written to a separate target. If the
    // multiplication wrote into out while still reading its operands, later elements would be
    // computed from overwritten ones and the bytes would differ.
    kmMat4 a = t;
    kmMat4Multiply(&a, &a, &s);
    EXPECT_EQ(0, std::memcmp(a.mat, ts.mat, sizeof(a.mat))) << "out aliasing the left operand";
    kmMat4 b = t;
    kmMat4Multiply(&b, &s, &b);
    EXPECT_EQ(0, std::memcmp(b.mat, st.mat, sizeof(b.mat))) << "out aliasing the right operand";

    kmMat4 u;
    kmMat4Translation(&u, 4, 5, 6);
    // Translations add up: 1 + 4 = 5, 2 + 5 = 7 and 3 + 6 = 9.
    kmMat4Multiply(&a, &t, &u);
    EXPECT_FLOAT_EQ(a.mat[12], 5);
    EXPECT_FLOAT_EQ(a.mat[13], 7);
    EXPECT_FLOAT_EQ(a.mat[14], 9);
    EXPECT_FLOAT_EQ(a.mat[15], 1);
}

TEST(GEMatrixMath, OrthographicMapsTheWindowToClipSpace) {
    kmMat4 m;
    ASSERT_NE(kmMat4OrthographicProjection(&m, 0, 800, 0, 480, -1024, 1024), nullptr);
    // x = 800 gives 2 * 800 / 800 - 1 = 1. Depth changes sign, because the view looks down minus
    // z: z = -1024 becomes 1 and z = 1024 becomes -1.
    struct Case {
        kmVec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {-1, -1, 0}},      {{800, 480, 0}, {1, 1, 0}},    {{400, 240, 0}, {0, 0, 0}},
        {{0, 480, -1024}, {-1, 1, 1}}, {{800, 0, 1024}, {1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")");
        expectVecNear(project(m, c.in), c.out);
    }
}

TEST(GEMatrixMath, PerspectiveFollowsGluPerspective) {
    const float zEye = 480 / 1.1566f;
    kmMat4 m;
    ASSERT_NE(kmMat4PerspectiveProjection(&m, 60, 800.0f / 480.0f, 0.1f, 2 * zEye), nullptr);
    // The rounded factor 0.017453 is about 2 parts in 100,000 below pi / 180. That is more than
    // EXPECT_FLOAT_EQ tolerates, so the expected cotangent has to use the same factor as the
    // matrix.
    double r = 30 * 0.017453f;
    float cot = static_cast<float>(std::cos(r) / std::sin(r));
    EXPECT_FLOAT_EQ(m.mat[0], cot / (800.0f / 480.0f));
    EXPECT_FLOAT_EQ(m.mat[5], cot);
    EXPECT_FLOAT_EQ(m.mat[10], -(2 * zEye + 0.1f) / (2 * zEye - 0.1f));
    EXPECT_FLOAT_EQ(m.mat[11], -1);
    EXPECT_FLOAT_EQ(m.mat[14], -2 * 0.1f * 2 * zEye / (2 * zEye - 0.1f));
    EXPECT_FLOAT_EQ(m.mat[15], 0);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13}) {
        EXPECT_EQ(m.mat[i], 0.0f) << "element " << i;
    }
    // The near and far planes land on the clip-space depths -1 and 1.
    EXPECT_NEAR(project(m, {0, 0, -0.1f}).z, -1, 1e-4);
    EXPECT_NEAR(project(m, {0, 0, -2 * zEye}).z, 1, 1e-4);
}

TEST(GEMatrixMath, DegenerateProjectionsLeaveTheTargetUnchanged) {
    struct Case {
        const char* name;
        float fov, aspect, zNear, zFar;
    } perspectives[] = {
        {"zero depth range", 60, 1.5f, 10, 10},
        {"zero aspect", 60, 0, 0.1f, 100},
        {"zero field of view", 0, 1.5f, 0.1f, 100},
    };
    for (const Case& c : perspectives) {
        SCOPED_TRACE(c.name);
        // The factor 7 marks the target, so a partial write before the null return would show in
        // the comparison.
        kmMat4 m = scale(7);
        EXPECT_EQ(kmMat4PerspectiveProjection(&m, c.fov, c.aspect, c.zNear, c.zFar), nullptr);
        kmMat4 expected = scale(7);
        EXPECT_EQ(0, std::memcmp(m.mat, expected.mat, sizeof(m.mat)));
    }
    kmMat4 m = scale(7);
    EXPECT_EQ(kmMat4OrthographicProjection(&m, 5, 5, 0, 480, -1, 1), nullptr);
    EXPECT_EQ(kmMat4OrthographicProjection(&m, 0, 800, 0, 480, 1, 1), nullptr);
    EXPECT_FLOAT_EQ(m.mat[0], 7);
}

TEST(GEMatrixMath, LookAtPutsTheEyeAtTheOriginLookingDownMinusZ) {
    struct Case {
        kmVec3 eye, center, up;
    } cases[] = {
        {{0, 0, 5}, {0, 0, 0}, {0, 1, 0}},
        {{5, 0, 0}, {0, 0, 0}, {0, 1, 0}},
        {{400, 240, 415.01f}, {400, 240, 0}, {0, 1, 0}},
        {{1, 2, 3}, {-4, 0, 2}, {0, 1, -2}},
        {{0, 0, 1.1920929e-07f}, {0, 0, 0}, {0, 1, 0}},
    };
    // In the fourth case the view direction is (-5, -2, -1) and its dot product with up is -2 + 2
    // = 0, so the check along up holds there too. New cases must keep up perpendicular in the same
    // way.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "eye (" << c.eye.x << ", " << c.eye.y << ", " << c.eye.z << ")");
        kmMat4 m;
        kmMat4LookAt(&m, &c.eye, &c.center, &c.up);
        kmVec3 toCenter;
        kmVec3Subtract(&toCenter, &c.center, &c.eye);
        float distance = kmVec3Length(&toCenter);
        expectVecNear(transformPoint(m, c.eye), {0, 0, 0}, 1e-3f);
        expectVecNear(transformPoint(m, c.center), {0, 0, -distance}, 1e-3f);
        // One unit along `up` (perpendicular to the view in every case) appears straight up.
        kmVec3 unitUp;
        kmVec3Normalize(&unitUp, &c.up);
        kmVec3 above = {c.eye.x + unitUp.x, c.eye.y + unitUp.y, c.eye.z + unitUp.z};
        expectVecNear(transformPoint(m, above), {0, 1, 0}, 1e-3f);
    }
}

TEST(GEMatrixMath, DirectorStyleProjectionMapsTheScreenCornersToClipCorners) {
    // Half the height over the distance is 240 / 415.01 = 0.5783, close to tan 30 = 0.5774, so the
    // plane z = 0 just fills a 60 degree view. The corners land near 1.0017 rather than 1, which
    // is why the tolerance below is 2e-3.
    const float w = 800, h = 480, zEye = h / 1.1566f;
    kmMat4 projection, view, both;
    kmMat4PerspectiveProjection(&projection, 60, w / h, 0.1f, 2 * zEye);
    kmVec3 eye = {w / 2, h / 2, zEye}, center = {w / 2, h / 2, 0}, up = {0, 1, 0};
    kmMat4LookAt(&view, &eye, &center, &up);
    kmMat4Multiply(&both, &projection, &view);
    struct Case {
        kmVec3 screen;
        float x, y;
    } cases[] = {
        {{0, 0, 0}, -1, -1}, {{w, 0, 0}, 1, -1}, {{0, h, 0}, -1, 1}, {{w, h, 0}, 1, 1}, {{w / 2, h / 2, 0}, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.screen.x << ", " << c.screen.y << ")");
        kmVec3 ndc = project(both, c.screen);
        EXPECT_NEAR(ndc.x, c.x, 2e-3);
        EXPECT_NEAR(ndc.y, c.y, 2e-3);
    }
}

TEST(GEMatrixMath, VectorHelpers) {
    kmVec3 a, b, out;
    kmVec3Fill(&a, 3, 0, 4);
    EXPECT_FLOAT_EQ(kmVec3Length(&a), 5);
    expectVecNear(*kmVec3Normalize(&out, &a), {0.6f, 0, 0.8f});
    // A zero vector has no direction and must come back as zero instead of 0 / 0.
    kmVec3Fill(&b, 0, 0, 0);
    expectVecNear(*kmVec3Normalize(&out, &b), {0, 0, 0});
    EXPECT_FALSE(std::isnan(out.x));
    kmVec3Fill(&a, 1, 0, 0);
    kmVec3Fill(&b, 0, 1, 0);
    expectVecNear(*kmVec3Cross(&out, &a, &b), {0, 0, 1});
    expectVecNear(*kmVec3Cross(&out, &b, &a), {0, 0, -1});
    expectVecNear(*kmVec3Subtract(&out, &a, &b), {1, -1, 0});
}
