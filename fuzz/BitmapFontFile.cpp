// Fuzz entry: the bytes as a bitmap-font description, read the way a label reads its ".fnt" file
// (through the file-access object and its decode hook), then every glyph looked up.

#include "base/GEAutoreleasePool.h"
#include "text/GEBMFontConfiguration.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Descriptions are read from files: one scratch file per process.
const std::string& scratchPath() {
    static const std::string path = "/tmp/vexhold-fuzz-bitmapfont-" + std::to_string(getpid()) + ".fnt";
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
    if (ge::GEBMFontConfiguration* font = ge::FNTConfigLoadFile(scratchPath().c_str())) {
        for (const auto& entry : font->getGlyphs()) {
            if (font->glyphForCharacter(entry.first) != &entry.second) {
                __builtin_trap();
            }
        }
    }
    ge::FNTConfigRemoveCache();
    ge::GEPoolManager::sharedPoolManager()->pop();
    return 0;
}
