/*
 * Stamps pictures into a background held both as pixels in memory and as a texture, keeping the
 * two in step. Decoding a file fills a DecalTarget or a Decal; stamp then composes the covered
 * area in the decal's work image and sends the result to the target's image and to its texture.
 * Both loads must have succeeded before stamp is called.
 */
#include "Decal.h"

#include "Log.h"
#include "StringUtils.h"

namespace GK {

namespace {

const char* const kLogTag = "image";

// Clearing the pointer lets a load run again, or the destructor follow a failed load, without
// releasing the same object twice.
template <typename T> void releaseAndForget(T*& object) {
    if (object) {
        object->release();
        object = nullptr;
    }
}

// A new image decoded from the picture file at `path`; null (logged) when it cannot be.
Image* decodePicture(const char* path) {
    Image* image = new Image();
    if (!image->initWithImageFile(path, ge::GEImage::kFormatPNG)) {
        GK_LOG_ERROR(stringFormat("Cannot decode the picture %s", path ? path : "(null)"), kLogTag);
        image->release();
        return nullptr;
    }
    return image;
}

} // namespace

DecalTarget::~DecalTarget() {
    releaseAndForget(m_image);
    releaseAndForget(m_texture);
}

bool DecalTarget::load(const char* path) {
    // The old picture goes first, so a failed load does not bring it back. If only the texture
    // fails, the image stays but m_texture is null, and stamp refuses the target.
    releaseAndForget(m_image);
    releaseAndForget(m_texture);
    m_image = decodePicture(path);
    if (!m_image) {
        return false;
    }
    Texture* texture = new Texture();
    if (!texture->initWithImage(m_image)) {
        GK_LOG_ERROR(stringFormat("Cannot make a texture of the picture %s", path), kLogTag);
        texture->release();
        return false;
    }
    m_texture = texture;
    return true;
}

Decal::~Decal() {
    releaseAndForget(m_image);
    releaseAndForget(m_work);
}

bool Decal::load(const char* path) {
    releaseAndForget(m_image);
    releaseAndForget(m_work);
    m_image = decodePicture(path);
    if (!m_image) {
        return false;
    }
    // Decoding the same file again gives a work image of the decal's own size, so one pair of
    // offsets addresses both.
    m_work = decodePicture(path);
    if (!m_work) {
        releaseAndForget(m_image);
        return false;
    }
    return fillImage(m_work, 0, 0, 0, 255);
}

bool Decal::stamp(DecalTarget* target, int x, int y, int mode) {
    if (!m_image || !m_work || !target || !target->getImage() || !target->getTexture()) {
        GK_LOG_ERROR("Stamping needs a loaded decal and a loaded target", kLogTag);
        return false;
    }
    Image* background = target->getImage();
    // The decal's part inside the target, clipped once: the copy, the blend, the write-back and the
    // upload all use it, so none of them reaches outside the target image or texture.
    PixelRect inside;
    if (!clipRectToImage(background, x, y, m_image->getWidth(), m_image->getHeight(), &inside)) {
        return true;
    }
    // Where the visible part begins within the decal. With x = -10 and a visible part starting at
    // target column 0, offsetX is 10. Subtracting in long long avoids int overflow for extreme
    // positions.
    const int offsetX = static_cast<int>(static_cast<long long>(inside.x) - x);
    const int offsetY = static_cast<int>(static_cast<long long>(inside.y) - y);
    // The order matters: background into work, decal over it, work back into the background, then
    // the upload. Blending in the work image means a failed blend leaves the target untouched, and
    // the write-back lets later stamps build on this one.
    return blitRect(m_work, background, offsetX, offsetY, inside.x, inside.y, inside.width, inside.height,
                    kBlitModeCopy, -1) &&
           blitRect(m_work, m_image, offsetX, offsetY, offsetX, offsetY, inside.width, inside.height, mode,
                    kStampThreshold) &&
           blitRect(background, m_work, inside.x, inside.y, offsetX, offsetY, inside.width, inside.height,
                    kBlitModeCopy, -1) &&
           uploadImageRectToTexture(target->getTexture(), m_work, offsetX, offsetY, inside.width, inside.height,
                                    inside.x, inside.y);
}

} // namespace GK
