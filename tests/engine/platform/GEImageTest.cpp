/*
 * Feeds GEImage encoded pictures, raw pixels and files, and checks the RGBA bytes, the size and
 * the alpha flags it ends up with. Inputs are mostly built in memory by the imagefixtures
 * encoders, then damaged or given false dimensions where a refusal is expected. Small helpers
 * carry the common path: png() describes a picture, decode() hands the encoded bytes to the image
 * and pixelsOf() copies the result out for comparison. A refused input must leave the image as it
 * was, and for oversized claims the time, the memory growth and the log line are checked too.
 */
#include "platform/GEImage.h"

#include "ImageFixtures.h"
#include "base/GEFileUtils.h"
#include "base/ZipUtils.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using ge::GEImage;
using imagefixtures::PngShape;

namespace {

// Copies four bytes per pixel, whatever the source format was, because the decoded buffer is RGBA.
// The image must hold data: a null pointer with nonzero sides would be read here.
std::vector<uint8_t> pixelsOf(const GEImage& image) {
    const uint8_t* data = image.getData();
    return std::vector<uint8_t>(data, data + image.getWidth() * image.getHeight() * 4);
}

bool decode(GEImage& image, const std::string& bytes) {
    return image.initWithImageData(bytes.data(), static_cast<int>(bytes.size()));
}

// Samples are the rows as PNG stores them: depths below 8 are packed into bytes, and 16-bit values
// take two bytes with the high one first.
PngShape png(int width, int height, int colorType, int bitDepth, std::vector<uint8_t> samples) {
    PngShape shape;
    shape.width = width;
    shape.height = height;
    shape.colorType = colorType;
    shape.bitDepth = bitDepth;
    shape.samples = std::move(samples);
    return shape;
}

} // namespace

TEST(GEImage, DecodesEveryPngKindToRgbaAndPremultipliesOnlyWithAlpha) {
    struct Case {
        const char* name;
        PngShape shape;
        std::vector<uint8_t> expected;
        bool premultiplied;
    };
    PngShape palette = png(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2});
    palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    palette.transparency = {64, 0}; // index 2 has no entry: opaque
    PngShape interlaced = png(3, 3, PNG_COLOR_TYPE_RGB, 8, {});
    for (int i = 0; i < 9; ++i) {
        // The samples are given in normal row order; the expected pixels below are the same values
        // with 255 added as alpha, so a wrongly ordered interlace pass would show up as moved
        // pixels.
        interlaced.samples.insert(interlaced.samples.end(), {uint8_t(i * 20), uint8_t(i), uint8_t(255 - i)});
    }
    interlaced.interlaced = true;
    std::vector<uint8_t> interlacedExpected;
    for (int i = 0; i < 9; ++i) {
        interlacedExpected.insert(interlacedExpected.end(), {uint8_t(i * 20), uint8_t(i), uint8_t(255 - i), 255});
    }
    // PNG stores the transparent grey level as a 16-bit number, hence the leading 0 before the 90.
    PngShape greyTransparent = png(2, 1, PNG_COLOR_TYPE_GRAY, 8, {10, 90});
    greyTransparent.transparency = {0, 90}; // grey level 90 is transparent

    // Colours are scaled by alpha / 255 when the source has transparency: grey 200 with alpha 100
    // gives 200 * 100 / 255 = 78. Packed grey is stretched to the full range: 0x1B holds the 2-bit
    // levels 0, 1, 2 and 3, which become 0, 85, 170 and 255. For 16-bit samples the result matches
    // the high byte, so 0x1212 becomes 18.
    const Case cases[] = {
        {"RGBA half-transparent red", png(1, 1, PNG_COLOR_TYPE_RGBA, 8, {255, 0, 0, 128}), {128, 0, 0, 128}, true},
        {"RGB",
         png(2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 200, 100, 50}),
         {10, 20, 30, 255, 200, 100, 50, 255},
         false},
        {"palette with transparency", palette, {64, 0, 0, 64, 0, 0, 0, 0, 0, 0, 255, 255}, true},
        {"grey", png(1, 1, PNG_COLOR_TYPE_GRAY, 8, {77}), {77, 77, 77, 255}, false},
        {"grey 2-bit",
         png(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B}),
         {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255},
         false},
        {"grey with a transparent level", greyTransparent, {10, 10, 10, 255, 0, 0, 0, 0}, true},
        {"grey and alpha", png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 100}), {78, 78, 78, 100}, true},
        {"16-bit RGBA",
         png(1, 1, PNG_COLOR_TYPE_RGBA, 16, {0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0x80}),
         {128, 0, 0, 128},
         true},
        {"16-bit RGB",
         png(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x80, 0x80, 0x12, 0x12, 0xFF, 0xFF}),
         {128, 18, 255, 255},
         false},
        {"interlaced RGB 3 x 3", interlaced, interlacedExpected, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GEImage image;
        ASSERT_TRUE(decode(image, imagefixtures::encodePng(c.shape)));
        EXPECT_EQ(image.getWidth(), c.shape.width);
        EXPECT_EQ(image.getHeight(), c.shape.height);
        EXPECT_EQ(image.getBitsPerComponent(), 8);
        // True for opaque sources as well, since the output has an alpha channel in any case.
        // Whether the source had transparency shows in the premultiplied flag instead.
        EXPECT_TRUE(image.hasAlpha());
        EXPECT_EQ(image.isPremultipliedAlpha(), c.premultiplied);
        EXPECT_EQ(pixelsOf(image), c.expected);
    }
}

TEST(GEImage, DecodesJpegAsOpaqueRgba) {
    struct Case {
        const char* name;
        int components;
        std::vector<uint8_t> pixel; // one pixel, repeated over 8 × 8
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"RGB", 3, {200, 40, 90}, {200, 40, 90, 255}},
        {"grey", 1, {120}, {120, 120, 120, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> samples;
        for (int i = 0; i < 64; ++i) {
            samples.insert(samples.end(), c.pixel.begin(), c.pixel.end());
        }
        GEImage image;
        ASSERT_TRUE(decode(image, imagefixtures::encodeJpeg(8, 8, c.components, samples)));
        EXPECT_EQ(image.getWidth(), 8);
        EXPECT_EQ(image.getHeight(), 8);
        EXPECT_TRUE(image.hasAlpha());
        EXPECT_FALSE(image.isPremultipliedAlpha());
        std::vector<uint8_t> pixels = pixelsOf(image);
        for (int p = 0; p < 64; ++p) {
            for (int k = 0; k < 3; ++k) {
                // JPEG is lossy, so colours may differ by up to 3 even in a flat picture. Alpha is
                // not stored in the file and is compared exactly.
                EXPECT_NEAR(pixels[p * 4 + k], c.expected[k], 3) << "pixel " << p << " channel " << k;
            }
            EXPECT_EQ(pixels[p * 4 + 3], 255) << "pixel " << p;
        }
    }
}

TEST(GEImage, RefusesDamagedDataAndKeepsWhatItHad) {
    std::vector<uint8_t> rgba(16 * 16 * 4, 0x7F);
    const std::string goodPng = imagefixtures::encodeRgbaPng(16, 16, rgba);
    std::vector<uint8_t> grey(16 * 16);
    for (size_t i = 0; i < grey.size(); ++i) {
        grey[i] = static_cast<uint8_t>(i * 7);
    }
    const std::string goodJpeg = imagefixtures::encodeJpeg(16, 16, 1, grey, 90);

    // Valid PNG headers (with their checksums) claiming far more pixels than the file holds.
    auto withSides = [](uint32_t width, uint32_t height) {
        // Starts from a real 1 x 1 PNG and rewrites its first chunk. The 8-byte signature and the
        // 4-byte chunk length put "IHDR" at offset 12, the width at 16, the height at 20 and the
        // chunk's checksum at 29.
        std::string bytes = imagefixtures::encodePng(png(1, 1, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4}));
        for (int i = 0; i < 4; ++i) {
            // PNG numbers are big-endian, so i = 0 writes the top byte: a width of 20000, or
            // 0x4E20, is stored as 00 00 4E 20.
            bytes[16 + i] = static_cast<char>(width >> (24 - 8 * i));
            bytes[20 + i] = static_cast<char>(height >> (24 - 8 * i));
        }
        // Without a fresh checksum the file would be refused as corrupt, and the claimed size
        // would never be put to the test.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17); // "IHDR" and its 13 bytes
        for (int i = 0; i < 4; ++i) {
            bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
        }
        return bytes;
    };

    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cuts follow the formats: the last 12 bytes of a PNG are its empty IEND chunk, the first
    // 8 are its signature, and the last 2 bytes of a JPEG are the end-of-image marker. The last
    // two of these cuts of nearly whole files still hold complete pixel data, and must be refused
    // all the same.
    const Case cases[] = {
        {"PNG cut in half", goodPng.substr(0, goodPng.size() / 2)},
        {"PNG without its last chunk", goodPng.substr(0, goodPng.size() - 12)},
        {"PNG signature only", goodPng.substr(0, 8)},
        {"PNG with a damaged pixel chunk",
         [&] {
             std::string s = goodPng;
             // Behind this byte come the 12-byte closing chunk and the 4-byte checksum of the
             // pixel chunk, so the flip lands in the compressed data and that checksum no longer
             // matches.
             s[s.size() - 20] = static_cast<char>(s[s.size() - 20] ^ 0x55);
             return s;
         }()},
        {"PNG declaring 20000 x 20000", withSides(20000, 20000)},
        {"PNG declaring 70000 x 1", withSides(70000, 1)},
        {"JPEG cut in half", goodJpeg.substr(0, goodJpeg.size() / 2)},
        {"JPEG without its end marker", goodJpeg.substr(0, goodJpeg.size() - 2)},
        {"JPEG markers only", goodJpeg.substr(0, 3)},
        {"neither PNG nor JPEG", "GIF89a not supported here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GEImage image;
        // Gives the image one known pixel first. A decoder that released or overwrote the old
        // buffer before it was sure of the new one would fail the checks below.
        ASSERT_TRUE(image.initWithRawData(rgba.data(), 4, 1, 1, 8));
        EXPECT_FALSE(decode(image, c.bytes));
        // Still the pixel it had.
        EXPECT_EQ(image.getWidth(), 1);
        EXPECT_EQ(pixelsOf(image), std::vector<uint8_t>(4, 0x7F));
    }

    GEImage image;
    EXPECT_FALSE(image.initWithImageData(nullptr, 10));
    EXPECT_FALSE(image.initWithImageData(goodPng.data(), 0));
    EXPECT_FALSE(image.initWithImageData(goodPng.data(), -5));
    EXPECT_EQ(image.getData(), nullptr);
}

TEST(GEImage, RawDataIsCopiedExactlyAndBoundedByItsLength) {
    // The four 0xEE bytes lie beyond the length passed in, so they would show up if more than the
    // 2 x 2 x 4 = 16 bytes were copied.
    const uint8_t bytes[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0xEE, 0xEE, 0xEE, 0xEE};
    GEImage image;
    ASSERT_TRUE(image.initWithImageData(bytes, 16, GEImage::kFormatRawData, 2, 2, 8));
    EXPECT_EQ(pixelsOf(image), std::vector<uint8_t>(bytes, bytes + 16));
    EXPECT_TRUE(image.hasAlpha());
    EXPECT_FALSE(image.isPremultipliedAlpha());

    struct Case {
        const char* name;
        int length, width, height;
    };
    // The first row is one byte short of the 16 that a 2 x 2 picture needs.
    const Case refused[] = {
        {"shorter than width x height x 4", 15, 2, 2},
        {"zero width", 16, 0, 2},
        {"negative height", 16, 2, -1},
        {"wider than 65535", 20, 65536, 1},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        GEImage other;
        EXPECT_FALSE(other.initWithImageData(bytes, c.length, GEImage::kFormatRawData, c.width, c.height, 8));
        EXPECT_EQ(other.getData(), nullptr);
    }
}

TEST(GEImage, ReadsFilesThroughTheResourceRootAndTheFileDataHook) {
    testsupport::TempDir dir;
    // The file is stored with every byte inverted; the hook turns it back.
    std::string stored = imagefixtures::encodeRgbaPng(1, 1, {0, 255, 0, 255});
    for (char& c : stored) {
        c = static_cast<char>(~c);
    }
    dir.write("images/green.png", stored);
    ge::GEFileUtils* files = ge::GEFileUtils::sharedFileUtils();
    files->setResourceRoot(dir.path());
    files->setFileDataHook([](const char*, unsigned char* data, unsigned long* size) {
        for (unsigned long i = 0; i < *size; ++i) {
            data[i] = static_cast<unsigned char>(~data[i]);
        }
        return data;
    });

    GEImage image;
    ASSERT_TRUE(image.initWithImageFile("images/green.png"));
    EXPECT_EQ(pixelsOf(image), (std::vector<uint8_t>{0, 255, 0, 255}));

    ge::GEFileUtils::setPopupNotify(false);
    // This file exists but has no bytes, so it gets past the path lookup and has to fail later
    // than the absent one.
    dir.write("images/empty.png", "");
    GEImage missing;
    EXPECT_FALSE(missing.initWithImageFile("images/absent.png"));
    EXPECT_FALSE(missing.initWithImageFile("images/empty.png"));
    EXPECT_FALSE(missing.initWithImageFile(nullptr));
    EXPECT_EQ(missing.getData(), nullptr);
    // The shared instance still carries the inverting hook, which would spoil file reads in later
    // tests.
    ge::GEFileUtils::purgeFileUtils();
}

namespace {

// The peak resident memory of this test process so far, in MiB.
long peakMemoryMiB() {
    // Linux reports ru_maxrss in KiB, hence the division. It is a high-water mark that never
    // falls, so the difference of two calls is the growth beyond the earlier peak, not the memory
    // in use.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

std::string gunzip(const std::string& bytes) {
    unsigned char* out = nullptr;
    unsigned int length = ge::geInflateMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &out);
    std::string result(reinterpret_cast<const char*>(out), length);
    // The inflated buffer is handed over to the caller, so it is freed once its bytes are copied.
    delete[] out;
    return result;
}

// A JPEG whose frame header declares other sides; the rest of the file is unchanged.
std::string withJpegSides(std::string bytes, uint16_t width, uint16_t height) {
    // Looks for the baseline frame marker FF C0, starting after the two-byte start-of-image
    // marker. The bound keeps the writes up to at + 8 inside the string. If the marker is not
    // found, the test is failed and the bytes go back unchanged.
    for (size_t at = 2; at + 9 < bytes.size(); ++at) {
        if (static_cast<uint8_t>(bytes[at]) == 0xFF && static_cast<uint8_t>(bytes[at + 1]) == 0xC0) {
            // The marker is followed by a 2-byte length and a 1-byte precision, which puts the
            // height at offset 5 and the width at 7, height first. A side of 16000, or 0x3E80, is
            // written as 3E 80.
            bytes[at + 5] = static_cast<char>(height >> 8);
            bytes[at + 6] = static_cast<char>(height & 0xFF);
            bytes[at + 7] = static_cast<char>(width >> 8);
            bytes[at + 8] = static_cast<char>(width & 0xFF);
            return bytes;
        }
    }
    ADD_FAILURE() << "no frame header";
    return bytes;
}

// A 1-bit grey PNG of zeros: a few kilobytes for millions of pixels.
std::string blankOneBitPng(int width, int height) {
    PngShape shape = png(width, height, PNG_COLOR_TYPE_GRAY, 1, {});
    // Eight pixels share a byte and a row is rounded up to whole bytes: 8200 pixels take 1025. The
    // cast comes before the multiplication by height, so the product is computed in size_t.
    shape.samples.assign(static_cast<size_t>((width + 7) / 8) * height, 0);
    return imagefixtures::encodePng(shape);
}

} // namespace

TEST(GEImage, DecompressionBombsAreRefusedFastInLittleMemoryWithALogLine) {
    std::vector<uint8_t> grey(64 * 64, 0x40);
    const std::string smallJpeg = imagefixtures::encodeJpeg(64, 64, 1, grey, 90);

    struct Case {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    // The logged text tells which check refused the file. At 4000 x 4000 the decoded picture would
    // be 64,000,000 bytes, well under 256 MiB, so that case must fail on how little data the file
    // has. At 8200 x 8200 it would be 268,960,000 bytes, just over the 268,435,456 of 256 MiB.
    const Case cases[] = {
        {"96-byte JPEG declaring 65500 x 65500",
         testsupport::readFile(testsupport::fixturePath("regressions/F2-jpeg-17gib-buffer.jpg")), "JPEG"},
        {"small JPEG declaring 16000 x 16000", withJpegSides(smallJpeg, 16000, 16000), "JPEG"},
        {"small JPEG declaring 4000 x 4000", withJpegSides(smallJpeg, 4000, 4000), "can hold"},
        {"66 KB 1-bit PNG declaring 32768 x 16384",
         gunzip(testsupport::readFile(testsupport::fixturePath("regressions/F3-png-2gib-buffer.png.gz"))), "PNG"},
        {"1-bit PNG of 8200 x 8200 (above 256 MiB decoded)", blankOneBitPng(8200, 8200), "256 MiB"},
    };
    // Taken after the inputs are built, so that encoding and unzipping them does not count towards
    // the growth.
    const long memoryBefore = peakMemoryMiB();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStdout();
        GEImage image;
        EXPECT_FALSE(decode(image, c.bytes));
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(image.getData(), nullptr);
    }
    // One filled buffer for the 8200 x 8200 case alone would be four times this allowance, so the
    // refusal has to come before the pixels are written.
    EXPECT_LT(peakMemoryMiB() - memoryBefore, 64);
}

TEST(GEImage, JpegDataThatEndsBeforeThePictureIsRefused) {
    std::vector<uint8_t> rgb(128 * 128 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) {
        // The mixed pattern keeps the compressed rows long, so a cut at three fifths falls within
        // them and not in the headers.
        rgb[i] = static_cast<uint8_t>((i * 37) ^ (i >> 7));
    }
    const std::string whole = imagefixtures::encodeJpeg(128, 128, 3, rgb, 90);
    GEImage image;
    ASSERT_TRUE(decode(image, whole));

    // Cut inside the compressed rows and closed with an end-of-image marker, as a broken download or
    // an interrupted write leaves it.
    const std::string closedEarly = whole.substr(0, whole.size() * 3 / 5) + "\xFF\xD9";
    testing::internal::CaptureStdout();
    GEImage cut;
    EXPECT_FALSE(decode(cut, closedEarly));
    std::string log = testing::internal::GetCapturedStdout();
    // This is libjpeg's wording for a mere warning, after which that library can carry on with
    // made-up pixels. The image has to treat it as a failure, or a partly blank picture would be
    // accepted.
    EXPECT_NE(log.find("premature end of data segment"), std::string::npos) << log;
    EXPECT_EQ(cut.getData(), nullptr);
}

TEST(GEImage, LargeRealImagesStillDecode) {
    // A 2048 x 1024 gradient PNG and a 1024 x 1024 photo-like JPEG that compresses poorly.
    std::vector<uint8_t> rgba(2048 * 1024 * 4);
    for (size_t p = 0; p < rgba.size() / 4; ++p) {
        // Red rises along the row, from 0 to 2047 / 8 = 255, and green down the rows, from 0 to
        // 1023 / 4 = 255, so swapped or shifted pixels are noticed. Alpha is 255 throughout, so
        // premultiplying could not alter the colours and the bytes can be compared exactly.
        rgba[p * 4] = static_cast<uint8_t>(p % 2048 / 8);
        rgba[p * 4 + 1] = static_cast<uint8_t>(p / 2048 / 4);
        rgba[p * 4 + 2] = 0x80;
        rgba[p * 4 + 3] = 0xFF;
    }
    GEImage pngImage;
    ASSERT_TRUE(decode(pngImage, imagefixtures::encodeRgbaPng(2048, 1024, rgba)));
    EXPECT_EQ(pngImage.getWidth(), 2048);
    EXPECT_EQ(pngImage.getHeight(), 1024);
    EXPECT_EQ(pixelsOf(pngImage), rgba);

    std::vector<uint8_t> rgb(1024 * 1024 * 3);
    uint32_t seed = 12345;
    for (uint8_t& sample : rgb) {
        // A fixed seed and unsigned wrap-around give the same noise on each run. The top byte is
        // used because the low bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<uint8_t>(seed >> 24);
    }
    GEImage jpegImage;
    ASSERT_TRUE(decode(jpegImage, imagefixtures::encodeJpeg(1024, 1024, 3, rgb, 75)));
    EXPECT_EQ(jpegImage.getWidth(), 1024);
    EXPECT_EQ(jpegImage.getHeight(), 1024);

    // A blank 4096 x 4096 1-bit PNG: about a thousand times fewer bytes of data than of filtered rows,
    // near what deflate can pack, and still a real picture.
    const std::string blankPng = blankOneBitPng(4096, 4096);
    // Makes sure the input really is extreme: its rows take 4096 x (512 + 1) = 2,101,248 bytes
    // with the filter bytes, more than 256 times this limit. A size check that is too strict would
    // refuse it.
    ASSERT_LT(blankPng.size(), 8192u);
    GEImage blank;
    ASSERT_TRUE(decode(blank, blankPng));
    EXPECT_EQ(blank.getWidth(), 4096);
    // These two offsets are the red and the alpha byte of the very last pixel, so decoding must
    // have reached the end of the buffer and made it opaque black.
    EXPECT_EQ(blank.getData()[4096 * 4096 * 4 - 4], 0);
    EXPECT_EQ(blank.getData()[4096 * 4096 * 4 - 1], 255);
}
