// The game's launch and its background and foreground steps, run in a headless host.
#include "AppDelegate.h"

#include "AnalyticsService.h"
#include "AssetCodec.h"
#include "GameTestData.h"
#include "LocalNotification.h"
#include "Log.h"
#include "LogCapture.h"
#include "RecordingGameScene.h"
#include "StringUtils.h"
#include "base/GEArray.h"
#include "base/GEFileUtils.h"
#include "nodes/GEDirector.h"
#include "nodes/GELayer.h"
#include "nodes/GEScene.h"
#include "online/DataInterface.h"
#include "platform/SoundEngine.h"
#include "shell/GEHost.h"

#include "TestSupport.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

namespace {

// Opens a headless host over a temporary folder for each test but leaves the launch to the test,
// so that a test can first change the resource root or start a capture.
class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ge::GEHostOptions options;
        options.headless = true;
        ASSERT_TRUE(host.open(options));
        // Has to be in place before launch(): one of the two clearBadge entries that the launch
        // test expects comes through this hook.
        host.setBadgeClearer([] { LocalNotification::getInstance()->clearBadge(); });
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(data.path());
    }
    // The launch turns this process-wide flag off, so it is put back for the tests that follow.
    void TearDown() override { GK::logAllTags = true; }

    // Members are destroyed in reverse order: the application first, then the host, and the folder
    // last, once nothing uses it.
    testsupport::TempDir data;
    ge::GEHost host;
    AppDelegate application;
};

TEST_F(AppDelegateTest, TheLaunchPreparesTheEngineAndRunsTheFirstScene) {
    ASSERT_TRUE(host.launch(&application));
    ASSERT_TRUE(host.step()); // the first frame makes the scene the running one

    EXPECT_FALSE(GK::logAllTags) << "the tag filter is on";
    EXPECT_TRUE(GK::isRelativePathMode());
    EXPECT_EQ(ge::GEFileUtils::sharedFileUtils()->getFileDataHook(), &GK::decodeAssetData);
    ge::GEDirector* director = ge::GEDirector::sharedDirector();
    EXPECT_EQ(director->getWinSize().width, 800.0f);
    EXPECT_EQ(director->getWinSize().height, 480.0f);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(LocalNotification::getInstance()->getJournal(), (std::vector<std::string>{"clearBadge", "clearBadge"}))
        << "once by the host as the window opens, once by the launch";

    ge::GEScene* scene = director->getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    // The cast gives null if the first child is not a colour layer, so the test stops there
    // instead of reading a colour from it.
    auto* layer = dynamic_cast<ge::GELayerColor*>(scene->getChildren()->objectAtIndex(0));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getColor(), (ge::geColor3B{AppDelegate::kFirstSceneColor.r, AppDelegate::kFirstSceneColor.g,
                                                AppDelegate::kFirstSceneColor.b}));
}

TEST_F(AppDelegateTest, WithoutItsDataFolderTheLaunchFailsWithTheReason) {
    // The path is given without a closing slash, but the message names the folder with one, hence
    // the "missing/" in the expected text.
    ge::GEFileUtils::sharedFileUtils()->setResourceRoot(data.path() + "missing");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(host.launch(&application));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("data folder \"" + data.path() + "missing/\" cannot be read"), std::string::npos) << log;
}

TEST_F(AppDelegateTest, BackgroundStopsTheAnimationAndPausesTheEffects) {
    ASSERT_TRUE(host.launch(&application));
    // SDL_mixer pauses only channels that are playing. Without a running effect the count of
    // paused channels below would stay 0 and the test could not see the pause.
    const std::string effect = data.write("click.wav", testsupport::silentWav(800));
    ASSERT_NE(audio::SoundEngine::sharedEngine()->playEffect(effect.c_str(), true), 0u);
    auto* director = static_cast<ge::GEDisplayLinkDirector*>(ge::GEDirector::sharedDirector());

    // The event goes straight to the host, not through SDL's queue, and no frame runs before the
    // checks: the steps into the background must be done when handleEvent() returns.
    SDL_Event minimise{};
    minimise.type = SDL_WINDOWEVENT;
    minimise.window.event = SDL_WINDOWEVENT_MINIMIZED;
    host.handleEvent(minimise);
    EXPECT_TRUE(AppDelegate::isInBackground());
    EXPECT_TRUE(director->isAnimationStopped());
    // With -1, Mix_Paused returns the number of paused channels, so 1 stands for the one effect
    // started above.
    EXPECT_EQ(Mix_Paused(-1), 1);

    // The copy keeps the event type; only the window event changes.
    SDL_Event restore = minimise;
    restore.window.event = SDL_WINDOWEVENT_RESTORED;
    host.handleEvent(restore);
    EXPECT_FALSE(AppDelegate::isInBackground());
    EXPECT_FALSE(director->isAnimationStopped());
    EXPECT_EQ(Mix_Paused(-1), 0);
}

} // namespace

namespace {

// At file scope because testClock is a plain function and can capture nothing. The value counts
// only while a test has testClock installed.
std::time_t s_now = 0;
std::time_t testClock() {
    return s_now;
}

// Launches a fresh host and application over `data` at `now`; returns the launch result. The
// application goes before the host, as at process exit.
bool launchOnce(const gametest::GameDataFolder& data, std::time_t now) {
    s_now = now;
    ge::GEHostOptions options;
    options.headless = true;
    ge::GEHost host;
    // EXPECT and not ASSERT, because a fatal assertion can only return from a void function and
    // this one returns bool.
    EXPECT_TRUE(host.open(options));
    data.install();
    AppDelegate application;
    const bool launched = host.launch(&application);
    // A failed launch skips the frame, so the caller can check the failure by itself.
    if (launched) {
        EXPECT_TRUE(host.step());
    }
    GK::logAllTags = true;
    return launched;
}

// The notification service is one instance that outlives both applications, so a reminder from the
// first launch would still be pending if the second did not replace it. The fire time tells them
// apart: 5000 + 86400 = 91400, against 87400 for the first.
TEST(AppDelegateLaunch, TwoLaunchesLeaveOneReminderADayAfterTheSecond) {
    gametest::registerRecordingScenes();
    gametest::GameDataFolder data;
    LocalNotification* notifications = LocalNotification::getInstance();
    notifications->setClock(testClock);

    ASSERT_TRUE(launchOnce(data, 1000));
    ASSERT_TRUE(launchOnce(data, 5000));
    ASSERT_EQ(notifications->getPending().size(), 1u);
    const LocalNotification::Pending& reminder = notifications->getPending()[0];
    EXPECT_EQ(reminder.fireTime, 5000 + 86400);
    EXPECT_EQ(reminder.repeatInterval, LocalNotification::kRepeatDay);
    EXPECT_EQ(reminder.alertAction, "Go");
    EXPECT_EQ(reminder.badgeNumber, 1);
    // rfind from position 0 can match only at the very start, so this checks the prefix and leaves
    // the rest of the text open.
    EXPECT_EQ(reminder.alertBody.rfind("Come back 10", 0), 0u) << reminder.alertBody;
    // The order matters: the first launch's scene is deleted before the second launch builds its
    // own.
    EXPECT_EQ(gametest::sceneJournal(), (gametest::Journal{"init 0", "delete 0", "init 0", "delete 0"}));
    notifications->setClock(nullptr);
}

TEST(AppDelegateLaunch, AFailedStartNamesItsReasonAndLeavesTheNotificationsAlone) {
    gametest::registerRecordingScenes();
    gametest::GameDataFolder data;
    // The key leaves the configuration in memory first; writeConfig() must follow for the launch
    // to find it missing from the folder.
    data.config().remove("min_damage");
    data.writeConfig();
    LocalNotification* notifications = LocalNotification::getInstance();
    notifications->schedule(60, "earlier", LocalNotification::kRepeatNone, "Open", 2);
    // Cleared after scheduling, so that whatever the journal holds at the end comes from the
    // launch.
    notifications->clearJournal();

    gktest::LogCapture log;
    EXPECT_FALSE(launchOnce(data, 1000));
    EXPECT_EQ(log.countContaining("ERR", "The game cannot start: Cannot Find The Value:[min_damage] in cfg/game.cfg"),
              1u)
        << log.all();
    // A successful launch would have left its own reminder here, so finding "earlier" shows that
    // the start failed before touching the notifications.
    ASSERT_EQ(notifications->getPending().size(), 1u);
    EXPECT_EQ(notifications->getPending()[0].alertBody, "earlier");
    EXPECT_TRUE(notifications->getJournal().empty()) << "no cancel, no badge, no schedule";
}

// Unlike the two tests above, this one registers no recording scenes before it launches.
TEST(AppDelegateLaunch, WithoutAStartSceneTheLaunchFails) {
    gametest::GameDataFolder data;
    gktest::LogCapture log;
    EXPECT_FALSE(launchOnce(data, 1000));
    EXPECT_EQ(log.countContaining("ERR", "The game cannot start: the scene of the start state cannot be built"), 1u)
        << log.all();
}

// Calls the application's background and foreground steps directly, without a host, and compares
// the whole journal. Only the last step decides ExitGame, yet each step sends its own event: "bbf"
// gives EnterBackground twice, EnterForeground once, then ExitGame=False.
TEST(AppDelegateLaunch, TheExitReportsWhetherTheApplicationWasLastInTheBackground) {
    DataInterface::createInstance(1);
    AnalyticsService* service = AnalyticsService::first();
    struct Case {
        const char* steps; // b: background, f: foreground
        const char* exitGame;
    } cases[] = {{"", "False"}, {"bf", "False"}, {"b", "True"}, {"fb", "True"}, {"bbf", "False"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        service->clearJournal();
        std::vector<std::string> expected;
        {
            // The inner block ends the application's life before the journal is read, because the
            // ExitGame event is sent as it is destroyed.
            AppDelegate application;
            for (const char* step = c.steps; *step; ++step) {
                if (*step == 'b') {
                    application.applicationDidEnterBackground();
                    expected.push_back("event AppState {AppState=EnterBackground}");
                } else {
                    application.applicationWillEnterForeground();
                    expected.push_back("event AppState {AppState=EnterForeground}");
                }
            }
        }
        expected.push_back(std::string("event AppState {ExitGame=") + c.exitGame + "}");
        EXPECT_EQ(service->getJournal(), expected);
    }
}

} // namespace
