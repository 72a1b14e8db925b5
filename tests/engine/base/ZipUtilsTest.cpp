/*
 * Tests decompression from memory, from gzip files and from GEZ files. The inputs are built on the
 * spot: patternBytes makes plain data, deflateBytes compresses it with zlib, gezFile puts a header
 * in front, and the faulty variants are cut or altered from these. Buffers from the memory
 * functions are freed with delete[] and those from the file functions with std::free, so the two
 * kinds must not be mixed. Failure checks start the out pointer at a non-null marker, which shows
 * that a failing call really writes null.
 */
#include "base/ZipUtils.h"

#include "base/GEFileUtils.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Bytes that compress well but are not one repeated value.
std::string patternBytes(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        // i * 7 alone repeats every 256 bytes; i / 1000 shifts the pattern by one after each 1000.
        // Byte 1000 is (7000 + 1) & 0xFF = 89 instead of 88, so a block put in the wrong place is
        // likely to show up in the comparison.
        bytes[i] = static_cast<char>((i * 7 + i / 1000) & 0xFF);
    }
    return bytes;
}

// A zlib stream (windowBits 15) or a gzip stream (windowBits 31) of `bytes`.
std::string deflateBytes(const std::string& bytes, bool gzip) {
    z_stream stream;
    // Zeroed allocator fields make zlib use its default allocator, so this has to come before
    // deflateInit2.
    std::memset(&stream, 0, sizeof(stream));
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound needs the initialised stream. Its upper bound leaves room for everything in one
    // call, which is why a single deflate with Z_FINISH must end in Z_STREAM_END.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Without this the unused part of the bound would stay behind the stream as zero bytes, and
    // the tests that cut bytes off the end would cut only padding.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

struct Inflated {
    unsigned int length = 0;
    std::string bytes;
    // Kept apart from the length, so that a failure which returns 0 but still hands out a buffer
    // is noticed.
    bool handedOut = false;
};

Inflated inflateWithHint(const std::string& in, unsigned int hint) {
    // The call must overwrite this marker on every path, because the lines below read and delete
    // whatever the pointer holds.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    Inflated result;
    result.length = ge::geInflateMemoryWithHint(reinterpret_cast<const unsigned char*>(in.data()),
                                                static_cast<unsigned int>(in.size()), &out, hint);
    result.handedOut = out != nullptr;
    if (out) {
        result.bytes.assign(reinterpret_cast<const char*>(out), result.length);
    }
    delete[] out;
    return result;
}

std::string bigEndian(uint32_t value, int bytes) {
    std::string out;
    // Goes from the highest byte down: 5000 is 0x1388, so two bytes come out as 13 88 and four as
    // 00 00 13 88.
    for (int i = bytes - 1; i >= 0; --i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

std::string gezFile(uint16_t type, uint16_t version, uint32_t length, const std::string& body) {
    // The header takes 4 + 2 + 2 + 4 + 4 = 16 bytes, and the body follows directly. The field
    // between version and length has the same value in accepted and refused files alike.
    return "GEZ!" + bigEndian(type, 2) + bigEndian(version, 2) + bigEndian(0xDEADBEEF, 4) + bigEndian(length, 4) + body;
}

class ZipFiles : public testing::Test {
protected:
    void SetUp() override { ge::GEFileUtils::setPopupNotify(false); }
    // The hook test leaves invertBytes installed on the shared file utils, and this purge is the
    // only cleanup that follows it.
    void TearDown() override { ge::GEFileUtils::purgeFileUtils(); }

    testsupport::TempDir m_dir;
};

} // namespace

TEST(InflateMemory, ZlibAndGzipStreamsComeOutWhole) {
    // 600,000 bytes through a 256 KB first buffer: it has to grow twice.
    std::string original = patternBytes(600000);
    struct Case {
        const char* name;
        bool gzip;
        unsigned int hint;
    };
    // The hint is only a starting size: 1 and even 0 must still lead to the full output.
    const Case cases[] = {{"zlib", false, 256 * 1024},
                          {"gzip", true, 256 * 1024},
                          {"zlib, 1-byte hint", false, 1},
                          {"gzip, zero hint", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Inflated result = inflateWithHint(deflateBytes(original, c.gzip), c.hint);
        EXPECT_EQ(result.length, original.size());
        // Compared as a boolean so that a mismatch does not print 600,000 bytes.
        EXPECT_TRUE(result.bytes == original);
    }

    unsigned char* out = nullptr;
    std::string zlib = deflateBytes(original, false);
    EXPECT_EQ(ge::geInflateMemory(reinterpret_cast<const unsigned char*>(zlib.data()),
                                  static_cast<unsigned int>(zlib.size()), &out),
              original.size());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::memcmp(out, original.data(), original.size()), 0);
    delete[] out;
}

TEST(InflateMemory, TruncatedAndDamagedStreamsFailWithoutABuffer) {
    std::string original = patternBytes(100000);
    std::string zlib = deflateBytes(original, false);
    std::string gzip = deflateBytes(original, true);
    std::string flipped = zlib;
    // XOR with a non-zero value is certain to change the byte, whatever it was.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
    std::string wrongChecksum = zlib;
    // A zlib stream ends with its four-byte Adler-32, so this alters the checksum alone and the
    // body still inflates completely.
    wrongChecksum.back() = static_cast<char>(wrongChecksum.back() ^ 1);

    struct Case {
        const char* name;
        std::string input;
    };
    // Cutting 4 bytes removes the zlib checksum, cutting 8 the gzip CRC and size. In both rows all
    // the data can still be decoded, yet the call must fail because the stream never reaches its
    // proper end.
    const Case cases[] = {
        {"zlib cut in half", zlib.substr(0, zlib.size() / 2)},
        {"zlib without its checksum", zlib.substr(0, zlib.size() - 4)},
        {"gzip cut in half", gzip.substr(0, gzip.size() / 2)},
        {"gzip without its trailer", gzip.substr(0, gzip.size() - 8)},
        {"only a zlib header", zlib.substr(0, 2)},
        {"garbage", std::string("this is not compressed data at all")},
        {"damaged body", flipped},
        {"wrong checksum", wrongChecksum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Inflated result = inflateWithHint(c.input, 256 * 1024);
        EXPECT_EQ(result.length, 0u);
        EXPECT_FALSE(result.handedOut);
    }

    // Null input counts as a failure whatever length is given, and it too must reset the out
    // pointer.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(ge::geInflateMemory(nullptr, 10, &out), 0u);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ZipFiles, GZipFileReadsWholeAcrossBufferGrowth) {
    // Exactly 512 KB needs one more read that returns nothing; 1.7 MB grows the buffer twice.
    for (size_t length : {size_t{512 * 1024}, size_t{1700000}, size_t{10}}) {
        SCOPED_TRACE(length);
        std::string original = patternBytes(length);
        std::string path = m_dir.write("data.gz", deflateBytes(original, true));
        unsigned char* out = nullptr;
        int got = ge::geInflateGZipFile(path.c_str(), &out);
        // Asserted, not just expected, because the memcmp below would read past a shorter buffer.
        ASSERT_EQ(got, static_cast<int>(length));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::memcmp(out, original.data(), length), 0);
        std::free(out);
    }
}

TEST_F(ZipFiles, GZipFileFaultsGiveMinusOne) {
    std::string gzip = deflateBytes(patternBytes(200000), true);
    struct Case {
        const char* name;
        std::string contents;
        bool create;
    };
    // "missing" and "empty" have the same contents and differ only in whether the file is created.
    // Empty and plain files need care because zlib's own gz reading accepts both: it gives zero
    // bytes for the first and passes the second through unchanged. Here both must give -1.
    const Case cases[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"not gzip", "plain text, no gzip header", true},
        {"truncated", gzip.substr(0, gzip.size() / 2), true},
        {"trailer missing", gzip.substr(0, gzip.size() - 8), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.create ? m_dir.write("case.gz", c.contents) : m_dir.path() + "missing.gz";
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(ge::geInflateGZipFile(path.c_str(), &out), -1);
        EXPECT_EQ(out, nullptr);
    }
}

TEST_F(ZipFiles, GEZFileChecksItsHeaderAndExactLength) {
    std::string original = patternBytes(5000);
    std::string body = deflateBytes(original, false);
    uint32_t length = static_cast<uint32_t>(original.size());

    struct Case {
        const char* name;
        std::string contents;
        int expected;
    };
    // Versions 0 and 2 are accepted, 3 is not. The length must match exactly: for 5000 bytes of
    // data both 5001 and 4999 are refused. The 15-byte file is one short of a full header, while
    // "header only" has all 16 bytes but nothing to inflate. The length 0xFFFFFFFF could not even
    // be returned as an int.
    const Case cases[] = {
        {"valid, version 0", gezFile(0, 0, length, body), static_cast<int>(length)},
        {"valid, version 2", gezFile(0, 2, length, body), static_cast<int>(length)},
        {"version 3", gezFile(0, 3, length, body), -1},
        {"compression type 1", gezFile(1, 0, length, body), -1},
        {"shorter than the header", gezFile(0, 0, length, body).substr(0, 15), -1},
        {"header only", gezFile(0, 0, length, ""), -1},
        {"empty", "", -1},
        {"bad signature", "GEZ?" + gezFile(0, 0, length, body).substr(4), -1},
        {"header says more than the data holds", gezFile(0, 0, length + 1, body), -1},
        {"header says less than the data holds", gezFile(0, 0, length - 1, body), -1},
        {"header says zero", gezFile(0, 0, 0, body), -1},
        {"absurd length", gezFile(0, 0, 0xFFFFFFFFu, body), -1},
        {"truncated body", gezFile(0, 0, length, body.substr(0, body.size() / 2)), -1},
        {"garbage body", gezFile(0, 0, length, std::string(40, 'x')), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = m_dir.write("case.gez", c.contents);
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        int got = ge::geInflateCCZFile(path.c_str(), &out);
        EXPECT_EQ(got, c.expected);
        if (c.expected < 0) {
            EXPECT_EQ(out, nullptr);
        } else {
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(std::memcmp(out, original.data(), original.size()), 0);
        }
        // If a call left the marker in place, the checks above have already reported it; freeing
        // address 1 would crash and hide the remaining rows.
        std::free(out == reinterpret_cast<unsigned char*>(1) ? nullptr : out);
    }
}

namespace {

// Works in place and returns the same buffer with its size unchanged, so ownership does not move.
// Inverting twice restores a byte, which lets the test prepare the file with the same operation.
unsigned char* invertBytes(const char*, unsigned char* data, unsigned long* size) {
    for (unsigned long i = 0; i < *size; ++i) {
        data[i] = static_cast<unsigned char>(~data[i]);
    }
    return data;
}

} // namespace

TEST_F(ZipFiles, GEZFileIsReadThroughTheFileDataHook) {
    std::string original = patternBytes(3000);
    std::string file = gezFile(0, 1, static_cast<uint32_t>(original.size()), deflateBytes(original, false));
    for (char& byte : file) {
        byte = static_cast<char>(~byte);
    }
    std::string path = m_dir.write("hooked.gez", file);

    unsigned char* out = nullptr;
    EXPECT_EQ(ge::geInflateCCZFile(path.c_str(), &out), -1) << "read raw, the inverted file is no GEZ";
    // Set only after the raw read has failed, so that the success below can be put down to the
    // hook.
    ge::GEFileUtils::sharedFileUtils()->setFileDataHook(invertBytes);
    ASSERT_EQ(ge::geInflateCCZFile(path.c_str(), &out), static_cast<int>(original.size()));
    EXPECT_EQ(std::memcmp(out, original.data(), original.size()), 0);
    std::free(out);
}
