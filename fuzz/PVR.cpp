// Fuzz target: PVR texture files (header and mipmap levels; nothing is uploaded).

#include "render/GETexturePVR.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ge::GETexturePVR* reader = new ge::GETexturePVR();
    reader->unpackPVRData(data, size);
    reader->release();
    return 0;
}
