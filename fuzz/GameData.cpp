// Fuzz target: the bytes as the game's data tables ("cfg/game.data") and as its campaign map
// ("cfg/map.data"), read the way the start-up reads them; then lookups and the progress rules over
// whatever was read.

#include "FuzzSupport.h"
#include "ObjectCD.h"
#include "base/GEAutoreleasePool.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Loads one scratch file twice into the shared GameLib, first as tables and then as the map, and
// queries it after each load. The player is reset in between, so the progress rules start from the
// same state for each input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string home = fuzzsupport::scratchFolder() + "home/";
    setenv("VEXHOLD_HOME", home.c_str(), 1);
    const std::string path = fuzzsupport::writeScratchFile("tables.data", data, size);
    GK::clearCDCache();
    GameLib* lib = GameLib::getInstance();
    lib->init(path);
    // Ids run -1, 7, 15 up to 127. The remainder keeps the sign, so id % 8 is -1 for the first and
    // 7 for the others.
    for (int id = -1; id <= 127; id += 8) {
        lib->findHero(id);
        lib->findTrap(id);
        lib->findGallery(id);
        lib->getHeroAt(id);
        lib->findAchievementByCategory(id % 8);
        lib->getAttrIconPath(id % 8);
    }
    for (const AchievementInfo& achievement : lib->getAchievements()) {
        // Achievements kept by init() must have an index in 0..255 and a varId in 0..63, whatever
        // the input held.
        if (achievement.index < 0 || achievement.index > 255 || achievement.varId < 0 || achievement.varId > 63) {
            __builtin_trap();
        }
    }

    GK::clearCDCache();
    lib->initMap(path);
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setSlot(1);
    player->reset();
    for (int gate = -1; gate <= 72; gate += 3) {
        lib->getGateName(gate);
        lib->isGateUnlocked(gate);
        lib->isSubGateUnlocked(gate, 0);
        lib->isSubGateCleared(gate, 1, 2);
        // The last three calls take no gate argument, so the position is set on the library before
        // them, out-of-range gates such as -1 included.
        lib->currentGate = gate;
        lib->currentSubGate = 0;
        lib->getCurrentLevelFile();
        lib->flagNewProgress();
        lib->advanceProgress();
    }
    GK::clearCDCache();
    ge::GEPoolManager::sharedPoolManager()->pop();
    return 0;
}
