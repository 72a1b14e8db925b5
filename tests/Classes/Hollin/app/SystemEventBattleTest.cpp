// The "system" rows that steer a running battle and end the game: restart only while paused, the
// pause for the interface, the end operations, the kill-all, the reward dialog, the screenshot, the
// video service, the level request that the battle layer loads, and the game end's one visit to the end
// screen.
#include "app/SystemEvent.h"

#include "DirectorFixture.h"
#include "AnalyticsService.h"
#include "GameTestData.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "Object.h"
#include "RecordingGameScene.h"
#include "TestSupport.h"
#include "UILabel.h"
#include "UnitTestData.h"
#include "VideoRecorder.h"
#include "app/Game.h"
#include "battle/BattleEvents.h"
#include "battle/Battlefield.h"
#include "battle/LevelLoader.h"
#include "world/GameObj.h"
#include "battle/MissionEnd.h"
#include "buildings/BuildMgr.h"
#include "data/Achievement.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "online/DataInterface.h"
#include "online/ScreenShot.h"
#include "platform/GEImage.h"
#include "scene/GameScene.h"
#include "script/PlotDialog.h"
#include "text/GELabelTTF.h"
#include "units/Farmer.h"
#include "units/Hero.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// A reward dialog with its three labels.
std::string rewardDialog() {
    // Each label starts as "-", so one that the event fails to fill shows up when the texts are
    // compared.
    std::string text = "<begin=Root>\nname=reward_dialog\n";
    for (const char* name : {"name", "descript", "reward"}) {
        text +=
            std::string("<begin=UILabelTTF>\nname=") + name + "\ntext=-\nfont_name=interface\nfont_size=16\n<end>\n";
    }
    return text + "<end>\n";
}

// Runs a whole game on the director with a real battle screen, while recording scenes serve for
// other screens. Saves and screenshots go to the home folder, level and unit files to the data
// folder; both are new for each test. Events go in through the dispatcher, and their effects are
// read from the battlefield, the game's state and the journals of the services.
class SystemEventBattleTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        // The home folder is named before this call and before the game starts, so that the game
        // uses it from the beginning. The battle state gets GameScene after the recording scenes
        // are registered, so that none of them can take its place.
        DirectorFixture::SetUp();
        gametest::registerRecordingScenes();
        Game::registerScene(Game::kStateBattle, GameScene::create);
        data.install();
        ASSERT_TRUE(game.onInit()) << game.getInitFailure();
        // The player and the selection are singletons that outlive a test. Slot, record and
        // selection are put back here so that the first level is the one selected, on which
        // startBattle() relies.
        PlayerInfo::getInstance()->setSlot(1);
        PlayerInfo::getInstance()->reset();
        GameLib::getInstance()->resetSelection();
        DataInterface::createInstance(1);
        director->runWithScene(game.getCurrentScene()->getScene());
        frameAt(0.0);
    }
    void TearDown() override {
        // The director is purged before the base class takes its turn, and the flag records that
        // this is done.
        director->purgeDirector();
        purged = true;
        DirectorFixture::TearDown();
    }
    // Goes through the dispatcher by the receiver's name, and returns whether the event was
    // handled, not whether it changed anything. The default sender -1 is no object; the reward
    // dialog needs a real one.
    bool raise(int id, std::map<std::string, std::string> properties = {}, int sender = -1) {
        return GK::dispatchEvent(sender, gametest::systemEvent(id, std::move(properties)));
    }
    // The level "gate/<name>.level" with its parts beside it in "gate/campaign/".
    void writeLevel(const std::string& name) {
        leveltest::writeLevelParts(
            [this](const std::string& path, const std::string& bytes) { data.writeEncoded(path, bytes); }, name);
        data.writeEncoded("gate/" + name + ".level", leveltest::levelFileAboveParts(name).str());
        // A long wait: a used-up script would complete the mission at once.
        data.writeEncoded("gate/campaign/" + name + ".plot", leveltest::waitingPlot());
    }
    // The first selection's level, started through the map's event.
    Battlefield* startBattle() {
        // The level and the pause panel must be in the data folder before the event, which starts
        // whatever the selection names. EXPECT_TRUE is used because the return hidden in
        // ASSERT_TRUE gives no value and does not compile in a function that returns a pointer.
        // The result may be null, so callers assert it first.
        writeLevel("1-1");
        data.writeEncoded("logo/pause.gk", "<begin=Root>\nname=pause\n<end>\n");
        EXPECT_TRUE(raise(SETID_START_GATE));
        // The switch to the battle screen takes a few frames.
        for (int frame = 0; frame < 3; ++frame) {
            frameAt(now + 1.0 / 30.0);
        }
        return Battlefield::current();
    }
    // Only a journal line equal to the whole entry counts, not one that merely contains it.
    size_t analyticsCount(const std::string& entry) const {
        const Journal& journal = AnalyticsService::first()->getJournal();
        return static_cast<size_t>(std::count(journal.begin(), journal.end(), entry));
    }

    testsupport::TempDir home;
    gametest::GameDataFolder data;
    Game game;
};

TEST_F(SystemEventBattleTest, RestartPauseAndTheEndOperationsActOnTheRunningBattle) {
    // Before a battle runs each of these events is still answered with true: it is handled and
    // finds nothing to act on. A handler that used the battlefield without asking for it would
    // fail here.
    for (int id : {SETID_RESTART_GATE, SETID_SHOW_STARS, SETID_MISSION_COMPLETED, SETID_MISSION_FAILED,
                   SETID_CALL_WAVE_NOW, SETID_PAUSE_FOR_UI, SETID_TELL_FRIEND, SETID_SHARE_VIDEO, SETID_KILL_ENEMIES,
                   SETID_COMPLETE_MISSION, SETID_EMPTY_HANDLER}) {
        EXPECT_TRUE(raise(id)) << id << " without a battle";
    }
    Battlefield* field = startBattle();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->getLevelLoader().getKeys().name, "1-1");

    // The answer is true whether or not the level restarts, so the analytics line is the witness:
    // absent during play, written once after the pause. The restart also lifts the pause.
    EXPECT_TRUE(raise(SETID_RESTART_GATE));
    EXPECT_EQ(analyticsCount("event ReloadLevel {MissionFailed=1-1.level}"), 0u) << "no restart during play";
    field->setPaused(true, false, true);
    EXPECT_TRUE(raise(SETID_RESTART_GATE));
    EXPECT_FALSE(field->getMissionEnd().isPaused());
    EXPECT_EQ(analyticsCount("event ReloadLevel {MissionFailed=1-1.level}"), 1u);

    // The pause for the interface waits while a plot dialog shows its text.
    PlotDialogText::start(field, "Hold the gate!", 1.0f, "", 0, 0, ge::geColor3B{255, 255, 255});
    ASSERT_TRUE(PlotDialogText::hasLabel());
    EXPECT_TRUE(raise(SETID_PAUSE_FOR_UI));
    EXPECT_FALSE(field->getMissionEnd().isPaused());
    // A tap shows the whole text; the typewriter is idle again.
    PlotDialogText::finish();
    // Gives the pause a selection to clear; -1 afterwards means that no site is selected.
    BuildMgr::getInstance()->setSelectedSiteId(3);
    EXPECT_TRUE(raise(SETID_PAUSE_FOR_UI));
    EXPECT_TRUE(field->getMissionEnd().isPaused());
    EXPECT_TRUE(MissionEnd::isPausedByPanel());
    EXPECT_EQ(BuildMgr::getInstance()->getSelectedSiteId(), -1) << "the build selection is cleared";
    EXPECT_TRUE(raise(SETID_RESUME_BATTLE));
    EXPECT_FALSE(field->getMissionEnd().isPaused());

    EXPECT_TRUE(raise(SETID_EMPTY_HANDLER));
    // The failure is read from the mission's end, since the event's answer would be true without a
    // battle as well. Failed and completed must not both hold.
    EXPECT_TRUE(raise(SETID_MISSION_FAILED));
    EXPECT_TRUE(field->getMissionEnd().isMissionFailed());
    EXPECT_FALSE(field->getMissionEnd().isMissionCompleted());
    // The level's end put back (a defeat stands against a later completion), the completion's event.
    field->getMissionEnd().startLevel();
    EXPECT_TRUE(raise(SETID_COMPLETE_MISSION));
    EXPECT_TRUE(field->getMissionEnd().isMissionCompleted());
}

TEST_F(SystemEventBattleTest, KillAllTakesOnlyTheEnemyUnitsAndTheRewardDialogShowsTheLastReward) {
    Battlefield* field = startBattle();
    ASSERT_NE(field, nullptr);
    // The unit files need to be there only before the first spawnUnit() call, so they can follow
    // the start of the battle.
    const auto write = [this](const std::string& path, const std::string& bytes) { data.writeEncoded(path, bytes); };
    unittest::writeUnitFiles(write);
    write("ui/under_yellow.png", imagefixtures::encodeSolidPng(4, 4, 200, 0, 0));
    write("farmer/unit.gk", leveltest::compileTMD(unittest::unitText("", "")));
    std::vector<int> enemies;
    for (int i = 0; i < 2; ++i) {
        // spawnUnit() gives the new object's id, or a negative number when it fails. The enemies
        // stand at x 300 and 320, the friendly unit at 200.
        enemies.push_back(field->spawnUnit("farmer/unit.gk", kCampEnemy, 300.0f + 20.0f * i, 200.0f, -1, 1));
        ASSERT_GE(enemies.back(), 0);
    }
    const int friendly = field->spawnUnit("farmer/unit.gk", kCampPlayer, 200.0f, 200.0f, -1, 1);
    ASSERT_GE(friendly, 0);
    // Finds the unit anew by its id and gives null when it is gone or has no life. No frame runs
    // between the event and the checks, so the killed units must still be found, dead but not yet
    // removed.
    auto lifeOf = [](int id) { return dynamic_cast<LifeObj*>(GameObjManager::getInstance()->find(id)); };
    Hero* hero = field->getHero();
    ASSERT_NE(hero, nullptr);
    hero->setCamp(kCampEnemy); // a hero never goes, whatever its camp
    EXPECT_TRUE(raise(SETID_KILL_ENEMIES));
    for (int id : enemies) {
        ASSERT_NE(lifeOf(id), nullptr);
        EXPECT_TRUE(lifeOf(id)->isDead()) << id;
    }
    ASSERT_NE(lifeOf(friendly), nullptr);
    EXPECT_FALSE(lifeOf(friendly)->isDead());
    EXPECT_FALSE(hero->isDead());
    // Back in the player's camp before the mission is completed, so that the change made for the
    // kill-all does not reach the second half of the test.
    hero->setCamp(kCampPlayer);

    // The dialog needs a completed mission: its reward is the figure shown, and the completion
    // panel is the event's sender.
    field->missionCompleted();
    ASSERT_GE(field->getMissionEnd().getCompletionReward(), 1);
    data.writeEncoded("logo/reward.gk", rewardDialog());
    const int sender = field->getMissionEnd().getCompletionPanel()->getObjectId();
    ge::GEScene* running = director->getRunningScene();
    // Taken before the three calls that must add nothing: one without a dialog, one without a
    // sender and one whose file is missing. Only the first of them is answered with true.
    const unsigned int children = running->getChildrenCount();
    EXPECT_TRUE(raise(SETID_SHOW_REWARD_DIALOG, {{"name", "Seal"}}, sender)) << "no dialog named: nothing";
    EXPECT_FALSE(raise(SETID_SHOW_REWARD_DIALOG, {{"dialog", "logo/reward.gk"}})) << "no sender";
    EXPECT_FALSE(raise(SETID_SHOW_REWARD_DIALOG, {{"dialog", "logo/none.gk"}}, sender));
    EXPECT_EQ(running->getChildrenCount(), children);
    EXPECT_TRUE(raise(SETID_SHOW_REWARD_DIALOG,
                      {{"dialog", "logo/reward.gk"}, {"name", "Seal"}, {"descript", "Well done"}}, sender));
    ASSERT_EQ(running->getChildrenCount(), children + 1);
    auto* dialog = dynamic_cast<GK::Object*>(static_cast<ge::GENode*>(running->getChildren()->lastObject()));
    ASSERT_NE(dialog, nullptr);
    // The first two texts come from the event's properties, the third from the battle itself, so
    // the event cannot name a reward of its own.
    const struct {
        const char* label;
        std::string text;
    } expected[] = {{"name", "Seal"},
                    {"descript", "Well done"},
                    {"reward", std::to_string(field->getMissionEnd().getCompletionReward())}};
    for (const auto& e : expected) {
        auto* label = dynamic_cast<GK::UILabelTTF*>(dialog->findObjectByName(e.label, 1));
        ASSERT_NE(label, nullptr) << e.label;
        ASSERT_NE(label->getCoreLabel(), nullptr) << e.label;
        EXPECT_EQ(std::string(label->getCoreLabel()->getString()), e.text) << e.label;
    }
}

TEST_F(SystemEventBattleTest, TheScreenshotTheVideoServiceAndARequestedLevel) {
    Battlefield* field = startBattle();
    ASSERT_NE(field, nullptr);
    // The home folder is new, so no older picture can make the check after the event pass.
    EXPECT_FALSE(ScreenShot::getInstance()->exists());
    EXPECT_TRUE(raise(SETID_TAKE_SCREENSHOT));
    ASSERT_TRUE(ScreenShot::getInstance()->exists());
    const std::string png = testsupport::readFile(home.path() + "DefaultScreenShot.png");
    auto* image = new ge::GEImage();
    ASSERT_TRUE(image->initWithImageData(png.data(), static_cast<int>(png.size())));
    EXPECT_EQ(image->getWidth(), 480);
    EXPECT_EQ(image->getHeight(), 320);
    // Rows are 480 pixels of four bytes: row 160, column 240 starts at byte (160 * 480 + 240) * 4
    // = 308160. Red, green and blue follow in this order, each with a tolerance of 3.
    const unsigned char* centre = image->getData() + (160 * 480 + 240) * 4;
    EXPECT_NEAR(centre[0], 20, 3) << "the level's blue background";
    EXPECT_NEAR(centre[1], 40, 3);
    EXPECT_NEAR(centre[2], 200, 3);
    image->release();

    VideoRecorder* recorder = VideoRecorder::getInstance();
    // Both journals are emptied, because they are compared whole below and the start of the battle
    // may have written to them.
    recorder->reset();
    AnalyticsService::first()->clearJournal();
    EXPECT_TRUE(raise(SETID_TELL_FRIEND));
    EXPECT_TRUE(raise(SETID_SHARE_VIDEO));
    EXPECT_TRUE(raise(SETID_WATCH_VIDEO));
    // The order counts: the recording stops and the video is described before the share view
    // opens. The three events leave only two analytics lines, one for sharing and one for
    // watching.
    EXPECT_EQ(recorder->getJournal(),
              (Journal{"stop", "videoInfo level=1-1 score=0", "shareTexts", "openShareView", "openWatchView"}));
    EXPECT_EQ(AnalyticsService::first()->getJournal(),
              (Journal{"event ShareVideo {ShareVideo=1-1}", "event WatchVideo {WatchVideo=WatchVideo}"}));

    writeLevel("1-2");
    // The event only leaves a request. The battle layer takes it on its next frame and loads the
    // level into the same Battlefield, so the field pointer stays valid.
    EXPECT_TRUE(raise(SETID_SELECT_LEVEL, {{"level", "gate/1-2.level"}}));
    EXPECT_TRUE(isLevelRequested());
    EXPECT_EQ(field->getLevelLoader().getKeys().name, "1-1") << "loaded on the battle layer's next frame";
    frameAt(now + 1.0 / 30.0);
    EXPECT_FALSE(isLevelRequested());
    EXPECT_EQ(Battlefield::current(), field);
    EXPECT_EQ(field->getLevelLoader().getKeys().name, "1-2");

    gktest::LogCapture log;
    EXPECT_TRUE(raise(SETID_SELECT_LEVEL, {{"level", "gate/none.level"}}));
    // The first frame takes the request and fails; the second would fail again if the request were
    // still there. One error line after both shows that it was dropped.
    frameAt(now + 1.0 / 30.0);
    frameAt(now + 1.0 / 30.0);
    EXPECT_FALSE(isLevelRequested()) << "a level that does not load is not tried again";
    EXPECT_EQ(log.countContaining("ERR", "the requested level gate/none.level does not load"), 1u) << log.all();
}

TEST_F(SystemEventBattleTest, TheGameEndSendsTheNextGateEndToTheEndScreenOnceThenToTheMap) {
    // The counter is compared with its value at the start, which need not be 0. A gate end without
    // the mark leads to the map and leaves the counter alone.
    const int ends = Achievement::getCounter(kCounterPlaythroughs);
    EXPECT_TRUE(raise(SETID_GATE_END));
    EXPECT_EQ(game.getCurrentState(), Game::kStateMap);
    EXPECT_EQ(Achievement::getCounter(kCounterPlaythroughs), ends);
    EXPECT_TRUE(raise(SETID_SET_GAME_END));
    EXPECT_FALSE(isGameEndMarked()) << "only a running level marks the game's end";

    // The mark, like a level request not yet taken, is the level's: a restart starts the level with
    // neither.
    Battlefield* field = startBattle();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(raise(SETID_SET_GAME_END));
    // No file for 1-2 is written in this test and none is needed: no frame runs before the
    // restart, which drops the request.
    EXPECT_TRUE(raise(SETID_SELECT_LEVEL, {{"level", "gate/1-2.level"}}));
    EXPECT_TRUE(isGameEndMarked());
    EXPECT_TRUE(isLevelRequested());
    // A restart is ignored during play, so without this pause the mark and the request would both
    // stay.
    field->setPaused(true, false, true);
    EXPECT_TRUE(raise(SETID_RESTART_GATE));
    EXPECT_FALSE(isGameEndMarked()) << "the restarted level";
    EXPECT_FALSE(isLevelRequested()) << "the restarted level";
    frameAt(now + 1.0 / 30.0);
    EXPECT_EQ(field->getLevelLoader().getKeys().name, "1-1") << "the request went with its level";

    // The restart took the mark away, so it is set again for the gate end that follows.
    EXPECT_TRUE(raise(SETID_SET_GAME_END));
    EXPECT_TRUE(isGameEndMarked());
    gametest::sceneJournal().clear();
    EXPECT_TRUE(raise(SETID_GATE_END));
    EXPECT_EQ(game.getCurrentState(), Game::kStateEnd);
    EXPECT_EQ(Achievement::getCounter(kCounterPlaythroughs), ends + 1);
    EXPECT_FALSE(isGameEndMarked());
    // The number in a journal line is the screen's state, so a single "init 16" shows that the end
    // screen was made once.
    EXPECT_EQ(std::count(gametest::sceneJournal().begin(), gametest::sceneJournal().end(), "init 16"), 1);
    // A frame passes so that the switch to the end screen is done before the next gate end. The
    // first one used up the mark, so this one goes to the map and the counter stays at ends + 1.
    frameAt(now + 0.125);
    EXPECT_TRUE(raise(SETID_GATE_END));
    EXPECT_EQ(game.getCurrentState(), Game::kStateMap);
    EXPECT_EQ(Achievement::getCounter(kCounterPlaythroughs), ends + 1);
}

} // namespace
