#pragma once
// GETexturePVR: the reader of PVR version-2 texture files (plain, GEZ- or gzip-compressed). It checks
// the 52-byte header, locates every mipmap level in the data and uploads them into a GL texture of its
// own, which it deletes when destroyed unless a GETexture2D has taken the name over (setRetainName).
// An init that fails never releases the reader: its creator does.

#include "base/GEObject.h"
#include "render/GETexture2D.h"

#include <GLES2/gl2.h>

#include <cstddef>

namespace ge {

class GETexturePVR : public GEObject {
public:
    // Files that describe more levels are refused.
    static constexpr unsigned int kMaxMipmapLevels = 16;
    // Bytes of the version-2 header; the level data follows it.
    static constexpr size_t kHeaderLength = 52;

    // One level inside the data given to unpackPVRData.
    struct MipmapLevel {
        const unsigned char* address = nullptr;
        unsigned int length = 0;
    };

    GETexturePVR();
    ~GETexturePVR() override;
    GETexturePVR(const GETexturePVR&) = delete;
    GETexturePVR& operator=(const GETexturePVR&) = delete;

    // Reads the file (".gez" in the name: a GEZ container through the file-data hook; ".gz": a gzip
    // file read directly; otherwise a plain file through the hook), unpacks it and creates the GL
    // texture. False (logged) for an unreadable, damaged, unsupported or empty file.
    bool initWithContentsOfFile(const char* path);

    // Checks a whole file held in memory and records where each level lies in it. False (logged) for a
    // wrong tag, a size of 0 or above the limits, an unknown or unsupported pixel type, level data
    // running past the end, or more than kMaxMipmapLevels levels. Data length 0 gives no level.
    bool unpackPVRData(const unsigned char* data, size_t length);
    // Uploads the levels found by unpackPVRData (their data must still be alive). With no level it
    // does nothing and succeeds. False (logged) for PVRTC without GL support or a GL error.
    bool createGLTexture();

    GLuint getName() const { return m_uName; }
    unsigned int getWidth() const { return m_uWidth; }
    unsigned int getHeight() const { return m_uHeight; }
    unsigned int getNumberOfMipmaps() const { return m_uNumberOfMipmaps; }
    // Level i as found by unpackPVRData; its address is valid only while that data lives (after
    // initWithContentsOfFile only the lengths remain).
    const MipmapLevel& getMipmap(unsigned int i) const { return m_asMipmaps[i]; }
    GETexture2DPixelFormat getFormat() const { return m_eFormat; }
    bool hasAlpha() const { return m_bHasAlpha; }
    // Set by the GETexture2D that takes the GL name over, so that this reader leaves it alone.
    void setRetainName(bool retainName) { m_bRetainName = retainName; }

private:
    MipmapLevel m_asMipmaps[kMaxMipmapLevels];
    unsigned int m_uNumberOfMipmaps = 0;
    unsigned int m_uTableFormatIndex = 0;
    unsigned int m_uWidth = 0;
    unsigned int m_uHeight = 0;
    GLuint m_uName = 0;
    bool m_bHasAlpha = false;
    bool m_bRetainName = false;
    GETexture2DPixelFormat m_eFormat = kGETexture2DPixelFormat_Default;
};

} // namespace ge
