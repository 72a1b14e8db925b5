#pragma once
// GEString: a text held as an engine object, with the numeric and boolean readings that property-list
// and description values need. create* return autoreleased strings; copy() belongs to the caller.
// Beside it, the engine's plain text helpers: the clamped decimal reading and UTF-8 decoding.

#include "base/GEObject.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ge {

class GEString : public GEObject {
public:
    GEString() = default;
    // A null text gives the empty string.
    explicit GEString(const char* text);
    explicit GEString(const std::string& text);
    GEString(const GEString& other) = default;
    GEString& operator=(const GEString& other) = default;

    static GEString* create(const std::string& text);
    // The bytes read as zero-terminated text (so the text ends at the first zero byte); null for null
    // bytes.
    static GEString* createWithData(const unsigned char* bytes, unsigned long length);
    // The whole file at `path` (a full path), read through GEFileUtils::getFileData and so through the
    // file-data hook, as createWithData; null when the file cannot be read.
    static GEString* createWithContentsOfFile(const char* path);

    const char* getCString() const { return m_sString.c_str(); }
    const std::string& getString() const { return m_sString; }
    unsigned int length() const { return static_cast<unsigned int>(m_sString.size()); }

    // geStringToInt of the text.
    int intValue() const;
    // The leading number, 0 when there is none.
    float floatValue() const;
    // False for "", "0" and "false" (exact and case-sensitive); true for everything else.
    bool boolValue() const;

    // True when `other` is a GEString with exactly the same bytes.
    bool isEqual(const GEObject* other) const override;
    GEObject* copyWithZone(GEZone* zone) override;

private:
    std::string m_sString;
};

// atoi's reading of `text`: leading white space, a sign and the digits up to the first other
// character; 0 when there are none or the text is null. Values beyond the int range are clamped
// instead of undefined.
int geStringToInt(const char* text);

// Decodes the UTF-8 sequence at text[at] (at below length) into `codepoint` and moves `at` past it.
// False for a malformed sequence: a byte that cannot begin one, a missing continuation byte (the end
// of the text included), an overlong form, a surrogate or a value above U+10FFFF. `at` then moves one
// byte on, or past the whole sequence when only its value is wrong.
bool geDecodeUtf8(const unsigned char* text, size_t length, size_t& at, uint32_t& codepoint);

} // namespace ge
