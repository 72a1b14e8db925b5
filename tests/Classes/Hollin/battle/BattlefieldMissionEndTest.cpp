// The end of a battle: statistics, score, stars, crystal reward and best stars of a completion; the
// failure in and out of the arena; the pause and the video recording; the star effect; the video-share
// texts; and, on loaded levels, the reload's report and the early call of the next wave.
#include "battle/Battlefield.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"

#include "DirectorFixture.h"
#include "AnalyticsService.h"
#include "BattlefieldTestSupport.h"
#include "GameTestData.h"
#include "LevelTestData.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "VideoRecorder.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "base/GEAutoreleasePool.h"
#include "data/Achievement.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "nodes/GEDirector.h"
#include "online/DataInterface.h"
#include "NetPacket.h"
#include "online/ServerBase.h"
#include "script/Campaign.h"
#include "script/Gate.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using gametest::CDText;
using Journal = std::vector<std::string>;

int counter(int index) {
    return Achievement::getCounter(index);
}

// Achievement offers only adding, so the difference is added: going from 7 to 3 adds -4. The flag
// lets a counter stand below zero, which the arena test needs for its score of -5.
void setCounter(int index, int value) {
    Achievement::addCounter(index, value - counter(index), kCounterKeepNegative);
}

// A slot of its own, gate 1 (two levels) whose first level rewards 20 crystals on normal.
class MissionEndTest : public testing::Test {
protected:
    // The home folder is set before any player data is touched, so that records are written to the
    // temporary folder. The player, the library and the settings are shared by all tests, so each
    // value a test relies on is set again here. The journal is cleared last, to hold only events
    // of the test itself.
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        data.install();
        player->setSlot(1);
        player->reset();
        arrange(player)->crystals = 30;
        lib->resetSelection();
        setReward(20);
        // While this flag is false the ratio has no effect. The reward test relies on it: an
        // unflagged ratio of 0 still pays the full 20 crystals.
        gameSettings().gate_reward_crystal_ratio_is_valid = false;
        gameSettings().gate_reward_crystal_ratio = 1.0f;
        DataInterface::createInstance(1);
        AnalyticsService::first()->clearJournal();
    }
    void TearDown() override {
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    // Rewrites the map with a new reward for its first level and reads it again. The cache must be
    // cleared in between, or the map could come from the earlier text. A failed ASSERT here leaves
    // only this helper, not the test that called it.
    void setReward(int normal) {
        CDText gate = gametest::gateRecord(1, 2);
        gate.children[0].set("normal_reward_crystals", std::to_string(normal));
        data.writeEncoded("cfg/map.data", CDText{"Map", {}, {gate}}.str());
        GK::clearCDCache();
        ASSERT_TRUE(lib->initMap("cfg/map.data"));
    }

    testsupport::TempDir home;
    gametest::GameDataFolder data;
    PlayerInfo* player = PlayerInfo::getInstance();
    GameLib* lib = GameLib::getInstance();
};

TEST_F(MissionEndTest, StarsFollowTheScoreThresholdsAndTheScoreAddsUp) {
    // The cases sit on and just below the thresholds: 3000 gives 3 stars and 2999 gives 2. Below
    // 2000 a win still earns one star, even with a score of 0.
    const struct Case {
        int score;
        int stars;
    } cases[] = {{6000, 5}, {5000, 5}, {4999, 4}, {4000, 4}, {3000, 3}, {2999, 2}, {2000, 2}, {1999, 1}, {0, 1}};
    // The counter starts from 0 after the player's reset and grows with every win, also when the
    // same level is won again: 6000, then 11000, then 15999.
    int total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        battletest::winLevel(c.score);
        total += c.score;
        EXPECT_EQ(counter(kCounterLevelStars), c.stars);
        EXPECT_EQ(counter(kCounterLevelScore), c.score);
        EXPECT_EQ(counter(kCounterScoreAllTime), total) << "the all-time score";
    }
}

// A level that gives no crystals (none configured, or a ratio of 0) gives none at its victory either,
// as its gate dialog shows.
TEST_F(MissionEndTest, TheCrystalRewardScalesWithStarsAndTheRatioAndIsNeverBelowOneWhereTheLevelGivesAny) {
    // The reward is multiplied by the stars over 5 and by the ratio if that is valid. So 20 with 3
    // stars gives 12, and 20 with 4 stars and 1.5 gives 24. A reward of 3 with one star would be
    // 0.6 and is raised to 1, but a reward or valid ratio of 0 stays 0.
    const struct Case {
        int reward;
        bool ratioValid;
        float ratio;
        int score;
        int crystals;
    } cases[] = {
        {20, false, 0.0f, 3000, 12}, {20, false, 0.0f, 0, 4},    {3, false, 0.0f, 0, 1},    {20, false, 0.0f, 5000, 20},
        {0, false, 0.0f, 5000, 0},   {20, true, 0.5f, 5000, 10}, {20, true, 0.0f, 5000, 0}, {20, true, 1.5f, 4000, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reward " << c.reward << " ratio " << c.ratioValid << "/" << c.ratio
                                        << " score " << c.score);
        setReward(c.reward);
        gameSettings().gate_reward_crystal_ratio_is_valid = c.ratioValid;
        gameSettings().gate_reward_crystal_ratio = c.ratio;
        arrange(player)->crystals = 30;
        // The record on disk is set to 30 crystals too. The load further down can then show the
        // higher amount only if the win itself was saved.
        ASSERT_TRUE(testsupport::writeRecord(player));
        EXPECT_EQ(battletest::winLevel(c.score), c.crystals);
        EXPECT_EQ(player->getCrystals(), 30 + c.crystals);
        // The amount in memory is wiped before loading, so the value compared next comes from the
        // file and not from the win's change in memory.
        arrange(player)->crystals = 0;
        ASSERT_TRUE(player->loadPlayerInfo());
        EXPECT_EQ(player->getCrystals(), 30 + c.crystals) << "saved at once";
    }
}

TEST_F(MissionEndTest, TheLevelStatisticsAreWhatTheLevelAddedAndScoresNeverGoBelowZero) {
    // The five running counters start at 100 to 104. If the level's statistics were read from the
    // totals instead of the difference since the start, the checks would see 112 in place of 12.
    for (int i = 0; i < 5; ++i) {
        setCounter(i, 100 + i);
    }
    battletest::HeldBattlefield field;
    LevelSettings s = battletest::scoring();
    s.enemyScore = 10;
    s.levelTotalHeroScore = 500;
    s.heroDeadScore = 200;
    s.levelTotalFarmerScore = 400;
    s.farmerDeadScore = 20;
    s.levelTotalTowerScore = 999; // takes no part
    s.towerDeadScore = 999;
    field->getLevelLoader().setSettings(s);
    // This marks the counters' values at the start of the level, so it has to come after the
    // seeding above and before the gains below.
    battletest::startLevelStatistics();
    // The level: the hero kills 12, units 5, towers 7; the hero dies 3 times, units 2 times; 35 red
    // stone goes into towers.
    const int gained[5] = {12, 5, 7, 3, 2};
    for (int i = 0; i < 5; ++i) {
        Achievement::addCounter(i, gained[i], kCounterKeepNegative);
    }
    setCounter(kCounterLevelRedStoneSpent, 35);
    // The completion works out the scores: 12, 5 and 7 kills at 10 points give 120, 50 and 70.
    // Units keep 400 - 20 x 2 = 360, and the hero's survival stops at 0. With 35 for the towers
    // the sum is 635.
    field->missionCompleted();

    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(counter(kCounterLevelFirst + i), gained[i]) << "counter " << kCounterLevelFirst + i;
    }
    EXPECT_EQ(counter(kCounterHeroKillScore), 120);
    EXPECT_EQ(counter(kCounterUnitKillScore), 50);
    EXPECT_EQ(counter(kCounterTowerKillScore), 70);
    EXPECT_EQ(counter(kCounterHeroSurvivalScore), 0) << "500 - 200 x 3 is not -100";
    EXPECT_EQ(counter(kCounterUnitSurvivalScore), 360);
    // The tower score is the red stone spent. The two settings of 999 would give another number if
    // they were used.
    EXPECT_EQ(counter(kCounterTowerScore), 35);
    EXPECT_EQ(counter(kCounterLevelScore), 635);
    EXPECT_EQ(counter(kCounterLevelStars), 1);
    // The first nine results come in threes for hero, units and towers, each with two scores and
    // their sum: 0 + 120 = 120, 360 + 50 = 410 and 35 + 70 = 105. The last is the total, 120 + 410
    // + 105 = 635.
    const int targets[MissionEnd::kResultCount] = {0, 120, 120, 360, 50, 410, 35, 70, 105, 635};
    for (int i = 0; i < MissionEnd::kResultCount; ++i) {
        // The labels roll toward their targets and do not jump, so each counter is stepped through
        // 20 seconds before its shown value is read.
        for (int frame = 0; frame < 200; ++frame) {
            field->getMissionEnd().getResultCounters()[i].step(0.1f);
        }
        EXPECT_EQ(field->getMissionEnd().getResultCounters()[i].getShown(), targets[i]) << "result " << i;
    }
    EXPECT_EQ(AnalyticsService::first()->getJournal(), (Journal{"event MissionCompleted {gate=,hero=}"}));

    // A second completion in the same level changes nothing.
    field->missionCompleted();
    EXPECT_EQ(counter(kCounterLevelScore), 635);
    EXPECT_EQ(AnalyticsService::first()->getJournal().size(), 1u);
}

TEST_F(MissionEndTest, TheBestStarsAreKeptAndOnlyAGainCountsTowardTheAllTimeStars) {
    // Only the improvement is added to the all-time stars: the first win adds 3, the second adds 5
    // - 3 = 2, and the third, with 4 stars, adds nothing and does not lower the best.
    const struct Case {
        int score;
        int best;
        int allTime;
    } wins[] = {{3000, 3, 3}, {5000, 5, 5}, {4000, 5, 5}};
    for (const Case& c : wins) {
        SCOPED_TRACE(c.score);
        battletest::winLevel(c.score);
        EXPECT_EQ(lib->getStars(0, 0, 1), c.best);
        EXPECT_EQ(counter(kCounterStarsAllTime), c.allTime);
    }
    EXPECT_EQ(lib->getStars(0, 0, 0), 0) << "easy keeps its own stars";
    EXPECT_EQ(player->record().newProgressPending, 1) << "the win on the frontier is flagged for the map";
}

TEST_F(MissionEndTest, AFailureIsReportedOutsideTheArenaAndSubmitsTheArenaScoreInIt) {
    // The last request is remembered statically across tests. It is reset first so that a message
    // id of 0 means nothing was sent, and again at the end for the tests that follow.
    IServerBase::resetRequestMemory();
    {
        battletest::HeldBattlefield field;
        field->missionFailed();
        // The second call must change nothing: the journal still holds a single failure event.
        field->missionFailed();
        EXPECT_EQ(AnalyticsService::first()->getJournal(), (Journal{"event MissionFailed {gate=,hero=}"}));
        EXPECT_EQ(IServerBase::getLastAction().packet.getMessageId(), 0) << "nothing submitted";
    }
    PlayerInfo::setArenaAccount("Rook");
    // The packet carries the score in two bytes, low byte first: 1234 is 0x04D2, sent as D2 04.
    // Values outside that range are clamped for sending, 70000 to 65535 and -5 to 0, while the
    // stored arena score keeps the full value.
    const struct Case {
        int score;
        uint8_t low;
        uint8_t high;
    } cases[] = {{1234, 0xD2, 0x04}, {70000, 0xFF, 0xFF}, {-5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        battletest::HeldBattlefield field;
        LevelSettings s = battletest::scoring();
        s.arenaModel = true;
        field->getLevelLoader().setSettings(s);
        setCounter(kCounterArenaScore, c.score);
        field->missionFailed();
        int stored = 0;
        PlayerInfo::getArenaStats(&stored, nullptr, nullptr);
        EXPECT_EQ(stored, c.score);
        const GK::NetPacket& sent = IServerBase::getLastAction().packet;
        EXPECT_EQ(sent.getMessageId(), 0x403);
        // The payload is the name's length in two bytes, the four letters of the name, then the
        // score.
        EXPECT_EQ(std::vector<uint8_t>(sent.getPayload(), sent.getPayload() + sent.getLength()),
                  (std::vector<uint8_t>{4, 0, 'R', 'o', 'o', 'k', c.low, c.high}));
    }
    EXPECT_EQ(AnalyticsService::first()->getJournal().size(), 1u) << "an arena failure is not reported";
    IServerBase::resetRequestMemory();
}

// The first outcome stands through the seconds before its panel: the last enemy falling after the keep
// wins nothing, and the keep falling after the last enemy takes nothing from the victory.
TEST_F(MissionEndTest, TheFirstOutcomeOfALevelStands) {
    {
        // The scope ends the lost level before the second one begins, so the two orders of outcome
        // are tested on separate battlefields.
        battletest::HeldBattlefield field;
        field->getLevelLoader().setSettings(battletest::scoring());
        battletest::startLevelStatistics();
        field->missionFailed();
        field->missionCompleted();
        EXPECT_TRUE(field->getMissionEnd().isMissionFailed());
        EXPECT_FALSE(field->getMissionEnd().isMissionCompleted()) << "no victory after the defeat";
        EXPECT_EQ(player->getCrystals(), 30) << "no reward";
        EXPECT_EQ(lib->getStars(lib->currentGate, lib->currentSubGate, lib->difficulty), 0) << "no stars";
    }
    // Removes the failure event of the first half, so that the count of 1 at the end stands for
    // the victory alone.
    AnalyticsService::first()->clearJournal();
    battletest::HeldBattlefield field;
    field->getLevelLoader().setSettings(battletest::scoring());
    battletest::startLevelStatistics();
    field->missionCompleted();
    // The amount right after the victory is kept, because the later failure must leave exactly
    // this sum and not merely more than 30.
    const int crystals = player->getCrystals();
    EXPECT_GT(crystals, 30);
    field->missionFailed();
    EXPECT_TRUE(field->getMissionEnd().isMissionCompleted());
    EXPECT_FALSE(field->getMissionEnd().isMissionFailed()) << "no defeat after the victory";
    EXPECT_EQ(player->getCrystals(), crystals);
    EXPECT_EQ(AnalyticsService::first()->getJournal().size(), 1u) << "the victory alone reported";
}

TEST_F(MissionEndTest, APauseWithItsPanelPausesTheRecordingAndAResumeGoesOn) {
    data.writeEncoded("logo/pause.gk", "<begin=Root>\nname=pause\n<end>\n");
    VideoRecorder* recorder = VideoRecorder::getInstance();
    recorder->reset();
    battletest::HeldBattlefield field;
    field->setPaused(true, false, true);
    EXPECT_EQ(recorder->getState(), VideoRecorder::kRecording) << "a pause without panel (a plot dialog)";
    // The battle is already paused here. Asking again with the panel must still reach the
    // recorder, so the call may not stop early on an unchanged pause state.
    field->setPaused(true, true, true);
    EXPECT_EQ(recorder->getState(), VideoRecorder::kPaused);
    EXPECT_TRUE(MissionEnd::isPausedByPanel());
    field->setPaused(false, true, true);
    EXPECT_EQ(recorder->getState(), VideoRecorder::kRecording);
    // Two entries for three calls: the pause without a panel did not touch the recorder.
    EXPECT_EQ(recorder->getJournal(), (Journal{"pause", "resume"}));
}

TEST_F(MissionEndTest, TheStarsOfTheLevelJoinTheCompletionPanelAndAMissingPictureIsSkipped) {
    // Picture 3 is left out on purpose, and picture 5 exists although only 4 stars are earned. The
    // result of 1, 2 and 4 therefore shows both the skipped picture and the limit set by the star
    // counter.
    for (int i : {1, 2, 4, 5}) {
        data.writeEncoded("picture/star_" + std::to_string(i) + ".TMD",
                          leveltest::compileTMD("<begin=Root>\nname=star_" + std::to_string(i) + "\n<end>\n"));
    }
    battletest::HeldBattlefield field;
    // There is no completion panel yet, so this call has nothing to add the stars to and must
    // simply return.
    field->showStars();
    auto* panel = new gametest::TypedObject("Group");
    field->getMissionEnd().setCompletionPanel(panel);
    setCounter(kCounterLevelStars, 4);
    field->showStars();
    ASSERT_EQ(panel->getChildrenCount(), 3u) << "stars 1, 2 and 4; star 3 does not load";
    std::vector<std::string> names;
    for (unsigned int i = 0; i < panel->getChildrenCount(); ++i) {
        auto* star = dynamic_cast<GK::Object*>(static_cast<ge::GENode*>(panel->getChildren()->objectAtIndex(i)));
        ASSERT_NE(star, nullptr);
        names.push_back(star->getName());
        EXPECT_EQ(star->getZOrder(), 1000);
    }
    EXPECT_EQ(names, (Journal{"star_1", "star_2", "star_4"}));
}

TEST_F(MissionEndTest, TheVideoServiceGetsTheLevelAndTheShareTextsAndTheTipsComeRound) {
    gameSettings().video_share_facebook_id = "418027365190254";
    gameSettings().video_share_store_link = "https://store.test/vexhold";
    gameSettings().video_share_short_link = "https://s.test/v";
    gameSettings().video_share_tags = "a,b";
    // The ids 10000 to 10020 are both ends included, which makes 21 tips. The number in each text
    // lets the test read back which tip was used.
    for (unsigned id = 10000; id <= 10020; ++id) {
        LanguageText::getInstance()->setText(id, "tip " + std::to_string(id));
    }
    // Gate and sub-gate count from 0 and the shared name from 1, so 1 and 2 become "2-3".
    lib->currentGate = 1;
    lib->currentSubGate = 2;
    lib->difficulty = 2;
    setCounter(kCounterLevelScore, 1234);
    VideoRecorder* recorder = VideoRecorder::getInstance();
    recorder->reset();
    battletest::HeldBattlefield field;
    field->prepareVideoShare();

    // The order counts: the recording is stopped before the video's details and the share texts
    // are handed over.
    EXPECT_EQ(recorder->getJournal(), (Journal{"stop", "videoInfo level=2-3 score=1234", "shareTexts"}));
    EXPECT_EQ(recorder->getState(), VideoRecorder::kStopped);
    EXPECT_EQ(recorder->getVideoInfo().title, "Vexhold - Level 2-3 - Hard");
    const VideoRecorder::ShareTexts& texts = recorder->getShareTexts();
    EXPECT_EQ(texts.facebookAppId, "418027365190254");
    EXPECT_EQ(texts.facebookText, "Vexhold,the most popular &  bloody  IOS mobile game,    download from the "
                                  "AppStore:\nhttps://s.test/v");
    EXPECT_EQ(texts.defaultTweet, "Vexhold - Level 2-3 - Hard");
    EXPECT_EQ(texts.twitterText, "Vexhold,the most popular &  bloody  IOS mobile game,                             "
                                 "download from the AppStore:\nhttps://store.test/vexhold");
    // The pattern is found at the same place as "game," alone only if exactly 29 spaces follow,
    // which is hard to see in the literal above.
    EXPECT_EQ(texts.twitterText.find("game," + std::string(29, ' ') + "download"), texts.twitterText.find("game,"));
    EXPECT_EQ(texts.videoDescription, texts.twitterText);
    EXPECT_EQ(texts.videoTags, "a,b");
    EXPECT_EQ(texts.mailSubject, "Vexhold - Level 2-3 - Hard");
    const std::string mailTail = "\nWanna to get in on the Vexhold action:\n                Download from the "
                                 "AppStore: \nhttps://store.test/vexhold";
    // Guards the subtraction below. The sizes are unsigned, so a body shorter than the tail would
    // wrap around to a huge start position.
    ASSERT_GT(texts.mailBody.size(), mailTail.size());
    EXPECT_EQ(texts.mailBody.substr(texts.mailBody.size() - mailTail.size()), mailTail);

    // A difficulty outside the known values, such as 7, is named "Normal" and does not leave the
    // title without a name.
    const struct Case {
        int difficulty;
        const char* name;
    } names[] = {{0, "Easy"}, {1, "Normal"}, {7, "Normal"}};
    for (const Case& c : names) {
        lib->difficulty = c.difficulty;
        field->prepareVideoShare();
        EXPECT_EQ(recorder->getVideoInfo().title, std::string("Vexhold - Level 2-3 - ") + c.name);
    }

    // Each call takes the next tip; after 21 calls the first comes back.
    std::vector<int> tips;
    // The rotation goes on from the calls made above, so the first tip here is not fixed. The test
    // checks the steps between tips and not their absolute numbers.
    for (int call = 0; call < 22; ++call) {
        field->prepareVideoShare();
        const std::string& body = recorder->getShareTexts().mailBody;
        // The mail body must start with the tip. This also makes it sound to read the number from
        // the fifth character on.
        ASSERT_EQ(body.compare(0, 4, "tip "), 0) << body;
        tips.push_back(std::atoi(body.c_str() + 4));
    }
    EXPECT_EQ(std::set<int>(tips.begin(), tips.begin() + 21).size(), 21u);
    for (int call = 1; call < 22; ++call) {
        // Each tip is followed by the next id, and 10020 is followed by 10000. The 22nd call
        // therefore repeats the first.
        EXPECT_EQ(tips[call], tips[call - 1] == 10020 ? 10000 : tips[call - 1] + 1) << "call " << call;
    }
    EXPECT_EQ(tips[21], tips[0]);

    field->showVideoShareView();
    EXPECT_EQ(recorder->getJournal().back(), "openShareView");
}

// Loaded levels: the reload's report and the next-wave call read the level script.
class MissionEndLevelTest : public testsupport::DirectorFixture {
protected:
    // The parts and the game table are written before init reads them. The player slot is set and
    // reset here because the completions in this test change the player's record.
    void SetUp() override {
        DirectorFixture::SetUp();
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        leveltest::writeLevelParts(
            [this](const std::string& path, const std::string& bytes) { root.write(path, bytes); }, "t");
        root.write("cfg/game.data", gametest::defaultGameData().str());
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
        PlayerInfo::getInstance()->setSlot(1);
        PlayerInfo::getInstance()->reset();
        DataInterface::createInstance(1);
    }
    void TearDown() override {
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    // Rewrites the script that the level "t" refers to. The compiled description is cached by
    // path, so it is dropped here, or the next load could run the earlier script. The new script
    // takes effect only with that load.
    std::string writePlot(const std::string& nodes) {
        GK::TMD::clearCache(1);
        return root.write("gate/campaign/t.plot", leveltest::compileTMD("<begin=Root>\n" + nodes + "<end>\n"));
    }

    testsupport::TempDir home;
    battletest::ResourceRoot root;
};

TEST_F(MissionEndLevelTest, AReloadReportsHowTheLevelEndedAndTheNextWaveCallSkipsOnlyAPlainCountedWave) {
    battletest::HeldBattlefield field;
    const std::string path = root.write("gate/campaign/t.level", leveltest::levelFile("t").str());
    ASSERT_TRUE(field->loadLevel(path));
    // Drops whatever the load reported, so the counts below cover just the two reloads and the
    // completion.
    AnalyticsService::first()->clearJournal();
    // The level has not ended at this point and missionFailed was not called. Leaving it by a
    // reload is still reported as a failure.
    field->reloadLevel();
    field->missionCompleted();
    // The outcome has to be reported before the load clears it. The entry then names the
    // completion, and afterwards the flag is down again.
    field->reloadLevel();
    const Journal& journal = AnalyticsService::first()->getJournal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "event ReloadLevel {MissionFailed=t.level}"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "event ReloadLevel {MissionCompleted=t.level}"), 1);
    EXPECT_EQ(journal.back(), "event ReloadLevel {MissionCompleted=t.level}");
    EXPECT_FALSE(field->getMissionEnd().isMissionCompleted());

    // Calling the next wave cuts the current node's remaining 30 seconds to 0, but only for a
    // Campaign node that is counted and does not wait for all kills. In the other three cases the
    // 30 seconds stay.
    const struct Case {
        const char* name;
        std::string head;
        float remaining;
    } cases[] = {
        {"a counted wave", "<begin=Campaign>\nduration=30\n<end>\n", 0.0f},
        {"a wave that waits for every kill", "<begin=Campaign>\nduration=30\nwait_all_kill=true\n<end>\n", 30.0f},
        {"a wave that is not counted", "<begin=Campaign>\nduration=30\ncamp_node=false\n<end>\n", 30.0f},
        {"a plain wait", "<begin=Empty>\nduration=30\n<end>\n", 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writePlot(c.head);
        // The level is loaded anew for each case, so every script starts at its first node with
        // its full duration.
        ASSERT_TRUE(field->loadLevel(path));
        ASSERT_NE(field->getLevelLoader().getGate()->currentNode(), nullptr);
        field->callNextWave();
        EXPECT_FLOAT_EQ(field->getLevelLoader().getGate()->currentNode()->getDuration(), c.remaining);
    }
    // With an empty script there is no wave to shorten. The call has no result to compare, so the
    // test passes if it returns without harm.
    writePlot("");
    ASSERT_TRUE(field->loadLevel(path));
    field->callNextWave();
}

} // namespace
