// Fuzz target: Base64 decoding.

#include "base/base64.h"

#include <cstddef>
#include <cstdint>

// Runs the Base64 decoder on the raw input bytes, skipping inputs above 1 MiB, and frees the
// result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    unsigned char* decoded = nullptr;
    ge::base64Decode(data, static_cast<unsigned int>(size), &decoded);
    delete[] decoded;
    return 0;
}
