/*
 * Encodes RGBA pixels into a PNG file through libpng. A table of row pointers into the caller's
 * buffer settles the row order, so no pixels are copied. Errors raised while encoding jump back
 * into geWritePNG, and one shared exit then frees the structs, closes the file and removes it
 * unless both the encoding and the close succeeded.
 */
#include "platform/GEPNGWriter.h"

#include "base/GELog.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace ge {

namespace {

// libpng reports errors by longjmp; the message goes to the log first.
void pngError(png_structp png, png_const_charp message) {
    GELog("PNG: %s", message);
    // libpng does not allow its error callback to return, so control goes to the setjmp in
    // geWritePNG.
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

} // namespace

bool geWritePNG(const std::string& path, int width, int height, const unsigned char* rgba, bool bottomRowFirst) {
    if (!rgba || width <= 0 || height <= 0) {
        GELog("Cannot write %s: no %d x %d picture to encode", path.c_str(), width, height);
        return false;
    }
    // libpng takes the rows top-down.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    const size_t stride = static_cast<size_t>(width) * 4;
    for (size_t y = 0; y < rows.size(); ++y) {
        // With three rows and bottomRowFirst, y = 0, 1, 2 picks memory rows 2, 1, 0.
        const size_t row = bottomRowFirst ? rows.size() - 1 - y : y;
        rows[y] = const_cast<png_bytep>(rgba + row * stride);
    }

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        GELog("Cannot write %s", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Set after the last libpng call, read after a possible longjmp: volatile keeps it out of a register.
    volatile bool written = false;
    if (png && info) {
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_init_io(png, file);
            png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                         PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            png_write_image(png, rows.data());
            png_write_end(png, nullptr);
            written = true;
        }
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Buffered bytes may reach the file only here, so a failing close also counts as a failed
    // write.
    if (std::fclose(file) != 0) {
        written = false;
    }
    if (!written) {
        GELog("Cannot write %s", path.c_str());
        std::remove(path.c_str());
    }
    return written;
}

} // namespace ge
