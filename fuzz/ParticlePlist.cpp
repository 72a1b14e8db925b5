// Fuzz entry: the bytes as a particle property list, read the way a particle system reads its file
// and applied to a system that then runs a few frames. Uploading a texture needs a GL context, so the
// embedded image is decoded here without the upload and the texture keys are taken out before the
// settings are applied.

#include "FuzzSupport.h"
#include "base/GEAutoreleasePool.h"
#include "base/GEDictionary.h"
#include "base/GEFileUtils.h"
#include "base/GEString.h"
#include "particles/GEParticleSystem.h"
#include "platform/GEImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Property lists are read from files: one scratch file per process.
const std::string& scratchPath() {
    static const std::string path = fuzzsupport::scratchPath("particleplist", ".plist");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzsupport::writeScratch(scratchPath(), data, size)) {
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
