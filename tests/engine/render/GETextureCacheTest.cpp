/*
 * Checks which texture the cache gives for a path or key, how it loads stored files and who owns
 * the result. The tests write files into a temporary directory, most of them passed through
 * encodeByte, and ask the shared cache for them; the file-data hook undoes the encoding with a
 * table built from the same function. Set-up installs the resource root and the hook before the
 * first load, because finding and reading the files depends on both. Reference counts are compared
 * with exact numbers, so one extra retain or release shows.
 */
#include "render/GETextureCache.h"

#include "ImageFixtures.h"
#include "TextureTestSupport.h"
#include "base/GEFileUtils.h"
#include "platform/GEImage.h"
#include "render/GETexture2D.h"

#include "GLTestFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

using namespace ge;
using testsupport::RGBA;

namespace {

// The assets of this test are stored through a byte substitution, as the game stores its own; the
// file-data hook undoes it. Multiplying by an odd number modulo 256 permutes the byte values.
uint8_t encodeByte(uint8_t b) {
    // The cast keeps the low 8 bits: 0 becomes 13, 1 becomes 180, and 2 gives 347, stored as 91.
    // An even factor would map two bytes to one value, and decoding would be impossible.
    return static_cast<uint8_t>(b * 167 + 13);
}

// The inverse table, filled by encoding every byte value: decode[13] is 0 and decode[180] is 1.
// All 256 entries get written because encodeByte gives no result twice.
struct Substitution {
    uint8_t decode[256];
    Substitution() {
        for (int b = 0; b < 256; ++b) {
            decode[encodeByte(static_cast<uint8_t>(b))] = static_cast<uint8_t>(b);
        }
    }
};
const Substitution kSubstitution;

std::string encoded(std::string bytes) {
    for (char& c : bytes) {
        c = static_cast<char>(encodeByte(static_cast<uint8_t>(c)));
    }
    return bytes;
}

// Decodes in place and returns the same buffer; the size stays as it is because the substitution
// keeps the length.
unsigned char* decodeHook(const char*, unsigned char* data, unsigned long* size) {
    for (unsigned long i = 0; i < *size; ++i) {
        data[i] = kSubstitution.decode[data[i]];
    }
    return data;
}

// The engine's GEZ container: "GEZ!", type 0, version 2, reserved, big-endian length, zlib stream.
std::string gezContainer(const std::string& plain) {
    // compressBound gives the worst-case size for the buffer; compress then overwrites
    // packedLength with the real size, and the resize cuts off the unused tail.
    uLongf packedLength = compressBound(plain.size());
    std::string packed(packedLength, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packedLength, reinterpret_cast<const Bytef*>(plain.data()),
             plain.size());
    packed.resize(packedLength);
    // The explicit 12 is needed because the literal contains zero bytes, and the string would
    // otherwise end at the first one.
    std::string header("GEZ!\0\0\0\x02\0\0\0\0", 12);
    // Appends the unpacked size, highest byte first: 300 gives 0, 0, 1, 44. shift must be signed,
    // because the loop ends when it reaches -8.
    for (int shift = 24; shift >= 0; shift -= 8) {
        header.push_back(static_cast<char>(plain.size() >> shift));
    }
    return header + packed;
}

// gzopen does not create directories, so the target one must exist already; the file is complete
// only after gzclose has flushed it.
std::string gzipFile(const std::string& path, const std::string& plain) {
    gzFile out = gzopen(path.c_str(), "wb");
    gzwrite(out, plain.data(), static_cast<unsigned int>(plain.size()));
    gzclose(out);
    return path;
}

class GETextureCacheTest : public testsupport::GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        GEFileUtils* files = GEFileUtils::sharedFileUtils();
        files->setResourceRoot(m_dir.path());
        files->setFileDataHook(decodeHook);
        GEFileUtils::setPopupNotify(false);
        m_cache = GETextureCache::sharedTextureCache();
    }
    // Drops both singletons so that the next test starts with an empty cache. m_cache must not be
    // used after this.
    void TearDown() override {
        GETextureCache::purgeSharedTextureCache();
        GEFileUtils::purgeFileUtils();
    }

    // A 2 x 1 PNG (red, then the given colour), stored encoded.
    std::string writePng(const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
        return m_dir.write(name, encoded(imagefixtures::encodeRgbaPng(2, 1, {255, 0, 0, 255, r, g, b, 255})));
    }

    RGBA firstTexel(GETexture2D* texture) {
        return texturetest::readTexture(texture->getName(), texture->getPixelsWide(), texture->getPixelsHigh())[0];
    }

    testsupport::TempDir m_dir;
    GETextureCache* m_cache = nullptr;
};

} // namespace

// Both spellings of a path lead to one entry, and repeated calls do not retain: addImage lends its
// pointer, so a caller that keeps the texture has to retain it.
TEST_F(GETextureCacheTest, RelativeAndAbsolutePathsGiveOneTexture) {
    const std::string full = writePng("ui/button.png", 0, 0, 255);
    GETexture2D* relative = m_cache->addImage("ui/button.png");
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(m_cache->addImage(full.c_str()), relative);
    EXPECT_EQ(m_cache->addImage("ui/button.png"), relative);
    EXPECT_EQ(m_cache->count(), 1u);
    EXPECT_EQ(relative->retainCount(), 1u) << "the cache holds the only reference";
    EXPECT_EQ(relative->getPixelsWide(), 2u);
    EXPECT_EQ(firstTexel(relative), (RGBA{255, 0, 0, 255}));

    // The extension test ignores case; decoding goes by content.
    writePng("ui/SHOUT.PNG", 0, 255, 0);
    writePng("ui/photo.jpg", 0, 255, 0); // a PNG under a JPEG name
    EXPECT_NE(m_cache->addImage("ui/SHOUT.PNG"), nullptr);
    EXPECT_NE(m_cache->addImage("ui/photo.jpg"), nullptr);
    EXPECT_EQ(m_cache->count(), 3u);
}

TEST_F(GETextureCacheTest, LoadsPlainGezAndGzipPvrFiles) {
    // One 2 x 2 level of 4 bytes a pixel, 16 bytes in all. Without the explicit length the final
    // zero byte would be lost.
    const std::string levels("\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF\x00", 16);
    const std::string pvr = texturetest::pvrFile(2, 2, 0x12, levels);
    m_dir.write("tex/plain.pvr", encoded(pvr));
    // The container is built first and encoded last, so the hook has to run before the GEZ header
    // can be read.
    m_dir.write("tex/a.pvr.gez", encoded(gezContainer(pvr)));
    gzipFile(m_dir.path() + "tex/a.pvr.gz", pvr); // gzip files do not pass the hook: stored plain

    for (const char* name : {"tex/plain.pvr", "tex/a.pvr.gez", "tex/a.pvr.gz"}) {
        SCOPED_TRACE(name);
        GETexture2D* texture = m_cache->addImage(name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelFormat(), kGETexture2DPixelFormat_RGBA8888);
        EXPECT_EQ(texture->getPixelsWide(), 2u);
        EXPECT_FALSE(texture->hasPremultipliedAlpha());
        EXPECT_EQ(firstTexel(texture), (RGBA{0x11, 0x22, 0x33, 0x44}));
        EXPECT_EQ(m_cache->addImage(name), texture);
        EXPECT_EQ(m_cache->addPVRImage((m_dir.path() + name).c_str()), texture) << "one key for both entries";
    }
    // Entries go by path, not by content: the three files hold the same image and still count as
    // three.
    EXPECT_EQ(m_cache->count(), 3u);
    EXPECT_TRUE(noGLError());
}

TEST_F(GETextureCacheTest, FilesThatCannotBeLoadedGiveNullAndStayOut) {
    const std::string png = imagefixtures::encodeRgbaPng(2, 2, std::vector<uint8_t>(16, 200));
    m_dir.write("bad/raw.png", png); // not encoded: the hook turns it into garbage
    m_dir.write("bad/cut.png", encoded(png.substr(0, png.size() / 2)));
    m_dir.write("bad/empty.png", "");
    // Keeps the 16 header bytes and just 4 bytes of the zlib stream.
    m_dir.write("bad/cut.pvr.gez", encoded(gezContainer(texturetest::pvrFile(2, 2, 0x12, "")).substr(0, 20)));
    m_dir.write("bad/notgzip.pvr.gz", "plain bytes");

    for (const char* name :
         {"bad/raw.png", "bad/cut.png", "bad/empty.png", "bad/absent.png", "bad/cut.pvr.gez", "bad/notgzip.pvr.gz"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(m_cache->addImage(name), nullptr);
    }
    EXPECT_EQ(m_cache->addImage(nullptr), nullptr);
    EXPECT_EQ(m_cache->addImage(""), nullptr);
    EXPECT_EQ(m_cache->count(), 0u);
}

TEST_F(GETextureCacheTest, RemovingUnusedTexturesKeepsThoseOthersHold) {
    GETexture2D* held = m_cache->addImage(writePng("held.png", 1, 1, 1).c_str());
    GETexture2D* loose = m_cache->addImage(writePng("loose.png", 2, 2, 2).c_str());
    ASSERT_NE(held, nullptr);
    ASSERT_NE(loose, nullptr);
    held->retain(); // as a sprite would
    // held has two references and stays; loose has only the cache's and goes, so loose must not be
    // used after this call.
    m_cache->removeUnusedTextures();
    EXPECT_EQ(m_cache->count(), 1u);
    EXPECT_EQ(m_cache->addImage("held.png"), held);
    EXPECT_EQ(held->retainCount(), 2u);

    m_cache->removeAllTextures();
    EXPECT_EQ(m_cache->count(), 0u);
    EXPECT_EQ(held->retainCount(), 1u) << "the sprite's reference keeps it alive";
    EXPECT_TRUE(glIsTexture(held->getName()));
    held->release();
}

TEST_F(GETextureCacheTest, ImagesAreCachedUnderTheirKeyOrHandedToTheCaller) {
    GEImage image;
    ASSERT_TRUE(image.initWithRawData(std::vector<uint8_t>(4 * 4 * 4, 90).data(), 64, 4, 4, 8));

    GETexture2D* keyed = m_cache->addUIImage(&image, "particles/embedded.png");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(m_cache->addUIImage(&image, "particles/embedded.png"), keyed);
    EXPECT_EQ(m_cache->count(), 1u);
    EXPECT_EQ(keyed->retainCount(), 1u);

    // Without a key nothing is cached and the caller owns the single reference, hence the release
    // below.
    GETexture2D* own = m_cache->addUIImage(&image, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, keyed);
    EXPECT_EQ(m_cache->count(), 1u);
    EXPECT_EQ(own->retainCount(), 1u);
    own->release();

    GEImage empty;
    EXPECT_EQ(m_cache->addUIImage(&empty, "particles/none.png"), nullptr);
    EXPECT_EQ(m_cache->count(), 1u);

    // m_cache still points to the purged cache, so the count is read through sharedTextureCache(),
    // which makes a new, empty one.
    GETextureCache::purgeSharedTextureCache();
    EXPECT_EQ(GETextureCache::sharedTextureCache()->count(), 0u);
}
