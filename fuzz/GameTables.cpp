// Fuzz entry: the bytes as each of the game's start-up tables in turn, read the way Game::onInit
// reads them (through the file access): the configuration, the language file, the experience, the
// population-cost and the level-up tables, and a sound list; then lookups in what was read.

#include "ObjectCD.h"
#include "RequiredValues.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "app/Sound.h"
#include "base/GEAutoreleasePool.h"
#include "buildings/BuildMgr.h"
#include "data/Experience.h"
#include "data/UnitUpgradeCost.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzsupport::scratchPath("gametables", ".slot");
    if (!fuzzsupport::writeScratch(path, data, size)) {
        return 0;
    }
    GK::clearCDCache();
    if (GK::OwnedCD root{GK::loadCDFile(path.c_str(), 0)}) {
        GameSettings settings;
        std::string failure;
        settings.load(*root, failure);
    }
    LanguageText::getInstance()->load("English", path);
    LanguageText::getInstance()->getText(0);

    Experience::getInstance()->init(path);
    Experience::getInstance()->getExp("archer", 1);
    UnitUpgradeCost::getInstance()->init(path);
    UnitUpgradeCost::getInstance()->getCost("build_arrow", 1);
    BuildMgr::getInstance()->loadcfg(path);
    for (int level = -1; level < 260; ++level) {
        BuildMgr::getInstance()->getNextLevelFile("build_arrow", level, level % 2 == 0);
    }

    SoundSlot slot;
    slot.init(path);
    slot.randomSound();
    GK::clearCDCache();
    ge::GEPoolManager::sharedPoolManager()->pop();
    return 0;
}
