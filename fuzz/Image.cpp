// Fuzz target: PNG and JPEG decoding (by content).

#include "platform/GEImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) {
        return 0;
    }
    ge::GEImage* image = new ge::GEImage();
    image->initWithImageData(data, static_cast<int>(size));
    image->release();
    return 0;
}
