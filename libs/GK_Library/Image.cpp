/*
 * Fills, copies and blends rectangles of decoded pixels in plain memory. The whole-image calls
 * forward to the rectangle calls, which check the images, clip against the destination and only
 * then touch pixels. A blit also moves its source start by what clipping cut off and checks the
 * resulting source rectangle before the first write. The row loops at the bottom do no checks of
 * their own and rely on that order.
 */
#include "Image.h"

#include "Log.h"
#include "StringUtils.h"

#include <cstring>

namespace GK {

namespace {

const char* const kLogTag = "image";

size_t bytesPerPixel(const ge::GEImage* image) {
    return image->hasAlpha() ? 4 : 3;
}

// Rows are taken to follow each other without padding, so the width and pixel size alone give the
// distance from one row to the next.
size_t rowBytes(const ge::GEImage* image) {
    return static_cast<size_t>(image->getWidth()) * bytesPerPixel(image);
}

// The coordinates are not checked here; callers pass positions that were clipped or tested before.
unsigned char* pixelAt(const ge::GEImage* image, int x, int y) {
    return image->getData() + static_cast<size_t>(y) * rowBytes(image) + static_cast<size_t>(x) * bytesPerPixel(image);
}

bool hasPixels(const ge::GEImage* image, const char* role) {
    if (!image || !image->getData()) {
        GK_LOG_ERROR(stringFormat("No %s image with pixels", role), kLogTag);
        return false;
    }
    return true;
}

// Cuts one axis of a rectangle to [0, limit). Wide arithmetic: the start plus the length may pass the
// range of int.
bool clipSpan(long long start, long long length, long long limit, int* clippedStart, int* clippedLength) {
    // The far end is cut first, while the start is still the given one. Start -3, length 10 and
    // limit 5 give length 8 here, then start 0 and length 5 below. A start beyond the limit makes
    // the length negative, which ends in false.
    if (start + length > limit) {
        length = limit - start;
    }
    if (start < 0) {
        length += start;
        start = 0;
    }
    if (length <= 0) {
        return false;
    }
    *clippedStart = static_cast<int>(start);
    *clippedLength = static_cast<int>(length);
    return true;
}

// Both pointers advance four bytes per pixel, so both images must have alpha; blitRect makes sure
// of it.
void blend(ge::GEImage* destination, const ge::GEImage* source, const PixelRect& to, int sx, int sy, int threshold) {
    const float scale = 1.0f / 255;
    for (int row = 0; row < to.height; ++row) {
        unsigned char* d = pixelAt(destination, to.x, to.y + row);
        const unsigned char* s = pixelAt(source, sx, sy + row);
        for (int column = 0; column < to.width; ++column, d += 4, s += 4) {
            // A negative threshold switches this test off. With threshold 10, a source alpha of 9
            // is skipped and one of 10 is blended.
            if (threshold >= 0 && s[3] < threshold) {
                continue;
            }
            const float alpha = s[3] * scale;
            for (int c = 0; c < 3; ++c) {
                // The difference is computed as an int and may be negative. With alpha 128, going
                // from 100 to 200 gives 150.2, stored as 150; going from 200 to 100 gives 149.8,
                // stored as 149.
                d[c] = static_cast<unsigned char>(d[c] + (s[c] - d[c]) * alpha);
            }
        }
    }
}

void copy(ge::GEImage* destination, const ge::GEImage* source, const PixelRect& to, int sx, int sy) {
    const size_t bytes = static_cast<size_t>(to.width) * bytesPerPixel(source);
    for (int row = 0; row < to.height; ++row) {
        std::memcpy(pixelAt(destination, to.x, to.y + row), pixelAt(source, sx, sy + row), bytes);
    }
}

} // namespace

bool clipRectToImage(const ge::GEImage* image, int x, int y, int width, int height, PixelRect* clipped) {
    if (!image || !image->getData()) {
        return false;
    }
    // Clipped into a local first, so the caller's rectangle stays untouched when only one axis has
    // an overlap.
    PixelRect rect;
    if (!clipSpan(x, width, image->getWidth(), &rect.x, &rect.width) ||
        !clipSpan(y, height, image->getHeight(), &rect.y, &rect.height)) {
        return false;
    }
    *clipped = rect;
    return true;
}

bool fillImage(ge::GEImage* image, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    if (!hasPixels(image, "destination")) {
        return false;
    }
    return fillRect(image, 0, 0, image->getWidth(), image->getHeight(), r, g, b, a);
}

bool fillRect(ge::GEImage* image, int x, int y, int width, int height, unsigned char r, unsigned char g,
              unsigned char b, unsigned char a) {
    if (!hasPixels(image, "destination")) {
        return false;
    }
    PixelRect rect;
    if (!clipRectToImage(image, x, y, width, height, &rect)) {
        return true;
    }
    // Only the first three bytes are copied for an image without alpha, which drops the alpha
    // value.
    const unsigned char pixel[4] = {r, g, b, a};
    const size_t size = bytesPerPixel(image);
    for (int row = 0; row < rect.height; ++row) {
        unsigned char* out = pixelAt(image, rect.x, rect.y + row);
        for (int column = 0; column < rect.width; ++column, out += size) {
            std::memcpy(out, pixel, size);
        }
    }
    return true;
}

bool blitImage(ge::GEImage* destination, const ge::GEImage* source, int x, int y, int mode, int threshold) {
    if (!hasPixels(source, "source")) {
        return false;
    }
    return blitRect(destination, source, x, y, 0, 0, source->getWidth(), source->getHeight(), mode, threshold);
}

bool blitRect(ge::GEImage* destination, const ge::GEImage* source, int dx, int dy, int sx, int sy, int width,
              int height, int mode, int threshold) {
    if (!hasPixels(destination, "destination") || !hasPixels(source, "source")) {
        return false;
    }
    if (mode == kBlitModeBlend && (!destination->hasAlpha() || !source->hasAlpha())) {
        GK_LOG_ERROR("Blending needs two images with alpha", kLogTag);
        return false;
    }
    if (mode != kBlitModeBlend && destination->hasAlpha() != source->hasAlpha()) {
        GK_LOG_ERROR("Copying needs two images of the same pixel layout", kLogTag);
        return false;
    }
    PixelRect to;
    // This exit comes before the source check, so a blit wholly outside the destination succeeds
    // whatever its source start is.
    if (!clipRectToImage(destination, dx, dy, width, height, &to)) {
        return true;
    }
    // The source start moves by as much as the destination start did: with dx -3 and sx 2, to.x is
    // 0 and fromX is 2 + 3 = 5.
    const long long fromX = static_cast<long long>(sx) + (to.x - static_cast<long long>(dx));
    const long long fromY = static_cast<long long>(sy) + (to.y - static_cast<long long>(dy));
    // Tested with the clipped size, so only the part that lands on the destination must lie inside
    // the source. Passing also means that both starts fit an int for the casts below.
    if (fromX < 0 || fromY < 0 || fromX + to.width > source->getWidth() || fromY + to.height > source->getHeight()) {
        GK_LOG_ERROR(stringFormat("Source rectangle (%lld, %lld, %d, %d) lies outside the %d x %d source image", fromX,
                                  fromY, to.width, to.height, source->getWidth(), source->getHeight()),
                     kLogTag);
        return false;
    }
    if (mode == kBlitModeBlend) {
        blend(destination, source, to, static_cast<int>(fromX), static_cast<int>(fromY), threshold);
    } else {
        copy(destination, source, to, static_cast<int>(fromX), static_cast<int>(fromY));
    }
    return true;
}

} // namespace GK
