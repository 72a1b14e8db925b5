// The shipped "cfg/game.data" and "cfg/map.data" in the built data folder load as the game reads them
// at start-up and hold what the first levels rely on.
#include "AssetCodec.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "Substitution.h"
#include "base/GEFileUtils.h"
#include "data/AchievementCounters.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

// Loads both tables into the shared GameLib through the decoding hook, then checks the records
// that a new game and its first levels look up.
TEST(GameTablesContent, TheShippedTablesLoadWithoutAnError) {
    GK::initSubstitutionTable(GK::getAssetSubstitutionTable());
    ge::GEFileUtils* files = ge::GEFileUtils::sharedFileUtils();
    files->setResourceRoot(VEXHOLD_DATA_DIR);
    files->setFileDataHook(GK::decodeAssetData);
    // Capturing starts before the loads, so an error logged by either one is counted below and
    // printed when a check fails.
    gktest::LogCapture log;
    GameLib* lib = GameLib::getInstance();
    ASSERT_TRUE(lib->init("cfg/game.data")) << log.all();
    ASSERT_TRUE(lib->initMap("cfg/map.data")) << log.all();
    EXPECT_EQ(log.count("ERR"), 0u) << log.all();

    EXPECT_EQ(lib->getHeroCount(), 6) << "three heroes to start with and three more to buy";
    ASSERT_NE(lib->findHero(0), nullptr) << "a new game owns hero 0";
    // Indexed by lock + 1: a lock of -1 counts in locks[0], 0 in locks[1] and 1 in locks[2]. The
    // two range asserts end the test before a lock outside -1..1 could index past the array.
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
    // The selection and the difficulty live in the shared GameLib, so both are set here before the
    // level file is asked for.
    lib->resetSelection();
    lib->difficulty = 0;
    EXPECT_EQ(lib->getCurrentLevelFile(), "gate/campaign/1-1.level");
    // An assert, because the next line dereferences the sub gate looked up for this same gate.
    ASSERT_TRUE(lib->isOptionalGate(70));
    EXPECT_EQ(lib->getSubGate(70, 0)->levelFiles[2], "gate/campaign/quarry.level");
}

TEST(GameTablesContent, EachAchievementStandsInACategoryItsNameFitsAndKeepsItsGameCentreIdentifier) {
    GK::initSubstitutionTable(GK::getAssetSubstitutionTable());
    ge::GEFileUtils* files = ge::GEFileUtils::sharedFileUtils();
    files->setResourceRoot(VEXHOLD_DATA_DIR);
    files->setFileDataHook(GK::decodeAssetData);
    GameLib* lib = GameLib::getInstance();
    // Loads the table itself, so the case does not depend on another test having run first.
    ASSERT_TRUE(lib->init("cfg/game.data"));
    // What each category's name (texts 20121-20126) says its levels count.
    const std::map<std::string, std::set<int>> fits = {
        {"1", {kCounterHeroKills, kCounterUnitKills, kCounterTowerKills, kCounterUnitDeaths, kCounterBuildingsLost}},
        {"2", {kCounterStarsAllTime}},
        {"3", {kCounterHeroesOwned, kCounterHeroDeaths}},
        {"4", {kCounterScripted}},
        {"5", {kCounterTowersPlaced}},
        {"6", {kCounterTowersBought, kCounterCrystalsBought}},
    };
    std::set<std::string> identifiers;
    for (const AchievementInfo& record : lib->getAchievements()) {
        SCOPED_TRACE(record.name);
        // An unknown category must stop the test here, since fits.at() below would throw for it.
        ASSERT_EQ(fits.count(record.category), 1u) << record.category;
        EXPECT_EQ(fits.at(record.category).count(record.varId), 1u)
            << "counter " << record.varId << " in category " << record.category;
        identifiers.insert(record.reportId);
    }
    // The identifiers the game centre knows the levels by, whatever category shows them now.
    std::set<std::string> known;
    // Each pair gives a name and how many numbered levels it has: Kill with 4 yields endings Kill1
    // to Kill4, and the six groups make 16 identifiers.
    const std::pair<const char*, int> groups[] = {{"Kill", 4}, {"Star", 4},    {"Hero", 3},
                                                  {"Seal", 2}, {"Defense", 2}, {"HasDefense", 1}};
    for (const auto& [group, count] : groups) {
        for (int n = 1; n <= count; ++n) {
            known.insert(std::string("com.KLV.Vexhold.") + group + std::to_string(n));
        }
    }
    // Equality checks both directions: an identifier missing from the table fails, and so does one
    // not listed above.
    EXPECT_EQ(identifiers, known);
}
