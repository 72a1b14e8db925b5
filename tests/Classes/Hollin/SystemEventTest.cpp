// The "system" receiver: screen events through the game's scene switch, leaving the game, the language
// chooser and the language switch, the accepted ids and the rest.
#include "SystemEvent.h"

#include "../../engine/nodes/DirectorFixture.h"
#include "../../libs/GK_Library/TMDBytes.h"
#include "Game.h"
#include "GameTestData.h"
#include "LanguageText.h"
#include "Object.h"
#include "RecordingGameScene.h"
#include "base/GEArray.h"
#include "platform/SoundEngine.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

namespace {

using gametest::Journal;
using gametest::sceneJournal;

GK::EventData systemEvent(int id, std::map<std::string, std::string> properties = {}) {
    GK::EventData event;
    event.eventId = id;
    event.eventTarget = "system";
    event.properties = std::move(properties);
    return event;
}

// Runs a whole Game over a temporary data folder, with recording scenes that write their life
// cycle into a shared journal. The game is declared after the folder and so is destroyed before
// it.
class SystemEventTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        // The scene classes must be registered before onInit: without them the game has no current
        // scene, and the getCurrentScene call below would yield null.
        gametest::registerRecordingScenes();
        data.install();
        ASSERT_TRUE(game.onInit()) << game.getInitFailure();
        director->runWithScene(game.getCurrentScene()->getScene());
        // Draws the first frame and then empties the journal, so that a test sees just the entries
        // its own events cause.
        frameAt(0.0);
        sceneJournal().clear();
    }

    // Sends the event through the same dispatcher the game uses. The result tells whether it was
    // accepted, which a test can check apart from any change of state.
    bool raise(int id, std::map<std::string, std::string> properties = {}) {
        return GK::dispatchEvent(-1, systemEvent(id, std::move(properties)));
    }

    gametest::GameDataFolder data;
    Game game;
};

TEST_F(SystemEventTest, ScreenEventsSwitchToTheirStates) {
    // Event ids and state numbers are separate: event 9 leads to state 12 and event 12 to state 9.
    // Two ids may share a state, as 1 and 21 do.
    struct Case {
        int id;
        int state;
    } cases[] = {{1, 1},   {5, 5},  {6, 6},   {9, 12},  {10, 7},  {11, 8},   {12, 9}, {13, 10},
                 {14, 14}, {21, 1}, {30, 13}, {31, 11}, {32, 15}, {201, 17}, {33, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(raise(c.id));
        EXPECT_EQ(game.getCurrentState(), c.state);
        // Moves the clock on by an eighth of a second and runs a frame between two switches, so
        // the cases do not pile up within one frame.
        frameAt(now + 0.125);
    }
}

TEST_F(SystemEventTest, AcceptedIdsChangeNothingAndOthersAreRefused) {
    // These ids are accepted without a scene switch; the empty journal and the unchanged state 0
    // at the end prove it for both lists.
    for (int id : {23, 91, 93, 112}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(raise(id));
    }
    for (int id : {2, 3, 7, 999997, -1}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(raise(id));
    }
    EXPECT_TRUE(raise(0)) << "id 0 never reaches the receiver";
    EXPECT_TRUE(sceneJournal().empty());
    EXPECT_EQ(game.getCurrentState(), 0);
}

// Starts at -1, a value the exit event does not pass, so a 0 afterwards shows that the function
// was really called.
int s_exitStatus = -1;
void recordExit(int status) {
    s_exitStatus = status;
}

TEST_F(SystemEventTest, ExitShutsTheAudioDownAndEndsTheProcessWithStatusZero) {
    // Must be in place before event 4 is raised, or the event would end the test process itself.
    SystemEvent::setExitFunction(recordExit);
    testsupport::TempDir sounds;
    const std::string music = sounds.write("music.wav", testsupport::silentWav(8000));
    // Starting the music opens the audio device. Mix_QuerySpec returns how often the device has
    // been opened, so it gives 1 here and 0 after the shutdown.
    audio::SoundEngine::sharedEngine()->playBackgroundMusic(music.c_str(), true);
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1) << "the audio device is open";

    EXPECT_TRUE(raise(4));
    EXPECT_EQ(s_exitStatus, 0);
    EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 0) << "the audio device is closed";
    SystemEvent::setExitFunction(nullptr);
}

TEST_F(SystemEventTest, TheLanguageChooserJoinsTheRunningSceneAndItsChoiceReturnsToTheStart) {
    gktest::TMDBytes chooser;
    // A description with just a named root node is enough, as the test recognises the chooser by
    // that name.
    chooser.header().node("Root", "language_select").i32(0).i32(0);
    data.writeEncoded("ui/language_select.TMD", chooser.bytes());
    ge::GEScene* running = director->getRunningScene();
    const unsigned children = running->getChildrenCount();
    EXPECT_TRUE(raise(999998));
    ASSERT_EQ(running->getChildrenCount(), children + 1);
    // The newest child stands last in the array, so this is the object that the event added.
    auto* added = dynamic_cast<GK::Object*>(running->getChildren()->lastObject());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getName(), "language_select");

    // Leaves the start state first, so that the return to state 0 is a real switch. In the journal
    // the new scene is initialised before the old one exits and is deleted.
    EXPECT_TRUE(raise(1));
    sceneJournal().clear();
    EXPECT_TRUE(raise(999999, {{"language", "Chinese"}}));
    EXPECT_EQ(LanguageText::getInstance()->getLanguage(), "Chinese");
    EXPECT_EQ(sceneJournal(), (Journal{"init 0", "exit 1", "delete 1"}));
    EXPECT_EQ(game.getCurrentState(), 0);
}

TEST_F(SystemEventTest, AChoiceWithoutALanguageTakesTheDeviceLanguage) {
    // Makes the device report Chinese while this object lives; the event below carries no language
    // property, so the choice has to come from the device.
    gametest::LocaleApplication chineseDevice(ge::kLanguageChinese);
    EXPECT_TRUE(raise(999999));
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

    // All three calls must leave the scene untouched: no effect property, an empty one, and a path
    // without a file behind it.
    Game::showEventEffect(systemEvent(44));
    Game::showEventEffect(systemEvent(44, {{"effect", ""}}));
    Game::showEventEffect(systemEvent(44, {{"effect", "fx/missing.TMD"}}));
    EXPECT_EQ(running->getChildrenCount(), children) << "no effect, an empty one or one that cannot be made";

    Game::showEventEffect(systemEvent(44, {{"effect", "fx/sparkle.TMD"}}));
    ASSERT_EQ(running->getChildrenCount(), children + 1);
    auto* shown = dynamic_cast<GK::Object*>(running->getChildren()->lastObject());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getName(), "sparkle");
    // The high order draws the effect over siblings with a lower one, whatever order they were
    // added in.
    EXPECT_EQ(shown->getZOrder(), 100000);
}

} // namespace
