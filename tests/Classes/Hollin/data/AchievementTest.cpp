// The achievement grant pass and the progress it reports: which levels each counter reports to the game
// centre and with what percentages, completion reported only by a grant, grants with their rewards,
// saves, notices and the news bit, grants that never repeat, and a pass between scenes that grants one
// record without a notice.
#include "data/Achievement.h"

#include "DirectorFixture.h"
#include "AnalyticsService.h"
#include "AssetCodec.h"
#include "DescriptionCompiler.h"
#include "EventReceiver.h"
#include "GameCenter.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "TMDDescribe.h"
#include "UILabel.h"
#include "text/GELabelTTF.h"
#include "app/LanguageText.h"
#include "app/SystemEvent.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "nodes/GEScene.h"
#include "online/DataInterface.h"
#include "RecordArrangement.h"
#include "StringUtils.h"
#include "data/Rewards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using testsupport::arrange;

namespace {

using gametest::CDText;

// Builds one achievement record as the table holds it, with the numbers written as text. The tests
// recognise a record later by its name, which shows the target: a request of 10 reads "Reach 10".
// The reward is the number of crystals the grant pays.
CDText grantedLevel(const std::string& category, int level, int varId, int request, int reward) {
    CDText record = gametest::achievementRecord(category, varId, request);
    record.set("level", std::to_string(level));
    record.set("reward", std::to_string(reward));
    return record;
}

// Gives each test a game data folder with a notice description, an empty game centre journal and a
// new game in slot 1. A test then loads its own achievement table, runs a scene if notices are
// wanted, moves a counter and calls the grant pass. The player record, the game centre and the
// library are single instances shared by the tests, so what one test leaves in them has to be
// reset for the next.
class AchievementTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        data.install();
        SystemEvent* system = SystemEvent::getInstance();
        // The receiver is a single instance that outlasts a test, so it is registered only when no
        // earlier test has done so.
        if (!system->isRegistered()) {
            system->registerReceiver("system");
        }
        // Two by two pixels of four bytes each make the 16 bytes, all 255: an opaque white image.
        data.writeEncoded("ui/a.png", imagefixtures::encodeRgbaPng(2, 2, std::vector<uint8_t>(16, 255)));
        // One label is the pattern for the three the notice needs. Name and descript start as "-",
        // so a text read from them later was put there by the notice code, while the caption
        // starts with a text of its own that a level without reward leaves in place.
        const CDText label{"UILabelTTF", {{"text", "-"}, {"font_name", "font1"}, {"font_size", "12"}}, {}};
        CDText name = label;
        name.set("name", "name");
        CDText text = label;
        text.set("name", "descript");
        CDText caption = label;
        caption.set("name", "caption");
        caption.set("text", "Achievement");
        writeTMD(Achievement::kNoticeFile, CDText{"Root",
                                                  {{"name", Achievement::kNoticeName}},
                                                  {CDText{"Group", {{"name", "icon"}}, {}}, caption, name, text}});
        // The caption is a format for the reward: a level that pays 10 shows "+10 crystals".
        LanguageText::getInstance()->setText(Achievement::kRewardCaptionText, "+%d crystals");
        GameCenter::getInstance()->reset();
        player->setSlot(1);
        // The slot is chosen first and the reset follows, so each test begins with the record of a
        // new game, which already owns one hero.
        player->reset();
    }
    // The tests reuse the same file paths for different contents, so cached descriptions and
    // tables are dropped here and cannot reach the next test. The director's own teardown comes
    // last, mirroring the setup.
    void TearDown() override {
        GK::TMD::clearCache(1);
        GK::clearCDCache();
        GameCenter::getInstance()->reset();
        DirectorFixture::TearDown();
    }
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void, and a
    // failure ends the helper but not the test that called it.
    void writeTMD(const std::string& path, const CDText& text) { ASSERT_TRUE(data.writeDescription(path, text)); }
    // The achievement records `records`, with the other records `others` (heroes, towers).
    void loadTable(const std::vector<CDText>& records, const std::vector<CDText>& others = {}) {
        // The other records go in front of the achievements, which also shows that an
        // achievement's index counts achievements alone and not its place in the file.
        std::vector<CDText> all = others;
        all.insert(all.end(), records.begin(), records.end());
        data.writeEncoded("cfg/game.data", CDText{"Data", {}, all}.str());
        // Each test writes its table under the same path, so the cache is emptied before init;
        // otherwise a table parsed earlier could be used in place of the one just written.
        GK::clearCDCache();
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
        // Checks that the library took every achievement record and counted none of the others as
        // one, since the tests below address the records by index.
        ASSERT_EQ(GameLib::getInstance()->getAchievements().size(), records.size());
    }
    // The frame lets the director switch to the scene, so that it counts as running when the grant
    // pass looks for a place to put its notices. That frame is at 0.1 seconds, the time from which
    // the notice test counts on.
    ge::GEScene* runScene() {
        ge::GEScene* scene = ge::GEScene::create();
        director->runWithScene(scene);
        frameAt(0.1);
        return scene;
    }
    // The notices on `scene`, by the text their label `part` shows (the name by default).
    static std::vector<std::string> notices(ge::GEScene* scene, const char* part = "name") {
        std::vector<std::string> names;
        // A node without children may have no child array at all, hence the null test in the loop
        // condition. The order of the result is the order in which the notices were added.
        for (unsigned i = 0; scene->getChildren() != nullptr && i < scene->getChildren()->count(); ++i) {
            auto* object = dynamic_cast<GK::Object*>(scene->getChildren()->objectAtIndex(i));
            // A child that is no GK::Object, or has no label of that name inside it, gives null
            // and is passed over, so other objects on the scene do not count as notices.
            auto* label = object ? dynamic_cast<GK::UILabelTTF*>(object->findObjectByName(part, 1)) : nullptr;
            if (label != nullptr) {
                names.push_back(label->getCoreLabel()->getString());
            }
        }
        return names;
    }
    // The names of the notices on `scene` that show.
    static std::vector<std::string> visibleNotices(ge::GEScene* scene) {
        std::vector<std::string> names;
        for (unsigned i = 0; scene->getChildren() != nullptr && i < scene->getChildren()->count(); ++i) {
            auto* object = dynamic_cast<GK::Object*>(scene->getChildren()->objectAtIndex(i));
            auto* label = object ? dynamic_cast<GK::UILabelTTF*>(object->findObjectByName("name", 1)) : nullptr;
            // Visibility is read from the notice object itself, not from its label: a notice
            // waiting for its turn is hidden as a whole.
            if (label != nullptr && object->isVisible()) {
                names.push_back(label->getCoreLabel()->getString());
            }
        }
        return names;
    }
    // The reached flags of the record stored in slot 1.
    std::string storedFlags() const {
        // Reads the save file and not the record in memory, so a flag seen here proves that the
        // grant was saved. The bytes are decoded in place, with the same buffer as source and
        // target.
        std::string bytes = testsupport::readFile(player->getSavePath());
        GK::decodeAssetBytes(reinterpret_cast<const unsigned char*>(bytes.data()),
                             reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size());
        // Each flag is one byte, in the order of the achievement indexes, so four bytes cover the
        // first four records. A file shorter than the offset makes substr throw.
        return bytes.substr(offsetof(PlayerRecord, achievementReached), 4);
    }

    testsupport::TempDir home;
    gametest::GameDataFolder data;
    PlayerInfo* player = PlayerInfo::getInstance();
};

// Categories whose levels watch different counters, as the shipped table has them: each counter
// reports exactly the levels that watch it, under their positions in their categories; a level reached
// but not granted stays short of complete until the grant pass grants it, and then the levels the game
// centre holds complete are the levels the save record holds granted.
TEST_F(AchievementTest, EachCounterReportsTheLevelsThatWatchItAndOnlyAGrantReportsComplete) {
    // The first category mixes counters: its levels 1 and 2 watch hero kills and its level 3
    // watches unit kills. A level's number in its identifier therefore has to come from its place
    // in the category, not from its place among the levels of one counter.
    loadTable({grantedLevel("1", 1, kCounterHeroKills, 10, 1), grantedLevel("1", 2, kCounterHeroKills, 200, 1),
               grantedLevel("1", 3, kCounterUnitKills, 100, 1), grantedLevel("2", 1, kCounterStarsAllTime, 10, 1),
               grantedLevel("3", 1, kCounterHeroesOwned, 4, 1), grantedLevel("3", 2, kCounterCrystalsBought, 100, 1),
               grantedLevel("4", 1, kCounterScripted, 10, 1), grantedLevel("5", 1, kCounterTowersPlaced, 10, 1),
               grantedLevel("6", 1, kCounterTowersBought, 10, 1)});
    runScene();
    // The percentage is the counter over the target: 3 of 10 is 30, 3 of 200 is 1.5 and 3 of 100
    // is 3. Counters that no level watches must send nothing at all.
    const struct {
        int counter;
        int delta;
        std::vector<std::string> reports;
    } cases[] = {
        {kCounterHeroKills,
         3,
         {"submitAchievement com.KLV.Vexhold.Kill1 30", "submitAchievement com.KLV.Vexhold.Kill2 1.5"}},
        {kCounterUnitKills, 3, {"submitAchievement com.KLV.Vexhold.Kill3 3"}},
        {kCounterStarsAllTime, 3, {"submitAchievement com.KLV.Vexhold.Star1 30"}},
        // A new game holds 1 hero already: 4 of 4, reached, yet not granted.
        {kCounterHeroesOwned, 3, {"submitAchievement com.KLV.Vexhold.Hero1 99"}},
        // Crystals bought, 100 of 100: the third category's second level, whatever its first.
        {kCounterCrystalsBought, 100, {"submitAchievement com.KLV.Vexhold.Hero2 99"}},
        {kCounterScripted, 3, {"submitAchievement com.KLV.Vexhold.Seal1 30"}},
        {kCounterTowersPlaced, 3, {"submitAchievement com.KLV.Vexhold.Defense1 30"}},
        {kCounterTowersBought, 3, {"submitAchievement com.KLV.Vexhold.HasDefense1 30"}},
        // Counters no level watches.
        {kCounterHeroDeaths, 3, {}},
        {kCounterArenaScore, 3, {}},
        {kCounterLevelScore, 3, {}},
    };
    GameCenter* center = GameCenter::getInstance();
    for (const auto& c : cases) {
        // The journal keeps growing over the cases, so its length before the change marks where
        // this case's reports begin.
        const size_t seen = center->getJournal().size();
        Achievement::addCounter(c.counter, c.delta, kCounterKeepNegative);
        const std::vector<std::string>& journal = center->getJournal();
        EXPECT_EQ(std::vector<std::string>(journal.begin() + static_cast<long>(seen), journal.end()), c.reports)
            << "counter " << c.counter;
    }

    const size_t seen = center->getJournal().size();
    // Only the two levels that stood at 99 have reached their targets. The pass must send 100 for
    // these and stay silent about the seven that are still short.
    Achievement::checkAndNotify();
    const std::vector<std::string>& journal = center->getJournal();
    EXPECT_EQ(std::vector<std::string>(journal.begin() + static_cast<long>(seen), journal.end()),
              (std::vector<std::string>{"submitAchievement com.KLV.Vexhold.Hero1 100",
                                        "submitAchievement com.KLV.Vexhold.Hero2 100"}))
        << "the two levels reached are granted and complete";
    // Both numbers are filled in by the call: 2 levels granted out of the 9 records loaded.
    int granted = 0;
    int total = 0;
    Achievement::countGranted(granted, total);
    EXPECT_EQ(granted, 2);
    EXPECT_EQ(total, 9);
    for (const AchievementInfo& record : GameLib::getInstance()->getAchievements()) {
        // The category is taken from a loaded record, so the lookup has at least that record's
        // list to return and the result is dereferenced without a test.
        const std::vector<AchievementInfo>& levels =
            *GameLib::getInstance()->findAchievementByCategory(GK::toInt(record.category));
        // The place of the record in its category is found by its index, which is unique over the
        // whole table, while level numbers repeat from one category to the next.
        const size_t position = static_cast<size_t>(
            std::find_if(levels.begin(), levels.end(),
                         [&](const AchievementInfo& level) { return level.index == record.index; }) -
            levels.begin());
        // Places count from 0 and identifiers from 1. The crystals bought level is at place 1 of
        // category 3, which gives the identifier ending in Hero2.
        const std::string id = GameLib::getAchievementId(GK::toInt(record.category)) + std::to_string(position + 1);
        // The comparison holds both ways: a granted level must stand at 100, and a level not
        // granted must stay below it, even one whose counter has reached the target.
        EXPECT_EQ(center->getPercent(id) >= 100.0f, Achievement::isGranted(record)) << id;
    }
}

// A level that gives no crystals keeps its notice's own caption.
TEST_F(AchievementTest, ANoticeOfALevelWithoutRewardKeepsItsCaption) {
    // The target of 10 is reached exactly and the reward is 0, so the level is granted and shown,
    // but the caption must not turn into "+0 crystals".
    loadTable({grantedLevel("1", 1, kCounterUnitKills, 10, 0)});
    ge::GEScene* scene = runScene();
    Achievement::addCounter(kCounterUnitKills, 10, kCounterKeepNegative);
    Achievement::checkAndNotify();
    EXPECT_EQ(notices(scene, "caption"), std::vector<std::string>{"Achievement"});
}

// One change of the counter to 60 passes the targets 10 and 50 together, while the level on hero
// deaths stays at 0 of 5. A single pass has to grant the first two and leave the third alone.
TEST_F(AchievementTest, TwoLevelsOnOneCounterAreGrantedTogetherOnceWithRewardSaveAndNotice) {
    loadTable({grantedLevel("1", 1, kCounterUnitKills, 10, 10), grantedLevel("1", 2, kCounterUnitKills, 50, 40),
               grantedLevel("2", 1, kCounterHeroDeaths, 5, 100)});
    ge::GEScene* scene = runScene();
    // The news flags are emptied first, so the bit found after the pass was set by the pass.
    arrange(player)->newsFlags = 0;
    // Rewards are measured against the crystals held at the start, so the test does not depend on
    // what a new game gives.
    const int crystals = player->getCrystals();
    Achievement::addCounter(kCounterUnitKills, 60, kCounterKeepNegative);
    Achievement::checkAndNotify();
    EXPECT_EQ(player->getCrystals(), crystals + 50) << "both rewards";
    EXPECT_EQ(notices(scene), (std::vector<std::string>{"Reach 10", "Reach 50"})) << "a notice each, in list order";
    // They take turns: the second waits, hidden, until the first has had its time.
    EXPECT_EQ(visibleNotices(scene), (std::vector<std::string>{"Reach 10"}));
    double clock = 0.1;
    // Advances the director in small frames, as a running game would, so that timed actions
    // proceed step by step. It stops less than one step of 0.05 seconds past the wanted time, well
    // inside the margin of 0.2 used below.
    const auto runUntil = [&](double seconds) {
        while (clock < seconds) {
            clock += 0.05;
            frameAt(clock);
        }
    };
    // The notices were made at 0.1 seconds. Looking 0.2 seconds before and after the end of the
    // first one's time pins the moment at which the second appears.
    runUntil(0.1 + Achievement::kNoticeSeconds - 0.2);
    EXPECT_EQ(visibleNotices(scene), (std::vector<std::string>{"Reach 10"}));
    runUntil(0.1 + Achievement::kNoticeSeconds + 0.2);
    EXPECT_EQ(visibleNotices(scene), (std::vector<std::string>{"Reach 10", "Reach 50"}))
        << "the test's notice has no actions of its own, so the first stays";
    EXPECT_EQ(notices(scene, "caption"), (std::vector<std::string>{"+10 crystals", "+40 crystals"}))
        << "each says the crystals it gave";
    // The length is given because the text holds zero bytes; without it the string would end at
    // the first of them and compare as two bytes.
    EXPECT_EQ(storedFlags(), std::string("\1\1\0\0", 4)) << "both grants saved";
    EXPECT_EQ(player->record().newsFlags & Achievement::kNewsBit, Achievement::kNewsBit);

    // Whatever the counter does later, a granted level stays granted and pays nothing more.
    for (int delta : {-60, 60, 100}) {
        // The counter goes from 60 to 0, back to 60 and then to 160. It falls below both targets
        // and passes them again, which must neither take a grant back nor pay it a second time.
        Achievement::addCounter(kCounterUnitKills, delta, kCounterKeepNegative);
        Achievement::checkAndNotify();
        EXPECT_EQ(player->getCrystals(), crystals + 50) << delta;
        EXPECT_EQ(notices(scene).size(), 2u) << delta;
    }
    // The flags are indexed over the whole table, so the hero deaths level, first of its own
    // category, has index 2.
    EXPECT_EQ(player->record().achievementReached[2], 0) << "a level below its target is not granted";
}

// Each grant is one analytics event of the facade current at the time, whichever service it drives.
TEST_F(AchievementTest, EachGrantIsOneEventOfTheCurrentAnalyticsFacade) {
    // The counter is raised in two steps, 10 and then 40 more, so that each grant happens while a
    // different facade is current.
    loadTable({grantedLevel("1", 1, kCounterUnitKills, 10, 10), grantedLevel("1", 2, kCounterUnitKills, 50, 40)});
    runScene();
    DataInterface::createInstance(1);
    // The journals are emptied before the first grant, so events left by earlier tests do not
    // count.
    AnalyticsService::first()->clearJournal();
    AnalyticsService::second()->clearJournal();
    Achievement::addCounter(kCounterUnitKills, 10, kCounterKeepNegative);
    Achievement::checkAndNotify();
    // Replaces the facade between the two grants. The second grant must go to the new one, and the
    // first service's journal must still end with the first grant.
    DataInterface::createInstance(0);
    Achievement::addCounter(kCounterUnitKills, 40, kCounterKeepNegative);
    Achievement::checkAndNotify();
    // The two services write the same event in different forms. The ID is the record's index from
    // 0, while the level is the number in its category from 1.
    EXPECT_EQ(AnalyticsService::first()->getJournal(),
              std::vector<std::string>{"event Achievement {Achievement=ID:0 (Reach 10 level:1)}"});
    EXPECT_EQ(AnalyticsService::second()->getJournal(),
              std::vector<std::string>{"event Achievement label=ID:1 (Reach 50 level:2)"});
}

TEST_F(AchievementTest, AHeroOrTowerThatBecomesOwnedCountsOnceAndGrantsItsAchievementAtOnce) {
    // A new game owns one hero, so a target of 2 is reached by the next new hero, and a target of
    // 1 by the first tower. The hero and tower records are there for the grants to find.
    loadTable({grantedLevel("3", 1, kCounterHeroesOwned, 2, 20), grantedLevel("6", 1, kCounterTowersBought, 1, 15)},
              {gametest::heroRecord(0), gametest::heroRecord(1), gametest::towerRecord(2, -1)});
    ge::GEScene* scene = runScene();
    const int crystals = player->getCrystals();
    const int heroes = Achievement::getCounter(kCounterHeroesOwned);
    const int towers = Achievement::getCounter(kCounterTowersBought);
    // The rows run in order on one record, and the last three numbers are totals since the start,
    // not changes per row. Crystals paid go from 0 to 20 with the second hero and to 35 with the
    // tower, and stay there through repeated and refused grants.
    const struct {
        const char* what;
        bool tower;
        int id;
        bool granted;
        int heroes;
        int towers;
        int paid;
    } cases[] = {
        {"the starting hero", false, 0, true, 0, 0, 0},
        {"a second hero", false, 1, true, 1, 0, 20},
        {"the same hero again", false, 1, true, 1, 0, 20},
        {"a hero outside the table", false, PlayerInfo::kHeroIdCount, false, 1, 0, 20},
        {"a negative hero", false, -1, false, 1, 0, 20},
        {"a tower", true, 2, true, 1, 1, 35},
        {"the same tower again", true, 2, true, 1, 1, 35},
        {"a tower outside the table", true, PlayerInfo::kTowerIdCount, false, 1, 1, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A grant that is refused returns null. Something already owned still returns non-null, so
        // the result does not tell a new hero from a repeated one; the counters do.
        const bool granted = c.tower ? Rewards::grantTower(c.id, Rewards::Source::kShop) != nullptr
                                     : Rewards::grantHero(c.id, Rewards::Source::kShop) != nullptr;
        EXPECT_EQ(granted, c.granted);
        EXPECT_EQ(Achievement::getCounter(kCounterHeroesOwned), heroes + c.heroes);
        EXPECT_EQ(Achievement::getCounter(kCounterTowersBought), towers + c.towers);
        // The test does not call the grant pass itself, so crystals that arrive here show that
        // granting the hero or tower ran it.
        EXPECT_EQ(player->getCrystals(), crystals + c.paid) << "granted at once, once";
    }
    EXPECT_EQ(player->record().heroState[1], 1);
    EXPECT_EQ(player->record().towerState[2], 1);
    EXPECT_EQ(notices(scene), (std::vector<std::string>{"Reach 2", "Reach 1"}));
    // The flags sit at indexes 0 and 1 although three hero and tower records come first in the
    // file.
    EXPECT_EQ(storedFlags(), std::string("\1\1\0\0", 4)) << "each grant saved";
}

// Without a running scene there is nowhere to show a notice, so the pass stops after one grant.
// The reward and the save still happen; the second level, also reached, waits for the next pass.
TEST_F(AchievementTest, BetweenScenesOneLevelIsGrantedWithoutNoticeOrNewsAndTheNextPassGrantsTheRest) {
    loadTable({grantedLevel("1", 1, kCounterUnitKills, 10, 10), grantedLevel("1", 2, kCounterUnitKills, 50, 40)});
    arrange(player)->newsFlags = 0;
    const int crystals = player->getCrystals();
    Achievement::addCounter(kCounterUnitKills, 60, kCounterKeepNegative);
    // The whole test rests on this state, so it ends here if a scene is already running.
    ASSERT_EQ(director->getRunningScene(), nullptr);
    Achievement::checkAndNotify();
    EXPECT_EQ(player->getCrystals(), crystals + 10) << "one grant";
    EXPECT_EQ(storedFlags(), std::string("\1\0\0\0", 4));
    EXPECT_EQ(player->record().newsFlags & Achievement::kNewsBit, 0u);

    ge::GEScene* scene = runScene();
    // The counter has not moved since the first pass. The second level is granted because it is
    // still reached and not yet flagged, and only this one gets a notice; the first is not
    // announced afterwards.
    Achievement::checkAndNotify();
    EXPECT_EQ(player->getCrystals(), crystals + 50);
    EXPECT_EQ(notices(scene), (std::vector<std::string>{"Reach 50"}));
    EXPECT_EQ(player->record().newsFlags & Achievement::kNewsBit, Achievement::kNewsBit);
}

TEST_F(AchievementTest, WithoutTheNoticeDescriptionEachPassGrantsOneLevel) {
    loadTable({grantedLevel("1", 1, kCounterUnitKills, 10, 10), grantedLevel("1", 2, kCounterUnitKills, 50, 40)});
    ge::GEScene* scene = runScene();
    // The cache is dropped before the file is removed; a description kept in memory would let the
    // notices appear all the same.
    GK::TMD::clearCache(1);
    std::remove((data.path() + Achievement::kNoticeFile).c_str());
    Achievement::addCounter(kCounterUnitKills, 60, kCounterKeepNegative);
    // When a notice cannot be made, the pass ends after the grant it belongs to, as it does
    // between scenes. Two reached levels therefore need two passes, and the stored flags show one
    // more grant after each.
    Achievement::checkAndNotify();
    EXPECT_EQ(storedFlags(), std::string("\1\0\0\0", 4));
    Achievement::checkAndNotify();
    EXPECT_EQ(storedFlags(), std::string("\1\1\0\0", 4));
    EXPECT_TRUE(notices(scene).empty());
}

TEST_F(AchievementTest, TheNoticeEventShowsTheRecordNamedByTheTagOfTheSendersDescription) {
    loadTable({grantedLevel("1", 1, kCounterUnitKills, 10, 10), grantedLevel("1", 2, kCounterUnitKills, 50, 40)});
    ge::GEScene* scene = runScene();
    // The holder has a child but no label called "name", so it is not taken for a notice although
    // it stands on the same scene.
    writeTMD("logo/holder.TMD", CDText{"Root", {{"name", "holder"}}, {CDText{"Group", {{"name", "inner"}}, {}}}});
    GK::Object* holder = GK::createObjectFromFile("logo/holder.TMD", 1);
    ASSERT_NE(holder, nullptr);
    scene->addChild(holder);
    GK::Object* inner = holder->findObjectByName("inner", 1);
    ASSERT_NE(inner, nullptr);
    // The notices listed are those on the scene after each row, so they add up. With the inner
    // group as sender, the tag still comes from the holder, the root of the description the sender
    // belongs to.
    const struct {
        int tag;
        int sender;
        bool shown;
        std::vector<std::string> notices;
    } cases[] = {
        {1, inner->getObjectId(), true, {"Reach 50"}},
        {0, holder->getObjectId(), true, {"Reach 50", "Reach 10"}},
        {2, inner->getObjectId(), false, {"Reach 50", "Reach 10"}},  // no record 2
        {-1, inner->getObjectId(), false, {"Reach 50", "Reach 10"}}, // nor -1
        {0, -1, false, {"Reach 50", "Reach 10"}},                    // no sender
    };
    for (const auto& c : cases) {
        holder->setTag(c.tag);
        // The dispatch result tells whether a notice was shown. An index without a record, or a
        // sender id that names no object, gives false and leaves the scene as it was.
        EXPECT_EQ(GK::dispatchEvent(c.sender, gametest::systemEvent(SETID_SHOW_ACHIEVEMENT_INFO)), c.shown)
            << "tag " << c.tag << " sender " << c.sender;
        EXPECT_EQ(notices(scene), c.notices) << "tag " << c.tag << " sender " << c.sender;
    }
    // Flags are 0 or 1, so a sum of 0 means that neither of the two records was granted.
    EXPECT_EQ(player->record().achievementReached[0] + player->record().achievementReached[1], 0)
        << "showing grants nothing";
}

TEST_F(AchievementTest, SetCountersWritesTheRunAndLeavesOutIndexesOutsideTheTable) {
    // Every slot starts at 7, a value neither call below writes, so an untouched slot can be told
    // from a written one.
    for (int i = 0; i < PlayerInfo::kCounterCount; ++i) {
        arrange(player)->achievementCounters[i] = 7;
    }
    // Both ends of the level range are included, hence the 1 added: 31 - 18 + 1 = 14 counters.
    Achievement::setCounters(kCounterLevelFirst, kCounterLevelLast - kCounterLevelFirst + 1, 0);
    // Asks for the four indexes 62 to 65. Those inside the table take -1, and an index at or past
    // kCounterCount is to be left out rather than written behind the array.
    Achievement::setCounters(62, 4, -1);
    for (int i = 0; i < PlayerInfo::kCounterCount; ++i) {
        // Slots 18 to 31 must be 0, slots from 62 on -1, and the rest still 7, which also shows
        // that neither run touched its neighbours.
        const int expected = i >= kCounterLevelFirst && i <= kCounterLevelLast ? 0 : i >= 62 ? -1 : 7;
        EXPECT_EQ(player->record().achievementCounters[i], expected) << i;
    }
}

} // namespace
