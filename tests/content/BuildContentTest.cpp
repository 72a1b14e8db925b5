// The buildings as built: every building description loads through the game's loader with its bar,
// its damage overlays hidden and its menu path; the level-up table names files whose level matches
// their place; the clocks and finish effects load.
#include "BattleFixture.h"

#include "Object.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "app/GameSettings.h"
#include "battle/Battlefield.h"
#include "buildings/Build.h"
#include "buildings/BuildClock.h"
#include "buildings/BuildMgr.h"
#include "nodes/GEScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class BuildContentTest : public contenttest::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        gameSettings().image_paths[BUILD_PRODUCE_FARMER_POINT] = "ui/build/farmer_point.png";
        gameSettings().image_paths[BUILD_PRODUCE_FARMER_GRAY_POINT] = "ui/build/farmer_gray_point.png";
        gameSettings().image_paths[BATTLEFIELD_BLUE_BALL] = "ui/battlefield/blue_ball.png";
    }
};

TEST_F(BuildContentTest, EveryBuildingLoadsWithItsBarOverlaysAndRole) {
    Battlefield* field = addBattlefield(harness::BattleStage::kLaidOut);
    struct Case {
        const char* file;
        bool stronghold;
        bool produces;
        bool gold;
        bool door;
    } cases[] = {
        {"build/stronghold.cfg", true, false, false, false}, {"build/barracks_0.cfg", false, true, false, true},
        {"build/barracks_1.cfg", false, true, false, true},  {"build/barracks_2.cfg", false, true, false, true},
        {"build/barracks_3.cfg", false, true, false, true},  {"build/barracks_3_s.cfg", false, true, false, true},
        {"build/gold_mine.cfg", false, false, true, false},  {"build/stone_quarry.cfg", false, false, false, false},
        {"build/archery_0.cfg", false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<Build> building(c.stronghold ? new Stronghold() : new Build());
        ASSERT_TRUE(building->init(c.file));
        EXPECT_EQ(building->isProduceBuild(), c.produces);
        EXPECT_EQ(building->isGoldBuild(), c.gold);
        EXPECT_EQ(building->getDoorObjectId() != -1, c.door);
        EXPECT_GT(building->getLifeMax(), 0);
        EXPECT_FALSE(building->getMenuFile().empty());
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(building->getBrokenOverlay(i)->isVisible()) << "broken_" << i + 1 << " waits for damage";
        }
        EXPECT_FALSE(building->getWaveSmoke()->isVisible());
        EXPECT_FALSE(building->getExplodeSmoke()->isVisible());
        if (c.produces) {
            EXPECT_GT(building->getMaxPopulation(), 0);
            EXPECT_LE(building->getDefaultPopulation(), building->getMaxPopulation());
            EXPECT_NE(building->getBloodBar().getPips(), nullptr);
        }
    }
    const std::unique_ptr<Build> quarry(new Build());
    ASSERT_TRUE(quarry->init("build/stone_quarry.cfg"));
    EXPECT_GT(quarry->getRedStoneAmount(), 0) << "the quarry pays red stone";
    EXPECT_EQ(quarry->getBuildType(), "build_red") << "the type its site menu button is named after";
    const std::unique_ptr<Build> archery(new Build());
    ASSERT_TRUE(archery->init("build/archery_0.cfg"));
    EXPECT_EQ(archery->getBuildType(), "build_arrow");
    EXPECT_EQ(archery->getUnitFile(), "farmer/militia_archer.tmd");
    const std::unique_ptr<Build> mine(new Build());
    ASSERT_TRUE(mine->init("build/gold_mine.cfg"));
    EXPECT_GT(mine->getGoldAmount(), 0);

    // Each file of the level-up table describes the level its key gives it.
    ASSERT_TRUE(BuildMgr::getInstance()->loadcfg("build/levelup.build"));
    const BuildMgr::LevelupEntry* row = BuildMgr::getInstance()->findEntry("build_warrior");
    ASSERT_NE(row, nullptr);
    for (int level = 0; level < row->normalLevelCount + row->specialLevelCount; ++level) {
        for (bool special : {false, true}) {
            const std::string next = BuildMgr::getInstance()->getNextLevelFile("build_warrior", level, special);
            const std::unique_ptr<Build> upgraded(new Build());
            ASSERT_TRUE(upgraded->init(next)) << next;
            EXPECT_EQ(upgraded->getLevel(), level + 1) << next;
        }
    }
    scene->removeChild(field, true);
}

TEST_F(BuildContentTest, TheClocksAndFinishEffectsLoad) {
    for (const char* picture : {BuildUpgradeClock::kStencil, BuildUpgradePopulationClock::kStencil,
                                RepairBuildClock::kStencil, BuildClock::kClockPicture}) {
        EXPECT_NE(GK::createCoreSprite(picture), nullptr) << picture;
    }
    for (const char* effect : {Build::kUpgradeFinishedEffect, Build::kRepairFinishedEffect}) {
        EXPECT_NE(GK::createObjectFromFile(effect, 0), nullptr) << effect;
    }
}

} // namespace
