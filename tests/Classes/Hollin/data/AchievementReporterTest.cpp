// The progress the game centre is told: per level of a category the watched counter as a percentage
// of the level's target, short of complete until the save record holds the level granted, under
// identifiers numbered from 1, and what the service keeps of it.
#include "data/AchievementReporter.h"

#include "GameCenter.h"
#include "GameTestData.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "RecordArrangement.h"
#include "TestSupport.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using gametest::CDText;

class AchievementReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        data.install();
        GameCenter::getInstance()->reset();
        PlayerInfo::getInstance()->setSlot(1);
        PlayerInfo::getInstance()->reset();
    }
    void TearDown() override {
        GK::clearCDCache();
        GameCenter::getInstance()->reset();
    }
    static CDText level(const std::string& category, int level, int request) {
        CDText record = gametest::achievementRecord(category, kCounterHeroKills, request);
        record.set("level", std::to_string(level));
        return record;
    }
    void loadTable(const std::vector<CDText>& records) {
        data.writeEncoded("cfg/game.data", CDText{"Data", {}, records}.str());
        GK::clearCDCache();
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
    }

    testsupport::TempDir home;
    gametest::GameDataFolder data;
};

TEST_F(AchievementReporterTest, EachLevelIsReportedAsAPercentOfItsTargetAndTheServiceKeepsTheBest) {
    ASSERT_NO_FATAL_FAILURE(loadTable({level("1", 1, 100), level("1", 2, 200), level("1", 3, 300), level("2", 1, 0)}));
    const struct {
        int counter;
        std::vector<std::string> sent;
    } steps[] = {
        {30,
         {"submitAchievement com.KLV.Vexhold.Kill1 30", "submitAchievement com.KLV.Vexhold.Kill2 15",
          "submitAchievement com.KLV.Vexhold.Kill3 10"}},
        {40,
         {"submitAchievement com.KLV.Vexhold.Kill1 40", "submitAchievement com.KLV.Vexhold.Kill2 20",
          "submitAchievement com.KLV.Vexhold.Kill3 13.3333"}},
        // Lower than what the service holds: nothing is sent.
        {20, {}},
        // Above the target, while the record has not granted the first level: short of complete.
        {150,
         {"submitAchievement com.KLV.Vexhold.Kill1 99", "submitAchievement com.KLV.Vexhold.Kill2 75",
          "submitAchievement com.KLV.Vexhold.Kill3 50"}},
        {200, {"submitAchievement com.KLV.Vexhold.Kill2 99", "submitAchievement com.KLV.Vexhold.Kill3 66.6667"}},
    };
    GameCenter* center = GameCenter::getInstance();
    size_t seen = 0;
    for (const auto& step : steps) {
        Achievement::setCounters(kCounterHeroKills, 1, step.counter);
        AchievementReporter::getInstance()->reportProgress(1);
        const std::vector<std::string> journal = center->getJournal();
        EXPECT_EQ(std::vector<std::string>(journal.begin() + static_cast<long>(seen), journal.end()), step.sent)
            << "counter " << step.counter;
        seen = journal.size();
    }
    // Granted in the record: complete, whatever the counter says; a complete level takes no more reports.
    PlayerInfo::getInstance()->markAchievementReached(0);
    PlayerInfo::getInstance()->markAchievementReached(1);
    Achievement::setCounters(kCounterHeroKills, 1, 5);
    for (int pass = 0; pass < 2; ++pass) {
        AchievementReporter::getInstance()->reportProgress(1);
    }
    EXPECT_EQ(
        std::vector<std::string>(center->getJournal().begin() + static_cast<long>(seen), center->getJournal().end()),
        (std::vector<std::string>{"submitAchievement com.KLV.Vexhold.Kill1 100",
                                  "submitAchievement com.KLV.Vexhold.Kill2 100"}));
    seen = center->getJournal().size();
    EXPECT_FLOAT_EQ(center->getPercent("com.KLV.Vexhold.Kill1"), 100.0f);
    EXPECT_NEAR(center->getPercent("com.KLV.Vexhold.Kill3"), 200.0f / 3.0f, 1e-3f);

    // A level without a target has no percentage: skipped, and said so.
    gktest::LogCapture log;
    AchievementReporter::getInstance()->reportProgress(2);
    EXPECT_EQ(center->getJournal().size(), seen);
    EXPECT_EQ(log.countContaining("ERR", "has no target"), 1u) << log.all();
    AchievementReporter::getInstance()->reportProgress(9);
    EXPECT_EQ(center->getJournal().size(), seen) << "a category without levels reports nothing";
}

// A save record made elsewhere (another process, a save from before) tells the service everything it
// holds in one pass over every category: its granted levels complete, the others their share.
TEST_F(AchievementReporterTest, ReportingEverythingTellsTheServiceWhatTheRecordHolds) {
    CDText stars = gametest::achievementRecord("2", kCounterStarsAllTime, 10);
    stars.set("level", "1");
    ASSERT_NO_FATAL_FAILURE(loadTable({level("1", 1, 100), level("1", 2, 200), stars}));
    {
        testsupport::RecordArrangement arranged(PlayerInfo::getInstance());
        arranged->achievementReached[1] = 1;
        arranged->achievementCounters[kCounterHeroKills] = 50;
        arranged->achievementCounters[kCounterStarsAllTime] = 4;
    }
    GameCenter::getInstance()->reset();
    AchievementReporter::getInstance()->reportAll();
    EXPECT_EQ(GameCenter::getInstance()->getJournal(),
              (std::vector<std::string>{"submitAchievement com.KLV.Vexhold.Kill1 50",
                                        "submitAchievement com.KLV.Vexhold.Kill2 100",
                                        "submitAchievement com.KLV.Vexhold.Star1 40"}));
}

} // namespace
