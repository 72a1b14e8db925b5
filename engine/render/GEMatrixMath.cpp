/*
 * Computes the vectors and column-major matrices from which the stacks, projections and camera
 * view are built. Vector results go through kmVec3Fill, whose arguments are evaluated before it
 * writes, so out may also be an input. Translation and orthographic matrices start from the
 * identity and overwrite single elements, and the look-at view combines the vector helpers with
 * one matrix product.
 */
#include "render/GEMatrixMath.h"

#include <cmath>
#include <cstring>

namespace ge {

kmVec3* kmVec3Fill(kmVec3* out, float x, float y, float z) {
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

float kmVec3Length(const kmVec3* v) {
    return std::sqrt(kmSQR(v->x) + kmSQR(v->y) + kmSQR(v->z));
}

kmVec3* kmVec3Normalize(kmVec3* out, const kmVec3* in) {
    float length = kmVec3Length(in);
    if (length == 0.0f) {
        return kmVec3Fill(out, 0.0f, 0.0f, 0.0f);
    }
    float inverse = 1.0f / length;
    return kmVec3Fill(out, in->x * inverse, in->y * inverse, in->z * inverse);
}

kmVec3* kmVec3Cross(kmVec3* out, const kmVec3* a, const kmVec3* b) {
    return kmVec3Fill(out, a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
}

kmVec3* kmVec3Subtract(kmVec3* out, const kmVec3* a, const kmVec3* b) {
    return kmVec3Fill(out, a->x - b->x, a->y - b->y, a->z - b->z);
}

kmVec3* kmVec3Assign(kmVec3* out, const kmVec3* in) {
    if (out != in) {
        *out = *in;
    }
    return out;
}

kmMat4* kmMat4Identity(kmMat4* out) {
    std::memset(out->mat, 0, sizeof(out->mat));
    out->mat[0] = out->mat[5] = out->mat[10] = out->mat[15] = 1.0f;
    return out;
}

kmMat4* kmMat4Assign(kmMat4* out, const kmMat4* in) {
    if (out != in) {
        std::memcpy(out->mat, in->mat, sizeof(out->mat));
    }
    return out;
}

kmMat4* kmMat4Multiply(kmMat4* out, const kmMat4* a, const kmMat4* b) {
    // Computed into a temporary so that out may alias a or b.
    float product[16];
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // Row of a times column of b. For column 3, row 0 the sum is a[0]*b[12] +
                // a[4]*b[13] + a[8]*b[14] + a[12]*b[15], so b's translation is turned by a before
                // a's own is added.
                sum += a->mat[k * 4 + row] * b->mat[column * 4 + k];
            }
            product[column * 4 + row] = sum;
        }
    }
    std::memcpy(out->mat, product, sizeof(product));
    return out;
}

kmMat4* kmMat4Translation(kmMat4* out, float x, float y, float z) {
    kmMat4Identity(out);
    out->mat[12] = x;
    out->mat[13] = y;
    out->mat[14] = z;
    return out;
}

kmMat4* kmMat4PerspectiveProjection(kmMat4* out, float fovY, float aspect, float zNear, float zFar) {
    float r = kmDegreesToRadians(fovY * 0.5f);
    float deltaZ = zFar - zNear;
    double s = std::sin(static_cast<double>(r));
    // Tested before the first write to out, since each of these values ends up as a divisor.
    if (deltaZ == 0.0f || s == 0.0 || aspect == 0.0f) {
        return nullptr;
    }
    float cotangent = static_cast<float>(std::cos(static_cast<double>(r)) / s);
    std::memset(out->mat, 0, sizeof(out->mat));
    out->mat[0] = cotangent / aspect;
    out->mat[5] = cotangent;
    out->mat[10] = -(zFar + zNear) / deltaZ;
    // Makes clip w equal to -z, so the later divide shrinks distant points. With zNear 1 and zFar
    // 3, mat[10] is -2 and mat[14] is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
    out->mat[11] = -1.0f;
    out->mat[14] = -2.0f * zNear * zFar / deltaZ;
    return out;
}

kmMat4* kmMat4OrthographicProjection(kmMat4* out, float left, float right, float bottom, float top, float nearVal,
                                     float farVal) {
    float width = right - left;
    float height = top - bottom;
    float depth = farVal - nearVal;
    if (width == 0.0f || height == 0.0f || depth == 0.0f) {
        return nullptr;
    }
    kmMat4Identity(out);
    // Maps each range onto -1 to 1. With left 0 and right 480, mat[0] is 2 / 480 and mat[12] is
    // -1, so x = 0 lands on -1 and x = 480 on 1.
    out->mat[0] = 2.0f / width;
    out->mat[5] = 2.0f / height;
    out->mat[10] = -2.0f / depth;
    out->mat[12] = -(right + left) / width;
    out->mat[13] = -(top + bottom) / height;
    out->mat[14] = -(farVal + nearVal) / depth;
    return out;
}

kmMat4* kmMat4LookAt(kmMat4* out, const kmVec3* eye, const kmVec3* center, const kmVec3* up) {
    kmVec3 f, u0, s, u;
    kmVec3Subtract(&f, center, eye);
    kmVec3Normalize(&f, &f);
    kmVec3Normalize(&u0, up);
    kmVec3Cross(&s, &f, &u0);
    // f and up need not be perpendicular, so s is rescaled; u is then already of unit length. The
    // eye must differ from the centre and up must not be parallel to f, or s has no direction.
    kmVec3Normalize(&s, &s);
    kmVec3Cross(&u, &s, &f);

    // Rows s, u and -f; in column-major storage row r of column c is element 4 * c + r.
    kmMat4 rotation;
    kmMat4Identity(&rotation);
    rotation.mat[0] = s.x;
    rotation.mat[4] = s.y;
    rotation.mat[8] = s.z;
    rotation.mat[1] = u.x;
    rotation.mat[5] = u.y;
    rotation.mat[9] = u.z;
    rotation.mat[2] = -f.x;
    rotation.mat[6] = -f.y;
    rotation.mat[10] = -f.z;

    kmMat4 translation;
    kmMat4Translation(&translation, -eye->x, -eye->y, -eye->z);
    // The translation acts first, moving the eye to the origin before the axes turn. For an eye at
    // (0, 0, 10) looking at the origin with y up, the rotation is the identity and the origin
    // lands at z = -10.
    return kmMat4Multiply(out, &rotation, &translation);
}

} // namespace ge
