#pragma once
// GK::Image and the software routines on decoded images: rectangle fill, copy and alpha blend, each
// clipped to the destination. An Image is a ge::GEImage (reference counted: whoever makes it releases
// it); the routines only touch the pixels of the images they are given.

#include "platform/GEImage.h"

namespace GK {

class Image : public ge::GEImage {};

// Blit modes: blend mixes the source into the destination by the source's alpha; every other mode
// copies the source's bytes.
enum BlitMode {
    kBlitModeCopy = 0,
    kBlitModeBlend = 1,
};

// A rectangle of pixels, from the top-left corner of its image.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Clips the rectangle (x, y, width, height) to the image. False when nothing of it lies inside (or the
// image has no pixels); otherwise `clipped` holds the part inside, whose start has moved right by
// clipped.x − x and down by clipped.y − y.
bool clipRectToImage(const ge::GEImage* image, int x, int y, int width, int height, PixelRect* clipped);

// Sets every pixel of the whole image to (r, g, b, a); an image without alpha gets (r, g, b).
bool fillImage(ge::GEImage* image, unsigned char r, unsigned char g, unsigned char b, unsigned char a);
// The same for the rectangle, clipped to the image. False (logged) only for an image without pixels.
bool fillRect(ge::GEImage* image, int x, int y, int width, int height, unsigned char r, unsigned char g,
              unsigned char b, unsigned char a);

// blitRect of the whole source to (x, y).
bool blitImage(ge::GEImage* destination, const ge::GEImage* source, int x, int y, int mode, int threshold);

// Puts the source's rectangle (sx, sy, width, height) onto the destination at (dx, dy). The destination
// rectangle is clipped to the destination; the source start moves with it. Modes:
// - kBlitModeBlend: every colour component of the destination becomes d + (s − d) × source alpha / 255
//   (truncated); the destination's alpha stays. With a threshold of 0 or more, source pixels whose
//   alpha is below it leave the destination as it was. Both images need alpha.
// - any other mode: the rows are copied byte for byte. Both images need the same pixel layout.
// False (logged, nothing written) for a missing image, images of the wrong layouts, or a source
// rectangle that does not lie inside the source after clipping. True otherwise, also when the clipped
// rectangle is empty.
bool blitRect(ge::GEImage* destination, const ge::GEImage* source, int dx, int dy, int sx, int sy, int width,
              int height, int mode, int threshold);

} // namespace GK
