#pragma once
// Tiny PNG and JPEG files made in memory with libpng and libjpeg, for the decoder and texture tests.

#include <cstdint>
#include <string>
#include <vector>

namespace imagefixtures {

// A PNG to write: `samples` are the rows as libpng takes them (packed for bit depths below 8,
// big-endian for 16), `palette` is RGB triples for colour type 3, `transparency` the tRNS alpha bytes
// of a palette, or for grey the transparent level as two big-endian bytes.
struct PngShape {
    int width = 1;
    int height = 1;
    int colorType = 6; // PNG_COLOR_TYPE_RGB_ALPHA
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> samples;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> transparency;
};

std::string encodePng(const PngShape& shape);

// An 8-bit RGBA PNG from rows of RGBA bytes.
std::string encodeRgbaPng(int width, int height, const std::vector<uint8_t>& rgba);
// An 8-bit RGBA PNG of one colour.
std::string encodeSolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

// A baseline JPEG of 1 (grey) or 3 (RGB) components at the given quality.
std::string encodeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples, int quality = 100);

// A PNG file read back as 8-bit RGBA, rows top-down (screenshots, generated pictures).
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    // The pixel at (x, y) as {r, g, b, a}.
    std::vector<int> at(int x, int y) const;
    // The four bytes r, g, b, a of the pixel at (x, y), in place: for loops over a whole picture, which
    // under the sanitizers would spend most of their time allocating the copies at() makes.
    const unsigned char* pixel(int x, int y) const;
};
// False when the file cannot be read as a PNG.
bool readRgbaPng(const std::string& path, RgbaImage& image);

} // namespace imagefixtures
