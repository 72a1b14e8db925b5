/*
 * Tests textures made from raw bytes, from decoded images and from text, by looking at what GL
 * really holds or draws. Raw uploads are drawn on a cleared background and read back pixel by
 * pixel, while images and text are mostly checked by reading the texels of the GL texture itself.
 * The remaining tests cover failure and lifetime: a failed init must leave the caller's reference
 * alone, and the last release must delete the GL texture and give back the shader program.
 * Textures are reference counted, so a test either wraps one in Owned or releases it itself.
 */
#include "render/GETexture2D.h"

#include "ImageFixtures.h"
#include "TextureTestSupport.h"
#include "platform/GEImage.h"
#include "render/GEGLProgram.h"
#include "render/GEGLStateCache.h"
#include "render/GEShaderCache.h"

#include "GLTestFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

using namespace ge;
using testsupport::pixelNear;
using testsupport::RGBA;

namespace {

class GETexture2DTest : public testsupport::GLTestFixture {};

// A texture made with new and released at the end of the scope, as its owner would.
struct Owned {
    GETexture2D* texture = new GETexture2D();
    ~Owned() { texture->release(); }
    GETexture2D* operator->() const { return texture; }
};

// Scales a channel of the given number of bits to 0..255, rounding to nearest by adding half the
// divisor first. With 5 bits, 16 gives (16 * 255 + 15) / 31 = 132 and the maximum 31 gives 255; a
// single bit gives 0 or 255.
uint8_t expand(unsigned int value, unsigned int bits) {
    return static_cast<uint8_t>((value * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
}

} // namespace

// Every uncompressed format at sizes whose rows are and are not multiples of 4 bytes: the texture is
// drawn pixel for pixel and read back, so a wrong unpack alignment shows as skewed rows.
TEST_F(GETexture2DTest, UploadsEveryFormatAtOddSizesAndDrawsItBack) {
    struct Case {
        const char* name;
        GETexture2DPixelFormat format;
        unsigned int width, height;
        // The GL_UNPACK_ALIGNMENT expected after the upload: 4 when a row's byte count is a
        // multiple of 4, otherwise 1. A 4 pixel RGB888 row has 12 bytes and expects 4; a 3 pixel
        // row has 9 and expects 1. With 4 in the second case, GL would skip 3 bytes after each
        // row.
        GLint alignment;
        unsigned int bytesPerPixel;
        std::function<RGBA(const uint8_t*)> expected; // the texel drawn from its bytes
    };
    auto rgba = [](const uint8_t* p) { return RGBA{p[0], p[1], p[2], p[3]}; };
    auto rgb = [](const uint8_t* p) { return RGBA{p[0], p[1], p[2], 255}; };
    // GL samples an alpha-only texture with red, green and blue at 0, and a luminance texture with
    // its value in all three and alpha at full.
    auto alpha = [](const uint8_t* p) { return RGBA{0, 0, 0, p[0]}; };
    auto luminance = [](const uint8_t* p) { return RGBA{p[0], p[0], p[0], 255}; };
    auto luminanceAlpha = [](const uint8_t* p) { return RGBA{p[0], p[0], p[0], p[1]}; };
    // GL reads 16-bit texels in the machine's byte order, so the low byte comes first here and red
    // fills the top bits. The first test bytes, 37 and 66, make 0x4225, which splits into 8, 17
    // and 5 and is expected as (66, 69, 41, 255).
    auto rgb565 = [](const uint8_t* p) {
        unsigned int v = p[0] | p[1] << 8;
        return RGBA{expand(v >> 11, 5), expand((v >> 5) & 63, 6), expand(v & 31, 5), 255};
    };
    auto rgba4444 = [](const uint8_t* p) {
        unsigned int v = p[0] | p[1] << 8;
        return RGBA{expand(v >> 12, 4), expand((v >> 8) & 15, 4), expand((v >> 4) & 15, 4), expand(v & 15, 4)};
    };
    auto rgb5a1 = [](const uint8_t* p) {
        unsigned int v = p[0] | p[1] << 8;
        return RGBA{expand(v >> 11, 5), expand((v >> 6) & 31, 5), expand((v >> 1) & 31, 5), expand(v & 1, 1)};
    };
    const Case cases[] = {
        {"3 x 5 RGBA8888", kGETexture2DPixelFormat_RGBA8888, 3, 5, 4, 4, rgba},
        {"3 x 5 RGB888", kGETexture2DPixelFormat_RGB888, 3, 5, 1, 3, rgb},
        {"2 x 2 RGB888", kGETexture2DPixelFormat_RGB888, 2, 2, 1, 3, rgb},
        {"4 x 4 RGB888", kGETexture2DPixelFormat_RGB888, 4, 4, 4, 3, rgb},
        {"2 x 2 A8", kGETexture2DPixelFormat_A8, 2, 2, 1, 1, alpha},
        {"5 x 3 I8", kGETexture2DPixelFormat_I8, 5, 3, 1, 1, luminance},
        {"3 x 3 AI88", kGETexture2DPixelFormat_AI88, 3, 3, 1, 2, luminanceAlpha},
        {"4 x 8 RGB565", kGETexture2DPixelFormat_RGB565, 4, 8, 4, 2, rgb565},
        {"3 x 2 RGB565", kGETexture2DPixelFormat_RGB565, 3, 2, 1, 2, rgb565},
        {"3 x 3 RGBA4444", kGETexture2DPixelFormat_RGBA4444, 3, 3, 1, 2, rgba4444},
        {"2 x 3 RGB5A1", kGETexture2DPixelFormat_RGB5A1, 2, 3, 4, 2, rgb5a1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tightly packed, every byte different, nothing after the last row.
        std::vector<uint8_t> data(c.width * c.height * c.bytesPerPixel);
        for (size_t i = 0; i < data.size(); ++i) {
            // 29 shares no factor with 256, so the values repeat only after 256 bytes; the largest
            // case here has 64.
            data[i] = static_cast<uint8_t>(37 + i * 29);
        }
        Owned texture;
        ASSERT_TRUE(texture->initWithData(data.data(), c.format, c.width, c.height,
                                          GESize(static_cast<float>(c.width), static_cast<float>(c.height))));
        // Read directly after the upload, before drawing or reading back can change the setting.
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, c.alignment);
        EXPECT_NE(texture->getName(), 0u);
        EXPECT_EQ(texture->getPixelFormat(), c.format);
        EXPECT_EQ(texture->getPixelsWide(), c.width);
        EXPECT_EQ(texture->getPixelsHigh(), c.height);
        // The texture is not padded to powers of two. If the 3 x 5 case were stored as 4 x 8,
        // these would be 0.75 and 0.625.
        EXPECT_EQ(texture->getMaxS(), 1.0f);
        EXPECT_EQ(texture->getMaxT(), 1.0f);
        EXPECT_FALSE(texture->hasPremultipliedAlpha());
        EXPECT_EQ(texture->getShaderProgram(),
                  GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionTexture));

        // None of the four channels is 0 or 1, so the background is easy to tell apart. It reads
        // back as 51, 102, 153 and 204, each being the fraction times 255.
        clear(0.2f, 0.4f, 0.6f, 0.8f);
        texturetest::drawTexture(texture.texture, 100, 50);
        std::vector<RGBA> drawn = readRect(100, 50, c.width, c.height);
        for (unsigned int y = 0; y < c.height; ++y) {
            for (unsigned int x = 0; x < c.width; ++x) {
                const uint8_t* texel = data.data() + (y * c.width + x) * c.bytesPerPixel;
                // Texels with partial alpha are expected unchanged, so the drawing must replace
                // the background and not blend with it. The tolerance of 1 allows for rounding
                // differences in the 16-bit formats.
                EXPECT_TRUE(pixelNear(drawn[y * c.width + x], c.expected(texel), 1)) << "texel " << x << ", " << y;
            }
        }
        EXPECT_EQ(readPixel(100 + c.width, 50), (RGBA{51, 102, 153, 204})) << "nothing drawn beside the texture";
        EXPECT_TRUE(noGLError());
    }
}

TEST_F(GETexture2DTest, RefusesUploadsThatCannotBeMade) {
    const uint8_t pixel[4] = {1, 2, 3, 4};
    struct Case {
        const char* name;
        GETexture2DPixelFormat format;
        unsigned int width, height;
    };
    // The last case claims 1,048,576 bytes while pixel holds 4, so it has to be refused before any
    // texel is read.
    const Case cases[] = {
        {"zero width", kGETexture2DPixelFormat_RGBA8888, 0, 1},
        {"zero height", kGETexture2DPixelFormat_A8, 1, 0},
        {"unknown format", static_cast<GETexture2DPixelFormat>(12), 1, 1},
        {"larger than GL allows", kGETexture2DPixelFormat_A8, 1u << 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned texture;
        EXPECT_FALSE(texture->initWithData(pixel, c.format, c.width, c.height, GESize(1, 1)));
        EXPECT_EQ(texture->getName(), 0u);
        // Owned still releases the texture when the scope ends. If init had already given up the
        // reference, that would be a second release of a destroyed object.
        EXPECT_EQ(texture->retainCount(), 1u) << "a failed init does not release its texture";
        EXPECT_TRUE(noGLError());
    }
    // A null image and an image that was never loaded are both refused, and the same texture
    // object survives both attempts.
    Owned texture;
    EXPECT_FALSE(texture->initWithImage(nullptr));
    GEImage empty;
    EXPECT_FALSE(texture->initWithImage(&empty));
    EXPECT_EQ(texture->retainCount(), 1u);
}

TEST_F(GETexture2DTest, ImagesUploadAsRgbaWithTheirPremultipliedFlag) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
            // The factors keep the colours within a byte: at most 99 * 2 = 198 and 59 * 4 = 236.
            // The left half is opaque, the right half has alpha 128.
            rgba.insert(rgba.end(), {uint8_t(x * 2), uint8_t(y * 4), 0, uint8_t(x < 50 ? 255 : 128)});
        }
    }
    const std::string png = imagefixtures::encodeRgbaPng(100, 60, rgba);
    GEImage image;
    ASSERT_TRUE(image.initWithImageData(png.data(), static_cast<int>(png.size())));

    Owned texture;
    ASSERT_TRUE(texture->initWithImage(&image));
    EXPECT_EQ(texture->getPixelFormat(), kGETexture2DPixelFormat_RGBA8888);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->getMaxS(), 1.0f);
    EXPECT_EQ(texture->getMaxT(), 1.0f);
    EXPECT_TRUE(texture->getContentSizeInPixels().equals(GESize(100, 60)));
    EXPECT_TRUE(texture->getContentSize().equals(GESize(100, 60)));

    // Texture row 0 is the image's top row; the right half is premultiplied by alpha 128.
    std::vector<RGBA> texels = texturetest::readTexture(texture->getName(), 100, 60);
    ASSERT_EQ(texels.size(), 6000u);
    EXPECT_EQ(texels[0], (RGBA{0, 0, 0, 255}));
    // Texel (10, 59) is opaque and keeps 10 * 2 = 20 and 59 * 4 = 236. Texel (60, 2) starts as
    // (120, 8) and is stored as 120 * 128 / 255 = 60 and 8 * 128 / 255 = 4.
    EXPECT_EQ(texels[59 * 100 + 10], (RGBA{20, 236, 0, 255}));
    EXPECT_EQ(texels[2 * 100 + 60], (RGBA{60, 4, 0, 128}));

    // JPEG: opaque, not premultiplied.
    std::vector<uint8_t> grey(16 * 8, 100);
    const std::string jpeg = imagefixtures::encodeJpeg(16, 8, 1, grey);
    GEImage opaque;
    ASSERT_TRUE(opaque.initWithImageData(jpeg.data(), static_cast<int>(jpeg.size())));
    Owned fromJpeg;
    ASSERT_TRUE(fromJpeg->initWithImage(&opaque));
    EXPECT_FALSE(fromJpeg->hasPremultipliedAlpha());
    // JPEG is lossy, so the grey may be off by 2. Texel 20 of a 16 pixel wide image is x = 4, y =
    // 1.
    EXPECT_TRUE(pixelNear(texturetest::readTexture(fromJpeg->getName(), 16, 8)[20], {100, 100, 100, 255}, 2));
}

TEST_F(GETexture2DTest, TextTexturesUseTheAlignmentCodeOfTheirAlignmentPair) {
    struct Case {
        GETextAlignment horizontal;
        GEVerticalTextAlignment vertical;
        GEImage::TextAlign code;
    };
    // Covers all nine pairs of three horizontal and three vertical alignments.
    const Case cases[] = {
        {kGETextAlignmentLeft, kGEVerticalTextAlignmentTop, GEImage::kAlignTopLeft},
        {kGETextAlignmentCenter, kGEVerticalTextAlignmentTop, GEImage::kAlignTop},
        {kGETextAlignmentRight, kGEVerticalTextAlignmentTop, GEImage::kAlignTopRight},
        {kGETextAlignmentLeft, kGEVerticalTextAlignmentCenter, GEImage::kAlignLeft},
        {kGETextAlignmentCenter, kGEVerticalTextAlignmentCenter, GEImage::kAlignCenter},
        {kGETextAlignmentRight, kGEVerticalTextAlignmentCenter, GEImage::kAlignRight},
        {kGETextAlignmentLeft, kGEVerticalTextAlignmentBottom, GEImage::kAlignBottomLeft},
        {kGETextAlignmentCenter, kGEVerticalTextAlignmentBottom, GEImage::kAlignBottom},
        {kGETextAlignmentRight, kGEVerticalTextAlignmentBottom, GEImage::kAlignBottomRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << c.code);
        Owned texture;
        // The fractions show that box and font size are cut off and not rounded: 90.7 becomes 90,
        // 64.9 becomes 64 and 18.9 becomes 18. The comparison image below is made with those whole
        // numbers.
        ASSERT_TRUE(
            texture->initWithString("Ag", GESize(90.7f, 64.9f), c.horizontal, c.vertical, "DejaVu Sans", 18.9f));
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        EXPECT_EQ(texture->getPixelsWide(), 90u);
        EXPECT_EQ(texture->getPixelsHigh(), 64u);

        GEImage expected;
        ASSERT_TRUE(expected.initWithString("Ag", 90, 64, c.code, "DejaVu Sans", 18));
        std::vector<RGBA> texels = texturetest::readTexture(texture->getName(), 90, 64);
        ASSERT_EQ(texels.size(), 90u * 64u);
        // Comparing raw memory relies on RGBA being four bytes without padding, in the same
        // channel order as the image data.
        EXPECT_EQ(0, memcmp(texels.data(), expected.getData(), texels.size() * 4));
    }
    Owned failed;
    EXPECT_FALSE(failed->initWithString(nullptr, GESize(0, 0), kGETextAlignmentLeft, kGEVerticalTextAlignmentTop,
                                        "DejaVu Sans", 12));
    EXPECT_EQ(failed->retainCount(), 1u);
}

// An italic "jf" overhangs its advance box on both sides (the hook of the j, the top of the f). Drawn
// on screen, the label as large as its text shows as much ink as the same text in a box with room to
// spare.
TEST_F(GETexture2DTest, ItalicTextShowsAllItsInkOnScreen) {
    const char* const font = "DejaVuSans-Oblique.ttf";
    // Returns the sum of the red channel, which does not depend on where in its box the text sits,
    // so boxes of different sizes can be compared. EXPECT_TRUE is used because the ASSERT macros
    // need a function that returns void.
    auto inkOnScreen = [&](const GESize& box) {
        Owned texture;
        EXPECT_TRUE(
            texture->initWithString("jf", box, kGETextAlignmentCenter, kGEVerticalTextAlignmentCenter, font, 40));
        clear(0, 0, 0, 1);
        texturetest::drawTexture(texture.texture, 10, 10);
        long total = 0;
        // White premultiplied ink over black: the red channel is the ink's coverage.
        for (const RGBA& pixel : readRect(0, 0, 400, 300)) {
            total += pixel.r;
        }
        return total;
    };
    const long tight = inkOnScreen(GESize(0, 0));
    const long roomy = inkOnScreen(GESize(300, 200));
    // Without this check, two labels that drew nothing would count as equal.
    EXPECT_GT(roomy, 0);
    EXPECT_EQ(tight, roomy);
    EXPECT_TRUE(noGLError());
}

TEST_F(GETexture2DTest, DeletesItsGLTextureOnceAndReleasesItsProgram) {
    GEGLProgram* program = GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionTexture);
    // The program is shared through the cache, so only the change in its count is meaningful, not
    // the absolute number.
    const unsigned int programReferences = program->retainCount();
    const uint8_t pixel[4] = {9, 9, 9, 9};
    GETexture2D* texture = new GETexture2D();
    ASSERT_TRUE(texture->initWithData(pixel, kGETexture2DPixelFormat_RGBA8888, 1, 1, GESize(1, 1)));
    // Kept in a local because the texture object is gone after the release below, while its GL
    // name is still needed.
    const GLuint name = texture->getName();
    EXPECT_EQ(program->retainCount(), programReferences + 1);
    texture->setAliasTexParameters();
    GLint filter = 0;
    // This queries whichever texture is bound to GL_TEXTURE_2D, so it relies on the texture still
    // being bound after its parameters were set.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);
    EXPECT_TRUE(glIsTexture(name));
    // Drops the only reference, which destroys the object; the pointer must not be used after
    // this.
    texture->release();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(program->retainCount(), programReferences);
    EXPECT_TRUE(noGLError());
}
