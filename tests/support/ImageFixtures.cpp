/*
 * Encodes small PNG and JPEG images in memory and reads PNG files back as RGBA pixels. The
 * solid-colour encoder fills a buffer for the RGBA encoder, which in turn fills a PngShape for the
 * general one. Encoded images are returned as strings of raw bytes.
 */
#include "ImageFixtures.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace imagefixtures {

namespace {

// libpng hands over the output in pieces, and each is appended to the string registered with
// png_set_write_fn.
void appendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// The string has taken every piece already, so nothing is left to flush.
void flushPng(png_structp) {}

} // namespace

std::string encodePng(const PngShape& shape) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, and the caller then gets an empty string.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &out, appendPngBytes, flushPng);
    png_set_IHDR(png, info, shape.width, shape.height, shape.bitDepth, shape.colorType,
                 shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Takes the palette bytes in threes and drops an incomplete rest: 7 bytes give 2 colours.
    for (size_t i = 0; i + 2 < shape.palette.size(); i += 3) {
        palette.push_back({shape.palette[i], shape.palette[i + 1], shape.palette[i + 2]});
    }
    if (!palette.empty()) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    // For a palette image the bytes are one alpha value per entry. Otherwise the first two bytes
    // form a single transparent grey level, high byte first: 1 and 2 give 258.
    if (!shape.transparency.empty() && shape.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_tRNS(png, info, shape.transparency.data(), static_cast<int>(shape.transparency.size()), nullptr);
    } else if (shape.transparency.size() >= 2) {
        png_color_16 level{};
        level.gray = static_cast<png_uint_16>(shape.transparency[0] << 8 | shape.transparency[1]);
        png_set_tRNS(png, info, nullptr, 0, &level);
    }
    // Writes the chunks that precede the pixels, so palette and transparency have to be set by
    // now.
    png_write_info(png, info);
    // Rows are taken to be equally long and height must not be 0: 32 bytes of samples over 2 rows
    // give 16 per row.
    size_t rowBytes = shape.samples.size() / shape.height;
    std::vector<png_bytep> rows(shape.height);
    for (int y = 0; y < shape.height; ++y) {
        // The rows point into the shape's own samples; the cast only satisfies libpng's non-const
        // row type.
        rows[y] = const_cast<png_bytep>(shape.samples.data() + y * rowBytes);
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Sets only size and samples, so the PngShape defaults decide the rest of the format.
std::string encodeRgbaPng(int width, int height, const std::vector<uint8_t>& rgba) {
    PngShape shape;
    shape.width = width;
    shape.height = height;
    shape.samples = rgba;
    return encodePng(shape);
}

std::string encodeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates the buffer and may replace it as it grows, so its address and size are
    // final only after jpeg_finish_compress. The caller has to free it.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop. At width 10 with 3
    // components, row 2 starts at byte 60.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + info.next_scanline * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

std::vector<int> RgbaImage::at(int x, int y) const {
    const unsigned char* p = pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Rows lie one after another with 4 bytes per pixel: at width 4, pixel (1, 2) starts at byte 36.
// The position must lie inside the image, as nothing checks it here.
const unsigned char* RgbaImage::pixel(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return rgba.data() + i;
}

// Returns false if the file cannot be opened or decoded. In the first case the image is untouched;
// in the second it already has its new size.
bool readRgbaPng(const std::string& path, RgbaImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return false;
    }
    // Chosen before PNG_IMAGE_SIZE, which depends on it; libpng then converts any source format to
    // 8-bit RGBA.
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) != 0;
}

std::string encodeSolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> rgba;
    // Reserves the full size first, so the loop appends 4 bytes per pixel without reallocating.
    rgba.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int i = 0; i < width * height; ++i) {
        rgba.insert(rgba.end(), {r, g, b, a});
    }
    return encodeRgbaPng(width, height, rgba);
}

} // namespace imagefixtures
