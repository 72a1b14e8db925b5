#pragma once
// GESpriteFrame names one picture inside a texture: its rectangle, whether it is stored rotated 90°
// clockwise, and how the trimmed rectangle sits in the untrimmed picture (offset and untrimmed size).
// Every value is kept in pixels and in points (pixels ÷ the director's content scale factor). A frame
// retains its texture, or keeps only a file name and asks the texture cache for it on demand.
// create* return autoreleased frames; copy() belongs to the caller.

#include "base/GEGeometry.h"
#include "base/GEObject.h"

#include <string>

namespace ge {

class GETexture2D;

class GESpriteFrame : public GEObject {
public:
    GESpriteFrame();
    ~GESpriteFrame() override;
    GESpriteFrame(const GESpriteFrame&) = delete;
    GESpriteFrame& operator=(const GESpriteFrame&) = delete;

    // The rectangle of `texture` given in points, not rotated, untrimmed.
    static GESpriteFrame* create(GETexture2D* texture, const GERect& rect);
    static GESpriteFrame* createWithTexture(GETexture2D* texture, const GERect& rect);
    // The older name of createWithTexture(texture, rect).
    static GESpriteFrame* frameWithTexture(GETexture2D* texture, const GERect& rect) {
        return createWithTexture(texture, rect);
    }
    // Everything given in pixels.
    static GESpriteFrame* createWithTexture(GETexture2D* texture, const GERect& rect, bool rotated,
                                            const GEPoint& offset, const GESize& untrimmedSize);

    // `rect` in points; always true.
    bool initWithTexture(GETexture2D* texture, const GERect& rect);
    // Pixels; the texture is retained (null allowed). Always true.
    bool initWithTexture(GETexture2D* texture, const GERect& rect, bool rotated, const GEPoint& offset,
                         const GESize& untrimmedSize);
    // Pixels; no texture, only the name of the file to load it from. Always true.
    bool initWithTextureFilename(const char* fileName, const GERect& rect, bool rotated, const GEPoint& offset,
                                 const GESize& untrimmedSize);

    // The texture; without one, the texture of the file name from the texture cache (looked up on every
    // call, not kept); null when there is neither.
    GETexture2D* getTexture();
    // Retains the new texture and releases the old one.
    void setTexture(GETexture2D* texture);
    const std::string& getTextureFileName() const { return m_textureFilename; }

    const GEPoint& getOffset() const { return m_offset; }
    const GEPoint& getOffsetInPixels() const { return m_offsetInPixels; }
    const GERect& getRect() const { return m_rect; }
    const GERect& getRectInPixels() const { return m_rectInPixels; }
    bool isRotated() const { return m_rotated; }
    const GESize& getUntrimmedSize() const { return m_untrimmedSize; }
    const GESize& getUntrimmedSizeInPixels() const { return m_untrimmedSizeInPixels; }

    // A new frame (count 1) of the same file name and pixel values, sharing the texture.
    GEObject* copyWithZone(GEZone* zone) override;

private:
    // Stores the pixel values and their point forms.
    void setPixelValues(const GERect& rect, bool rotated, const GEPoint& offset, const GESize& untrimmedSize);

    GEPoint m_offset;
    GESize m_untrimmedSize;
    GERect m_rectInPixels;
    bool m_rotated = false;
    GERect m_rect;
    GEPoint m_offsetInPixels;
    GESize m_untrimmedSizeInPixels;
    GETexture2D* m_texture = nullptr;
    std::string m_textureFilename;
};

} // namespace ge
