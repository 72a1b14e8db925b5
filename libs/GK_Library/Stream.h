#pragma once
// The stream interface through which the library reads every file: Stream declares the operations,
// FileStream is the file-level interface, and MemFile (MemFile.h) the one implementation.
// readString reads the length-prefixed strings of the binary description format.

#include <cstdint>
#include <string>

namespace GK {

class Stream {
public:
    virtual ~Stream() = default;

    // Copies up to `length` bytes from the position; returns the count copied.
    virtual uint32_t read(void* destination, uint32_t length) = 0;
    // Writes at the position; returns the count written.
    virtual uint32_t write(const void* source, uint32_t length) = 0;
    // Formats and writes the text; returns what write returns.
    virtual uint32_t printf(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    // Reads one line (LF, CR LF, a lone CR and NUL end it and are not part of it); returns its length.
    virtual uint32_t readLine(std::string& line) = 0;
    virtual uint32_t tell() = 0;
    // whence 0: from the start, 1: from the position, 2: to the end; never moves past the end.
    virtual void seek(int32_t offset, int whence) = 0;
    // The highest position reached by write since the stream was opened.
    virtual uint32_t getLength() = 0;
    virtual bool eof() = 0;
    virtual bool close() = 0;
    virtual bool isInMemory() = 0;
    virtual uint32_t getFlags() = 0;
    virtual uint32_t getSize() = 0;
    virtual const char* getPath() = 0;
    virtual bool atEnd() = 0;
    virtual void flush() = 0;

    // Bytes between the position and the end: the bound for every count read from the stream.
    uint32_t bytesLeft() {
        uint32_t size = getSize();
        uint32_t position = tell();
        return position < size ? size - position : 0;
    }
};

class FileStream : public Stream {};

// The byte order of the binary formats (descriptions, block grids, network payloads): 32-bit values
// little-endian, whatever the machine's order.
inline uint32_t readUInt32LE(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
// Appends the four bytes of `value` to a byte container (std::string, std::vector<uint8_t>, ...).
template <class Bytes> void appendUInt32LE(Bytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<typename Bytes::value_type>((value >> shift) & 0xFF));
    }
}

// Reads a little-endian unsigned 32-bit count and that many bytes into `text` (up to the first
// NUL). A count of 0 (also when the stream is at its end) leaves `text` as it was and returns the
// bytes read so far: 4, or fewer at the end. A count beyond the bytes that remain (a truncated
// count included) is refused: it is logged, `text` is left alone, the stream moves to its end and
// the result is -1. Otherwise the result is 4 + the count.
int readString(Stream& stream, std::string& text);

} // namespace GK
