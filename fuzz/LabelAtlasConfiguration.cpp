// Fuzz entry: the bytes as an atlas-label property list, read into a character-map configuration the
// way GELabelAtlas::create(text, file) reads it (the image itself is not loaded: that needs GL).

#include "base/GEAutoreleasePool.h"
#include "text/GELabelAtlas.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzsupport::scratchPath("labelatlas", ".plist");
    if (!fuzzsupport::writeScratch(path, data, size)) {
        return 0;
    }
    ge::GELabelAtlasConfiguration configuration;
    if (ge::GELabelAtlas::readConfiguration(path.c_str(), configuration) &&
        (configuration.itemWidth == 0 || configuration.itemHeight == 0)) {
        __builtin_trap();
    }
    ge::GEPoolManager::sharedPoolManager()->pop();
    return 0;
}
