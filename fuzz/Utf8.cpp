// Text shown from packets and descriptions: the UTF-8 validity check over any bytes up to a NUL.
#include "System.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    if (GK::sys_utf8_valid(text.c_str()) != 1) {
        return 0;
    }
    // A valid text that ends in a multi-byte character is no longer valid without its last byte.
    if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0x80) {
        text.pop_back();
        if (GK::sys_utf8_valid(text.c_str()) != 0) {
            std::abort();
        }
    }
    return 0;
}
