// The shipped "cfg/game.data" and "cfg/map.data" in the built data folder load as the game reads them
// at start-up and hold what the first levels rely on.
#include "AssetCodec.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "Substitution.h"
#include "base/GEFileUtils.h"
#include "data/GameLib.h"

#include <gtest/gtest.h>

TEST(GameTablesContent, TheShippedTablesLoadWithoutAnError) {
    GK::initSubstitutionTable(GK::getAssetSubstitutionTable());
    ge::GEFileUtils* files = ge::GEFileUtils::sharedFileUtils();
    files->setResourceRoot(VEXHOLD_DATA_DIR);
    files->setFileDataHook(GK::decodeAssetData);
    gktest::LogCapture log;
    GameLib* lib = GameLib::getInstance();
    ASSERT_TRUE(lib->init("cfg/game.data")) << log.all();
    ASSERT_TRUE(lib->initMap("cfg/map.data")) << log.all();
    EXPECT_EQ(log.count("ERR"), 0u) << log.all();

    EXPECT_EQ(lib->getHeroCount(), 6) << "three heroes to start with and three more to buy";
    ASSERT_NE(lib->findHero(0), nullptr) << "a new game owns hero 0";
    int locks[3] = {0, 0, 0};
    for (const TrapInfo& tower : lib->getTraps()) {
        ASSERT_GE(tower.lock, -1);
        ASSERT_LE(tower.lock, 1);
        ++locks[tower.lock + 1];
    }
    EXPECT_TRUE(locks[0] && locks[1] && locks[2]) << "towers start locked, available and owned";
    for (int category = 1; category <= 6; ++category) {
        EXPECT_NE(lib->findAchievementByCategory(category), nullptr) << category;
    }
    ASSERT_EQ(lib->getGateCount(), 2);
    lib->resetSelection();
    lib->difficulty = 0;
    EXPECT_EQ(lib->getCurrentLevelFile(), "gate/campaign/1-1.level");
    ASSERT_TRUE(lib->isOptionalGate(70));
    EXPECT_EQ(lib->getSubGate(70, 0)->levelFiles[2], "gate/campaign/quarry.level");
}
