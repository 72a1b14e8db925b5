// Fuzz entry: the bytes as a weapon description in both of its forms, loaded the way the fighting
// objects load them: the description tree made from the CD text as a weapon slot (its items, weapons,
// bullets and buffs), and the CD text as a weapon file; then every weapon is preloaded and fired at
// nothing, and one roll is made. Arrow sheets are textures, so the entry draws into a small offscreen
// window of its own.

#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "base/GEAutoreleasePool.h"
#include "weapons/WeaponLauncher.h"

#include "FuzzSupport.h"
#include "OffscreenContext.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

void exercise(Weapon& weapon) {
    weapon.preloadResources();
    weapon.attack(-1);
    weapon.isCoolingDown();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    harness::openOffscreenContext();
    static const std::string path = fuzzsupport::scratchPath("weapon", ".cfg");
    if (!fuzzsupport::writeScratch(path, data, size)) {
        return 0;
    }
    GK::clearCDCache();
    if (GK::ObjectCD* tree = GK::loadCDFile(path.c_str(), 0)) {
        GK::TMD::Describe describe;
        describe.loadFromCD(tree);
        GK::freeCD(tree);
        WeaponSlot slot;
        if (describe.getRoot() != nullptr && slot.loadTMD(describe.getRoot())) {
            for (const WeaponSlot::SlotEntry& entry : slot.getEntries()) {
                exercise(*entry.weapon);
            }
            slot.selectWeapon(1, 0);
        }
    }
    {
        WeaponLauncher weapon(0);
        if (weapon.load(path)) {
            exercise(weapon);
        }
    }
    GK::clearCDCache();
    ge::GEPoolManager::sharedPoolManager()->pop();
    return 0;
}
