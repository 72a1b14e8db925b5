// The game's launch and its background and foreground steps, run in a headless host.
#include "AppDelegate.h"

#include "AssetCodec.h"
#include "LocalNotification.h"
#include "Log.h"
#include "StringUtils.h"
#include "base/GEArray.h"
#include "nodes/GEDirector.h"
#include "nodes/GELayer.h"
#include "nodes/GEScene.h"
#include "platform/GEFileUtils.h"
#include "platform/GEHost.h"
#include "platform/SoundEngine.h"

#include "TestSupport.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

namespace {

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ge::GEHostOptions options;
        options.headless = true;
        ASSERT_TRUE(host.open(options));
        host.setBadgeClearer([] { LocalNotification::getInstance()->clearBadge(); });
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(data.path());
    }
    void TearDown() override { GK::logAllTags = true; }

    testsupport::TempDir data;
    ge::GEHost host;
    AppDelegate application;
};

TEST_F(AppDelegateTest, TheLaunchPreparesTheEngineAndRunsTheFirstScene) {
    ASSERT_TRUE(host.launch(&application));
    ASSERT_TRUE(host.step()); // the first frame makes the scene the running one

    EXPECT_FALSE(GK::logAllTags) << "the tag filter is on";
    EXPECT_TRUE(GK::isRelativePathMode());
    EXPECT_EQ(ge::GEFileUtils::sharedFileUtils()->getFileDataHook(), &decodeAssetData);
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
    auto* layer = dynamic_cast<ge::GELayerColor*>(scene->getChildren()->objectAtIndex(0));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getColor(), (ge::geColor3B{AppDelegate::kFirstSceneColor.r, AppDelegate::kFirstSceneColor.g,
                                                AppDelegate::kFirstSceneColor.b}));
}

TEST_F(AppDelegateTest, WithoutItsDataFolderTheLaunchFailsWithTheReason) {
    ge::GEFileUtils::sharedFileUtils()->setResourceRoot(data.path() + "missing");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(host.launch(&application));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("data folder \"" + data.path() + "missing/\" cannot be read"), std::string::npos) << log;
}

TEST_F(AppDelegateTest, BackgroundStopsTheAnimationAndPausesTheEffects) {
    ASSERT_TRUE(host.launch(&application));
    const std::string effect = data.write("click.wav", testsupport::silentWav(800));
    ASSERT_NE(audio::SoundEngine::sharedEngine()->playEffect(effect.c_str(), true), 0u);
    auto* director = static_cast<ge::GEDisplayLinkDirector*>(ge::GEDirector::sharedDirector());

    SDL_Event minimise{};
    minimise.type = SDL_WINDOWEVENT;
    minimise.window.event = SDL_WINDOWEVENT_MINIMIZED;
    host.handleEvent(minimise);
    EXPECT_TRUE(AppDelegate::isInBackground());
    EXPECT_TRUE(director->isAnimationStopped());
    EXPECT_EQ(Mix_Paused(-1), 1);

    SDL_Event restore = minimise;
    restore.window.event = SDL_WINDOWEVENT_RESTORED;
    host.handleEvent(restore);
    EXPECT_FALSE(AppDelegate::isInBackground());
    EXPECT_FALSE(director->isAnimationStopped());
    EXPECT_EQ(Mix_Paused(-1), 0);
}

} // namespace
