#pragma once
// What the layers below the node tree know of the window the director draws into: the content scale,
// pixels per point, and the window size in points. The director writes both when it starts and the
// size whenever it changes; textures read the scale and touches convert through the size, so neither
// needs the director. Process-wide state, main thread only.

#include "base/GEGeometry.h"

namespace ge {

float geViewportContentScaleFactor();
void geViewportSetContentScaleFactor(float scale);

void geViewportSetWinSize(const GESize& size);
// A point of the view (origin top left) in engine coordinates (origin bottom left), as the director's
// convertToGL gives it.
GEPoint geViewportConvertToGL(const GEPoint& point);

} // namespace ge
