/*
 * Creates GL textures from raw pixels, images, rendered text or PVR files, and records the size,
 * format and drawing program that go with them. Text is rendered to an image, images pass a size
 * check, and both end in initWithData, as does the zero-filled variant; that is where the name is
 * generated and the pixels are uploaded. PVR files take another path: a loader creates the name
 * and this object takes it over. Both paths finish by setting the texture-only program from the
 * shared shader cache, so a GL context must be current.
 */
#include "render/GETexture2D.h"

#include "base/GELog.h"
#include "platform/GEImage.h"
#include "platform/GEViewport.h"
#include "render/GEConfiguration.h"
#include "render/GEGLProgram.h"
#include "render/GEGLStateCache.h"
#include "render/GEShaderCache.h"
#include "render/GETexturePVR.h"

#include <memory>
#include <new>

namespace ge {

namespace {

struct UploadFormat {
    GLenum format;
    GLenum type;
};

// GL format and type of the uncompressed formats; false for the compressed ones.
bool uploadFormatFor(GETexture2DPixelFormat pixelFormat, UploadFormat* out) {
    switch (pixelFormat) {
    case kGETexture2DPixelFormat_RGBA8888:
        *out = {GL_RGBA, GL_UNSIGNED_BYTE};
        return true;
    case kGETexture2DPixelFormat_RGB888:
        *out = {GL_RGB, GL_UNSIGNED_BYTE};
        return true;
    case kGETexture2DPixelFormat_RGB565:
        *out = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        return true;
    case kGETexture2DPixelFormat_A8:
        *out = {GL_ALPHA, GL_UNSIGNED_BYTE};
        return true;
    case kGETexture2DPixelFormat_I8:
        *out = {GL_LUMINANCE, GL_UNSIGNED_BYTE};
        return true;
    case kGETexture2DPixelFormat_AI88:
        *out = {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
        return true;
    case kGETexture2DPixelFormat_RGBA4444:
        *out = {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
        return true;
    case kGETexture2DPixelFormat_RGB5A1:
        *out = {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1};
        return true;
    // The compressed formats land here with `out` untouched, so the caller must test the result
    // before reading it.
    default:
        return false;
    }
}

// The image's alignment code for a pair of text alignments.
GEImage::TextAlign imageAlignmentFor(GETextAlignment horizontal, GEVerticalTextAlignment vertical) {
    // The row is the vertical alignment and the column the horizontal one: bottom (2) with right
    // (2) picks kAlignBottomRight.
    static const GEImage::TextAlign kCodes[3][3] = {
        // left, centre, right
        {GEImage::kAlignTopLeft, GEImage::kAlignTop, GEImage::kAlignTopRight},          // top
        {GEImage::kAlignLeft, GEImage::kAlignCenter, GEImage::kAlignRight},             // centre
        {GEImage::kAlignBottomLeft, GEImage::kAlignBottom, GEImage::kAlignBottomRight}, // bottom
    };
    // Values outside the enums fall back to top and left, which keeps the lookup inside the table.
    int v = vertical >= kGEVerticalTextAlignmentTop && vertical <= kGEVerticalTextAlignmentBottom ? vertical : 0;
    int h = horizontal >= kGETextAlignmentLeft && horizontal <= kGETextAlignmentRight ? horizontal : 0;
    return kCodes[v][h];
}

} // namespace

GETexture2D::GETexture2D() = default;

GETexture2D::~GETexture2D() {
    if (m_pShaderProgram) {
        m_pShaderProgram->release();
    }
    if (m_uName != 0) {
        geGLDeleteTexture(m_uName);
    }
}

unsigned int GETexture2D::bitsPerPixelForFormat(GETexture2DPixelFormat format) {
    switch (format) {
    case kGETexture2DPixelFormat_RGBA8888:
        return 32;
    case kGETexture2DPixelFormat_RGB888:
        return 24;
    case kGETexture2DPixelFormat_RGB565:
    case kGETexture2DPixelFormat_AI88:
    case kGETexture2DPixelFormat_RGBA4444:
    case kGETexture2DPixelFormat_RGB5A1:
        return 16;
    case kGETexture2DPixelFormat_A8:
    case kGETexture2DPixelFormat_I8:
        return 8;
    case kGETexture2DPixelFormat_PVRTC4:
        return 4;
    case kGETexture2DPixelFormat_PVRTC2:
        return 2;
    }
    // Reached for a value outside the enum; initWithData takes the 0 as a reason to refuse the
    // format.
    return 0;
}

GESize GETexture2D::getContentSize() const {
    // With a scale factor of 2, content 200 pixels wide reports 100 points.
    const float scale = geViewportContentScaleFactor();
    return GESize(m_tContentSize.width / scale, m_tContentSize.height / scale);
}

void GETexture2D::setShaderProgram(GEGLProgram* program) {
    if (program) {
        // Retained before the old one is released: when both are the same program and this holds
        // its last reference, the other order would destroy it.
        program->retain();
    }
    if (m_pShaderProgram) {
        m_pShaderProgram->release();
    }
    m_pShaderProgram = program;
}

bool GETexture2D::initWithData(const void* data, GETexture2DPixelFormat format, unsigned int pixelsWide,
                               unsigned int pixelsHigh, const GESize& contentSize, bool premultipliedAlpha) {
    const unsigned int bitsPerPixel = bitsPerPixelForFormat(format);
    if (pixelsWide == 0 || pixelsHigh == 0 || bitsPerPixel == 0) {
        GELog("GETexture2D: cannot make a %u x %u texture of format %d", pixelsWide, pixelsHigh,
              static_cast<int>(format));
        return false;
    }
    // Rows are packed: GL may only assume 4-byte row starts when every row is a multiple of 4 bytes.
    const unsigned long long rowBits = static_cast<unsigned long long>(pixelsWide) * bitsPerPixel;
    // Three RGB565 pixels make 48 bits, or 6 bytes, so alignment 1 is needed; with 4, GL would
    // skip 2 bytes after each row and shear the picture. Four RGB888 pixels make 96 bits and can
    // use 4. The setting is global GL state, so it is chosen anew for each upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, rowBits % 32 == 0 ? 4 : 1);

    if (m_uName != 0) {
        geGLDeleteTexture(m_uName);
        m_uName = 0;
    }
    // Drops errors left by earlier GL calls, which the check below would otherwise blame on this
    // upload.
    geClearGLErrors();
    glGenTextures(1, &m_uName);
    geGLBindTexture2D(m_uName);
    // The default minifying filter expects mipmaps, and a texture with just one level would then
    // count as incomplete and sample as black. Clamping is likewise required by GL ES 2 for sizes
    // that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    UploadFormat upload;
    if (uploadFormatFor(format, &upload)) {
        // GL ES 2 requires the internal format to equal the format of the data, so the same value
        // is passed twice.
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(upload.format), static_cast<GLsizei>(pixelsWide),
                     static_cast<GLsizei>(pixelsHigh), 0, upload.format, upload.type, data);
    }
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        GELog("GETexture2D: GL error 0x%04X uploading a %u x %u texture", error, pixelsWide, pixelsHigh);
        geGLDeleteTexture(m_uName);
        m_uName = 0;
        return false;
    }

    // The description changes only after the upload has succeeded.
    m_tContentSize = contentSize;
    m_uPixelsWide = pixelsWide;
    m_uPixelsHigh = pixelsHigh;
    m_ePixelFormat = format;
    // The share of the texture that holds content: 100 pixels of content in a texture 128 wide
    // give 0.78125.
    m_fMaxS = contentSize.width / static_cast<float>(pixelsWide);
    m_fMaxT = contentSize.height / static_cast<float>(pixelsHigh);
    m_bHasPremultipliedAlpha = premultipliedAlpha;
    m_bHasMipmaps = false;
    setShaderProgram(GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionTexture));
    return true;
}

bool GETexture2D::initWithZeros(GETexture2DPixelFormat format, unsigned int pixelsWide, unsigned int pixelsHigh,
                                const GESize& contentSize) {
    // Rounded up to whole bytes: 3 pixels at 4 bits are 12 bits and take 2 bytes. An empty size or
    // unknown format gives 0; one byte is then allocated, and initWithData refuses the request.
    const size_t bytes = (static_cast<size_t>(pixelsWide) * pixelsHigh * bitsPerPixelForFormat(format) + 7) / 8;
    std::unique_ptr<unsigned char[]> zeros(new (std::nothrow) unsigned char[bytes > 0 ? bytes : 1]());
    if (!zeros) {
        GELog("GETexture2D: out of memory for %u x %u pixels", pixelsWide, pixelsHigh);
        return false;
    }
    return initWithData(zeros.get(), format, pixelsWide, pixelsHigh, contentSize);
}

bool GETexture2D::initWithImage(GEImage* image) {
    if (!image || !image->getData()) {
        GELog("GETexture2D: no image to upload");
        return false;
    }
    const unsigned int width = image->getWidth();
    const unsigned int height = image->getHeight();
    const int maxSize = GEConfiguration::sharedConfiguration()->getMaxTextureSize();
    if (width > static_cast<unsigned int>(maxSize) || height > static_cast<unsigned int>(maxSize)) {
        GELog("GETexture2D: an image of %u x %u is larger than the maximum texture size %d", width, height, maxSize);
        return false;
    }
    return initPremultipliedATextureWithImage(image, width, height);
}

bool GETexture2D::initPremultipliedATextureWithImage(GEImage* image, unsigned int pixelsWide, unsigned int pixelsHigh) {
    // Images hold 8-bit components, RGBA or (only those a subclass made) RGB; the bytes go up unchanged.
    const GETexture2DPixelFormat format =
        image->hasAlpha() ? kGETexture2DPixelFormat_RGBA8888 : kGETexture2DPixelFormat_RGB888;
    // The content size is the full pixel size, so both maximum texture coordinates come out as 1.
    return initWithData(image->getData(), format, pixelsWide, pixelsHigh,
                        GESize(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)),
                        image->isPremultipliedAlpha());
}

bool GETexture2D::initWithString(const char* text, const GESize& dimensions, GETextAlignment hAlignment,
                                 GEVerticalTextAlignment vAlignment, const char* fontName, float fontSize) {
    // The image can live on the stack because glTexImage2D copies the pixels before it returns.
    // Fractions of the box and font size are cut off: 12.5 becomes 12.
    GEImage image;
    if (!image.initWithString(text, static_cast<int>(dimensions.width), static_cast<int>(dimensions.height),
                              imageAlignmentFor(hAlignment, vAlignment), fontName, static_cast<int>(fontSize))) {
        return false;
    }
    return initWithImage(&image);
}

bool GETexture2D::initWithPVRFile(const char* path) {
    GETexturePVR* pvr = new GETexturePVR();
    // Loading comes first, so a file that fails leaves the present texture and its fields as they
    // were.
    if (!pvr->initWithContentsOfFile(path)) {
        pvr->release();
        return false;
    }
    if (m_uName != 0) {
        geGLDeleteTexture(m_uName);
    }
    // Must be set before the loader is released below, because this texture goes on using the
    // loader's GL name and deletes it itself.
    pvr->setRetainName(true);
    m_uName = pvr->getName();
    m_fMaxS = 1.0f;
    m_fMaxT = 1.0f;
    m_uPixelsWide = pvr->getWidth();
    m_uPixelsHigh = pvr->getHeight();
    m_tContentSize = GESize(static_cast<float>(m_uPixelsWide), static_cast<float>(m_uPixelsHigh));
    m_bHasPremultipliedAlpha = false;
    m_ePixelFormat = pvr->getFormat();
    // One level is just the base image; from two on, setAliasTexParameters chooses a mipmap
    // filter.
    m_bHasMipmaps = pvr->getNumberOfMipmaps() > 1;
    // Released only after the last getter, since the loader may not outlive this call.
    pvr->release();
    setShaderProgram(GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionTexture));
    return true;
}

void GETexture2D::setAliasTexParameters() {
    // Filters are stored in the texture object that is bound, so the binding has to come first.
    // They last until they are set again or the name is replaced.
    geGLBindTexture2D(m_uName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_bHasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

} // namespace ge
