#pragma once
// Immediate-mode shapes for debugging overlays, paths, bars and highlights: a line, a filled rectangle,
// a filled convex polygon and a cubic Bezier curve, drawn in the current model-view and projection with
// the built-in "ShaderPosition_uColor" program. They use the caller's blend state and bind no texture.
// Module state: the draw colour (opaque white at start) and the program, held (retained) from the first
// primitive until geDrawFree, which the director's purge calls with the shader cache's.

#include "base/GEGeometry.h"
#include "render/GETypes.h"

namespace ge {

// The colour of lines and curves; filled shapes take their own colour.
void geDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
// The same from bytes (255 is 1.0).
void geDrawColor4B(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
geColor4F geDrawGetColor();

void geDrawLine(const GEPoint& origin, const GEPoint& destination);
// The axis-aligned rectangle with opposite corners `origin` and `destination`, in any order.
void geDrawSolidRect(const GEPoint& origin, const GEPoint& destination, const geColor4F& color);
// A convex polygon of `count` points as a triangle fan; fewer than 3 points (or none) draw nothing.
// The draw colour is left as it was.
void geDrawSolidPoly(const GEPoint* points, unsigned int count, const geColor4F& color);
// The curve from `origin` to `destination` with two control points, as `segments` straight pieces
// ending exactly at `destination`; fewer than 1 or more than 65,536 segments draw nothing.
void geDrawCubicBezier(const GEPoint& origin, const GEPoint& control1, const GEPoint& control2,
                       const GEPoint& destination, unsigned int segments);

// Lets go of the program; the next primitive fetches it again from the shader cache.
void geDrawFree();

} // namespace ge
