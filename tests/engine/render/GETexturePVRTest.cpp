/*
 * Checks the PVR reader from parsing a header up to a finished GL texture. The files are built in
 * memory: some go straight to unpackPVRData, which locates the mipmap levels, while others are
 * written to a temporary directory and loaded by path, which also uploads them. When the load goes
 * through GETexture2D, the texture takes the GL name over from the reader and deletes it on its
 * last release; a reader used alone deletes its own. Both kinds of object are reference counted,
 * so the tests create them with new and give them up with release().
 */
#include "render/GETexturePVR.h"

#include "TextureTestSupport.h"
#include "base/GEFileUtils.h"
#include "render/GEConfiguration.h"
#include "render/GEGLStateCache.h"
#include "render/GETexture2D.h"

#include "GLTestFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ge;
using testsupport::RGBA;
using texturetest::pvrFile;
using texturetest::pvrFileWithLength;

namespace {

// Pixel type codes as pvrFile writes them into the header. 0x14 is not among them and serves as
// the unknown type further down.
const uint32_t kRGBA4444 = 0x10, kRGBA8888 = 0x12, kRGB565 = 0x13, kRGB888 = 0x15, kA8 = 0x1B, kPVRTC2 = 0x18,
               kPVRTC4 = 0x19, kBGRA8888 = 0x1A;

// `count` bytes counting up from `first`.
std::string bytes(size_t count, int first = 0) {
    // Values wrap after 255, so long runs repeat; the tests that use this depend on the length
    // rather than the contents.
    std::string out(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<char>(first + i);
    }
    return out;
}

// The pointer refers to the string's own storage, so the string must stay alive and unchanged
// while a reader uses it.
const unsigned char* data(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// A reader made with new and released at the end of the scope, as its owner would.
struct Reader {
    // Starts with one reference, which the destructor gives back even when a failed ASSERT leaves
    // the test early.
    GETexturePVR* pvr = new GETexturePVR();
    ~Reader() { pvr->release(); }
};

class GETexturePVRTest : public testsupport::GLTestFixture {
protected:
    void TearDown() override { GEFileUtils::purgeFileUtils(); }

    std::string writeFile(const std::string& name, const std::string& contents) { return m_dir.write(name, contents); }

    testsupport::TempDir m_dir;
};

} // namespace

TEST_F(GETexturePVRTest, LocatesEveryMipmapLevel) {
    struct Case {
        const char* name;
        uint32_t width, height, pixelType;
        size_t dataLength;
        std::vector<unsigned int> levels;
        GETexture2DPixelFormat format;
    };
    // Each level halves both sides, never below 1, and dataLength is the sum of the levels.
    // RGBA8888 4 x 4 needs 64 + 16 + 4 = 84 bytes; RGB565 4 x 2 needs 16 + 4 + 2 = 22. A PVRTC4
    // block covers 4 x 4 pixels in 8 bytes, so 8 x 8 takes 4 blocks or 32 bytes, and the smaller
    // levels stay at 32 because of the 2 x 2 block minimum. A header without level data still
    // unpacks, with no levels.
    const Case cases[] = {
        {"RGBA8888 4 x 4, three levels", 4, 4, kRGBA8888, 84, {64, 16, 4}, kGETexture2DPixelFormat_RGBA8888},
        {"PVRTC4 8 x 8, four levels of at least 2 x 2 blocks",
         8,
         8,
         kPVRTC4,
         128,
         {32, 32, 32, 32},
         kGETexture2DPixelFormat_PVRTC4},
        {"PVRTC2 16 x 8, two levels", 16, 8, kPVRTC2, 64, {32, 32}, kGETexture2DPixelFormat_PVRTC2},
        {"RGB565 4 x 2 down to 1 x 1", 4, 2, kRGB565, 22, {16, 4, 2}, kGETexture2DPixelFormat_RGB565},
        {"RGB888 3 x 5, one level", 3, 5, kRGB888, 45, {45}, kGETexture2DPixelFormat_RGB888},
        {"A8 2 x 2, no level data", 2, 2, kA8, 0, {}, kGETexture2DPixelFormat_A8},
        // The longest chain the GL allows (llvmpipe: 16384 pixels a side).
        {"RGBA4444 16384 x 1, fifteen levels",
         16384,
         1,
         kRGBA4444,
         65534,
         {32768, 16384, 8192, 4096, 2048, 1024, 512, 256, 128, 64, 32, 16, 8, 4, 2},
         kGETexture2DPixelFormat_RGBA4444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = pvrFile(c.width, c.height, c.pixelType, bytes(c.dataLength));
        Reader reader;
        GETexturePVR* pvr = reader.pvr;
        ASSERT_TRUE(pvr->unpackPVRData(data(file), file.size()));
        EXPECT_EQ(pvr->getWidth(), c.width);
        EXPECT_EQ(pvr->getHeight(), c.height);
        EXPECT_EQ(pvr->getFormat(), c.format);
        // Expected for RGB565 and RGB888 as well, so the answer does not follow from the pixel
        // type.
        EXPECT_TRUE(pvr->hasAlpha());
        ASSERT_EQ(pvr->getNumberOfMipmaps(), c.levels.size());
        // Levels lie back to back after the header, and their addresses point into the caller's
        // buffer rather than a copy. For RGBA8888 4 x 4 they start 0, 64 and 80 bytes past the
        // header.
        size_t offset = GETexturePVR::kHeaderLength;
        for (unsigned int i = 0; i < c.levels.size(); ++i) {
            EXPECT_EQ(pvr->getMipmap(i).length, c.levels[i]) << "level " << i;
            EXPECT_EQ(pvr->getMipmap(i).address, data(file) + offset) << "level " << i;
            offset += c.levels[i];
        }
    }
}

TEST_F(GETexturePVRTest, RefusesMalformedFiles) {
    std::string wrongTag = pvrFile(2, 2, kRGBA8888, bytes(16));
    wrongTag[44] = 'X';
    struct Case {
        const char* name;
        std::string file;
    };
    // Sizes sit just off what the levels need: 82 bytes are 64 + 16 and 2 of the last 4, and 40
    // PVRTC4 bytes are one level of 32 and 8 of the next. For 2 x 1 the chain ends after 8 + 4
    // bytes, leaving 4 too many. The large numbers test overflow: in 32 bits, 0xFFFFFFF0 plus a
    // 52-byte header wraps to 36, and the huge sides give a level size of 0.
    const Case cases[] = {
        {"shorter than the header", pvrFile(1, 1, kRGBA8888, "").substr(0, 51)},
        {"wrong tag", wrongTag},
        {"unknown pixel type", pvrFile(2, 2, 0x14, bytes(16))},
        {"data length past the end", pvrFileWithLength(2, 2, kRGBA8888, 17, bytes(16))},
        {"data length far past the end", pvrFileWithLength(2, 2, kRGBA8888, 0xFFFFFFF0u, bytes(16))},
        {"last level short of its bytes", pvrFile(4, 4, kRGBA8888, bytes(82))},
        {"first level short of its bytes", pvrFile(4, 4, kRGBA8888, bytes(63))},
        {"PVRTC level short of its blocks", pvrFile(8, 8, kPVRTC4, bytes(40))},
        {"a level after the 1 x 1 level", pvrFile(2, 1, kRGBA8888, bytes(16))},
        {"a second 1 x 1 level", pvrFile(1, 1, kRGBA8888, bytes(2 * 4))},
        {"zero width", pvrFile(0, 4, kRGBA8888, bytes(16))},
        {"huge sides", pvrFile(0x10000000, 0x10000000, kRGBA8888, bytes(64))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An exact copy on the heap, so that any read past the end shows under the sanitizers.
        std::vector<unsigned char> exact(c.file.begin(), c.file.end());
        GETexturePVR* pvr = new GETexturePVR();
        EXPECT_FALSE(pvr->unpackPVRData(exact.data(), exact.size()));
        // Levels found before the fault are dropped too: the 82-byte file has two complete ones,
        // yet none may remain.
        EXPECT_EQ(pvr->getNumberOfMipmaps(), 0u);
        pvr->release();
    }
    GETexturePVR* pvr = new GETexturePVR();
    EXPECT_FALSE(pvr->unpackPVRData(nullptr, 100));
    pvr->release();
}

TEST_F(GETexturePVRTest, UploadsEveryLevelAndHandsItsNameToATexture) {
    // 2 x 2 RGBA8888 with its 1 x 1 level.
    const std::string level0("\xFF\x00\x00\xFF\x00\xFF\x00\xFF\x00\x00\xFF\xFF\x10\x20\x30\x40", 16);
    const std::string level1("\x80\x80\x80\x80", 4);
    const std::string path = writeFile("two.pvr", pvrFile(2, 2, kRGBA8888, level0 + level1));
    // An unknown capability leaves GL_INVALID_ENUM pending until glGetError reads it, so the
    // upload has to drain old errors before checking its own; the noGLError() below relies on that
    // as well.
    glEnable(0x1234); // a stale error from elsewhere must not fail the upload

    GETexture2D* texture = new GETexture2D();
    ASSERT_TRUE(texture->initWithPVRFile(path.c_str()));
    EXPECT_EQ(texture->getPixelsWide(), 2u);
    EXPECT_EQ(texture->getPixelsHigh(), 2u);
    EXPECT_TRUE(texture->getContentSizeInPixels().equals(GESize(2, 2)));
    EXPECT_EQ(texture->getMaxS(), 1.0f);
    EXPECT_EQ(texture->getMaxT(), 1.0f);
    EXPECT_EQ(texture->getPixelFormat(), kGETexture2DPixelFormat_RGBA8888);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    EXPECT_TRUE(texture->hasMipmaps());
    // Kept in a local because it is checked again after the texture object has been released.
    const GLuint name = texture->getName();
    ASSERT_NE(name, 0u);
    EXPECT_TRUE(glIsTexture(name)) << "the reader left the name to the texture";

    std::vector<RGBA> texels = texturetest::readTexture(name, 2, 2);
    ASSERT_EQ(texels.size(), 4u);
    EXPECT_EQ(texels[0], (RGBA{255, 0, 0, 255}));
    // 0x10, 0x20, 0x30 come back unchanged beside an alpha of 0x40, so the colour is not
    // multiplied by alpha during the upload.
    EXPECT_EQ(texels[3], (RGBA{16, 32, 48, 64}));

    texture->setAliasTexParameters();
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST_MIPMAP_NEAREST);
    texture->release();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_TRUE(noGLError());

    // One level: no mipmaps, plain linear filtering.
    const std::string single = writeFile("one.pvr", pvrFile(2, 2, kRGBA8888, level0));
    GETexture2D* plain = new GETexture2D();
    ASSERT_TRUE(plain->initWithPVRFile(single.c_str()));
    EXPECT_FALSE(plain->hasMipmaps());
    // glGetTexParameteriv reads the texture that is bound, so this one has to be bound before the
    // query.
    geGLBindTexture2D(plain->getName());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    plain->release();
}

TEST_F(GETexturePVRTest, FilesThatCannotBecomeTexturesFailCleanly) {
    GEFileUtils::setPopupNotify(false);
    struct Case {
        const char* name;
        std::string file;
        bool loads; // what this GL can do
    };
    // The first two rows depend on the GL in use, so the expected result is asked from the
    // configuration. The truncated file has the full 64 bytes of level 0 but 6 of the 16 for level
    // 1.
    const Case cases[] = {
        {"PVRTC4", pvrFile(8, 8, kPVRTC4, bytes(32)), GEConfiguration::sharedConfiguration()->supportsPVRTC()},
        {"BGRA8888", pvrFile(1, 1, kBGRA8888, bytes(4)), GEConfiguration::sharedConfiguration()->supportsBGRA8888()},
        {"no level data", pvrFile(4, 4, kRGBA8888, ""), false},
        {"truncated level", pvrFile(4, 4, kRGBA8888, bytes(70)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeFile("case.pvr", c.file);
        GETexturePVR* pvr = new GETexturePVR();
        EXPECT_EQ(pvr->initWithContentsOfFile(path.c_str()), c.loads);
        EXPECT_EQ(pvr->retainCount(), 1u) << "a failed init does not release the reader";
        // Read before the release, since the reader may be gone afterwards; 0 means that it holds
        // no texture.
        const GLuint name = pvr->getName();
        pvr->release();
        if (name != 0) {
            EXPECT_FALSE(glIsTexture(name)) << "the reader deletes the texture it made";
        }
        GETexture2D* texture = new GETexture2D();
        EXPECT_EQ(texture->initWithPVRFile(path.c_str()), c.loads);
        EXPECT_EQ(texture->getName() != 0, c.loads);
        texture->release();
        EXPECT_TRUE(noGLError());
    }
    // One reader goes through four failing loads and a single release, so a failed load must leave
    // it usable and its reference count unchanged.
    GETexturePVR* missing = new GETexturePVR();
    EXPECT_FALSE(missing->initWithContentsOfFile((m_dir.path() + "absent.pvr").c_str()));
    EXPECT_FALSE(missing->initWithContentsOfFile((m_dir.path() + "absent.pvr.gz").c_str()));
    EXPECT_FALSE(missing->initWithContentsOfFile((m_dir.path() + "absent.pvr.gez").c_str()));
    EXPECT_FALSE(missing->initWithContentsOfFile(writeFile("short.pvr", "PVR!").c_str()));
    missing->release();
}
