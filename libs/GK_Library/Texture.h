#pragma once
// GK::Texture and the upload of a changed image region into a texture. A Texture is a ge::GETexture2D
// (reference counted: whoever makes it releases it); an upload only replaces pixels of a texture that
// already exists.

#include "render/GETexture2D.h"

namespace ge {
class GEImage;
}

namespace GK {

class Texture : public ge::GETexture2D {};

// Replaces the texture's region at (x, y), of the image's size, with the image's pixels.
bool uploadImageToTexture(ge::GETexture2D* texture, const ge::GEImage* image, int x, int y);

// Replaces the texture's region at (x, y) with the image's rectangle (sx, sy, width, height), in one
// sub-image upload. The image's layout must match the texture's (RGBA pixels for an RGBA8888 texture,
// RGB for RGB888). False (logged, nothing uploaded) for a missing texture or image, another layout,
// or a rectangle outside the image or the texture.
bool uploadImageRectToTexture(ge::GETexture2D* texture, const ge::GEImage* image, int sx, int sy, int width, int height,
                              int x, int y);

} // namespace GK
