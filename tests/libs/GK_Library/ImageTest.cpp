// The pixel routines on decoded images: the blend around the stamp threshold, clipping against every
// edge (compared with a pixel-by-pixel model), images without alpha, and the refusals that keep a
// blit inside both images.
#include "Image.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// An image without alpha (3 bytes per pixel), which only a subclass of the engine's image can make.
class RGBImage : public GK::Image {
public:
    RGBImage(int width, int height) {
        adoptPixels(new unsigned char[static_cast<size_t>(width) * height * 3](), width, height, false);
    }
};

// An RGBA image of the given size whose every pixel is (r, g, b, a).
struct RGBAImage : GK::Image {
    RGBAImage(int width, int height, std::vector<uint8_t> pixel = {0, 0, 0, 0}) {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < width * height; ++i) {
            bytes.insert(bytes.end(), pixel.begin(), pixel.end());
        }
        initWithRawData(bytes.data(), static_cast<int>(bytes.size()), width, height, 8);
    }
    std::vector<uint8_t> pixel(int x, int y) const {
        const uint8_t* p = getData() + (static_cast<size_t>(y) * getWidth() + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    std::vector<uint8_t> bytes() const {
        return {getData(), getData() + static_cast<size_t>(getWidth()) * getHeight() * 4};
    }
};

// Each pixel numbered: (x + 16 y, 100 + x, 200 − y, 40 + x + y), so a misplaced copy shows.
void numberPixels(RGBAImage& image) {
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x) {
            uint8_t* p = image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
            p[0] = static_cast<uint8_t>(x + 16 * y);
            p[1] = static_cast<uint8_t>(100 + x);
            p[2] = static_cast<uint8_t>(200 - y);
            p[3] = static_cast<uint8_t>(40 + x + y);
        }
    }
}

bool inside(long long x, long long y, long long rx, long long ry, long long rw, long long rh) {
    return x >= rx && x < rx + rw && y >= ry && y < ry + rh;
}

} // namespace

TEST(GKImage, BlendMixesBySourceAlphaAboveTheThreshold) {
    struct Case {
        uint8_t alpha;
        int threshold;
        std::vector<uint8_t> expected; // the destination (100, 50, 200, 77) after blending (200, 250, 0, alpha)
    };
    const Case cases[] = {
        {149, 150, {100, 50, 200, 77}}, // below the threshold: untouched
        {150, 150, {158, 167, 82, 77}}, // 150/255 of the way
        {200, 150, {178, 206, 43, 77}}, // 200/255 of the way
        {255, 150, {200, 250, 0, 77}},  // replaced, the destination keeps its alpha
        {149, -1, {158, 166, 83, 77}},  // without a threshold alpha 149 blends too
        {0, -1, {100, 50, 200, 77}},    // alpha 0 changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << int(c.alpha) << " threshold " << c.threshold);
        RGBAImage destination(2, 1, {100, 50, 200, 77});
        RGBAImage source(1, 1, {200, 250, 0, c.alpha});
        ASSERT_TRUE(GK::blitImage(&destination, &source, 1, 0, GK::kBlitModeBlend, c.threshold));
        EXPECT_EQ(destination.pixel(1, 0), c.expected);
        EXPECT_EQ(destination.pixel(0, 0), (std::vector<uint8_t>{100, 50, 200, 77}));
    }
}

TEST(GKImage, FillAndCopyAreClippedAtEveryEdge) {
    struct Case {
        int x, y, width, height;
    };
    const Case cases[] = {
        {2, 1, 3, 2},                         // inside
        {5, 2, 4, 2},                         // over the right edge
        {1, 3, 2, 5},                         // over the bottom edge
        {-2, -1, 4, 3},                       // over the top-left corner
        {-3, 2, 20, 20},                      // larger than the image
        {7, 5, 1, 1},                         // the last pixel
        {7, 0, 2147483647, 2147483647},       // a size whose end passes the range of int
        {-2147483647 - 1, -5, 2147483647, 8}, // a start far to the left
        {8, 0, 2, 2},                         // just right of the image
        {0, 5, 2, 2},                         // just below it
        {-2, 0, 2, 2},                        // just left of it
        {2, 2, 0, 3},                         // empty
        {2, 2, -3, 3},                        // negative size
    };
    const int kW = 8, kH = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rect " << c.x << "," << c.y << " " << c.width << "x" << c.height);
        RGBAImage filled(kW, kH, {1, 2, 3, 4});
        ASSERT_TRUE(GK::fillRect(&filled, c.x, c.y, c.width, c.height, 9, 8, 7, 6));

        // A copy of a 16 x 16 source whose rectangle starts at (4, 5) when unclipped: the part of the
        // source that lands on a destination pixel is the one as far from (4, 5) as that pixel is from (x, y).
        RGBAImage source(16, 16);
        numberPixels(source);
        RGBAImage copied(kW, kH, {1, 2, 3, 4});
        const bool sourceFits = (long long)c.width <= 12 && (long long)c.height <= 11;
        if (sourceFits) {
            ASSERT_TRUE(GK::blitRect(&copied, &source, c.x, c.y, 4, 5, c.width, c.height, GK::kBlitModeCopy, -1));
        }
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const bool in = inside(x, y, c.x, c.y, c.width, c.height);
                const std::vector<uint8_t> fill =
                    in ? std::vector<uint8_t>{9, 8, 7, 6} : std::vector<uint8_t>{1, 2, 3, 4};
                EXPECT_EQ(filled.pixel(x, y), fill) << "fill at " << x << "," << y;
                if (sourceFits) {
                    const std::vector<uint8_t> expected =
                        in ? source.pixel(static_cast<int>(4 + x - c.x), static_cast<int>(5 + y - c.y))
                           : std::vector<uint8_t>{1, 2, 3, 4};
                    EXPECT_EQ(copied.pixel(x, y), expected) << "copy at " << x << "," << y;
                }
            }
        }
    }
}

TEST(GKImage, ImageWithoutAlphaTakesThreeBytesPerPixel) {
    // The buffer holds exactly 3 bytes a pixel, so a routine that assumed 4 would also be caught by the
    // address sanitizer.
    RGBImage image(3, 2);
    ASSERT_FALSE(image.hasAlpha());
    ASSERT_TRUE(GK::fillImage(&image, 1, 2, 3, 4));
    ASSERT_TRUE(GK::fillRect(&image, 1, 1, 5, 5, 9, 8, 7, 6));
    const std::vector<uint8_t> expected = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 9, 8, 7, 9, 8, 7};
    EXPECT_EQ(std::vector<uint8_t>(image.getData(), image.getData() + 18), expected);

    RGBImage copy(2, 2);
    ASSERT_TRUE(GK::blitRect(&copy, &image, 0, 0, 1, 0, 2, 2, GK::kBlitModeCopy, -1));
    EXPECT_EQ(std::vector<uint8_t>(copy.getData(), copy.getData() + 12),
              (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 9, 8, 7, 9, 8, 7}));
}

TEST(GKImage, BlitsThatWouldLeaveAnImageAreRefused) {
    RGBImage rgb(4, 4);
    RGBAImage rgba(4, 4, {5, 6, 7, 200});
    RGBAImage destination(4, 4, {1, 2, 3, 4});
    GK::Image empty;
    struct Case {
        const char* what;
        GK::Image* destination;
        const GK::Image* source;
        int sx, sy, width, height, mode;
        const char* log;
    };
    const Case cases[] = {
        {"blend from an image without alpha", &destination, &rgb, 0, 0, 4, 4, GK::kBlitModeBlend, "alpha"},
        {"blend into an image without alpha", &rgb, &rgba, 0, 0, 4, 4, GK::kBlitModeBlend, "alpha"},
        {"copy between layouts", &destination, &rgb, 0, 0, 4, 4, GK::kBlitModeCopy, "layout"},
        {"copy into another layout", &rgb, &rgba, 0, 0, 4, 4, 7, "layout"},
        {"source rectangle past the right", &destination, &rgba, 2, 0, 3, 1, GK::kBlitModeCopy, "outside"},
        {"source rectangle past the bottom", &destination, &rgba, 0, 1, 1, 4, GK::kBlitModeBlend, "outside"},
        {"source rectangle left of the image", &destination, &rgba, -1, 0, 2, 2, GK::kBlitModeCopy, "outside"},
        {"source without pixels", &destination, &empty, 0, 0, 1, 1, GK::kBlitModeCopy, "source"},
        {"destination without pixels", &empty, &rgba, 0, 0, 1, 1, GK::kBlitModeCopy, "destination"},
        {"no source", &destination, nullptr, 0, 0, 1, 1, GK::kBlitModeCopy, "source"},
        {"no destination", nullptr, &rgba, 0, 0, 1, 1, GK::kBlitModeBlend, "destination"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> before = destination.bytes();
        gktest::LogCapture log;
        EXPECT_FALSE(GK::blitRect(c.destination, c.source, 0, 0, c.sx, c.sy, c.width, c.height, c.mode, -1));
        EXPECT_EQ(log.countContaining("ERR", c.log), 1u) << log.all();
        EXPECT_EQ(destination.bytes(), before);
    }
    gktest::LogCapture log;
    EXPECT_FALSE(GK::fillImage(&empty, 1, 2, 3, 4));
    EXPECT_FALSE(GK::blitImage(&destination, nullptr, 0, 0, GK::kBlitModeCopy, -1));
    EXPECT_EQ(log.count("ERR"), 2u) << log.all();
}
