#include "base/GEString.h"

#include "platform/GEFileUtils.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace ge {

GEString::GEString(const char* text) : m_sString(text ? text : "") {}

GEString::GEString(const std::string& text) : m_sString(text) {}

GEString* GEString::create(const std::string& text) {
    GEString* result = new GEString(text);
    result->autorelease();
    return result;
}

GEString* GEString::createWithData(const unsigned char* bytes, unsigned long length) {
    if (!bytes) {
        return nullptr;
    }
    const char* text = reinterpret_cast<const char*>(bytes);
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
    delete[] data;
    return result;
}

int geStringToInt(const char* text) {
    if (!text) {
        return 0;
    }
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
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
