/*
 * Copies pixels from an image in memory into part of an existing GL texture. The whole-image call
 * forwards to the rectangle call, which checks the objects, the pixel layout and the bounds before
 * it touches pixels or GL state. Both need a current GL context.
 */
#include "Texture.h"

#include "Log.h"
#include "StringUtils.h"

#include "platform/GEImage.h"
#include "render/GEGLStateCache.h"

#include <cstring>
#include <vector>

namespace GK {

namespace {

const char* const kLogTag = "image";

// The sum is made in long long so that large int arguments cannot overflow. A start of 10 and a
// length of 20 fit a limit of 30 exactly; an empty span is refused.
bool spanInside(long long start, long long length, long long limit) {
    return start >= 0 && length > 0 && start + length <= limit;
}

} // namespace

bool uploadImageToTexture(ge::GETexture2D* texture, const ge::GEImage* image, int x, int y) {
    // Tested here because the image's size is read before the rectangle call can make its own
    // check.
    if (!image) {
        GK_LOG_ERROR("No image to upload", kLogTag);
        return false;
    }
    return uploadImageRectToTexture(texture, image, 0, 0, image->getWidth(), image->getHeight(), x, y);
}

bool uploadImageRectToTexture(ge::GETexture2D* texture, const ge::GEImage* image, int sx, int sy, int width, int height,
                              int x, int y) {
    if (!texture || texture->getName() == 0 || !image || !image->getData()) {
        GK_LOG_ERROR("Uploading needs a texture and an image with pixels", kLogTag);
        return false;
    }
    // Pixels are never converted: GL ES 2 wants the upload format to match the texture's, so the
    // two mixed cases are refused with every other pixel format.
    GLenum format = 0;
    if (texture->getPixelFormat() == ge::kGETexture2DPixelFormat_RGBA8888 && image->hasAlpha()) {
        format = GL_RGBA;
    } else if (texture->getPixelFormat() == ge::kGETexture2DPixelFormat_RGB888 && !image->hasAlpha()) {
        format = GL_RGB;
    } else {
        GK_LOG_ERROR(stringFormat("An image %s alpha cannot be uploaded into a texture of pixel format %d",
                                  image->hasAlpha() ? "with" : "without", static_cast<int>(texture->getPixelFormat())),
                     kLogTag);
        return false;
    }
    if (!spanInside(sx, width, image->getWidth()) || !spanInside(sy, height, image->getHeight()) ||
        !spanInside(x, width, texture->getPixelsWide()) || !spanInside(y, height, texture->getPixelsHigh())) {
        GK_LOG_ERROR(stringFormat("Cannot upload the %d x %d pixels at (%d, %d) of a %d x %d image to (%d, %d) of a "
                                  "%u x %u texture",
                                  width, height, sx, sy, image->getWidth(), image->getHeight(), x, y,
                                  texture->getPixelsWide(), texture->getPixelsHigh()),
                     kLogTag);
        return false;
    }

    // GL ES 2 takes tightly packed rows only, so a rectangle narrower than its image is gathered first.
    const size_t pixelBytes = image->hasAlpha() ? 4 : 3;
    const size_t imageRow = static_cast<size_t>(image->getWidth()) * pixelBytes;
    const size_t rectRow = static_cast<size_t>(width) * pixelBytes;
    // For an RGBA image 10 pixels wide, sx 2 and sy 3 give an offset of 3 * 40 + 2 * 4 = 128
    // bytes.
    const unsigned char* first =
        image->getData() + static_cast<size_t>(sy) * imageRow + static_cast<size_t>(sx) * pixelBytes;
    // Declared outside the branch so that the gathered rows still exist when GL reads them below.
    std::vector<unsigned char> gathered;
    const unsigned char* pixels = first;
    // A rectangle as wide as its image already has its rows back to back and is uploaded straight
    // from the image.
    if (rectRow != imageRow) {
        gathered.resize(rectRow * static_cast<size_t>(height));
        for (int row = 0; row < height; ++row) {
            std::memcpy(gathered.data() + rectRow * static_cast<size_t>(row),
                        first + imageRow * static_cast<size_t>(row), rectRow);
        }
        pixels = gathered.data();
    }

    ge::geGLBindTexture2D(texture->getName());
    // GL rounds each row up to this alignment. Three RGB pixels take 9 bytes, which an alignment
    // of 4 would read as 12, skewing the later rows. The setting persists in the context, so it is
    // set for every upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, rectRow % 4 == 0 ? 4 : 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, format, GL_UNSIGNED_BYTE, pixels);
    return true;
}

} // namespace GK
