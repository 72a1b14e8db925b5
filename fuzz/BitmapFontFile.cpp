// Fuzz entry: the bytes as a bitmap-font description, read the way a label reads its ".fnt" file
// (through the file-access object and its decode hook), then every glyph looked up.

#include "base/GEAutoreleasePool.h"
#include "text/GEBMFontConfiguration.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzsupport::scratchPath("bitmapfont", ".fnt");
    if (!fuzzsupport::writeScratch(path, data, size)) {
        return 0;
    }
    if (ge::GEBMFontConfiguration* font = ge::FNTConfigLoadFile(path.c_str())) {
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
