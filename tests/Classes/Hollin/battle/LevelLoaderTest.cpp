// The level loader of a battlefield: the level's file name from its path, the failure panel of the
// arena and of the campaign with the counters a level clears, and a cleared level that drops its parts
// but keeps where it came from, so that the reload finds it.
#include "battle/LevelLoader.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "GameTestData.h"
#include "LevelTestData.h"
#include "Object.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "world/BlockGrid.h"
#include "battle/MissionEnd.h"
#include "data/AchievementCounters.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "script/Gate.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using battletest::HeldBattlefield;

class LevelLoaderTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        leveltest::writeLevelParts(
            [this](const std::string& path, const std::string& bytes) { root.write(path, bytes); }, "t");
        root.write(LevelLoader::kArenaFailurePanelFile,
                   leveltest::compileTMD("<begin=Root>\nname=arena_over\n<end>\n"));
        root.write("cfg/game.data", gametest::defaultGameData().str());
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
    }
    void TearDown() override {
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    battletest::ResourceRoot root;
};

TEST(LevelLoaderPaths, TheLevelFileIsThePartAfterTheLastSlash) {
    struct Case {
        const char* path;
        const char* file;
    } cases[] = {{"gate/campaign/1-1.level", "1-1.level"}, {"1-1.level", "1-1.level"}, {"gate/", ""}, {"", ""}};
    HeldBattlefield field;
    LevelLoader& loader = field->getLevelLoader();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        loader.setLevelPaths(c.path, "gate/next.level", 12.0f, 34.0f);
        EXPECT_EQ(loader.getLevelPath(), c.path);
        EXPECT_EQ(loader.getLevelFileName(), c.file);
        EXPECT_EQ(loader.getKeys().next, "gate/next.level");
        EXPECT_FLOAT_EQ(loader.getKeys().nextMapX, 12.0f);
        EXPECT_FLOAT_EQ(loader.getKeys().nextMapY, 34.0f);
    }
    ge::GEPoolManager::sharedPoolManager()->pop();
    ge::GEDirector::sharedDirector()->purgeDirector();
}

TEST_F(LevelLoaderTest, AnArenaLevelFailsOnTheArenasPanelAndACampaignLevelOnThePlainOne) {
    struct Case {
        bool arena;
        const char* file;
        const char* panel;
    } cases[] = {{true, LevelLoader::kArenaFailurePanelFile, "arena_over"},
                 {false, LevelLoader::kFailurePanelFile, "over"},
                 {true, LevelLoader::kArenaFailurePanelFile, "arena_over"}};
    HeldBattlefield field;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arena ? "arena" : "campaign");
        gametest::CDText level = leveltest::levelFile("t");
        level.set("arena_model", c.arena ? "true" : "false");
        // Clearing sets the counters to zero, whatever they held (negating the least int is undefined).
        PlayerRecord record = PlayerInfo::getInstance()->record();
        record.achievementCounters[kCounterArenaScore] = INT32_MIN;
        record.achievementCounters[kCounterTowerScore] = INT32_MIN;
        record.achievementCounters[kCounterHeroKills] = 6;
        testsupport::restoreRecord(record);
        const int32_t* counters = PlayerInfo::getInstance()->record().achievementCounters;
        ASSERT_TRUE(field->loadLevel(root.write("gate/campaign/t.level", level.str())));
        GK::clearCDCache();
        EXPECT_EQ(counters[kCounterTowerScore], 0);
        EXPECT_EQ(counters[kCounterLevelHeroKills], 6) << "the level's kills start as the all-time ones";
        EXPECT_EQ(counters[kCounterArenaScore], c.arena ? 0 : INT32_MIN) << "cleared by an arena level only";
        EXPECT_EQ(field->getLevelLoader().getFailurePanelFile(), c.file);
        ASSERT_NE(field->getMissionEnd().getFailurePanel(), nullptr);
        EXPECT_EQ(field->getMissionEnd().getFailurePanel()->getName(), c.panel);
    }
}

TEST_F(LevelLoaderTest, AClearedLevelDropsItsPartsButKeepsWhereItCameFromForTheReload) {
    HeldBattlefield field;
    const std::string path = root.write("gate/campaign/t.level", leveltest::levelFile("t").str());
    ASSERT_TRUE(field->loadLevel(path));
    LevelLoader& loader = field->getLevelLoader();
    ASSERT_NE(loader.getGate(), nullptr);
    ASSERT_NE(loader.getBlockGrid(), nullptr);
    ASSERT_NE(loader.getBackgroundPicture(), nullptr);

    field->clear();
    EXPECT_EQ(loader.getGate(), nullptr);
    EXPECT_EQ(loader.getBlockGrid(), nullptr);
    EXPECT_EQ(loader.getBackgroundPicture(), nullptr);
    EXPECT_EQ(loader.getLevelPath(), path);
    EXPECT_EQ(loader.getKeys().name, "t");
    EXPECT_EQ(loader.getSettings().goldGrowUnit, 10) << "the settings stay until the next load";

    field->reloadLevel();
    EXPECT_NE(loader.getGate(), nullptr);
    EXPECT_NE(loader.getBlockGrid(), nullptr);
    EXPECT_NE(field->getHero(), nullptr);
    EXPECT_EQ(loader.getLevelFileName(), "t.level");
}

} // namespace
