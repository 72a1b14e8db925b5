// Fuzz entry: the bytes as an atlas-label property list, read into a character-map configuration the
// way GELabelAtlas::create(text, file) reads it (the image itself is not loaded: that needs GL).

#include "base/GEAutoreleasePool.h"
#include "text/GELabelAtlas.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Property lists are read from files: one scratch file per process.
const std::string& scratchPath() {
    static const std::string path = "/tmp/vexhold-fuzz-labelatlas-" + std::to_string(getpid()) + ".plist";
    return path;
}

bool writeScratch(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(scratchPath().c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!writeScratch(data, size)) {
        return 0;
    }
    ge::GELabelAtlasConfiguration configuration;
    if (ge::GELabelAtlas::readConfiguration(scratchPath().c_str(), configuration) &&
        (configuration.itemWidth == 0 || configuration.itemHeight == 0)) {
        __builtin_trap();
    }
    ge::GEPoolManager::sharedPoolManager()->pop();
    return 0;
}
