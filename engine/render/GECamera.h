#pragma once
// GECamera: a node's own look-at camera (eye, centre, up). locate() multiplies its view matrix onto the
// current matrix stack; the matrix is rebuilt only after the camera changed. A node creates its camera
// on first request and releases it with itself; camera actions move the eye and the centre.

#include "base/GEObject.h"
#include "render/GEMatrixMath.h"

namespace ge {

class GECamera : public GEObject {
public:
    GECamera();

    // Back to eye (0, 0, getZEye()), centre (0, 0, 0), up (0, 1, 0), identity view, not dirty.
    void restore();
    // Rebuilds the view matrix when dirty, then multiplies it onto the current stack.
    void locate();

    // The eye's default distance: the float epsilon (the camera starts in the plane of the node).
    static float getZEye();

    void setEyeXYZ(float x, float y, float z);
    void setCenterXYZ(float x, float y, float z);
    void setUpXYZ(float x, float y, float z);
    void getEyeXYZ(float* x, float* y, float* z) const;
    void getCenterXYZ(float* x, float* y, float* z) const;
    void getUpXYZ(float* x, float* y, float* z) const;

    bool isDirty() const { return m_bDirty; }
    void setDirty(bool dirty) { m_bDirty = dirty; }
    // The view matrix as last built by locate().
    const kmMat4& getLookAtMatrix() const { return m_lookAtMatrix; }

private:
    kmVec3 m_eye;
    kmVec3 m_center;
    kmVec3 m_up;
    bool m_bDirty;
    kmMat4 m_lookAtMatrix;
};

} // namespace ge
