#pragma once
// GETexture2D: one GL ES 2-D texture with what drawing needs to know of it: pixel format, size in
// pixels, the part that holds content, premultiplied alpha, mipmaps and the program that draws it.
// The texture owns its GL name and deletes it (through the GL state cache) when destroyed. An init that
// fails never releases the texture: whoever made it (a create function, the texture cache) releases it.

#include "base/GEGeometry.h"
#include "base/GEObject.h"

#include <GLES2/gl2.h>

namespace ge {

class GEGLProgram;
class GEImage;

// Pixel formats of textures; the numbers are stored in PVR files' format table.
enum GETexture2DPixelFormat {
    kGETexture2DPixelFormat_RGBA8888 = 0,
    kGETexture2DPixelFormat_RGB888 = 1,
    kGETexture2DPixelFormat_RGB565 = 2,
    kGETexture2DPixelFormat_A8 = 3,
    kGETexture2DPixelFormat_I8 = 4,
    kGETexture2DPixelFormat_AI88 = 5,
    kGETexture2DPixelFormat_RGBA4444 = 6,
    kGETexture2DPixelFormat_RGB5A1 = 7,
    kGETexture2DPixelFormat_PVRTC4 = 8,
    kGETexture2DPixelFormat_PVRTC2 = 9,

    kGETexture2DPixelFormat_Default = kGETexture2DPixelFormat_RGBA8888,
};

// Horizontal and vertical placement of text in its box (labels and GETexture2D::initWithString).
enum GETextAlignment {
    kGETextAlignmentLeft = 0,
    kGETextAlignmentCenter = 1,
    kGETextAlignmentRight = 2,
};

enum GEVerticalTextAlignment {
    kGEVerticalTextAlignmentTop = 0,
    kGEVerticalTextAlignmentCenter = 1,
    kGEVerticalTextAlignmentBottom = 2,
};

class GETexture2D : public GEObject {
public:
    GETexture2D();
    ~GETexture2D() override;
    GETexture2D(const GETexture2D&) = delete;
    GETexture2D& operator=(const GETexture2D&) = delete;

    // Bits per pixel of a format (32, 24, 16, 8, 4 or 2); 0 for an unknown value.
    static unsigned int bitsPerPixelForFormat(GETexture2DPixelFormat format);

    // Uploads `data` (tightly packed rows; the first row is texture coordinate t = 0, the top row of a
    // decoded image) as a pixelsWide × pixelsHigh texture of `format`, with linear filtering and
    // clamped edges, drawn with "ShaderPositionTexture". Null data allocates the texture without
    // pixels. The compressed formats create the name without an image (PVR files go through
    // initWithPVRFile). `premultipliedAlpha` says the colours are already multiplied by their alpha, as
    // in every decoded picture with alpha: sprites then blend with (GL_ONE, GL_ONE_MINUS_SRC_ALPHA).
    // False, with the texture left without a name, for a size of 0 or a GL error.
    bool initWithData(const void* data, GETexture2DPixelFormat format, unsigned int pixelsWide, unsigned int pixelsHigh,
                      const GESize& contentSize, bool premultipliedAlpha = false);
    // initWithData with zero bytes: a transparent black texture to draw into. False (logged) also when
    // the pixels cannot be allocated.
    bool initWithZeros(GETexture2DPixelFormat format, unsigned int pixelsWide, unsigned int pixelsHigh,
                       const GESize& contentSize);

    // Uploads an image as RGBA8888, or as RGB888 when it has no alpha (only images made by a subclass of
    // GEImage lack it; every decoded one has alpha and 8 bits). False for a null or empty image or one
    // larger than the GL's maximum texture size.
    bool initWithImage(GEImage* image);
    // The upload of initWithImage, without the checks.
    bool initPremultipliedATextureWithImage(GEImage* image, unsigned int pixelsWide, unsigned int pixelsHigh);

    // Renders text (GEImage::initWithString) in a box of `dimensions` pixels (0 = the text's size) and
    // uploads it. False when the text cannot be rendered or uploaded.
    bool initWithString(const char* text, const GESize& dimensions, GETextAlignment hAlignment,
                        GEVerticalTextAlignment vAlignment, const char* fontName, float fontSize);

    // Loads a PVR (version 2) file, plain or compressed (".gez", ".gz"), with all its mipmap levels.
    bool initWithPVRFile(const char* path);

    virtual GETexture2DPixelFormat getPixelFormat() const { return m_ePixelFormat; }
    virtual unsigned int getPixelsWide() const { return m_uPixelsWide; }
    virtual unsigned int getPixelsHigh() const { return m_uPixelsHigh; }
    virtual GLuint getName() const { return m_uName; }
    virtual float getMaxS() const { return m_fMaxS; }
    virtual void setMaxS(float maxS) { m_fMaxS = maxS; }
    virtual float getMaxT() const { return m_fMaxT; }
    virtual void setMaxT(float maxT) { m_fMaxT = maxT; }
    // The content size in points: pixels ÷ the director's content scale factor.
    virtual GESize getContentSize() const;
    virtual GEGLProgram* getShaderProgram() const { return m_pShaderProgram; }
    // Retains the new program and releases the old one.
    virtual void setShaderProgram(GEGLProgram* program);

    const GESize& getContentSizeInPixels() const { return m_tContentSize; }
    bool hasPremultipliedAlpha() const { return m_bHasPremultipliedAlpha; }
    bool hasMipmaps() const { return m_bHasMipmaps; }

    // Nearest-neighbour filtering (with nearest mipmap selection when the texture has mipmaps).
    void setAliasTexParameters();

private:
    GETexture2DPixelFormat m_ePixelFormat = kGETexture2DPixelFormat_Default;
    unsigned int m_uPixelsWide = 0;
    unsigned int m_uPixelsHigh = 0;
    GLuint m_uName = 0;
    float m_fMaxS = 0.0f;
    float m_fMaxT = 0.0f;
    GESize m_tContentSize;
    bool m_bHasPremultipliedAlpha = false;
    bool m_bHasMipmaps = false;
    GEGLProgram* m_pShaderProgram = nullptr;
};

} // namespace ge
