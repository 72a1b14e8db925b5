#pragma once
// What the renderer knows of the window it draws into: the content scale, pixels per point. The
// director writes it when it starts; textures read it, so the render layer needs nothing of the node
// tree. Process-wide state, main thread only.

namespace ge {

float geViewportContentScaleFactor();
void geViewportSetContentScaleFactor(float scale);

} // namespace ge
