/*
 * Describes a rectangle of a texture, with the offset and untrimmed size that go with it. Each
 * measure is kept twice, in pixels and in points; the pixel values are the input and the points
 * are derived from them through the director's content scale. The texture is either held directly
 * or known by file name and fetched from the texture cache on request.
 */
#include "nodes/GESpriteFrame.h"

#include "nodes/GEDirector.h"
#include "render/GETexture2D.h"
#include "render/GETextureCache.h"

namespace ge {

namespace {

float contentScale() {
    return GEDirector::sharedDirector()->getContentScaleFactor();
}

} // namespace

GESpriteFrame::GESpriteFrame() = default;

GESpriteFrame::~GESpriteFrame() {
    setTexture(nullptr);
}

GESpriteFrame* GESpriteFrame::create(GETexture2D* texture, const GERect& rect) {
    return createWithTexture(texture, rect);
}

GESpriteFrame* GESpriteFrame::createWithTexture(GETexture2D* texture, const GERect& rect) {
    GESpriteFrame* frame = new GESpriteFrame();
    return finishCreate(frame, frame->initWithTexture(texture, rect));
}

GESpriteFrame* GESpriteFrame::createWithTexture(GETexture2D* texture, const GERect& rect, bool rotated,
                                                const GEPoint& offset, const GESize& untrimmedSize) {
    GESpriteFrame* frame = new GESpriteFrame();
    return finishCreate(frame, frame->initWithTexture(texture, rect, rotated, offset, untrimmedSize));
}

// Takes the rectangle in points, unlike the longer overload, which expects pixels. At a scale of
// 2, a width of 30 becomes 60 here and is divided back to 30 in setPixelValues. Nothing counts as
// trimmed, so the untrimmed size is the rectangle's own.
bool GESpriteFrame::initWithTexture(GETexture2D* texture, const GERect& rect) {
    const float scale = contentScale();
    const GERect rectInPixels(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale,
                              rect.size.height * scale);
    return initWithTexture(texture, rectInPixels, false, GEPointZero, rectInPixels.size);
}

bool GESpriteFrame::initWithTexture(GETexture2D* texture, const GERect& rect, bool rotated, const GEPoint& offset,
                                    const GESize& untrimmedSize) {
    setTexture(texture);
    setPixelValues(rect, rotated, offset, untrimmedSize);
    return true;
}

bool GESpriteFrame::initWithTextureFilename(const char* fileName, const GERect& rect, bool rotated,
                                            const GEPoint& offset, const GESize& untrimmedSize) {
    // A held texture would take precedence over the name in getTexture, so it is dropped. Nothing
    // is loaded here, and the true result does not say that the file exists.
    setTexture(nullptr);
    m_textureFilename = fileName ? fileName : "";
    setPixelValues(rect, rotated, offset, untrimmedSize);
    return true;
}

void GESpriteFrame::setPixelValues(const GERect& rect, bool rotated, const GEPoint& offset,
                                   const GESize& untrimmedSize) {
    // The scale is read once, at this moment: if it changes later, the point values stay as they
    // are. It must not be zero.
    const float scale = contentScale();
    m_rectInPixels = rect;
    m_rect = GERect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale, rect.size.height / scale);
    m_offsetInPixels = offset;
    m_offset = GEPoint(offset.x / scale, offset.y / scale);
    m_untrimmedSizeInPixels = untrimmedSize;
    m_untrimmedSize = GESize(untrimmedSize.width / scale, untrimmedSize.height / scale);
    m_rotated = rotated;
}

GETexture2D* GESpriteFrame::getTexture() {
    if (m_texture) {
        return m_texture;
    }
    if (!m_textureFilename.empty()) {
        // The result is not stored in the frame, so each call asks the cache again, and a failed
        // load can give null.
        return GETextureCache::sharedTextureCache()->addImage(m_textureFilename.c_str());
    }
    return nullptr;
}

void GESpriteFrame::setTexture(GETexture2D* texture) {
    retainInto(m_texture, texture);
}

// Returns a new object that is not autoreleased, so the caller owns the reference. Copying from
// the pixel values recomputes the points at the current scale.
GEObject* GESpriteFrame::copyWithZone(GEZone*) {
    GESpriteFrame* copy = new GESpriteFrame();
    copy->initWithTextureFilename(m_textureFilename.c_str(), m_rectInPixels, m_rotated, m_offsetInPixels,
                                  m_untrimmedSizeInPixels);
    // Comes after the init, which clears the texture. If this frame holds none, the copy goes on
    // using the file name.
    copy->setTexture(m_texture);
    return copy;
}

} // namespace ge
