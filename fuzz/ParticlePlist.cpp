// Fuzz entry: the bytes as a particle property list, read the way a particle system reads its file
// and applied to a system that then runs a few frames. Uploading a texture needs a GL context, so the
// embedded image is decoded here without the upload and the texture keys are taken out before the
// settings are applied.

#include "base/GEAutoreleasePool.h"
#include "base/GEDictionary.h"
#include "base/GEString.h"
#include "particles/GEParticleSystem.h"
#include "platform/GEFileUtils.h"
#include "platform/GEImage.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Property lists are read from files: one scratch file per process, removed when it ends.
struct ScratchFile {
    std::string path = "/tmp/vexhold-fuzz-particleplist-" + std::to_string(getpid()) + ".plist";
    ~ScratchFile() { std::remove(path.c_str()); }
};

const std::string& scratchPath() {
    static const ScratchFile file;
    return file.path;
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
    ge::GEDictionary* dictionary =
        ge::GEFileUtils::sharedFileUtils()->dictionaryWithContentsOfFile(scratchPath().c_str());

    const std::string imageData = dictionary->valueForKey("textureImageData")->getString();
    if (!imageData.empty()) {
        if (ge::GEImage* image = ge::GEParticleSystem::imageFromEmbeddedData(imageData)) {
            image->release();
        }
    }
    dictionary->removeObjectForKey("textureFileName");
    dictionary->removeObjectForKey("textureImageData");

    ge::GEParticleSystem* system = new ge::GEParticleSystem();
    if (system->initWithDictionary(dictionary)) {
        for (int frame = 0; frame < 4; ++frame) {
            system->update(0.125f);
        }
        system->resetSystem();
        system->update(0.125f);
        system->unscheduleUpdate();
    }
    system->release();
    dictionary->release();
    ge::GEPoolManager::sharedPoolManager()->pop();
    return 0;
}
