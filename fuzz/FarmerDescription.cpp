// Fuzz entry: the bytes as a unit description (CD text made into a description tree) loaded by a unit
// of each camp on a battlefield of its own, and as a hero description; a unit that loads is hit,
// stepped and killed, so that what it read drives its damage, threat, loot and corpse; a hero that
// loads is brought through its levels and skills. Views are textures, so the entry draws into a
// small offscreen window of its own.

#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "battle/Battlefield.h"
#include "units/Farmer.h"
#include "units/Hero.h"

#include "BattleHarness.h"
#include "FuzzSupport.h"
#include "OffscreenContext.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    harness::openOffscreenContext();
    static const std::string path = fuzzsupport::scratchPath("farmer", ".cfg");
    if (!fuzzsupport::writeScratch(path, data, size)) {
        return 0;
    }
    GK::clearCDCache();
    GK::ObjectCD* tree = GK::loadCDFile(path.c_str(), 0);
    if (tree != nullptr) {
        GK::TMD::Describe describe;
        describe.loadFromCD(tree);
        GK::freeCD(tree);
        harness::HeldBattle field(harness::BattleStage::kLaidOut);
        for (int camp = 0; camp < 3; ++camp) {
            auto* unit = new Farmer(camp);
            if (describe.getRoot() == nullptr || !unit->loadTMD(describe.getRoot())) {
                delete unit;
                continue;
            }
            field->addObject(unit);
            auto* enemy = new Farmer(camp == 1 ? 0 : 1);
            field->addObject(enemy);
            unit->onHit(enemy, 7);
            field->update(0.5f);
            unit->onHit(enemy, 1 << 20);
            unit->onHit(nullptr, 3);
            for (int frame = 0; frame < 8; ++frame) {
                field->update(0.5f);
            }
        }
        // The same bytes as a hero, brought up through every level.
        auto* hero = new Hero();
        if (describe.getRoot() != nullptr && hero->loadTMD(describe.getRoot())) {
            field->addObject(hero);
            field->setHeroId(hero->getId());
            for (int level = 1; level <= Hero::kMaxLevel; ++level) {
                hero->levelUp(level);
                hero->useSkill(level % 4);
                hero->fireSkill(-1);
            }
            hero->onHit(nullptr, 1 << 20);
            field->update(0.5f);
        } else {
            delete hero;
        }
    }
    harness::emptyAssetCaches();
    return 0;
}
