/*
 * Inflates compressed data from memory, from gzip files and from files with a 16-byte GEZ header.
 * Each function clears the caller's pointer before it starts and sets it only on success, when the
 * buffer becomes the caller's. The memory functions allocate with new[], so their buffer goes back
 * with delete[]; the two file functions use malloc, so theirs goes back with free.
 * kMaxInflatedLength caps the output everywhere. Where the final size is unknown the buffer grows
 * as data arrives, while the GEZ header declares it, so one allocation is enough.
 */
#include "base/ZipUtils.h"

#include "base/GEFileUtils.h"
#include "base/GELog.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace ge {

namespace {

constexpr unsigned int kDefaultInflateHint = 256 * 1024;
constexpr unsigned int kGZipFirstRead = 512 * 1024;
// Window bits 15 plus 32: zlib detects a zlib or a gzip header by itself.
constexpr int kAutoDetectWindowBits = 15 + 32;

constexpr size_t kGEZHeaderLength = 16;
constexpr unsigned int kGEZMaxVersion = 2;
// Deflate cannot expand by more than 1032:1 (258 bytes from two bits), so a header length above this
// many times the body cannot be honest.
constexpr uint64_t kDeflateMaxRatio = 1032;

uint16_t readBigEndian16(const unsigned char* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t readBigEndian32(const unsigned char* p) {
    // Each byte is widened before its shift: as a plain int, a first byte of 0x80 or more shifted
    // by 24 would not fit.
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

struct GZipCloser {
    void operator()(gzFile file) const { gzclose(file); }
};
using GZipHandle = std::unique_ptr<gzFile_s, GZipCloser>;

} // namespace

unsigned int geInflateMemory(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    return geInflateMemoryWithHint(in, inLength, out, kDefaultInflateHint);
}

// Returns the number of bytes produced, 0 on failure. A valid stream that holds no bytes also
// gives 0, but with *out set.
unsigned int geInflateMemoryWithHint(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                     unsigned int outLengthHint) {
    if (!out) {
        return 0;
    }
    *out = nullptr;
    if (!in || inLength == 0) {
        GELog("geInflateMemory: no input");
        return 0;
    }

    // The buffer grows by doubling, so a hint of 0 has to become 1 or it would never grow. A hint
    // close to the real size saves the copies.
    size_t capacity = outLengthHint == 0 ? 1 : outLengthHint;
    if (capacity > kMaxInflatedLength) {
        capacity = kMaxInflatedLength;
    }
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[capacity]);
    if (!buffer) {
        GELog("geInflateMemory: out of memory for %zu bytes", capacity);
        return 0;
    }

    z_stream stream;
    // The zeroed allocator fields select zlib's default allocation and must be in place before
    // inflateInit2.
    std::memset(&stream, 0, sizeof(stream));
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = inLength;
    if (inflateInit2(&stream, kAutoDetectWindowBits) != Z_OK) {
        GELog("geInflateMemory: inflateInit2 failed");
        return 0;
    }

    size_t produced = 0;
    bool ok = false;
    for (;;) {
        // The output fields are set anew on each round because the buffer may have moved; the
        // input fields carry on where zlib left them.
        stream.next_out = buffer.get() + produced;
        stream.avail_out = static_cast<uInt>(capacity - produced);
        int result = inflate(&stream, Z_NO_FLUSH);
        produced = capacity - stream.avail_out;

        // Only a stream that reached its end counts as success. Input after that end is ignored.
        if (result == Z_STREAM_END) {
            ok = true;
            break;
        }
        // Z_BUF_ERROR is not in this list: it only says that no progress was possible, and the
        // test of the remaining space below decides what that means.
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR) {
            GELog("geInflateMemory: damaged data (zlib error %d: %s)", result == Z_NEED_DICT ? Z_DATA_ERROR : result,
                  stream.msg ? stream.msg : "needs a preset dictionary");
            break;
        }
        if (stream.avail_out != 0) {
            // Output space is left but zlib stopped short of the stream end: the input ran out.
            GELog("geInflateMemory: the stream is truncated after %u input bytes", inLength);
            break;
        }
        if (capacity >= kMaxInflatedLength) {
            GELog("geInflateMemory: the data inflates to more than %u bytes", kMaxInflatedLength);
            break;
        }
        // The default hint of 256 KiB grows to 512 KiB, then 1 MiB, as far as the limit allows;
        // the last step is cut to the limit itself.
        size_t grown = capacity * 2 > kMaxInflatedLength ? kMaxInflatedLength : capacity * 2;
        std::unique_ptr<unsigned char[]> larger(new (std::nothrow) unsigned char[grown]);
        if (!larger) {
            GELog("geInflateMemory: out of memory for %zu bytes", grown);
            break;
        }
        std::memcpy(larger.get(), buffer.get(), produced);
        buffer = std::move(larger);
        capacity = grown;
    }
    // All the breaks above lead here, so zlib's state is freed once whether the loop succeeded or
    // not.
    inflateEnd(&stream);

    if (!ok) {
        return 0;
    }
    *out = buffer.release();
    return static_cast<unsigned int>(produced);
}

int geInflateGZipFile(const char* path, unsigned char** out) {
    if (!out) {
        return -1;
    }
    *out = nullptr;
    if (!path) {
        return -1;
    }

    GZipHandle file(gzopen(path, "rb"));
    if (!file) {
        GELog("geInflateGZipFile: cannot open %s", path);
        return -1;
    }
    // zlib reads a file without a gzip header as plain bytes; such a file is not what was asked for.
    if (gzdirect(file.get())) {
        GELog("geInflateGZipFile: %s is not a gzip file", path);
        return -1;
    }

    size_t capacity = kGZipFirstRead;
    size_t offered = kGZipFirstRead;
    size_t total = 0;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    if (!buffer) {
        GELog("geInflateGZipFile: out of memory for %zu bytes", capacity);
        return -1;
    }

    for (;;) {
        int got = gzread(file.get(), buffer + total, static_cast<unsigned int>(offered));
        if (got < 0) {
            int code = Z_OK;
            const char* message = gzerror(file.get(), &code);
            GELog("geInflateGZipFile: read error in %s (%s)", path, message ? message : "unknown");
            std::free(buffer);
            return -1;
        }
        total += static_cast<size_t>(got);
        // gzread returns fewer bytes than asked for only at the end of the data. Data that fills
        // the space exactly takes one more round, which reads 0.
        if (static_cast<size_t>(got) < offered) {
            break;
        }
        // The read filled all the space offered: offer twice as much next time.
        offered *= 2;
        if (total + offered > kMaxInflatedLength) {
            GELog("geInflateGZipFile: %s inflates to more than %u bytes", path, kMaxInflatedLength);
            std::free(buffer);
            return -1;
        }
        // The buffer is full at this point, so the added space is exactly what the next read is
        // offered: 512 KiB in all, then 1.5 MiB, then 3.5 MiB. A failed realloc leaves the old
        // block alive, hence the separate pointer and the free below.
        unsigned char* larger = static_cast<unsigned char*>(std::realloc(buffer, capacity + offered));
        if (!larger) {
            GELog("geInflateGZipFile: out of memory for %zu bytes", capacity + offered);
            std::free(buffer);
            return -1;
        }
        buffer = larger;
        capacity += offered;
    }

    // A file that ends inside the compressed stream reads short without a read error; zlib reports it
    // when the file is closed.
    int closed = gzclose(file.release());
    // The handle gave up the file for this close, so its deleter does not close it a second time.
    if (closed != Z_OK) {
        GELog("geInflateGZipFile: %s is truncated or damaged (zlib error %d)", path, closed);
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(total);
}

int geInflateCCZFile(const char* path, unsigned char** out) {
    if (!out) {
        return -1;
    }
    *out = nullptr;
    if (!path) {
        return -1;
    }

    unsigned long fileLength = 0;
    std::unique_ptr<unsigned char[]> data(GEFileUtils::sharedFileUtils()->getFileData(path, "rb", &fileLength));
    if (!data) {
        GELog("geInflateCCZFile: cannot read %s", path);
        return -1;
    }
    // Must come before the header fields are read, and it also keeps the subtraction for the body
    // length from wrapping.
    if (fileLength < kGEZHeaderLength) {
        GELog("geInflateCCZFile: %s is shorter than the GEZ header (%lu bytes)", path, fileLength);
        return -1;
    }

    const unsigned char* header = data.get();
    if (std::memcmp(header, "GEZ!", 4) != 0) {
        GELog("geInflateCCZFile: %s has no GEZ signature", path);
        return -1;
    }
    // The fields are big-endian: compression type at byte 4, version at 6, inflated length at 12.
    // Bytes 8 to 11 are not looked at.
    unsigned int compressionType = readBigEndian16(header + 4);
    unsigned int version = readBigEndian16(header + 6);
    uint32_t expected = readBigEndian32(header + 12);
    if (compressionType != 0) {
        GELog("geInflateCCZFile: %s uses the unsupported compression type %u", path, compressionType);
        return -1;
    }
    if (version > kGEZMaxVersion) {
        GELog("geInflateCCZFile: %s has the unsupported version %u", path, version);
        return -1;
    }

    uint64_t bodyLength = fileLength - kGEZHeaderLength;
    // Decided before the allocation, so a tiny file cannot claim a huge buffer: a body of 10 bytes
    // may declare at most 10 * 1032 = 10320 bytes. The product is taken in 64 bits.
    if (expected == 0 || expected > kMaxInflatedLength || expected > bodyLength * kDeflateMaxRatio) {
        GELog("geInflateCCZFile: %s declares an impossible length of %u bytes for a body of %llu bytes", path,
              static_cast<unsigned int>(expected), static_cast<unsigned long long>(bodyLength));
        return -1;
    }

    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(expected));
    if (!buffer) {
        GELog("geInflateCCZFile: out of memory for %u bytes", static_cast<unsigned int>(expected));
        return -1;
    }
    // uncompress reads `produced` as the room available and writes back the amount used. A body
    // longer than declared fails with a zlib error; a shorter one returns Z_OK and is caught by
    // the comparison further down.
    uLongf produced = expected;
    int result = uncompress(buffer, &produced, header + kGEZHeaderLength, static_cast<uLong>(bodyLength));
    if (result != Z_OK) {
        GELog("geInflateCCZFile: %s does not inflate to its declared %u bytes (zlib error %d)", path,
              static_cast<unsigned int>(expected), result);
        std::free(buffer);
        return -1;
    }
    if (produced != expected) {
        GELog("geInflateCCZFile: %s inflates to %lu bytes, its header says %u", path,
              static_cast<unsigned long>(produced), static_cast<unsigned int>(expected));
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(expected);
}

} // namespace ge
