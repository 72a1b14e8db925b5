/*
 * Reads a PVR texture file, plain or compressed, and uploads its mipmap levels as one GL texture.
 * initWithContentsOfFile loads the bytes and drops the previous texture, unpackPVRData checks the
 * header and records where each level lies, and createGLTexture uploads those levels in the same
 * order. The two steps share the level array, the base size and the row of the format table. The
 * levels point into the file buffer without copying, so the buffer must live until the upload is
 * done.
 */
#include "render/GETexturePVR.h"

#include "base/GEFileUtils.h"
#include "base/GELog.h"
#include "base/ZipUtils.h"
#include "platform/GEImage.h"
#include "render/GEConfiguration.h"
#include "render/GEGLStateCache.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace ge {

namespace {

constexpr uint32_t kPVRTag = 0x21525650; // "PVR!"
constexpr GLenum kGLBGRA = 0x80E1;
constexpr GLenum kGLCompressedPVRTC2 = 0x8C03;
constexpr GLenum kGLCompressedPVRTC4 = 0x8C02;

constexpr uint32_t kPixelTypePVRTC2 = 0x18;
constexpr uint32_t kPixelTypePVRTC4 = 0x19;
constexpr uint32_t kPixelTypeBGRA8888 = 0x1A;

// One row per supported pixel type. The compressed rows leave format and type at 0, because
// glCompressedTexImage2D takes only the internal format.
struct PVRFormat {
    uint32_t pixelType;
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    unsigned int bitsPerPixel;
    bool compressed;
    GETexture2DPixelFormat pixelFormat;
};

// Searched in this order.
const PVRFormat kFormats[] = {
    {0x10, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, kGETexture2DPixelFormat_RGBA4444},
    {0x11, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, kGETexture2DPixelFormat_RGB5A1},
    {0x12, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, kGETexture2DPixelFormat_RGBA8888},
    {0x13, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, kGETexture2DPixelFormat_RGB565},
    {0x15, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, kGETexture2DPixelFormat_RGB888},
    {0x1B, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, kGETexture2DPixelFormat_A8},
    {0x16, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, kGETexture2DPixelFormat_I8},
    {0x17, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, kGETexture2DPixelFormat_AI88},
    {kPixelTypePVRTC2, kGLCompressedPVRTC2, 0, 0, 2, true, kGETexture2DPixelFormat_PVRTC2},
    {kPixelTypePVRTC4, kGLCompressedPVRTC4, 0, 0, 4, true, kGETexture2DPixelFormat_PVRTC4},
    {kPixelTypeBGRA8888, GL_RGBA, kGLBGRA, GL_UNSIGNED_BYTE, 32, false, kGETexture2DPixelFormat_RGBA8888},
};

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters:
// 00 01 00 00 gives 256.
uint32_t readLittleEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

bool isPowerOfTwo(uint32_t v) {
    // v & (v - 1) clears the lowest set bit: 64 & 63 is 0, but 96 & 95 leaves 64. Zero would pass
    // that test, so it is excluded first.
    return v != 0 && (v & (v - 1)) == 0;
}

// The bytes GL reads for one level. PVRTC stores at least 2 × 2 blocks of 8 bytes (blocks of 4 × 4
// pixels at 4 bits per pixel, 8 × 4 pixels at 2 bits); uncompressed levels are packed rows (the upload
// uses an unpack alignment of 1).
uint64_t levelBytes(const PVRFormat& format, uint32_t width, uint32_t height) {
    if (format.pixelType == kPixelTypePVRTC4 || format.pixelType == kPixelTypePVRTC2) {
        const uint64_t blockWidth = format.pixelType == kPixelTypePVRTC4 ? 4 : 8;
        // At 4 bits per pixel, 64 x 64 gives 16 x 16 blocks of 8 bytes, 2048 in all. A 4 x 4 level
        // would be one block but is raised to 2 x 2, 32 bytes.
        const uint64_t widthBlocks = std::max<uint64_t>(width / blockWidth, 2);
        const uint64_t heightBlocks = std::max<uint64_t>(height / 4, 2);
        const uint64_t blockPixels = blockWidth * 4;
        return widthBlocks * heightBlocks * (blockPixels * format.bitsPerPixel / 8);
    }
    // Widened to 64 bits before multiplying, so large sides do not wrap. A 3 x 5 level at 16 bits
    // takes 30 bytes.
    return static_cast<uint64_t>(width) * height * format.bitsPerPixel / 8;
}

// Frees a file buffer by the rule of whoever allocated it.
struct FileBuffer {
    unsigned char* data = nullptr;
    bool fromMalloc = false;
    // Both ways of freeing accept null, so a failed read needs no special case.
    ~FileBuffer() {
        if (fromMalloc) {
            std::free(data);
        } else {
            delete[] data;
        }
    }
};

} // namespace

GETexturePVR::GETexturePVR() = default;

GETexturePVR::~GETexturePVR() {
    if (m_uName != 0 && !m_bRetainName) {
        geGLDeleteTexture(m_uName);
    }
}

bool GETexturePVR::initWithContentsOfFile(const char* path) {
    if (!path) {
        GELog("GETexturePVR: no path given");
        return false;
    }
    std::string lower(path);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

    FileBuffer file;
    long long length = -1;
    if (lower.find(".gez") != std::string::npos) {
        // Set before the call, so that whatever the inflater leaves in the buffer, even on
        // failure, is released with free.
        file.fromMalloc = true;
        length = geInflateCCZFile(path, &file.data);
    } else if (lower.find(".gz") != std::string::npos) {
        file.fromMalloc = true;
        length = geInflateGZipFile(path, &file.data);
    } else {
        unsigned long size = 0;
        file.data = GEFileUtils::sharedFileUtils()->getFileData(path, "rb", &size);
        length = file.data ? static_cast<long long>(size) : -1;
    }
    if (length < 0 || !file.data) {
        GELog("GETexturePVR: cannot read %s", path);
        return false;
    }
    if (static_cast<size_t>(length) < kHeaderLength) {
        GELog("GETexturePVR: %s is shorter than a PVR header", path);
        return false;
    }

    // Clears what an earlier load left, so the object can be loaded again. A retained name is
    // forgotten without being deleted, since someone else now owns it; the next name belongs to
    // this object again.
    m_uNumberOfMipmaps = 0;
    if (m_uName != 0 && !m_bRetainName) {
        geGLDeleteTexture(m_uName);
    }
    m_uName = 0;
    m_uWidth = 0;
    m_uHeight = 0;
    m_bHasAlpha = false;
    m_bRetainName = false;

    bool ok = unpackPVRData(file.data, static_cast<size_t>(length)) && createGLTexture();
    // A header that announces zero bytes passes both steps with no level and no texture, so it is
    // turned into a failure here.
    if (ok && m_uNumberOfMipmaps == 0) {
        GELog("GETexturePVR: %s holds no image data", path);
        ok = false;
    }
    // The levels pointed into the file buffer, which goes now.
    for (MipmapLevel& level : m_asMipmaps) {
        level.address = nullptr;
    }
    return ok;
}

bool GETexturePVR::unpackPVRData(const unsigned char* data, size_t length) {
    if (!data || length < kHeaderLength) {
        GELog("GETexturePVR: the data is shorter than a PVR header");
        return false;
    }
    // The header stores the height before the width.
    const uint32_t height = readLittleEndian32(data + 4);
    const uint32_t width = readLittleEndian32(data + 8);
    const uint32_t flags = readLittleEndian32(data + 16);
    const uint32_t dataLength = readLittleEndian32(data + 20);
    const uint32_t alphaMask = readLittleEndian32(data + 40);
    const uint32_t tag = readLittleEndian32(data + 44);
    if (tag != kPVRTag) {
        GELog("GETexturePVR: not a PVR file (no \"PVR!\" tag)");
        return false;
    }
    const unsigned int limit = GEImage::maxImageSide();
    if (width == 0 || height == 0 || width > limit || height > limit) {
        GELog("GETexturePVR: a texture of %u x %u pixels is refused (each side must be 1 to %u)", width, height, limit);
        return false;
    }
    if (!GEConfiguration::sharedConfiguration()->supportsNPOT() && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
        GELog("GETexturePVR: %u x %u is not a power of two, which this GL needs", width, height);
        return false;
    }
    // Only the low byte of the flags selects the format; the other bits are ignored.
    const uint32_t pixelType = flags & 0xFF;
    const PVRFormat* format = nullptr;
    for (unsigned int row = 0; row < sizeof(kFormats) / sizeof(kFormats[0]); ++row) {
        if (kFormats[row].pixelType == pixelType) {
            format = &kFormats[row];
            // createGLTexture finds its GL formats again through this index.
            m_uTableFormatIndex = row;
            break;
        }
    }
    if (!format) {
        GELog("GETexturePVR: unknown pixel type 0x%02X", pixelType);
        return false;
    }
    // The subtraction cannot wrap, because the length was checked against the header above. Bytes
    // after the announced data are ignored.
    if (dataLength > length - kHeaderLength) {
        GELog("GETexturePVR: the header announces %u bytes of levels, only %zu follow", dataLength,
              length - kHeaderLength);
        return false;
    }
    if (format->pixelType == kPixelTypeBGRA8888 && dataLength > 0 &&
        !GEConfiguration::sharedConfiguration()->supportsBGRA8888()) {
        GELog("GETexturePVR: this GL has no BGRA8888 textures");
        return false;
    }

    m_uNumberOfMipmaps = 0;
    m_uWidth = width;
    m_uHeight = height;
    m_bHasAlpha = alphaMask != 0;
    m_eFormat = format->pixelFormat;

    // Walks the chain, halving each side down to 1. For 4 x 2 pixels at 32 bits and 44 bytes of
    // data, the levels are 4 x 2 (32 bytes), 2 x 1 (8) and 1 x 1 (4), which ends the loop exactly.
    uint32_t levelWidth = width;
    uint32_t levelHeight = height;
    uint64_t taken = 0;
    bool reachedOnePixel = false;
    while (taken < dataLength) {
        // A mipmap chain ends with its 1 x 1 level.
        if (reachedOnePixel) {
            GELog("GETexturePVR: %llu bytes follow the 1 x 1 level",
                  static_cast<unsigned long long>(dataLength - taken));
            m_uNumberOfMipmaps = 0;
            return false;
        }
        // Must come before the writes below, which would otherwise run past the level array.
        if (m_uNumberOfMipmaps == kMaxMipmapLevels) {
            GELog("GETexturePVR: more than %u mipmap levels", kMaxMipmapLevels);
            m_uNumberOfMipmaps = 0;
            return false;
        }
        const uint64_t size = levelBytes(*format, levelWidth, levelHeight);
        const uint64_t remaining = dataLength - taken;
        // A level cut short refuses the whole file, and the count goes back to 0 so that no
        // partial chain is left to upload.
        if (size > remaining) {
            GELog("GETexturePVR: level %u (%u x %u) needs %llu bytes, only %llu remain", m_uNumberOfMipmaps, levelWidth,
                  levelHeight, static_cast<unsigned long long>(size), static_cast<unsigned long long>(remaining));
            m_uNumberOfMipmaps = 0;
            return false;
        }
        m_asMipmaps[m_uNumberOfMipmaps].address = data + kHeaderLength + taken;
        m_asMipmaps[m_uNumberOfMipmaps].length = static_cast<unsigned int>(size);
        ++m_uNumberOfMipmaps;
        taken += size;
        // Taken before the halving: afterwards a 2 x 2 level would already count as the last one,
        // and the 1 x 1 level behind it would be refused.
        reachedOnePixel = levelWidth == 1 && levelHeight == 1;
        levelWidth = std::max<uint32_t>(levelWidth / 2, 1);
        levelHeight = std::max<uint32_t>(levelHeight / 2, 1);
    }
    return true;
}

bool GETexturePVR::createGLTexture() {
    // Nothing to upload is no error here; initWithContentsOfFile rejects that case.
    if (m_uNumberOfMipmaps == 0) {
        return true;
    }
    const PVRFormat& format = kFormats[m_uTableFormatIndex];
    if (format.compressed && !GEConfiguration::sharedConfiguration()->supportsPVRTC()) {
        GELog("GETexturePVR: this GL has no PVRTC textures");
        return false;
    }
    if (m_uName != 0) {
        geGLDeleteTexture(m_uName);
        m_uName = 0;
    }
    // Rows are tightly packed. With the GL default of 4, a row of three 16-bit pixels would be
    // read as 8 bytes instead of 6. The setting stays in force after this method.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &m_uName);
    geGLBindTexture2D(m_uName);
    // A mipmap filter on a texture with a single level larger than 1 x 1 would leave it
    // incomplete, and it would sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    m_uNumberOfMipmaps == 1 ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Drops errors left by earlier calls, which the check in the loop would otherwise blame on
    // level 0.
    geClearGLErrors();

    GLsizei width = static_cast<GLsizei>(m_uWidth);
    GLsizei height = static_cast<GLsizei>(m_uHeight);
    for (unsigned int i = 0; i < m_uNumberOfMipmaps; ++i) {
        const MipmapLevel& level = m_asMipmaps[i];
        if (format.compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), format.internalFormat, width, height, 0,
                                   static_cast<GLsizei>(level.length), level.address);
        } else {
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(format.internalFormat), width, height,
                         0, format.format, format.type, level.address);
        }
        GLenum error = glGetError();
        if (error != GL_NO_ERROR) {
            GELog("GETexturePVR: GL error 0x%04X uploading level %u (%d x %d)", error, i, width, height);
            // The name stays in m_uName, so the next load or the destructor deletes the
            // half-filled texture.
            return false;
        }
        // Must halve exactly as unpackPVRData does, or the sizes would no longer fit the recorded
        // addresses and lengths.
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    return true;
}

} // namespace ge
