/*
 * Applies 2-D affine transforms to points and rectangles and builds new ones by translation,
 * concatenation and inversion. Points are treated as rows multiplied from the left, which fixes
 * the operand order in concatenation. The functions keep no state, and the rectangle case is built
 * on the point case.
 */
#include "render/GEAffineTransform.h"

#include <algorithm>
#include <cstring>

namespace ge {

const GEAffineTransform GEAffineTransformIdentity = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

GEAffineTransform GEAffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return GEAffineTransform{a, b, c, d, tx, ty};
}

GEPoint GEPointApplyAffineTransform(const GEPoint& point, const GEAffineTransform& t) {
    double x = static_cast<double>(t.a) * point.x + static_cast<double>(t.c) * point.y + t.tx;
    double y = static_cast<double>(t.b) * point.x + static_cast<double>(t.d) * point.y + t.ty;
    return GEPoint(static_cast<float>(x), static_cast<float>(y));
}

// All four corners are needed because rotation or a negative scale can make any of them the
// extreme. A quarter turn (a 0, b 1, c -1, d 0) takes the rectangle (0, 0, 2, 1) to (-1, 0, 1, 2).
GERect GERectApplyAffineTransform(const GERect& rect, const GEAffineTransform& t) {
    float top = rect.getMinY();
    float left = rect.getMinX();
    float right = rect.getMaxX();
    float bottom = rect.getMaxY();

    GEPoint corners[4] = {
        GEPointApplyAffineTransform(GEPoint(left, top), t),
        GEPointApplyAffineTransform(GEPoint(right, top), t),
        GEPointApplyAffineTransform(GEPoint(left, bottom), t),
        GEPointApplyAffineTransform(GEPoint(right, bottom), t),
    };
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const GEPoint& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return GERect(minX, minY, maxX - minX, maxY - minY);
}

// The offset passes through the linear part first: with a = 2, tx = 5 and x = 3, the new tx is 11.
GEAffineTransform GEAffineTransformTranslate(const GEAffineTransform& t, float x, float y) {
    return GEAffineTransformMake(t.a, t.b, t.c, t.d, t.tx + t.a * x + t.c * y, t.ty + t.b * x + t.d * y);
}

// Order matters: scaling by 2 and then moving by 5 takes x = 1 to 7, the reverse order to 12.
GEAffineTransform GEAffineTransformConcat(const GEAffineTransform& t1, const GEAffineTransform& t2) {
    return GEAffineTransformMake(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d, t1.c * t2.a + t1.d * t2.c,
                                 t1.c * t2.b + t1.d * t2.d, t1.tx * t2.a + t1.ty * t2.c + t2.tx,
                                 t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

GEAffineTransform GEAffineTransformInvert(const GEAffineTransform& t) {
    // The determinant is not tested before the division; callers must rule out zero themselves.
    float k = 1.0f / (t.a * t.d - t.b * t.c);
    return GEAffineTransformMake(k * t.d, -k * t.b, -k * t.c, k * t.a, k * (t.c * t.ty - t.d * t.tx),
                                 k * (t.b * t.tx - t.a * t.ty));
}

bool GEAffineTransformEqualToTransform(const GEAffineTransform& t1, const GEAffineTransform& t2) {
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

void CGAffineToGL(const GEAffineTransform& t, kmMat4* out) {
    // Clears the elements not assigned below, since the caller's matrix may hold anything.
    std::memset(out->mat, 0, sizeof(out->mat));
    out->mat[0] = t.a;
    out->mat[1] = t.b;
    out->mat[4] = t.c;
    out->mat[5] = t.d;
    out->mat[10] = 1.0f;
    out->mat[12] = t.tx;
    out->mat[13] = t.ty;
    out->mat[15] = 1.0f;
}

} // namespace ge
