/*
 * Keeps three look-at vectors and a view matrix derived from them. Setters store a vector and mark
 * the matrix dirty; the rebuild waits for locate(), so several changes cost one rebuild.
 */
#include "render/GECamera.h"

#include "render/GEMatrixStack.h"

#include <cfloat>

namespace ge {

namespace {

// A null pointer skips that component, so callers may ask for just the ones they need.
void readVec(const kmVec3& v, float* x, float* y, float* z) {
    if (x) {
        *x = v.x;
    }
    if (y) {
        *y = v.y;
    }
    if (z) {
        *z = v.z;
    }
}

} // namespace

GECamera::GECamera() {
    restore();
}

void GECamera::restore() {
    kmVec3Fill(&m_eye, 0.0f, 0.0f, getZEye());
    kmVec3Fill(&m_center, 0.0f, 0.0f, 0.0f);
    kmVec3Fill(&m_up, 0.0f, 1.0f, 0.0f);
    // The identity is set directly, so locate() leaves the stack's transform unchanged until a
    // setter marks the camera dirty.
    kmMat4Identity(&m_lookAtMatrix);
    m_bDirty = false;
}

void GECamera::locate() {
    if (m_bDirty) {
        kmMat4LookAt(&m_lookAtMatrix, &m_eye, &m_center, &m_up);
        m_bDirty = false;
    }
    kmGLMultMatrix(&m_lookAtMatrix);
}

float GECamera::getZEye() {
    // Non-zero, so that the default eye and centre differ and define a viewing direction.
    return FLT_EPSILON;
}

void GECamera::setEyeXYZ(float x, float y, float z) {
    kmVec3Fill(&m_eye, x, y, z);
    m_bDirty = true;
}

void GECamera::setCenterXYZ(float x, float y, float z) {
    kmVec3Fill(&m_center, x, y, z);
    m_bDirty = true;
}

void GECamera::setUpXYZ(float x, float y, float z) {
    kmVec3Fill(&m_up, x, y, z);
    m_bDirty = true;
}

void GECamera::getEyeXYZ(float* x, float* y, float* z) const {
    readVec(m_eye, x, y, z);
}

void GECamera::getCenterXYZ(float* x, float* y, float* z) const {
    readVec(m_center, x, y, z);
}

void GECamera::getUpXYZ(float* x, float* y, float* z) const {
    readVec(m_up, x, y, z);
}

} // namespace ge
