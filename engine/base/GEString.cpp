/*
 * Builds text objects from strings, raw bytes and files, reads them as numbers or truth values,
 * and decodes UTF-8 one sequence at a time. The file reader hands its bytes to the byte reader,
 * which cuts them at the first zero and goes through create, so every path ends in an autoreleased
 * object or null.
 */
#include "base/GEString.h"

#include "base/GEFileUtils.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace ge {

GEString::GEString(const char* text) : m_sString(text ? text : "") {}

GEString::GEString(const std::string& text) : m_sString(text) {}

GEString* GEString::create(const std::string& text) {
    return createAutoreleased<GEString>(text);
}

GEString* GEString::createWithData(const unsigned char* bytes, unsigned long length) {
    if (!bytes) {
        return nullptr;
    }
    const char* text = reinterpret_cast<const char*>(bytes);
    // Without a zero among the bytes the given length stands, so the data needs no terminator.
    const void* zero = std::memchr(text, '\0', length);
    size_t textLength = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : length;
    return create(std::string(text, textLength));
}

GEString* GEString::createWithContentsOfFile(const char* path) {
    unsigned long size = 0;
    unsigned char* data = GEFileUtils::sharedFileUtils()->getFileData(path, "rb", &size);
    if (!data) {
        return nullptr;
    }
    GEString* result = createWithData(data, size);
    // The string holds its own copy by now, and the file buffer belongs to this function.
    delete[] data;
    return result;
}

int geStringToInt(const char* text) {
    if (!text) {
        return 0;
    }
    long value = std::strtol(text, nullptr, 10);
    // strtol itself saturates at the ends of long; where long is wider than int, these tests
    // narrow the result further.
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

bool geDecodeUtf8(const unsigned char* text, size_t length, size_t& at, uint32_t& codepoint) {
    const unsigned char lead = text[at];
    if (lead < 0x80) {
        ++at;
        codepoint = lead;
        return true;
    }
    size_t extra = 0;
    uint32_t value = 0;
    uint32_t smallest = 0;
    // The lead byte's high bits give the number of continuation bytes, its low bits the top of the
    // value. E2 82 AC builds up 0x2, 0x82 and then 0x20AC. `smallest` is the lowest value that
    // needs this length.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        ++at;
        return false;
    }
    if (length - at <= extra) {
        ++at;
        return false;
    }
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char next = text[at + k];
        if ((next & 0xC0) != 0x80) {
            ++at;
            return false;
        }
        value = (value << 6) | (next & 0x3F);
    }
    at += extra + 1;
    codepoint = value;
    // C0 80 has a valid shape but decodes to 0, below its smallest value of 0x80, so it is
    // rejected as overlong.
    return value >= smallest && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

int GEString::intValue() const {
    return geStringToInt(m_sString.c_str());
}

float GEString::floatValue() const {
    if (m_sString.empty()) {
        return 0.0f;
    }
    return std::strtof(m_sString.c_str(), nullptr);
}

bool GEString::boolValue() const {
    return !(m_sString.empty() || m_sString == "0" || m_sString == "false");
}

bool GEString::isEqual(const GEObject* other) const {
    const GEString* string = dynamic_cast<const GEString*>(other);
    return string && string->m_sString == m_sString;
}

GEObject* GEString::copyWithZone(GEZone*) {
    return new GEString(m_sString);
}

} // namespace ge
