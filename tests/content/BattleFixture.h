#pragma once
// The fixture of the content tests that fight over the built data folder: a running scene, the engine
// reading the data folder as the game does, and the caches a battle fills emptied after each test.

#include "ContentTestSupport.h"

#include "../engine/nodes/SpriteTestSupport.h"
#include "BattleHarness.h"
#include "ObjectCD.h"
#include "app/GameSettings.h"
#include "app/RandomHelper.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "battle/LevelLoader.h"
#include "battle/UIEventSystem.h"
#include "buildings/BuildMgr.h"
#include "data/Experience.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/UnitUpgradeCost.h"
#include "hud/ArcMenu.h"
#include "script/Gate.h"
#include "world/GameObj.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace contenttest {

class BattleFixture : public spritetest::SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        access = std::make_unique<DataFolderAccess>();
        ArcMenu::registerMaker(); // as the game does at start-up
    }
    void TearDown() override {
        RandomHelper::setClock(nullptr);
        SpriteSceneTest::TearDown();
        harness::emptyAssetCaches();
        access.reset();
    }
    // The game's settings, tables and experience rows, as the game reads them at start-up.
    static ::testing::AssertionResult loadGameTables() {
        std::unique_ptr<GK::ObjectCD, void (*)(GK::ObjectCD*)> config(GK::loadCDFile("cfg/game.cfg", 0), GK::freeCD);
        std::string failure = "cfg/game.cfg cannot be read";
        if (config == nullptr || !gameSettings().load(*config, failure)) {
            return ::testing::AssertionFailure() << failure;
        }
        if (!GameLib::getInstance()->init("cfg/game.data")) {
            return ::testing::AssertionFailure() << "cfg/game.data";
        }
        if (!Experience::getInstance()->init("farmer/experience.cfg")) {
            return ::testing::AssertionFailure() << "farmer/experience.cfg";
        }
        return ::testing::AssertionSuccess();
    }
    // A new battlefield, the current one, on the scene (which owns it), brought to `stage`.
    Battlefield* addBattlefield(harness::BattleStage stage = harness::BattleStage::kBare) {
        return harness::addBattlefield(scene, stage);
    }

    // The game's tables, the default selection with hero 0 and level 1-1 loaded on a new bare
    // battlefield; null (the failure added) when the tables or the level do not load.
    Battlefield* loadFirstLevel() {
        const ::testing::AssertionResult tables = loadGameTables();
        if (!tables) {
            ADD_FAILURE() << tables.message();
            return nullptr;
        }
        GameLib::getInstance()->resetSelection();
        testsupport::arrange()->selectedHero = 0;
        Battlefield* field = addBattlefield();
        if (!field->loadLevel("gate/campaign/1-1.level")) {
            ADD_FAILURE() << "gate/campaign/1-1.level does not load";
            return nullptr;
        }
        return field;
    }

    std::unique_ptr<DataFolderAccess> access;
};

// A battle fixture whose director runs on a clock of its own, so a battle steps the same on every run.
class SteppedBattleFixture : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        director->setClock([this] {
            ge::GETimeValue value;
            value.seconds = static_cast<long>(std::floor(now));
            value.microseconds = std::lround((now - std::floor(now)) * 1e6);
            return value;
        });
    }
    // What a campaign level played here needs, as the game has it at a battle: the game's tables, the
    // upgrade costs and building levels, the event systems, and the default selection with hero 0.
    ::testing::AssertionResult prepareCampaignPlay() {
        const ::testing::AssertionResult tables = loadGameTables();
        if (!tables) {
            return tables;
        }
        if (!UnitUpgradeCost::getInstance()->init("build/build_uint_upgrade_cost.cfg")) {
            return ::testing::AssertionFailure() << "build/build_uint_upgrade_cost.cfg";
        }
        if (!BuildMgr::getInstance()->loadcfg("build/levelup.build")) {
            return ::testing::AssertionFailure() << "build/levelup.build";
        }
        registerGameEventSystems();
        GameLib::getInstance()->resetSelection();
        testsupport::arrange()->selectedHero = 0;
        return ::testing::AssertionSuccess();
    }
    // Level 1-1's battle running on a new battlefield with its script stopped and nothing the level
    // placed left on the field but, with `keepHero`, the hero: a field as the battle has it for the units
    // a test places, the same on every run (the weather's re-seed clock fixed). Null when the level does
    // not load.
    Battlefield* openEmptiedFirstLevel(bool keepHero) {
        RandomHelper::setClock([] { return std::time_t(21); });
        Battlefield* field = addBattlefield();
        if (!field->loadLevel("gate/campaign/1-1.level")) {
            return nullptr;
        }
        clearField(field, keepHero ? GameObjManager::getInstance()->find(field->getHeroId()) : nullptr);
        field->getLevelLoader().getGate()->setStopped(true);
        field->start();
        step();
        return field;
    }
    // Takes every object off the field but `kept` (none when null).
    static void clearField(Battlefield* field, const GameObj* kept = nullptr) {
        std::vector<GameObj*> placed;
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            if (object != kept) {
                placed.push_back(object);
            }
        }
        for (GameObj* object : placed) {
            field->removeObject(object, true, true);
        }
    }
    // One frame of the main loop, a thirtieth of a second after the last, drawn confined (a pixel read
    // draws it again in full).
    void step() {
        now += 1.0 / 30.0;
        testsupport::drawConfined([this] { drawFrame(); });
    }
    double now = 0.0;
};

} // namespace contenttest
