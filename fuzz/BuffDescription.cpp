// Fuzz entry: the bytes as a buff description in both of its forms, made the way bullets and fuse buffs
// make buffs: the CD text as a buff file (its "name" the kind), and the description tree made from it as
// a buff node typed by its kind. A buff that is made is preloaded and dropped without being attached.

#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "base/GEAutoreleasePool.h"
#include "units/Buff.h"
#include "weapons/BuffKinds.h"

#include "FuzzSupport.h"
#include "OffscreenContext.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    // A cyclone's mask and an animal's view are read as images.
    harness::openOffscreenContext();
    static const std::string path = fuzzsupport::scratchPath("buff", ".cfg");
    if (!fuzzsupport::writeScratch(path, data, size)) {
        return 0;
    }
    GK::clearCDCache();
    if (std::unique_ptr<Buff> buff{createBuff(path)}) {
        buff->preload();
    }
    if (GK::ObjectCD* tree = GK::loadCDFile(path.c_str(), 0)) {
        GK::TMD::Describe describe;
        describe.loadFromCD(tree);
        GK::freeCD(tree);
        if (std::unique_ptr<Buff> buff{createBuffByName(describe.getRoot())}) {
            buff->preload();
        }
    }
    GK::clearCDCache();
    ge::GEPoolManager::sharedPoolManager()->pop();
    return 0;
}
