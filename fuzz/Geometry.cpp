// Fuzz target: the geometry strings of property lists and descriptions ("{x,y}", "{{x,y},{w,h}}").

#include "base/GEGeometry.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ge::GEPointFromString(text.c_str());
    ge::GESizeFromString(text.c_str());
    ge::GERectFromString(text.c_str());
    return 0;
}
