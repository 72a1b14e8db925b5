// Decals stamped into a target: the background image is changed only where the decal lies inside
// it, and the texture read back from GL equals the image after stamps over every edge.
#include "Decal.h"

#include "GLTestFixture.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"

#include "base/GEFileUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A folder of test pictures, set as the resource root for the life of the object.
class Pictures {
public:
    Pictures() { ge::GEFileUtils::sharedFileUtils()->setResourceRoot(m_dir.path()); }
    ~Pictures() { ge::GEFileUtils::purgeFileUtils(); }
    void add(const std::string& name, int width, int height, const Bytes& rgba) {
        m_dir.write(name, imagefixtures::encodeRgbaPng(width, height, rgba));
    }

private:
    testsupport::TempDir m_dir;
};

// 12 x 10 opaque background, every pixel different.
Bytes background(int width, int height) {
    Bytes rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rgba.insert(rgba.end(), {uint8_t(20 * x), uint8_t(25 * y), uint8_t(90 + x + y), 255});
        }
    }
    return rgba;
}

// 4 x 3 decal whose columns have alpha 255, 200, 150 and 149, in a colour that varies by row.
Bytes decalPixels() {
    const uint8_t alphas[4] = {255, 200, 150, 149};
    Bytes rgba;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            rgba.insert(rgba.end(), {uint8_t(250 - 60 * y), uint8_t(10 + 50 * y), 30, alphas[x]});
        }
    }
    return rgba;
}

Bytes pixelsOf(const ge::GEImage* image) {
    return Bytes(image->getData(), image->getData() + static_cast<size_t>(image->getWidth()) * image->getHeight() * 4);
}

Bytes bytesOf(const std::vector<testsupport::RGBA>& pixels) {
    Bytes bytes;
    for (const testsupport::RGBA& p : pixels) {
        bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
    }
    return bytes;
}

// What a blend stamp of `decal` at (x, y) does to `target`, pixel by pixel: decal pixels inside the
// target with alpha 150 or more are mixed in by their alpha.
void stampModel(Bytes& target, int width, int height, const ge::GEImage* decal, int x, int y) {
    for (int j = 0; j < decal->getHeight(); ++j) {
        for (int i = 0; i < decal->getWidth(); ++i) {
            const long long tx = static_cast<long long>(x) + i;
            const long long ty = static_cast<long long>(y) + j;
            if (tx < 0 || tx >= width || ty < 0 || ty >= height) {
                continue;
            }
            const uint8_t* s = decal->getData() + (static_cast<size_t>(j) * decal->getWidth() + i) * 4;
            uint8_t* d = target.data() + static_cast<size_t>(ty * width + tx) * 4;
            if (s[3] < 150) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                d[c] = static_cast<uint8_t>(d[c] + (s[c] - d[c]) * (s[3] * (1.0f / 255)));
            }
        }
    }
}

} // namespace

TEST(GKDecal, LoadDecodesTheDecalAndBlackensTheWorkImage) {
    Pictures pictures;
    pictures.add("decal.png", 4, 3, decalPixels());
    GK::Decal decal;
    ASSERT_TRUE(decal.load("decal.png"));
    ASSERT_EQ(decal.getImage()->getWidth(), 4);
    ASSERT_EQ(decal.getWorkImage()->getHeight(), 3);
    // Decoded pictures with alpha are premultiplied: the alpha-200 pixel of row 0 is 250 × 200 / 255.
    EXPECT_EQ(pixelsOf(decal.getImage())[4], 196);
    Bytes black;
    for (int i = 0; i < 4 * 3; ++i) {
        black.insert(black.end(), {0, 0, 0, 255});
    }
    EXPECT_EQ(pixelsOf(decal.getWorkImage()), black);

    gktest::LogCapture log;
    ge::GEFileUtils::setPopupNotify(false);
    GK::Decal missing;
    EXPECT_FALSE(missing.load("absent.png"));
    EXPECT_EQ(missing.getImage(), nullptr);
    GK::DecalTarget target;
    EXPECT_FALSE(target.load("absent.png"));
    EXPECT_EQ(target.getTexture(), nullptr);
    EXPECT_FALSE(decal.stamp(&target, 0, 0, GK::kBlitModeBlend));
    EXPECT_FALSE(missing.stamp(nullptr, 0, 0, GK::kBlitModeBlend));
    EXPECT_EQ(log.countContaining("ERR", "absent.png"), 2u) << log.all();
    EXPECT_EQ(log.countContaining("ERR", "Stamping needs"), 2u) << log.all();
}

class GKDecalGL : public testsupport::GLTestFixture {};

TEST_F(GKDecalGL, StampsOverEveryEdgeKeepTheTextureEqualToTheImage) {
    const int kW = 12, kH = 10;
    Pictures pictures;
    pictures.add("ground.png", kW, kH, background(kW, kH));
    pictures.add("decal.png", 4, 3, decalPixels());
    GK::DecalTarget target;
    ASSERT_TRUE(target.load("ground.png"));
    GK::Decal decal;
    ASSERT_TRUE(decal.load("decal.png"));
    ASSERT_EQ(target.getTexture()->getPixelsWide(), unsigned(kW));

    struct Case {
        int x, y;
    };
    const Case cases[] = {
        {4, 3},                        // inside
        {10, 2},                       // over the right edge
        {3, 8},                        // over the bottom edge
        {10, 9},                       // over the bottom-right corner
        {-2, -1},                      // over the top-left corner
        {-1, 5},                       // over the left edge
        {12, 0},                       // just right of the target: nothing changes
        {0, -3},                       // just above it
        {-2147483647 - 1, 2147483647}, // far away
    };
    Bytes expected = background(kW, kH);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stamp at " << c.x << "," << c.y);
        gktest::LogCapture log;
        ASSERT_TRUE(decal.stamp(&target, c.x, c.y, GK::kBlitModeBlend));
        EXPECT_EQ(log.count("ERR"), 0u) << log.all();
        stampModel(expected, kW, kH, decal.getImage(), c.x, c.y);
        EXPECT_EQ(pixelsOf(target.getImage()), expected);
        EXPECT_TRUE(noGLError());
    }

    // A copy stamp puts the decal's pixels in unchanged, alpha included.
    ASSERT_TRUE(decal.stamp(&target, 9, 8, GK::kBlitModeCopy));
    const Bytes decalBytes = pixelsOf(decal.getImage());
    const Bytes image = pixelsOf(target.getImage());
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 3; ++i) {
            const size_t at = (static_cast<size_t>(8 + j) * kW + 9 + i) * 4;
            const size_t from = (static_cast<size_t>(j) * 4 + i) * 4;
            EXPECT_EQ(Bytes(image.begin() + at, image.begin() + at + 4),
                      Bytes(decalBytes.begin() + from, decalBytes.begin() + from + 4))
                << "copied pixel " << i << "," << j;
        }
    }

    EXPECT_EQ(bytesOf(texturetest::readTexture(target.getTexture()->getName(), kW, kH)), image);
    EXPECT_TRUE(noGLError());
}

namespace {

// An RGB image (no alpha) of one colour, which only a subclass of the engine's image can make.
class RGBImage : public GK::Image {
public:
    RGBImage(int width, int height, Bytes rgb) {
        unsigned char* data = new unsigned char[static_cast<size_t>(width) * height * 3];
        for (int i = 0; i < width * height; ++i) {
            std::copy(rgb.begin(), rgb.end(), data + i * 3);
        }
        adoptPixels(data, width, height, false);
    }
};

} // namespace

TEST_F(GKDecalGL, UploadsOnlyWhatFitsTheTexture) {
    // An image without alpha makes an RGB texture, and a region of another RGB image goes into it.
    RGBImage ground(5, 3, {10, 20, 30});
    GK::Texture* texture = new GK::Texture();
    ASSERT_TRUE(texture->initWithImage(&ground));
    EXPECT_EQ(texture->getPixelFormat(), ge::kGETexture2DPixelFormat_RGB888);
    RGBImage patch(3, 2, {200, 100, 50});
    ASSERT_TRUE(GK::uploadImageRectToTexture(texture, &patch, 1, 0, 2, 2, 3, 1));

    gktest::LogCapture log;
    GK::Image rgba;
    const Bytes pixel = {1, 2, 3, 4};
    ASSERT_TRUE(rgba.initWithRawData(pixel.data(), 4, 1, 1, 8));
    struct Case {
        const char* what;
        const ge::GEImage* image;
        int sx, sy, width, height, x, y;
    };
    const Case cases[] = {
        {"RGBA into RGB", &rgba, 0, 0, 1, 1, 0, 0},
        {"past the texture's right edge", &patch, 0, 0, 3, 2, 3, 0},
        {"past the texture's bottom edge", &patch, 0, 0, 3, 2, 0, 2},
        {"left of the texture", &patch, 0, 0, 3, 2, -1, 0},
        {"outside the image", &patch, 1, 1, 3, 2, 0, 0},
        {"an empty region", &patch, 0, 0, 0, 2, 0, 0},
        {"no image", nullptr, 0, 0, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        EXPECT_FALSE(GK::uploadImageRectToTexture(texture, c.image, c.sx, c.sy, c.width, c.height, c.x, c.y));
        EXPECT_EQ(log.count("ERR"), 1u) << log.all();
    }
    EXPECT_FALSE(GK::uploadImageToTexture(nullptr, &patch, 0, 0));
    EXPECT_TRUE(noGLError());

    std::vector<testsupport::RGBA> expected(5 * 3, testsupport::RGBA{10, 20, 30, 255});
    for (int y = 1; y < 3; ++y) {
        for (int x = 3; x < 5; ++x) {
            expected[static_cast<size_t>(y) * 5 + x] = testsupport::RGBA{200, 100, 50, 255};
        }
    }
    EXPECT_EQ(texturetest::readTexture(texture->getName(), 5, 3), expected);
    texture->release();
}
