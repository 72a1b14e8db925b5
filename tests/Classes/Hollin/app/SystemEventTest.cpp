// The "system" receiver: screen events through the game's scene switch, leaving the game, the language
// chooser and the language switch, the accepted ids and the rest.
#include "app/SystemEvent.h"

#include "DirectorFixture.h"
#include "../../../libs/GK_Library/TMDBytes.h"
#include "AssetCodec.h"
#include "GameTestData.h"
#include "LogCapture.h"
#include "Object.h"
#include "RecordingGameScene.h"
#include "app/Game.h"
#include "app/LanguageText.h"
#include "base/GEArray.h"
#include "data/Achievement.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "platform/SoundEngine.h"
#include "RecordArrangement.h"
#include "data/Rewards.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

using testsupport::arrange;

namespace {

using gametest::Journal;
using gametest::sceneJournal;

using gametest::systemEvent;

// Runs a game whose screens are recording scenes, so a screen change is judged by the game's state
// and by journal lines such as "init 0" or "exit 1". No battle is started here.
class SystemEventTest : public testsupport::DirectorFixture {
protected:
    // The scenes and the data folder must be in place before onInit(), which brings up the first
    // screen; that screen's scene is then handed to the director. The journal is cleared last, so
    // a test reads only the lines it caused itself.
    void SetUp() override {
        DirectorFixture::SetUp();
        gametest::registerRecordingScenes();
        data.install();
        ASSERT_TRUE(game.onInit()) << game.getInitFailure();
        director->runWithScene(game.getCurrentScene()->getScene());
        frameAt(0.0);
        sceneJournal().clear();
    }

    // Returns whether a handler took the event. No object is the sender.
    bool raise(int id, std::map<std::string, std::string> properties = {}) {
        return GK::dispatchEvent(-1, systemEvent(id, std::move(properties)));
    }

    gametest::GameDataFolder data;
    Game game;
};

TEST_F(SystemEventTest, ScreenEventsSwitchToTheirStates) {
    // Each case starts from the state that the one before it left. No two neighbours share a
    // state, and the game begins in 0, so each check sees a real change: 0 to 1, 1 to 5, and so on
    // back to 0.
    struct Case {
        int id;
        int state;
    } cases[] = {{SETID_GOTO_MAIN, 1},           {SETID_GOTO_MAP, 5},          {SETID_GOTO_HERO_PAY, 6},
                 {SETID_GOTO_LOADING, 12},       {SETID_GOTO_UPGRADE, 7},      {SETID_GOTO_GALLERY, 8},
                 {SETID_GOTO_SELECT_GALLERY, 9}, {SETID_GOTO_GUARD_TOWER, 10}, {SETID_GOTO_STORE, 14},
                 {SETID_QUIT_BATTLE, 1},         {SETID_GOTO_CREDITS, 13},     {SETID_GOTO_LOGIN, 11},
                 {SETID_GOTO_ACHIEVEMENT, 15},   {SETID_GOTO_CARD, 17},        {SETID_GOTO_START, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(raise(c.id));
        EXPECT_EQ(game.getCurrentState(), c.state);
        // Lets the director finish the change of scenes before the next event. A step of 0.125 is
        // exact in binary, so the added times do not drift.
        frameAt(now + 0.125);
    }
}

// The loading screen's timed start of a selection that names no level (a gate the map does not hold):
// the error is logged and the main menu takes over, where the loading screen used to stay for ever.
TEST_F(SystemEventTest, AStartOfNoLevelFromTheLoadingScreenLeadsToTheMainMenu) {
    ASSERT_TRUE(raise(SETID_GOTO_LOADING));
    frameAt(now + 0.125);
    GameLib::getInstance()->currentGate = 999;
    gktest::LogCapture log;
    // The event counts as handled although no level starts; the state and the log line tell the
    // failure.
    EXPECT_TRUE(raise(SETID_START_GATE));
    EXPECT_EQ(game.getCurrentState(), Game::kStateMain);
    EXPECT_EQ(log.countContaining("ERR", "the selection names no level"), 1u) << log.all();
    frameAt(now + 0.125);

    // The same bad selection raised from the map: the way to the main menu is taken only from the
    // loading screen.
    ASSERT_TRUE(raise(SETID_GOTO_MAP));
    EXPECT_TRUE(raise(SETID_START_GATE));
    EXPECT_EQ(game.getCurrentState(), Game::kStateMap) << "elsewhere the screen stays";
    // The selection lives in a singleton, where gate 999 would reach the tests that follow.
    GameLib::getInstance()->resetSelection();
}

TEST_F(SystemEventTest, AcceptedIdsChangeNothingAndOthersAreRefused) {
    // These ids have a handler that does nothing, while those of the second loop have none. The
    // journal and the state are checked once at the end, for both loops together: state 0 is the
    // one the game started in.
    for (int id : {SETID_ACCEPTED_23, SETID_ACCEPTED_91, SETID_ACCEPTED_93, SETID_ACCEPTED_112}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(raise(id));
    }
    for (int id : {3, 7, 999997, -1}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(raise(id));
    }
    EXPECT_TRUE(raise(0)) << "id 0 never reaches the receiver";
    EXPECT_TRUE(sceneJournal().empty());
    EXPECT_EQ(game.getCurrentState(), 0);
}

// Starts at -1, so the 0 expected after the event can only come from a call of recordExit(). The
// recorder takes the place of the real exit, which would end the test run.
int s_exitStatus = -1;
void recordExit(int status) {
    s_exitStatus = status;
}

TEST_F(SystemEventTest, ExitShutsTheAudioDownAndEndsTheProcessWithStatusZero) {
    SystemEvent::setExitFunction(recordExit);
    testsupport::TempDir sounds;
    const std::string music = sounds.write("music.wav", testsupport::silentWav(8000));
    audio::SoundEngine::sharedEngine()->playBackgroundMusic(music.c_str(), true);
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // Mix_QuerySpec() returns how often the device has been opened, and 0 when it is closed. The 1
    // has to be seen first: without it, the 0 after the event could mean that the audio never ran.
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1) << "the audio device is open";

    EXPECT_TRUE(raise(SETID_EXIT_GAME));
    EXPECT_EQ(s_exitStatus, 0);
    EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 0) << "the audio device is closed";
    // Withdraws the recorder, since the exit function is static and outlives the test.
    SystemEvent::setExitFunction(nullptr);
}

TEST_F(SystemEventTest, TheLanguageChooserJoinsTheRunningSceneAndItsChoiceReturnsToTheStart) {
    // A root node with a name is all the chooser needs here; the name identifies the object added
    // to the scene.
    gktest::TMDBytes chooser;
    chooser.header().node("Root", "language_select").i32(0).i32(0);
    data.writeEncoded("ui/language_select.TMD", chooser.bytes());
    ge::GEScene* running = director->getRunningScene();
    const unsigned children = running->getChildrenCount();
    EXPECT_TRUE(raise(SETID_SHOW_LANGUAGE_SELECT));
    ASSERT_EQ(running->getChildrenCount(), children + 1);
    auto* added = dynamic_cast<GK::Object*>(running->getChildren()->lastObject());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getName(), "language_select");

    // Goes to the main screen first, so that the language choice has a screen to leave. The
    // journal then shows the order of a switch: the new screen 0 is set up before the old screen 1
    // exits and is deleted, all within the event and without a frame between.
    EXPECT_TRUE(raise(SETID_GOTO_MAIN));
    sceneJournal().clear();
    EXPECT_TRUE(raise(SETID_SET_LANGUAGE, {{"language", "Chinese"}}));
    EXPECT_EQ(LanguageText::getInstance()->getLanguage(), "Chinese");
    EXPECT_EQ(sceneJournal(), (Journal{"init 0", "exit 1", "delete 1"}));
    EXPECT_EQ(game.getCurrentState(), 0);
}

TEST_F(SystemEventTest, AChoiceWithoutALanguageTakesTheDeviceLanguage) {
    // Plays a device set to Chinese for the length of the test. The event names no language, so
    // the result can only come from the device.
    gametest::LocaleApplication chineseDevice(ge::kLanguageChinese);
    EXPECT_TRUE(raise(SETID_SET_LANGUAGE));
    EXPECT_EQ(LanguageText::getInstance()->getLanguage(), "Chinese");
}

} // namespace

namespace {

TEST_F(SystemEventTest, AnEventsEffectShowsAboveEverythingInTheRunningScene) {
    gktest::TMDBytes effect;
    effect.header().node("Root", "sparkle").i32(0).i32(0);
    data.writeEncoded("fx/sparkle.TMD", effect.bytes());
    ge::GEScene* running = director->getRunningScene();
    const unsigned children = running->getChildrenCount();

    // The effect is shown by a direct call and not by raising the event, so no crystals are
    // granted and only the effect is tested.
    Game::showEventEffect(systemEvent(SETID_REWARD_CRYSTALS));
    Game::showEventEffect(systemEvent(SETID_REWARD_CRYSTALS, {{"effect", ""}}));
    Game::showEventEffect(systemEvent(SETID_REWARD_CRYSTALS, {{"effect", "fx/missing.TMD"}}));
    EXPECT_EQ(running->getChildrenCount(), children) << "no effect, an empty one or one that cannot be made";

    Game::showEventEffect(systemEvent(SETID_REWARD_CRYSTALS, {{"effect", "fx/sparkle.TMD"}}));
    ASSERT_EQ(running->getChildrenCount(), children + 1);
    auto* shown = dynamic_cast<GK::Object*>(running->getChildren()->lastObject());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getName(), "sparkle");
    // Children of a scene are drawn in z order, so this high value puts the effect over those with
    // a lower one.
    EXPECT_EQ(shown->getZOrder(), 100000);
}

} // namespace

namespace {

// The save-slot and reward rows, over a writable folder of their own.
class SystemEventRecord : public SystemEventTest {
protected:
    // The home folder is named before the base class starts the game, so the save files of these
    // tests go to the temporary folder.
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        SystemEventTest::SetUp();
    }

    std::string slotFile(int slot) const { return home.path() + "KTB_PlayerInfo_" + std::to_string(slot); }

    testsupport::TempDir home;
    // The one player of the process. The tests read the record through record() and change it
    // through arrange(), which gives a writable view and saves nothing; the file changes only by
    // writeRecord() or by an event that saves.
    PlayerInfo* player = PlayerInfo::getInstance();
};

TEST_F(SystemEventRecord, ChoosingASlotLoadsItOrStartsANewGameThere) {
    // Slot 1 has no file yet, so the event starts a new game there and saves it at once. The
    // firstEntryDone flag is set by this entry, and the next one goes to the map instead of the
    // loading screen.
    EXPECT_TRUE(raise(SETID_SELECT_SLOT));
    EXPECT_EQ(game.getCurrentState(), Game::kStateLoading) << "a slot's first entry loads";
    EXPECT_EQ(player->getSlot(), 1);
    EXPECT_EQ(player->record().firstEntryDone, 1);
    const std::string fresh = testsupport::readFile(slotFile(1));
    // A save has a fixed size, so a file cut short or grown would show here.
    ASSERT_EQ(fresh.size(), 3976u) << "the new game is saved";
    EXPECT_EQ(player->getCrystals(), 30);
    EXPECT_EQ(player->record().heroState[0], 1);
    EXPECT_EQ(player->record().towerState[1], 0);

    // 55 differs from the 30 crystals of a new game, so finding it after the second entry shows
    // that the slot was not started afresh.
    arrange(player)->crystals = 55;
    ASSERT_TRUE(testsupport::writeRecord(player));
    frameAt(now + 0.125);
    EXPECT_TRUE(raise(SETID_GOTO_MAIN));
    EXPECT_TRUE(raise(SETID_SELECT_SLOT));
    EXPECT_EQ(game.getCurrentState(), Game::kStateMap) << "a slot entered before goes to the map";
    EXPECT_EQ(player->getCrystals(), 55);

    // Four bytes cannot hold a record. The damaged file is kept under a name ending in ".bad", and
    // a new save of full size takes its place.
    home.write("KTB_PlayerInfo_3", "torn");
    EXPECT_TRUE(raise(SETID_SELECT_SLOT_3));
    EXPECT_EQ(player->getCrystals(), 30) << "a damaged slot starts afresh";
    EXPECT_EQ(testsupport::readFile(slotFile(3) + ".bad"), "torn");
    EXPECT_EQ(testsupport::readFile(slotFile(3)).size(), 3976u);
}

TEST_F(SystemEventRecord, RewardsChangeTheRecordAndSaveIt) {
    ASSERT_TRUE(raise(SETID_SELECT_SLOT_2));
    // The states used here are 0xFF for locked, 0 for offered and 1 for owned. Hero 99 starts as
    // owned and hero 98 as locked, so the two offers below must give different results.
    arrange(player)->heroState[99] = 1;
    arrange(player)->heroState[98] = 0xFF;
    ASSERT_TRUE(testsupport::writeRecord(player));
    // Read after the arranged record is written, so that the file holds heroes 98 and 99 as set
    // above. Each refused reward is compared with these bytes.
    const std::string before = testsupport::readFile(slotFile(2));
    // The handled field is the event's expected answer, which does not say whether the record
    // changed: tower 126, 0 crystals and news 6 answer true and change nothing. An empty logged
    // text means that no error line is looked for.
    struct Case {
        const char* name;
        int id;
        std::map<std::string, std::string> properties;
        bool handled;
        std::function<void()> check;
        const char* logged;
    };
    // Heroes run from 0 to 99 and towers from 0 to 126, so 100, -1 and 127 lie just outside. Tower
    // 126 is within the range and still stays locked at 0xFF.
    const Case refused[] = {
        {"hero 100",
         SETID_REWARD_UNLOCK_HERO,
         {{"reward_unlock_hero_id", "100"}, {"unlock_type", "1"}},
         false,
         [] {},
         "invalid unlock hero id 100"},
        {"hero -1",
         SETID_REWARD_UNLOCK_HERO,
         {{"reward_unlock_hero_id", "-1"}, {"unlock_type", "1"}},
         false,
         [] {},
         "invalid unlock hero id -1"},
        {"no hero id",
         SETID_REWARD_UNLOCK_HERO,
         {{"unlock_type", "1"}},
         false,
         [] {},
         "invalid unlock hero attribute reward_unlock_hero_id"},
        {"reward type 2",
         SETID_REWARD_UNLOCK_HERO,
         {{"reward_unlock_hero_id", "3"}, {"unlock_type", "2"}},
         false,
         [] {},
         "invalid reward type 2"},
        {"tower 127",
         SETID_REWARD_UNLOCK_TOWER,
         {{"reward_unlock_tower_id", "127"}, {"unlock_type", "1"}},
         false,
         [] {},
         "invalid unlock tower id 127"},
        {"tower 126, which the tables do not know",
         SETID_REWARD_UNLOCK_TOWER,
         {{"reward_unlock_tower_id", "126"}, {"unlock_type", "1"}},
         true,
         [this] { EXPECT_EQ(player->record().towerState[126], 0xFF); },
         ""},
        {"no crystals", SETID_REWARD_CRYSTALS, {{"reward_crystals", "0"}}, true, [] {}, ""},
        {"news 6",
         SETID_SET_NEWS_FLAG,
         {{"ui_news_event", "6"}},
         true,
         [] { EXPECT_EQ(PlayerInfo::getInstance()->record().newsFlags, 0u); },
         "systemevnet 53 has invalid param ui_news_event"},
        {"no news", SETID_SET_NEWS_FLAG, {}, true, [] {}, ""},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        gktest::LogCapture log;
        EXPECT_EQ(raise(c.id, c.properties), c.handled);
        c.check();
        if (*c.logged) {
            EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
        }
        EXPECT_EQ(testsupport::readFile(slotFile(2)), before) << "nothing saved";
    }

    // The rewards are applied to the one record in turn. The new game's 30 crystals and the 25
    // granted make 55; news 4 sets bit 4 of the flags, which is 1 << 4 = 16. Offering a hero
    // (unlock_type 0) never takes an owned one back.
    const Case applied[] = {
        {"owned hero offered",
         SETID_REWARD_UNLOCK_HERO,
         {{"reward_unlock_hero_id", "99"}, {"unlock_type", "0"}},
         true,
         [this] { EXPECT_EQ(player->record().heroState[99], 1) << "stays owned"; },
         ""},
        {"locked hero offered",
         SETID_REWARD_UNLOCK_HERO,
         {{"reward_unlock_hero_id", "98"}, {"unlock_type", "0"}},
         true,
         [this] { EXPECT_EQ(player->record().heroState[98], 0); },
         ""},
        {"tower given",
         SETID_REWARD_UNLOCK_TOWER,
         {{"reward_unlock_tower_id", "2"}, {"unlock_type", "1"}},
         true,
         [this] { EXPECT_EQ(player->record().towerState[2], 1); },
         ""},
        {"crystals",
         SETID_REWARD_CRYSTALS,
         {{"reward_crystals", "25"}},
         true,
         [this] { EXPECT_EQ(player->getCrystals(), 55); },
         ""},
        {"news 4",
         SETID_SET_NEWS_FLAG,
         {{"ui_news_event", "4"}},
         true,
         [this] { EXPECT_EQ(player->record().newsFlags, 16u); },
         ""},
    };
    for (const Case& c : applied) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(raise(c.id, c.properties));
        c.check();
        // Keeps the state after the event, reads the record back from the file and compares the
        // two byte by byte; a reward that was not saved would differ. Version and date are copied
        // over first, so that they do not count in the comparison.
        PlayerRecord inMemory = player->record();
        ASSERT_TRUE(player->loadPlayerInfo());
        arrange(player)->version = inMemory.version;
        std::memcpy(arrange(player)->date, inMemory.date, sizeof(inMemory.date));
        EXPECT_EQ(std::memcmp(&player->record(), &inMemory, sizeof(inMemory)), 0) << "saved";
    }

    // A negative count lowers the counter: 3 and then -1 leave 2.
    EXPECT_TRUE(raise(SETID_ADD_COUNTER, {{"count", "3"}}));
    EXPECT_TRUE(raise(SETID_ADD_COUNTER, {{"count", "-1"}}));
    EXPECT_EQ(Achievement::getCounter(kCounterScripted), 2);
}

// A slot holding the largest crystal count (the record part of the reproducer; its tail is the gain
// of 5 that wrapped the count) keeps that count through a reward; a negative stored count loads as 0.
TEST_F(SystemEventRecord, ACrystalCountAtItsLimitSaturates) {
    const std::string reproducer =
        testsupport::readFile(testsupport::fixturePath("regressions/N1-save-crystals-int-max.bin"));
    // The encoding below reads sizeof(PlayerRecord) bytes from this buffer, so a shorter file must
    // stop the test here. Bytes after the record are left out.
    ASSERT_GE(reproducer.size(), sizeof(PlayerRecord));
    std::string stored(sizeof(PlayerRecord), '\0');
    GK::encodeAssetBytes(reinterpret_cast<const unsigned char*>(reproducer.data()),
                         reinterpret_cast<unsigned char*>(&stored[0]), stored.size());
    home.write("KTB_PlayerInfo_2", stored);
    // The slot decides which file loadPlayerInfo() reads, so it is set first.
    player->setSlot(2);
    ASSERT_TRUE(player->loadPlayerInfo());
    ASSERT_EQ(player->getCrystals(), INT32_MAX);
    // INT32_MAX + 5 does not fit a signed int. The count must stay at the limit both in memory and
    // in the file, which is why the record is loaded again before the second check.
    EXPECT_TRUE(raise(SETID_REWARD_CRYSTALS, {{"reward_crystals", "5"}}));
    EXPECT_EQ(player->getCrystals(), INT32_MAX);
    ASSERT_TRUE(player->loadPlayerInfo());
    EXPECT_EQ(player->getCrystals(), INT32_MAX) << "saved saturated";

    // A grant saturates and adds nothing below 1; a price is paid only in full, and never a negative
    // one.
    struct Case {
        // From INT32_MAX - 1 a grant of 5 finds room for 1, so the answer is 1; from 5 a grant of
        // INT32_MAX adds INT32_MAX - 5. A price equal to the whole holding, 3 of 3, is paid and
        // leaves 0.
        int start;
        bool grant;
        int amount;
        int expected;
        int answer; // the crystals added; 1 when paid, 0 when not
    } cases[] = {{INT32_MAX - 1, true, 5, INT32_MAX, 1},
                 {5, true, INT32_MAX, INT32_MAX, INT32_MAX - 5},
                 {10, true, 0, 10, 0},
                 {10, true, -3, 10, 0},
                 {10, false, 3, 7, 1},
                 {3, false, 3, 0, 1},
                 {3, false, 10, 3, 0},
                 {3, false, INT32_MIN, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.grant ? " + " : " - ") + std::to_string(c.amount));
        arrange(player)->crystals = c.start;
        // The answer of spendCrystals() is turned into 1 or 0, so that grants and prices share one
        // column of the table.
        const int answer = c.grant ? Rewards::grantCrystals(c.amount, Rewards::Source::kEvent)
                                   : static_cast<int>(player->spendCrystals(c.amount));
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(player->getCrystals(), c.expected);
    }

    // Two fields are out of range at once. Loading raises the crystals from -40 to 0 and the
    // warrior level from 0 to 1, and a single warning line covers both. The record still loads and
    // is not treated as damaged.
    arrange(player)->crystals = -40;
    arrange(player)->warriorLevel = 0;
    ASSERT_TRUE(testsupport::writeRecord(player));
    gktest::LogCapture log;
    ASSERT_TRUE(player->loadPlayerInfo());
    EXPECT_EQ(player->getCrystals(), 0);
    EXPECT_EQ(player->record().warriorLevel, 1);
    EXPECT_EQ(log.countContaining("WAR", "out of range"), 1u) << log.all();
}

} // namespace
