#pragma once
// Builds the bytes of binary TMD descriptions for tests: little-endian integers, length-prefixed
// strings, the magic and header, and node records.

#include <cstdint>
#include <string>

namespace gktest {

class TMDBytes {
public:
    TMDBytes& u32(uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            m_bytes += static_cast<char>((value >> (8 * i)) & 0xff);
        }
        return *this;
    }
    TMDBytes& i32(int32_t value) { return u32(static_cast<uint32_t>(value)); }
    TMDBytes& str(const std::string& text) {
        u32(static_cast<uint32_t>(text.size()));
        m_bytes += text;
        return *this;
    }
    TMDBytes& raw(const std::string& bytes) {
        m_bytes += bytes;
        return *this;
    }
    // Magic and a header with `version`; the other header bytes count up so that they can be checked.
    TMDBytes& header(int32_t version = 100) {
        raw("TMD ");
        i32(version);
        for (int i = 4; i < 128; ++i) {
            m_bytes += static_cast<char>(i);
        }
        return *this;
    }
    // A node record start: type, name, four integers.
    TMDBytes& node(const std::string& type, const std::string& name, int32_t a = 0, int32_t b = 0, int32_t c = 0,
                   int32_t d = 0) {
        return str(type).str(name).i32(a).i32(b).i32(c).i32(d);
    }
    TMDBytes& attribute(const std::string& key, const std::string& expression, const std::string& value) {
        return str(key).str(expression).str(value);
    }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

} // namespace gktest
