/*
 * Fills an image with 8-bit RGBA rows, top row first, from PNG or JPEG data, raw pixels or
 * rendered text. Encoded data is recognised by its signature, then its declared size is checked
 * before the picture is allocated, and the decoder builds a separate buffer. Only a finished
 * buffer reaches adopt, which replaces the old pixels, so a failed load leaves the image as it
 * was. Both libraries report errors by longjmp to a setjmp in the decode function, whose clean-up
 * depends on the order of allocation and release there. PNG pixels with alpha end up
 * premultiplied.
 */
#include "platform/GEImage.h"

#include "base/GEFileUtils.h"
#include "base/GELog.h"
#include "platform/GETextRasterizer.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace ge {

namespace {

// A decoded picture before it becomes the image's: new[]-allocated RGBA rows from the top.
struct DecodedPixels {
    // Owns the buffer until initWithImageData releases it to adopt; the array form matters, since
    // GEImage frees it with delete[].
    std::unique_ptr<unsigned char[]> data;
    unsigned int width = 0;
    unsigned int height = 0;
    bool premultiplied = false;
};

// No decoded picture may take more than this (8192 x 8192 RGBA), whatever the GL could hold.
constexpr unsigned long long kMaxDecodedBytes = 256ull * 1024 * 1024;

bool sidesAllowed(const char* kind, unsigned long width, unsigned long height) {
    // The limit can be lower once a GL context is current, so the same picture may pass before the
    // view exists and be refused later.
    unsigned long limit = GEImage::maxImageSide();
    if (width == 0 || height == 0 || width > limit || height > limit) {
        GELog("GEImage: %s image of %lu x %lu pixels refused (each side must be 1 to %lu)", kind, width, height, limit);
        return false;
    }
    return true;
}

bool sizeAllowed(const char* kind, unsigned long width, unsigned long height) {
    // Widened before multiplying, because unsigned long has only 32 bits on some platforms and the
    // product could wrap. 8192 x 8192 x 4 is exactly the limit and passes.
    if (static_cast<unsigned long long>(width) * height * 4 > kMaxDecodedBytes) {
        GELog("GEImage: %s image of %lu x %lu pixels refused (more than %llu MiB decoded)", kind, width, height,
              kMaxDecodedBytes >> 20);
        return false;
    }
    return true;
}

void premultiply(unsigned char* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        unsigned int alpha = pixels[3];
        for (int c = 0; c < 3; ++c) {
            // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 =
            // 100. Alpha 255 leaves a colour unchanged and alpha 0 makes it 0.
            pixels[c] = static_cast<unsigned char>((pixels[c] * alpha + 127) / 255);
        }
    }
}

// ---- PNG (libpng) ----

struct PngSource {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t count) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // offset does not pass size, so the subtraction cannot wrap, while offset + count might.
    // png_error does not return, so the copy below runs only when all the bytes are there.
    if (count > source->size - source->offset) {
        png_error(png, "the data ends too early");
    }
    std::memcpy(out, source->data + source->offset, count);
    source->offset += count;
}

void onPngError(png_structp png, png_const_charp message) {
    GELog("GEImage: PNG decoding failed: %s", message);
    // libpng requires that its error handler does not return; control goes to the setjmp in
    // decodePng.
    png_longjmp(png, 1);
}

// Warnings (colour profiles and the like) do not stop decoding and are not worth a log line.
void onPngWarning(png_structp, png_const_charp) {}

bool isPng(const unsigned char* data, size_t length) {
    // The length is tested first because png_sig_cmp reads eight bytes.
    return length >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

// The total length of the IDAT chunks, the compressed pixel data. The walk stops at IEND or at a chunk
// that runs past the end (libpng reports that one when it gets there).
unsigned long long pngPixelDataBytes(const unsigned char* data, size_t length) {
    unsigned long long total = 0;
    // Skips the signature. The data must have at least these 8 bytes, which isPng has checked;
    // with fewer, length - at would wrap.
    size_t at = 8;
    // A chunk takes 12 bytes besides its content: 4 for the length, 4 for the type and 4 for the
    // checksum.
    while (length - at >= 12) {
        // PNG stores lengths with the highest byte first: 0, 0, 1, 2 means 258.
        const unsigned long long chunkLength = (static_cast<unsigned long long>(data[at]) << 24) |
                                               (static_cast<unsigned long long>(data[at + 1]) << 16) |
                                               (static_cast<unsigned long long>(data[at + 2]) << 8) | data[at + 3];
        const unsigned char* type = data + at + 4;
        // Compared by subtraction so that a huge declared length cannot overflow. It also keeps at
        // from passing length, which the loop condition relies on.
        if (chunkLength > length - at - 12) {
            break;
        }
        if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        if (std::memcmp(type, "IDAT", 4) == 0) {
            total += chunkLength;
        }
        // A header chunk of 13 bytes at offset 8 puts the next chunk at 8 + 12 + 13 = 33.
        at += 12 + static_cast<size_t>(chunkLength);
    }
    return total;
}

// The bytes of filtered rows (one filter byte per row, then the packed pixels) that the pixel data of a
// width x height image inflates to; an interlaced image has a row set for each of its seven passes.
unsigned long long pngFilteredBytes(unsigned long long width, unsigned long long height, int bitsPerPixel,
                                    bool interlaced) {
    auto rowsOf = [bitsPerPixel](unsigned long long columns, unsigned long long rows) {
        // A pass without pixels has no rows and so no filter bytes either.
        if (columns == 0 || rows == 0) {
            return 0ull;
        }
        // Rows are padded to whole bytes: 10 columns of 1 bit take (10 + 7) / 8 = 2 bytes, 3 with
        // the filter byte.
        return rows * (1 + (columns * bitsPerPixel + 7) / 8);
    };
    if (!interlaced) {
        return rowsOf(width, height);
    }
    // The Adam7 pattern: each pass begins at its start column and row and takes pixels at its step
    // in both directions.
    static const int kStartX[7] = {0, 4, 0, 2, 0, 1, 0};
    static const int kStartY[7] = {0, 0, 4, 0, 2, 0, 1};
    static const int kStepX[7] = {8, 8, 4, 4, 2, 2, 1};
    static const int kStepY[7] = {8, 8, 8, 4, 4, 2, 2};
    unsigned long long total = 0;
    for (int pass = 0; pass < 7; ++pass) {
        // Rounds up the number of steps that fit. For width 10, pass 0 has (10 + 7) / 8 = 2
        // columns (0 and 8) and pass 1 has (6 + 7) / 8 = 1 (column 4). The test before it keeps
        // the unsigned subtraction from wrapping when the picture is narrower than the start.
        unsigned long long columns = width > static_cast<unsigned long long>(kStartX[pass])
                                         ? (width - kStartX[pass] + kStepX[pass] - 1) / kStepX[pass]
                                         : 0;
        unsigned long long rows = height > static_cast<unsigned long long>(kStartY[pass])
                                      ? (height - kStartY[pass] + kStepY[pass] - 1) / kStepY[pass]
                                      : 0;
        total += rowsOf(columns, rows);
    }
    return total;
}

// Reads the header, checks the declared size against limits and data, sets up the conversion to
// RGBA and only then allocates and reads the rows. Returns with out untouched on failure.
bool decodePng(const unsigned char* data, size_t length, DecodedPixels* out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (!png) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{data, length, 0};
    // volatile because both pointers change after setjmp; without it their values would be
    // indeterminate after a longjmp. They start as null, so the clean-up can delete them at
    // whatever point the error came.
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    // Errors raised by libpng, by readPngBytes and by the png_error call below come back here.
    // Checks that fail without png_error have to destroy the structs themselves.
    if (setjmp(png_jmpbuf(png))) {
        delete[] pixels;
        delete[] rows;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readPngBytes);
    // Set before the header is read, so libpng itself rejects larger sides while reading it.
    png_set_user_limits(png, GEImage::kMaxImageSide, GEImage::kMaxImageSide);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (!sidesAllowed("PNG", width, height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (!sizeAllowed("PNG", width, height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Deflate packs at most 1032 bytes into one, so pixel data that would inflate to more filtered rows
    // than that is damaged or hostile: refuse it before allocating the picture.
    const int bitsPerPixel = png_get_channels(png, info) * bitDepth;
    const unsigned long long filteredBytes =
        pngFilteredBytes(width, height, bitsPerPixel, png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7);
    const unsigned long long pixelDataBytes = pngPixelDataBytes(data, length);
    // The extra 4096 bytes leave room for very small pictures. 1000 bytes of pixel data allow
    // 1,036,096 filtered bytes, so an 8-bit RGBA picture of 1000 x 1000, which needs 1000 x 4001 =
    // 4,001,000, is refused.
    if (filteredBytes > pixelDataBytes * 1032 + 4096) {
        GELog("GEImage: PNG of %u x %u pixels is far larger than its %llu bytes of pixel data can hold", width, height,
              pixelDataBytes);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    // Transparency comes either from an alpha channel or from a tRNS chunk, which marks palette
    // entries or one colour as transparent.
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // From here to png_read_update_info the transformations bring the stored layout to four 8-bit
    // channels: palettes and grey become RGB, small grey depths are expanded, 16 bits are scaled
    // to 8, and tRNS becomes alpha.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16) {
        png_set_scale_16(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if (!alpha) {
        // Pictures without transparency get an opaque fourth byte, so that their rows have the
        // same layout.
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    // Has to precede png_read_update_info, which puts the chosen transformations into effect;
    // png_read_image then combines the passes of an interlaced picture.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below are spaced width x 4 bytes apart, so a longer row would run into the
    // next one and past the end of the buffer.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
        GELog("GEImage: PNG layout not supported");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    // nothrow, because an exception would leave this function without destroying the libpng
    // structs; a null result goes through png_error to the clean-up above.
    pixels = new (std::nothrow) unsigned char[static_cast<size_t>(width) * height * 4];
    rows = new (std::nothrow) png_bytep[height];
    if (!pixels || !rows) {
        png_error(png, "out of memory");
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = pixels + static_cast<size_t>(y) * width * 4;
    }
    png_read_image(png, rows);
    // Reads on to the end of the file, so data cut off after the last row still fails the decode.
    png_read_end(png, nullptr);
    // Freed only after the last call that can jump back to the setjmp, which would otherwise free
    // it again.
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);

    if (alpha) {
        premultiply(pixels, static_cast<size_t>(width) * height);
    }
    out->data.reset(pixels);
    out->width = width;
    out->height = height;
    out->premultiplied = alpha;
    return true;
}

// ---- JPEG (libjpeg) ----

// libjpeg's working memory is capped so that a small hostile file cannot make it allocate gigabytes
// (progressive files keep every coefficient of the picture).
constexpr long kMaxJpegWorkingMemory = 512L * 1024 * 1024;

struct JpegError {
    // Must stay the first member: onJpegError gets a pointer to the manager and casts it to the
    // whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void onJpegError(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    GELog("GEImage: JPEG decoding failed: %s", message);
    // libjpeg expects error_exit not to return. The jump buffer lives in decodeJpeg's frame, so it
    // is valid only while that function runs.
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Warnings (recoverable stream damage) are counted and not printed, except the one that says the
// compressed data ended before the picture did: libjpeg would fill the rest with grey and report
// success, so that one fails the decode.
void onJpegMessage(j_common_ptr info, int level) {
    // libjpeg passes -1 for a warning and 0 or more for trace messages, which are dropped.
    if (level >= 0) {
        return;
    }
    if (info->err->msg_code == JWRN_HIT_MARKER || info->err->msg_code == JWRN_JPEG_EOF) {
        onJpegError(info);
    }
    info->err->num_warnings++;
}

// Nothing to prepare or tidy up, since decodeJpeg points the source at the complete data itself,
// but libjpeg calls both functions and they must exist.
void jpegInitSource(j_decompress_ptr) {}
void jpegTermSource(j_decompress_ptr) {}

// The whole file is in memory from the start: asking for more means it was cut short. libjpeg's own
// memory source would pad it with a fake end marker and report success with grey rows.
boolean jpegFillInput(j_decompress_ptr info) {
    // ERREXIT ends in onJpegError, which jumps away, so the return after it is not reached.
    ERREXIT(info, JERR_INPUT_EOF);
    return FALSE;
}

void jpegSkipInput(j_decompress_ptr info, long count) {
    // Tested before the cast below, which would turn a negative count into a huge one.
    if (count <= 0) {
        return;
    }
    if (static_cast<size_t>(count) > info->src->bytes_in_buffer) {
        ERREXIT(info, JERR_INPUT_EOF);
    }
    // Pointer and count move together; jpegDataCanHold relies on the count to know how much data
    // is left.
    info->src->next_input_byte += count;
    info->src->bytes_in_buffer -= count;
}

// Huffman-coded data spends at least one bit on every 8 x 8 block of the full-resolution component
// (the first scan of each block codes its DC difference), so n bytes from the first scan on can hold
// at most 512 n pixels. A header declaring more is damaged or hostile. Arithmetic coding has no such
// floor; its pictures are bounded by the decoded-size limit alone.
bool jpegDataCanHold(const jpeg_decompress_struct& info) {
    if (info.arith_code) {
        return true;
    }
    const unsigned long long pixels = static_cast<unsigned long long>(info.image_width) * info.image_height;
    // Call this after jpeg_read_header: the source then stands just behind the header of the first
    // scan, so the remaining bytes are the compressed data and what follows it.
    const unsigned long long scanBytes = info.src->bytes_in_buffer;
    // The 16 extra bytes leave room for tiny pictures. 1000 bytes allow 1016 x 512 = 520,192
    // pixels, so 720 x 720 passes and 1000 x 1000 is refused.
    if (pixels > (scanBytes + 16) * 512) {
        GELog("GEImage: JPEG of %u x %u pixels is far larger than its %llu bytes of compressed data can hold",
              info.image_width, info.image_height, scanBytes);
        return false;
    }
    return true;
}

bool isJpeg(const unsigned char* data, size_t length) {
    // The start-of-image marker followed by the first byte of the next marker.
    return length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// Decodes one row at a time into a scratch row and widens it to RGBA in the picture. As in
// decodePng, the pointers freed after a jump are volatile and start as null.
bool decodeJpeg(const unsigned char* data, size_t length, DecodedPixels* out) {
    jpeg_decompress_struct info;
    JpegError error;
    // The error manager is installed and the jump target set before jpeg_create_decompress, which
    // can already report errors.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onJpegError;
    error.manager.emit_message = onJpegMessage;
    jpeg_source_mgr source;
    unsigned char* volatile pixels = nullptr;
    unsigned char* volatile row = nullptr;
    if (setjmp(error.jump)) {
        delete[] pixels;
        delete[] row;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // Possible only now, because jpeg_create_decompress sets up the memory manager.
    info.mem->max_memory_to_use = kMaxJpegWorkingMemory;
    source.init_source = jpegInitSource;
    source.fill_input_buffer = jpegFillInput;
    source.skip_input_data = jpegSkipInput;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = jpegTermSource;
    source.next_input_byte = data;
    source.bytes_in_buffer = length;
    info.src = &source;

    jpeg_read_header(&info, TRUE);
    // Done between header and jpeg_start_decompress, so a refused picture does not cost the
    // decoder's working buffers.
    if (!sidesAllowed("JPEG", info.image_width, info.image_height) ||
        !sizeAllowed("JPEG", info.image_width, info.image_height) || !jpegDataCanHold(info)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // libjpeg converts YCCK to CMYK but not to RGB, so pictures with four inks are read as CMYK
    // and turned into RGB in the loop below.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const unsigned int width = info.output_width;
    const unsigned int height = info.output_height;
    const int components = info.output_components;
    // The scratch row and the step through it depend on this component count.
    if (!sidesAllowed("JPEG", width, height) || components != (cmyk ? 4 : 3)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Adobe's CMYK files store the inks inverted.
    const bool invertedInks = info.saw_Adobe_marker;

    pixels = new (std::nothrow) unsigned char[static_cast<size_t>(width) * height * 4];
    row = new (std::nothrow) unsigned char[static_cast<size_t>(width) * components];
    if (!pixels || !row) {
        // Reaches the setjmp above, which frees whichever of the two buffers was allocated.
        ERREXIT(&info, JERR_OUT_OF_MEMORY);
    }
    while (info.output_scanline < height) {
        JSAMPROW scanline = row;
        // Noted before the read, because jpeg_read_scanlines advances output_scanline.
        unsigned int y = info.output_scanline;
        if (jpeg_read_scanlines(&info, &scanline, 1) != 1) {
            ERREXIT(&info, JERR_INPUT_EOF);
        }
        unsigned char* target = pixels + static_cast<size_t>(y) * width * 4;
        const unsigned char* from = row;
        for (unsigned int x = 0; x < width; ++x, target += 4, from += components) {
            if (cmyk) {
                // Both cases are brought to the same scale, where 255 means no ink. A stored 200
                // in an inverted file and a stored 55 in a plain one both give 200; with k at 128
                // the channel becomes (200 x 128 + 127) / 255 = 100.
                unsigned int k = invertedInks ? from[3] : 255 - from[3];
                for (int c = 0; c < 3; ++c) {
                    unsigned int ink = invertedInks ? from[c] : 255 - from[c];
                    target[c] = static_cast<unsigned char>((ink * k + 127) / 255);
                }
            } else {
                target[0] = from[0];
                target[1] = from[1];
                target[2] = from[2];
            }
            target[3] = 255;
        }
    }
    // Can still fail and jump to the clean-up, so row is freed only after it.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    delete[] row;

    out->data.reset(pixels);
    out->width = width;
    out->height = height;
    // Each pixel is opaque, so premultiplying would not change the colours.
    out->premultiplied = false;
    return true;
}

} // namespace

GEImage::GEImage() = default;

GEImage::~GEImage() {
    delete[] m_data;
}

// Gives the smaller of kMaxImageSide and the GL's texture limit. The current context belongs to a
// thread, so a thread without one gets kMaxImageSide.
unsigned int GEImage::maxImageSide() {
    unsigned int limit = kMaxImageSide;
    // Without a current context there is no GL limit to ask for (decoding may run before the view exists).
    if (SDL_GL_GetCurrentContext()) {
        GLint maxTextureSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
        // The value stays 0 if the query fails, and is then ignored.
        if (maxTextureSize > 0 && static_cast<unsigned int>(maxTextureSize) < limit) {
            limit = static_cast<unsigned int>(maxTextureSize);
        }
    }
    return limit;
}

// Takes ownership of data, which must come from new[] and must not be the buffer already held. The
// callers have checked the sides before they are narrowed to unsigned short here. Depth and alpha
// flags are reset, so a caller that wants other values sets them afterwards.
void GEImage::adopt(unsigned char* data, unsigned int width, unsigned int height, bool premultiplied) {
    delete[] m_data;
    m_data = data;
    m_width = static_cast<unsigned short>(width);
    m_height = static_cast<unsigned short>(height);
    m_bitsPerComponent = 8;
    m_hasAlpha = true;
    m_premultipliedAlpha = premultiplied;
}

bool GEImage::initWithImageFile(const char* path, ImageFormat format) {
    if (!path) {
        GELog("GEImage: no image path given");
        return false;
    }
    GEFileUtils* files = GEFileUtils::sharedFileUtils();
    std::string fullPath = files->fullPathFromRelativePath(path);
    unsigned long size = 0;
    unsigned char* data = files->getFileData(fullPath.c_str(), "rb", &size);
    bool ok = false;
    if (data && size > 0) {
        // initWithImageData takes its length as an int, so a larger size must not reach the cast.
        if (size > static_cast<unsigned long>(INT32_MAX)) {
            GELog("GEImage: %s is too large to decode", fullPath.c_str());
        } else {
            // PNG and JPEG bring their own size, so the zeros matter only for kFormatRawData,
            // which initWithRawData refuses at 0 x 0.
            ok = initWithImageData(data, static_cast<int>(size), format, 0, 0, 8);
        }
    } else if (data) {
        GELog("GEImage: %s is empty", fullPath.c_str());
    }
    // The decoders do not keep the file's bytes. Deleting null, when nothing was read, does
    // nothing.
    delete[] data;
    return ok;
}

bool GEImage::initWithImageData(const void* data, int length, ImageFormat format, int width, int height,
                                int bitsPerComponent) {
    if (!data || length <= 0) {
        GELog("GEImage: no image data given");
        return false;
    }
    // Only raw data is chosen by format. For other values the signature decides, so a PNG passed
    // under a different format still decodes as PNG, and width, height and bitsPerComponent are
    // ignored.
    if (format == kFormatRawData) {
        return initWithRawData(data, length, width, height, bitsPerComponent);
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const size_t size = static_cast<size_t>(length);
    DecodedPixels decoded;
    bool ok = false;
    if (isPng(bytes, size)) {
        ok = decodePng(bytes, size, &decoded);
    } else if (isJpeg(bytes, size)) {
        ok = decodeJpeg(bytes, size, &decoded);
    } else {
        GELog("GEImage: the data is neither PNG nor JPEG");
    }
    if (!ok) {
        return false;
    }
    // release() hands the buffer over without freeing it; from here the image owns it.
    adopt(decoded.data.release(), decoded.width, decoded.height, decoded.premultiplied);
    return true;
}

bool GEImage::initWithRawData(const void* data, int length, int width, int height, int bitsPerComponent) {
    if (!data || width <= 0 || height <= 0) {
        GELog("GEImage: raw data needs pixels and a size of at least 1 x 1");
        return false;
    }
    if (!sidesAllowed("raw", static_cast<unsigned long>(width), static_cast<unsigned long>(height))) {
        return false;
    }
    // Four bytes per pixel are assumed whatever bitsPerComponent says. A 2 x 3 picture needs 24
    // bytes; data beyond that is ignored and less is refused.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (length < 0 || static_cast<size_t>(length) < bytes) {
        GELog("GEImage: raw data of %d bytes is shorter than %d x %d x 4", length, width, height);
        return false;
    }
    unsigned char* pixels = new (std::nothrow) unsigned char[bytes];
    if (!pixels) {
        GELog("GEImage: out of memory for %d x %d pixels", width, height);
        return false;
    }
    std::memcpy(pixels, data, bytes);
    adopt(pixels, static_cast<unsigned int>(width), static_cast<unsigned int>(height), false);
    // Set after adopt, which resets it to 8.
    m_bitsPerComponent = bitsPerComponent;
    return true;
}

// Works in two steps: the layout gives the bitmap's size, which is checked and allocated here, and
// drawText then fills that bitmap.
bool GEImage::initWithString(const char* text, int width, int height, TextAlign alignment, const char* fontName,
                             int fontSize) {
    if (!text) {
        GELog("GEImage: no text to render");
        return false;
    }
    GETextRasterizer* rasterizer = GETextRasterizer::sharedTextRasterizer();
    GETextLayout layout;
    if (!rasterizer ||
        !rasterizer->layoutText(text, fontName, fontSize, width, height, static_cast<int>(alignment), &layout)) {
        return false;
    }
    if (layout.bitmapWidth <= 0 || layout.bitmapHeight <= 0) {
        GELog("GEImage: the text \"%.40s\" gives an empty bitmap", text);
        return false;
    }
    if (!sidesAllowed("text", static_cast<unsigned long>(layout.bitmapWidth),
                      static_cast<unsigned long>(layout.bitmapHeight)) ||
        !sizeAllowed("text", static_cast<unsigned long>(layout.bitmapWidth),
                     static_cast<unsigned long>(layout.bitmapHeight))) {
        return false;
    }
    // The closing parentheses set the bitmap to zero, so pixels that drawText leaves alone are
    // transparent.
    unsigned char* pixels =
        new (std::nothrow) unsigned char[static_cast<size_t>(layout.bitmapWidth) * layout.bitmapHeight * 4]();
    if (!pixels) {
        GELog("GEImage: out of memory for a %d x %d text bitmap", layout.bitmapWidth, layout.bitmapHeight);
        return false;
    }
    rasterizer->drawText(layout, pixels);
    adopt(pixels, static_cast<unsigned int>(layout.bitmapWidth), static_cast<unsigned int>(layout.bitmapHeight), true);
    return true;
}

// Takes ownership of data in either case: refused pixels are deleted here, so the caller must not
// free or use them afterwards. The check uses the fixed kMaxImageSide and does not ask the GL.
bool GEImage::adoptPixels(unsigned char* data, unsigned int width, unsigned int height, bool hasAlpha) {
    if (!data || width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) {
        GELog("GEImage: %u x %u pixels refused (each side must be 1 to %u)", width, height, kMaxImageSide);
        delete[] data;
        return false;
    }
    adopt(data, width, height, false);
    // Comes after adopt, which sets the flag to true.
    m_hasAlpha = hasAlpha;
    return true;
}

} // namespace ge
