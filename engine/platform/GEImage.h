#pragma once
// GEImage: a decoded bitmap in memory, 8-bit RGBA with rows from the top, the one form in which
// pictures reach the texture code. It is filled by decoding a PNG or JPEG file or buffer, by copying
// raw RGBA pixels, or by rasterising text. The image owns its pixel buffer and frees it with itself.

#include "base/GEObject.h"

namespace ge {

class GEImage : public GEObject {
public:
    // Where the bytes came from. Only kFormatRawData changes what happens; every other code is
    // decoded by content.
    enum ImageFormat {
        kFormatJPEG = 0,
        kFormatPNG = 1,
        kFormatTIFF = 2,
        kFormatRawData = 3,
        kFormatUnknown = 4,
    };

    // Text placement: the high nibble is vertical (1 top, 2 bottom, 3 centre), the low nibble
    // horizontal (1 left, 2 right, 3 centre).
    enum TextAlign {
        kAlignTopLeft = 0x11,
        kAlignTopRight = 0x12,
        kAlignTop = 0x13,
        kAlignBottomLeft = 0x21,
        kAlignBottomRight = 0x22,
        kAlignBottom = 0x23,
        kAlignLeft = 0x31,
        kAlignRight = 0x32,
        kAlignCenter = 0x33,
    };

    // No side of an image may exceed this, nor the GL's maximum texture size when a GL context is current.
    static constexpr unsigned int kMaxImageSide = 65535;

    GEImage();
    ~GEImage() override;
    GEImage(const GEImage&) = delete;
    GEImage& operator=(const GEImage&) = delete;

    // Resolves `path` against the resources, reads it through the file access (the file-data hook
    // applies) and decodes it. False for a missing, empty or undecodable file.
    bool initWithImageFile(const char* path, ImageFormat format = kFormatPNG);

    // Decodes PNG or JPEG bytes (by content), or with kFormatRawData copies raw RGBA pixels
    // (initWithRawData). Decoded images always have 4 bytes per pixel and 8 bits per component;
    // an image with an alpha channel (or PNG transparency) is premultiplied, one without it has
    // alpha 255 and is marked not premultiplied. Refused, with a log line, before anything large is
    // allocated: a picture above 256 MiB decoded, one whose header declares more pixels than its
    // compressed data can hold, and a JPEG whose data ends before the picture does.
    bool initWithImageData(const void* data, int length, ImageFormat format = kFormatUnknown, int width = 0,
                           int height = 0, int bitsPerComponent = 8);

    // Copies width × height × 4 bytes of RGBA. Fails when `length` is shorter than that, when a side
    // is 0 or too large. The copy counts as having alpha and not premultiplied.
    bool initWithRawData(const void* data, int length, int width, int height, int bitsPerComponent);

    // Rasterises UTF-8 text as white, premultiplied ink on transparent black, wrapped at `width`
    // pixels and placed by `alignment` inside a box of width × height (0 = as large as the text).
    // `fontName` is looked up among the installed fonts (DejaVu Sans when unknown); `fontSize` is in
    // pixels. False for a null text, a bad size or an empty bitmap.
    bool initWithString(const char* text, int width = 0, int height = 0, TextAlign alignment = kAlignCenter,
                        const char* fontName = nullptr, int fontSize = 0);

    virtual unsigned short getWidth() const { return m_width; }
    virtual unsigned short getHeight() const { return m_height; }
    virtual int getBitsPerComponent() const { return m_bitsPerComponent; }

    // The pixels: getWidth() × getHeight() × 4 bytes (3 in an image without alpha, which only a subclass
    // can make), owned by the image (null before a successful init).
    unsigned char* getData() const { return m_data; }
    bool hasAlpha() const { return m_hasAlpha; }
    bool isPremultipliedAlpha() const { return m_premultipliedAlpha; }

    // The largest side an image may have now: kMaxImageSide, or less when the current GL context
    // has a smaller maximum texture size.
    static unsigned int maxImageSide();

protected:
    // For subclasses that make their pixels themselves: takes `data` (new[]-allocated, rows from the top,
    // R, G, B and A bytes, or only R, G and B when `hasAlpha` is false) as the image's, not premultiplied.
    // False, with `data` freed and the image unchanged, for a null buffer or a side of 0 or above
    // kMaxImageSide.
    bool adoptPixels(unsigned char* data, unsigned int width, unsigned int height, bool hasAlpha);

private:
    // Replaces the pixels and facts of the image (taking ownership of `data`, new[]-allocated).
    void adopt(unsigned char* data, unsigned int width, unsigned int height, bool premultiplied);

    unsigned short m_width = 0;
    unsigned short m_height = 0;
    int m_bitsPerComponent = 0;
    unsigned char* m_data = nullptr;
    bool m_hasAlpha = false;
    bool m_premultipliedAlpha = false;
};

} // namespace ge
