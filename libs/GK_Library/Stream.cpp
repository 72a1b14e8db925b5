/*
 * Reads one length-prefixed string, checking the count against the bytes left before allocating,
 * so that a corrupt prefix cannot demand a huge buffer.
 */
#include "Stream.h"

#include "Log.h"
#include "StringUtils.h"

namespace GK {

int readString(Stream& stream, std::string& text) {
    unsigned char bytes[4] = {0, 0, 0, 0};
    uint32_t got = stream.read(bytes, 4);
    uint32_t count = readUInt32LE(bytes);
    if (count == 0) {
        return static_cast<int>(got);
    }
    uint32_t left = stream.bytesLeft();
    // A prefix cut to the bytes 05 00 reads as 5 but is refused, since got is 2.
    if (got < 4 || count > left) {
        GK_LOG_ERROR(
            stringFormat("String of %u bytes in %s, but only %u bytes are left", count, stream.getPath(), left),
            "main");
        stream.seek(0, 2);
        return -1;
    }
    std::string buffer(count, '\0');
    uint32_t read = stream.read(&buffer[0], count);
    buffer.resize(read);
    size_t nul = buffer.find('\0');
    if (nul != std::string::npos) {
        buffer.resize(nul);
    }
    text = std::move(buffer);
    // Counts bytes consumed, not text kept: a count of 8 with a NUL at index 3 stores 3 characters
    // and returns 12.
    return static_cast<int>(4 + read);
}

} // namespace GK
