// Fuzz target: XML property lists, read from a file into engine dictionaries as sprite sheets,
// particle systems and label atlases are.

#include "FuzzSupport.h"
#include "base/GEDictionary.h"
#include "base/GEFileUtils.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::writeScratchFile("list.plist", data, size);
    ge::GEDictionary* dictionary = ge::GEFileUtils::sharedFileUtils()->dictionaryWithContentsOfFile(path.c_str());
    if (dictionary) {
        dictionary->release();
    }
    return 0;
}
