// Fuzz entry: the bytes as a unit's view description in both of its forms, loaded the way a unit loads
// its view: a CD text file (the file form), and the description tree made from it (the node form, with
// every child an animation entry). A small four-row sheet sits beside the scratch file so that the
// entries can name a picture that exists ("sheet.png" in the file form, the full path in the node
// form); then every action is played in every direction. Textures need GL, so the entry draws into a
// small offscreen window of its own.

#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "base/GEAutoreleasePool.h"
#include "platform/GEPNGWriter.h"
#include "units/AVata.h"

#include "FuzzSupport.h"
#include "OffscreenContext.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 2 x 4 sheet of 16 x 16 frames beside the description.
void writeSheet(const std::string& path) {
    std::vector<unsigned char> rgba(32 * 64 * 4, 200);
    ge::geWritePNG(path, 32, 64, rgba.data(), false);
}

void playEverything(Avata& view) {
    for (int direction = 0; direction < 4; ++direction) {
        view.setDirection(direction);
        for (int action = 0; action <= AVATA_NONE; ++action) {
            view.currentAction = action;
            view.playAnim(1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    harness::openOffscreenContext();
    static const std::string path = fuzzsupport::scratchPath("unitview", ".cd");
    static const std::string sheet = [] {
        const std::string folder = path.substr(0, path.rfind('/') + 1);
        writeSheet(folder + "sheet.png");
        return folder + "sheet.png";
    }();
    if (!fuzzsupport::writeScratch(path, data, size)) {
        return 0;
    }
    GK::clearCDCache();
    {
        Avata view;
        if (view.load(path)) {
            playEverything(view);
        }
    }
    if (GK::ObjectCD* tree = GK::loadCDFile(path.c_str(), 0)) {
        GK::TMD::Describe describe;
        describe.loadFromCD(tree);
        GK::freeCD(tree);
        Avata view;
        if (describe.getRoot() != nullptr && view.loadTMD(describe.getRoot())) {
            playEverything(view);
        }
    }
    GK::clearCDCache();
    purgeAnimationCaches();
    ge::GEPoolManager::sharedPoolManager()->pop();
    return 0;
}
