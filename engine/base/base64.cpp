#include "base/base64.h"

#include "base/GELog.h"

#include <cstddef>
#include <new>

namespace ge {

namespace {

// The 6-bit value of an alphabet character, or -1 for anything else.
int sextetOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

} // namespace

unsigned int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    if (!out) {
        return 0;
    }
    *out = nullptr;
    if (!in || inLength == 0) {
        return 0;
    }

    // Every four characters give at most three bytes; the extra byte keeps the size above 0.
    size_t capacity = static_cast<size_t>(inLength) / 4 * 3 + 3;
    unsigned char* buffer = new (std::nothrow) unsigned char[capacity];
    if (!buffer) {
        GELog("base64Decode: out of memory for %zu bytes", capacity);
        return 0;
    }

    size_t length = 0;
    unsigned int group = 0;
    int pending = 0;
    for (unsigned int i = 0; i < inLength; ++i) {
        if (in[i] == '=') {
            break;
        }
        int value = sextetOf(in[i]);
        if (value < 0) {
            continue;
        }
        group = (group << 6) | static_cast<unsigned int>(value);
        if (++pending == 4) {
            buffer[length++] = static_cast<unsigned char>(group >> 16);
            buffer[length++] = static_cast<unsigned char>(group >> 8);
            buffer[length++] = static_cast<unsigned char>(group);
            group = 0;
            pending = 0;
        }
    }

    // Two pending characters carry one byte, three carry two; one carries less than a byte.
    if (pending == 1) {
        GELog("base64Decode: a single character is left over at the end of the input");
        delete[] buffer;
        return 0;
    }
    if (pending == 2) {
        buffer[length++] = static_cast<unsigned char>(group >> 4);
    } else if (pending == 3) {
        buffer[length++] = static_cast<unsigned char>(group >> 10);
        buffer[length++] = static_cast<unsigned char>(group >> 2);
    }

    if (length == 0) {
        delete[] buffer;
        return 0;
    }
    *out = buffer;
    return static_cast<unsigned int>(length);
}

} // namespace ge
