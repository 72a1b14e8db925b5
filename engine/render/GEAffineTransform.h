#pragma once
// GEAffineTransform: the 2-D affine transform of nodes (node to parent, hit tests), six floats mapping
// (x, y) to (a x + c y + tx, b x + d y + ty). A plain value; the functions return new values.

#include "base/GEGeometry.h"
#include "render/GEMatrixMath.h"

namespace ge {

struct GEAffineTransform {
    float a, b, c, d;
    float tx, ty;
};

extern const GEAffineTransform GEAffineTransformIdentity;

GEAffineTransform GEAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
// Each coordinate computed in double precision, then stored as float.
GEPoint GEPointApplyAffineTransform(const GEPoint& point, const GEAffineTransform& t);
// The smallest axis-aligned rectangle holding the four transformed corners.
GERect GERectApplyAffineTransform(const GERect& rect, const GEAffineTransform& t);
// t preceded by a translation by (x, y): (a, b, c, d, tx + a x + c y, ty + b x + d y).
GEAffineTransform GEAffineTransformTranslate(const GEAffineTransform& t, float x, float y);
// t1 followed by t2.
GEAffineTransform GEAffineTransformConcat(const GEAffineTransform& t1, const GEAffineTransform& t2);
// The inverse. A degenerate transform (a d - b c = 0, e.g. a zero scale) gives non-finite values.
GEAffineTransform GEAffineTransformInvert(const GEAffineTransform& t);
// Exact comparison of the six numbers.
bool GEAffineTransformEqualToTransform(const GEAffineTransform& t1, const GEAffineTransform& t2);

// The transform as a 4 x 4 GL matrix (z untouched, no perspective): a, b at elements 0, 1; c, d at 4, 5;
// tx, ty at 12, 13; 1 at 10 and 15.
void CGAffineToGL(const GEAffineTransform& t, kmMat4* out);

} // namespace ge
