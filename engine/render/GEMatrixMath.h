#pragma once
// The 4 x 4 matrix and 3-vector maths under the matrix stacks, the projections and the camera. Plain
// values, no ownership: every function writes into the caller's `out` and returns it.
// Matrices are column-major as GL takes them: element 4 * column + row; 12, 13, 14 hold the translation.

namespace ge {

struct kmMat4 {
    float mat[16];
};

struct kmVec3 {
    float x, y, z;
};

// Degrees to radians with the engine's float factor 0.017453 (slightly below pi / 180, kept so that
// angles match the original engine's output).
constexpr float kmDegreesToRadians(float degrees) {
    return degrees * 0.017453f;
}
constexpr float kmSQR(float s) {
    return s * s;
}

kmVec3* kmVec3Fill(kmVec3* out, float x, float y, float z);
float kmVec3Length(const kmVec3* v);
// A zero vector stays zero (there is no direction to keep).
kmVec3* kmVec3Normalize(kmVec3* out, const kmVec3* in);
kmVec3* kmVec3Cross(kmVec3* out, const kmVec3* a, const kmVec3* b);
kmVec3* kmVec3Subtract(kmVec3* out, const kmVec3* a, const kmVec3* b);
kmVec3* kmVec3Assign(kmVec3* out, const kmVec3* in);

kmMat4* kmMat4Identity(kmMat4* out);
kmMat4* kmMat4Assign(kmMat4* out, const kmMat4* in);
// out = a x b; out may be a or b.
kmMat4* kmMat4Multiply(kmMat4* out, const kmMat4* a, const kmMat4* b);
kmMat4* kmMat4Translation(kmMat4* out, float x, float y, float z);
// gluPerspective. A zero depth range, zero aspect or zero field of view returns null and leaves out as it was.
kmMat4* kmMat4PerspectiveProjection(kmMat4* out, float fovY, float aspect, float zNear, float zFar);
// glOrtho. A zero width, height or depth range returns null and leaves out as it was.
kmMat4* kmMat4OrthographicProjection(kmMat4* out, float left, float right, float bottom, float top, float nearVal,
                                     float farVal);
// gluLookAt: the view from `eye` towards `center` with `up` pointing up.
kmMat4* kmMat4LookAt(kmMat4* out, const kmVec3* eye, const kmVec3* center, const kmVec3* up);

} // namespace ge
