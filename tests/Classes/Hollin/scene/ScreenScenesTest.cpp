// The start, main, loading and credits screens over a small data folder, drawn headless: each builds
// its description (and fails without it), leaves with its own transition, reports its page view from
// its build to its exit; the main menu hides the buttons of absent services and the loading screen
// shows a tip.
#include "scene/CreditsScene.h"
#include "scene/GameScenes.h"
#include "scene/LoadingScene.h"
#include "scene/MainScene.h"
#include "scene/ShareButtons.h"
#include "scene/StartScene.h"

#include "DirectorFixture.h"
#include "AnalyticsService.h"
#include "DescriptionCompiler.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "TMDDescribe.h"
#include "UILabel.h"
#include "actions/GETransition.h"
#include "app/Game.h"
#include "app/LanguageText.h"
#include "data/GameLib.h"
#include "online/DataInterface.h"
#include "text/GELabelTTF.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using gametest::CDText;

// The description files of the four screens, small: a named group on the start screen, the seven
// service buttons on the main menu (the video button written hidden), the tip label on the loading
// screen, a back button in the credits.
CDText button(const std::string& name, const std::string& extra = "") {
    CDText text{"UIButton",
                {{"name", name},
                 {"src_x", "100"},
                 {"src_y", "100"},
                 {"button_normal", "./b.png"},
                 {"button_selected", "./b.png"},
                 {"button_disable", "./b.png"}},
                {}};
    if (!extra.empty()) {
        text.set("visible", extra);
    }
    return text;
}

class ScreenScenesTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        registerGameScenes();
        data.install();
    }
    void TearDown() override {
        GK::TMD::clearCache(1);
        GK::clearCDCache();
        DirectorFixture::TearDown();
    }

    // Writes every screen's description, the button picture and an English language with tips.
    void writeScreens() {
        data.writeEncoded("logo/b.png", imagefixtures::encodeRgbaPng(2, 2, std::vector<uint8_t>(16, 255)));
        writeTMD("logo/logo.TMD",
                 CDText{"Root", {{"name", "start_screen"}}, {CDText{"Group", {{"name", "emblem"}}, {}}}});
        CDText window{"UIWindow", {{"name", "menu"}}, {}};
        for (const char* name : MainLayer::kHiddenButtons) {
            window.children.push_back(button(name));
        }
        for (const char* name : MainLayer::kShownButtons) {
            window.children.push_back(button(name, "0"));
        }
        for (const char* name : ShareButtons::kWorld) {
            window.children.push_back(button(name, "0"));
        }
        window.children.push_back(button(ShareButtons::kWeibo));
        window.children.push_back(button("btn_play"));
        data.writeEncoded("logo/main.gk", CDText{"Root", {{"name", "main_menu"}}, {window}}.str());
        data.writeEncoded(
            "logo/loading.gk",
            CDText{"Root",
                   {{"name", "loading_screen"}},
                   {CDText{"UILabelTTF",
                           {{"name", "game_tips"}, {"text", "-"}, {"font_name", "font1"}, {"font_size", "12"}},
                           {}}}}
                .str());
        data.writeEncoded("logo/credits.gk",
                          CDText{"Root",
                                 {{"name", "credits_screen"}},
                                 {CDText{"UIWindow", {{"name", "credits_menu"}}, {button("btn_back")}}}}
                              .str());
        std::map<unsigned, std::string> texts;
        for (unsigned id = 10050; id <= 10100; ++id) {
            texts[id] = "Tip " + std::to_string(id);
        }
        data.writeEncoded("lang/English.lang", gametest::GameDataFolder::languageFile({"English"}, texts));
        LanguageText::getInstance()->setDirectory("lang/");
        ASSERT_TRUE(LanguageText::getInstance()->setLanguage("English"));
    }

    // Compiles CD text into the binary description file `path`, the way the content build does.
    void writeTMD(const std::string& path, const CDText& text) { ASSERT_TRUE(data.writeDescription(path, text)); }

    // Runs frames 0.125 s apart until `scene` runs; false when it does not within `frames` frames.
    bool runUntil(ge::GEScene* scene, int frames = 60) {
        for (int i = 0; i < frames && director->getRunningScene() != scene; ++i) {
            frameAt(now + 0.125);
        }
        return director->getRunningScene() == scene;
    }

    gametest::GameDataFolder data;
};

template <class Scene> ScreenLayer* layerOf(IGameScene* scene) {
    auto* typed = dynamic_cast<Scene*>(scene);
    return typed ? typed->getLayer() : nullptr;
}

TEST_F(ScreenScenesTest, EachScreenBuildsItsDescriptionAndLeavesWithItsTransition) {
    writeScreens();
    struct Case {
        int state;
        ScreenLayer* (*layerOf)(IGameScene*);
        const char* contentName;
        int kind;
        float duration;
        bool touches;
    } const cases[] = {
        {Game::kStateStart, layerOf<StartScene>, "start_screen", 18, 1.0f, true},
        {Game::kStateMain, layerOf<MainScene>, "main_menu", 18, 1.0f, false},
        {Game::kStateLoading, layerOf<LoadingScene>, "loading_screen", 0, 0.0f, false},
        {Game::kStateCredits, layerOf<CreditsScene>, "credits_screen", 18, 1.0f, false},
        // A later start screen fades out slowly.
        {Game::kStateStart, layerOf<StartScene>, "start_screen", 18, 3.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << ", " << c.contentName);
        std::unique_ptr<IGameScene> scene(Game::createGameScene(c.state));
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getTransitionKind(), c.kind);
        EXPECT_FLOAT_EQ(scene->getTransitionDuration(), c.duration);
        ScreenLayer* layer = c.layerOf(scene.get());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getParent(), scene->getScene());
        ASSERT_NE(layer->getContent(), nullptr);
        EXPECT_EQ(layer->getContent()->getName(), c.contentName);
        EXPECT_EQ(layer->getContent()->getParent(), layer);
        EXPECT_EQ(layer->isTouchEnabled(), c.touches);
        scene->exit();
    }

    // The main menu: the buttons of services this host lacks hidden, the others shown.
    std::unique_ptr<IGameScene> main(Game::createGameScene(Game::kStateMain));
    ASSERT_NE(main, nullptr);
    GK::Object* menu = layerOf<MainScene>(main.get())->getContent();
    for (const char* name : MainLayer::kHiddenButtons) {
        GK::Object* hidden = menu->findObjectByName(name, 1);
        ASSERT_NE(hidden, nullptr) << name;
        EXPECT_FALSE(hidden->isVisible()) << name;
    }
    for (const char* name : MainLayer::kShownButtons) {
        GK::Object* shown = menu->findObjectByName(name, 1);
        ASSERT_NE(shown, nullptr) << name;
        EXPECT_TRUE(shown->isVisible()) << name;
    }
    // In English the share buttons are Facebook's and Twitter's, not Weibo's.
    for (const char* name : ShareButtons::kWorld) {
        EXPECT_TRUE(menu->findObjectByName(name, 1)->isVisible()) << name;
    }
    EXPECT_FALSE(menu->findObjectByName(ShareButtons::kWeibo, 1)->isVisible());
    EXPECT_TRUE(menu->findObjectByName("btn_play", 1)->isVisible()) << "other buttons are left alone";

    // The loading screen's label shows the tip GameLib kept.
    std::unique_ptr<IGameScene> loading(Game::createGameScene(Game::kStateLoading));
    ASSERT_NE(loading, nullptr);
    auto* tip = dynamic_cast<GK::UILabelTTF*>(
        layerOf<LoadingScene>(loading.get())->getContent()->findObjectByName(LoadingLayer::kTipLabel, 1));
    ASSERT_NE(tip, nullptr);
    const std::string shown = tip->getCoreLabel()->getString();
    EXPECT_EQ(shown, GameLib::getInstance()->getLoadingTip());
    EXPECT_EQ(shown.rfind("Tip 10", 0), 0u) << shown;
}

TEST_F(ScreenScenesTest, WithoutItsDescriptionAScreenIsNotBuilt) {
    // The folder holds the game's start-up files but no screen description.
    gktest::LogCapture log;
    for (int state : {Game::kStateStart, Game::kStateMain, Game::kStateLoading, Game::kStateCredits}) {
        SCOPED_TRACE(testing::Message() << "state " << state);
        EXPECT_EQ(Game::createGameScene(state), nullptr);
    }
    for (const char* path : {"logo/logo.TMD", "logo/main.gk", "logo/loading.gk", "logo/credits.gk"}) {
        EXPECT_EQ(log.countContaining("ERR", std::string("The screen description ") + path + " cannot be built"), 1u)
            << path << "\n"
            << log.all();
    }
    EXPECT_FALSE(StartScene::wasShownBefore()) << "a start screen that failed does not count";
}

TEST_F(ScreenScenesTest, ScreensReportTheirPageViewsAndLeaveWithTheirTransitions) {
    writeScreens();
    DataInterface::createInstance(0);
    AnalyticsService* service = AnalyticsService::second();
    Game game;
    // The game starts in the main menu here and moves to the first start screen of the process.
    game.changeState(Game::kStateMain);
    ASSERT_NE(game.getCurrentScene(), nullptr);
    director->runWithScene(game.getCurrentScene()->getScene());
    frameAt(0.0);
    game.changeState(Game::kStateStart);
    ASSERT_TRUE(runUntil(game.getCurrentScene()->getScene()));
    service->clearJournal();

    // Each step: the state to go to and the fade the screen being left uses (0: none).
    struct Step {
        int state;
        float fade;
    } const steps[] = {{Game::kStateMain, 1.0f},    {Game::kStateCredits, 1.0f}, {Game::kStateMain, 1.0f},
                       {Game::kStateLoading, 1.0f}, {Game::kStateMain, 0.0f},    {Game::kStateStart, 1.0f},
                       {Game::kStateMain, 3.0f}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "to state " << step.state);
        game.changeState(step.state);
        ASSERT_EQ(game.getCurrentState(), step.state);
        ge::GEScene* next = game.getCurrentScene()->getScene();
        frameAt(now + 0.125);
        auto* fade = dynamic_cast<ge::GETransitionFade*>(director->getRunningScene());
        if (step.fade > 0.0f) {
            ASSERT_NE(fade, nullptr);
            EXPECT_FLOAT_EQ(fade->getDuration(), step.fade);
            EXPECT_TRUE(runUntil(next));
        } else {
            EXPECT_EQ(director->getRunningScene(), next) << "switched directly";
        }
    }
    EXPECT_EQ(service->getJournal(),
              (std::vector<std::string>{"pageBegin MainScene", "pageEnd StartScene", "pageBegin CreditsScene",
                                        "pageEnd MainScene", "pageBegin MainScene", "pageEnd CreditsScene",
                                        "pageBegin LoadingScene", "pageEnd MainScene", "pageBegin MainScene",
                                        "pageEnd LoadingScene", "pageBegin StartScene", "pageEnd MainScene",
                                        "pageBegin MainScene", "pageEnd StartScene"}));
}

} // namespace
