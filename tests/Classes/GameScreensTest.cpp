// The game as it starts from the data folder the build wrote: the vexhold binary's screenshots show
// the start screen and then the main menu; in process, the host's touches open the credits and come
// back, switch the language to Chinese through the chooser, and leave the game, or press play, choose
// save slot 1 and go through the loading screen into the first level; the end screen plays the
// closing level and comes back to the main menu.
#include "AppDelegate.h"

#include "battle/Battlefield.h"
#include "battle/LevelLoader.h"
#include "world/GameObj.h"
#include "units/Hero.h"

#include "Object.h"
#include "UILabel.h"
#include "app/Game.h"
#include "app/IGameScene.h"
#include "app/LanguageText.h"
#include "app/Sound.h"
#include "app/SystemEvent.h"
#include "base/GEArray.h"
#include "base/GEFileUtils.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "platform/GEViewShell.h"
#include "scene/EndScene.h"
#include "scene/GameScenes.h"
#include "scene/MainScene.h"
#include "shell/GEHost.h"
#include "text/GELabelTTF.h"

#include "ImageFixtures.h"
#include "TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Pixels of the screens' pictures (top-left origin) and their colours.
const std::vector<int> kStartBackground = {24, 28, 56, 255};
const std::vector<int> kEmblemGold = {200, 170, 90, 255};
const std::vector<int> kMenuField = {34, 58, 38, 255};
const std::vector<int> kButtonFrame = {230, 200, 120, 255};
const std::vector<int> kClosingMoon = {236, 232, 200, 255};

// Menu buttons in design points, y up.
struct Point {
    float x;
    float y;
};
constexpr Point kPlay = {400, 310};
constexpr Point kSlot1 = {160, 250};
constexpr Point kCredits = {400, 245};
constexpr Point kLanguage = {400, 180};
constexpr Point kExit = {400, 115};
constexpr Point kBack = {400, 80};
constexpr Point kChinese = {400, 195};

using Image = imagefixtures::RgbaImage;

// Runs vexhold headless over the built data folder for `frames` frames and reads its last frame.
bool screenshot(const testsupport::TempDir& dir, long frames, Image& image, std::string& output) {
    const std::string shot = dir.path() + "shot.png";
    const std::string log = dir.path() + "run.log";
    const std::string command = std::string("'") + VEXHOLD_BINARY + "' --headless --frames " + std::to_string(frames) +
                                " --screenshot '" + shot + "' > '" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    output = testsupport::readFile(log);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return false;
    }
    return imagefixtures::readRgbaPng(shot, image);
}

TEST(GameScreens, TheBinaryShowsTheStartScreenThenTheMainMenu) {
    testsupport::TempDir dir;
    Image image;
    std::string output;
    // A few frames: the start screen, its timed event still pending.
    ASSERT_TRUE(screenshot(dir, 10, image, output)) << output;
    ASSERT_EQ(image.width, 800);
    EXPECT_EQ(image.at(20, 20), kStartBackground);
    EXPECT_EQ(image.at(360, 180), kEmblemGold);

    // Past the start screen's three seconds and its one-second fade: the main menu.
    ASSERT_TRUE(screenshot(dir, 330, image, output)) << output;
    EXPECT_EQ(image.at(20, 300), kMenuField);
    EXPECT_EQ(image.at(291, 170), kButtonFrame) << "the play button's left edge";
    EXPECT_NE(image.at(60, 80), image.at(10, 80)) << "the game-centre button shows";
    EXPECT_EQ(image.at(60, 140), image.at(200, 140)) << "the button of a service this host lacks is hidden";
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
}

int s_exitStatus = -1;
void recordExit(int status) {
    s_exitStatus = status;
}

class GameScreensInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        ge::GEHostOptions options;
        options.headless = true;
        ASSERT_TRUE(host.open(options));
        host.getShell()->setKeepLastFrame(true);
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(VEXHOLD_DATA_DIR);
        registerGameScenes();
        SystemEvent::setExitFunction(recordExit);
        ASSERT_TRUE(host.launch(&application));
        game = application.getGame();
        ASSERT_NE(game, nullptr);
    }
    void TearDown() override { SystemEvent::setExitFunction(nullptr); }

    // Runs the host's loop until `done` holds, at most `seconds` of wall time (generous: a loaded
    // machine under the sanitizers runs the timed screens slowly, and a passing run stops early).
    bool runUntil(const std::function<bool()>& done, double seconds = 30.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end || !host.step()) {
                return false;
            }
        }
        return true;
    }
    // Until the game is in `state` and its scene runs, transition over.
    bool showing(int state) {
        return runUntil([&] {
            return game->getCurrentState() == state && game->getCurrentScene() &&
                   ge::GEDirector::sharedDirector()->getRunningScene() == game->getCurrentScene()->getScene();
        });
    }
    // A tap of the left mouse button at a design point, through SDL's queue.
    void tap(Point point) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = static_cast<int>(point.x);
            event.button.y = static_cast<int>(480.0f - point.y);
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            // Each press and release is handled in a turn of the loop of its own.
            host.step();
        }
    }
    GK::Object* runningChild(const std::string& name) {
        ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene();
        const ge::GEArray* children = running ? running->getChildren() : nullptr;
        for (unsigned i = 0; children && i < children->count(); ++i) {
            auto* object = dynamic_cast<GK::Object*>(static_cast<ge::GENode*>(children->objectAtIndex(i)));
            if (object && object->getName() == name) {
                return object;
            }
        }
        return nullptr;
    }
    // The text of the label on the main menu's play button.
    std::string playCaption() {
        auto* main = dynamic_cast<MainScene*>(game->getCurrentScene());
        GK::Object* play = main ? main->getLayer()->getContent()->findObjectByName("btn_play", 1) : nullptr;
        const ge::GEArray* children = play ? play->getChildren() : nullptr;
        for (unsigned i = 0; children && i < children->count(); ++i) {
            if (auto* label = dynamic_cast<GK::UILabelTTF*>(static_cast<ge::GENode*>(children->objectAtIndex(i)))) {
                return label->getCoreLabel()->getString();
            }
        }
        return "";
    }

    testsupport::TempDir home;
    ge::GEHost host;
    AppDelegate application;
    Game* game = nullptr;
};

TEST_F(GameScreensInProcess, TouchesOpenTheCreditsSwitchToChineseAndLeave) {
    ASSERT_TRUE(showing(Game::kStateStart));
    ASSERT_TRUE(showing(Game::kStateMain)) << "the start screen's timed event";
    EXPECT_EQ(playCaption(), "Play");

    tap(kCredits);
    ASSERT_TRUE(showing(Game::kStateCredits));
    tap(kBack);
    ASSERT_TRUE(showing(Game::kStateMain));

    tap(kLanguage);
    // The chooser's buttons show (and take taps) a moment after the chooser itself.
    ASSERT_TRUE(runUntil([&] {
        GK::Object* chooser = runningChild("language_select");
        GK::Object* buttons = chooser != nullptr ? chooser->findObjectByName("language_window", 1) : nullptr;
        return buttons != nullptr && buttons->isVisible();
    }));
    tap(kChinese);
    ASSERT_TRUE(showing(Game::kStateStart));
    EXPECT_EQ(LanguageText::getInstance()->getLanguage(), "Chinese");
    ASSERT_TRUE(showing(Game::kStateMain));
    EXPECT_EQ(playCaption(), "开始游戏");
    EXPECT_EQ(runningChild("language_select"), nullptr);

    tap(kExit);
    EXPECT_EQ(s_exitStatus, 0);
}

TEST_F(GameScreensInProcess, PlayStartsSlotOneAndTheLoadingScreenLeadsIntoTheFirstLevel) {
    ASSERT_TRUE(showing(Game::kStateMain));
    EXPECT_FALSE(std::filesystem::exists(home.path() + "KTB_PlayerInfo_1"));
    tap(kPlay);
    ASSERT_TRUE(showing(Game::kStateLogin)) << "the save slots";
    tap(kSlot1);
    ASSERT_TRUE(showing(Game::kStateLoading));
    EXPECT_TRUE(std::filesystem::exists(home.path() + "KTB_PlayerInfo_1")) << "a new game saved in slot 1";

    ASSERT_TRUE(showing(Game::kStateBattle)) << "the loading screen's timed event";
    Battlefield* field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getLevelLoader().getKeys().name, "1-1");
    ASSERT_TRUE(runUntil([&] { return field->getBattleTime() > 0.5f; }));
    const std::string shot = home.path() + "battle.png";
    ASSERT_TRUE(host.getShell()->writeLastFrame(shot));
    Image image;
    ASSERT_TRUE(imagefixtures::readRgbaPng(shot, image));
    EXPECT_EQ(image.at(400, 216), (std::vector<int>{58, 88, 98, 255})) << "the marsh river across the ground of 1-1";

    // The knight stands at the level's start (200, 320) at level 1: its armour above its feet.
    auto* hero = dynamic_cast<Hero*>(GameObjManager::getInstance()->find(field->getHeroId()));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getLevel(), 1);
    EXPECT_FLOAT_EQ(hero->getPositionX(), 200.0f);
    EXPECT_FLOAT_EQ(hero->getPositionY(), 320.0f);
    const std::vector<int> armour = image.at(193, 480 - 347);
    const std::vector<int> expected = {200, 200, 215, 255};
    for (size_t channel = 0; channel < expected.size(); ++channel) {
        EXPECT_NEAR(armour[channel], expected[channel], 4) << "channel " << channel;
    }
}

TEST_F(GameScreensInProcess, TheEndScreenPlaysTheClosingLevelAndItsScriptReturnsToTheMainMenu) {
    ASSERT_TRUE(showing(Game::kStateMain));
    game->changeState(Game::kStateEnd);
    ASSERT_TRUE(showing(Game::kStateEnd));
    EndLayer* layer = dynamic_cast<EndScene*>(game->getCurrentScene())->getLayer();
    ASSERT_TRUE(runUntil([&] { return layer->getBattlefield() != nullptr; }));
    Battlefield* field = layer->getBattlefield();
    EXPECT_EQ(field->getLevelLoader().getKeys().name, "the_end");
    EXPECT_FALSE(field->getLayer(Battlefield::kLayerHud)->isVisible());
    ASSERT_NE(field->getHero(), nullptr);
    EXPECT_FALSE(field->getHero()->getNode()->isVisible());
    EXPECT_FALSE(field->getHero()->getBloodBar().isVisible());
    EXPECT_TRUE(Sound::isEffectsMuted());

    // The caption comes up over the night field while the screen plays.
    ge::GENode* effects = field->getLayer(Battlefield::kLayerEffects);
    ASSERT_TRUE(runUntil([&] { return effects->getChildrenCount() > 0; }));
    auto* caption = dynamic_cast<GK::Object*>(static_cast<ge::GENode*>(effects->getChildren()->objectAtIndex(0)));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getName(), "the_end_caption");
    const std::string shot = home.path() + "end.png";
    ASSERT_TRUE(host.getShell()->writeLastFrame(shot));
    Image image;
    ASSERT_TRUE(imagefixtures::readRgbaPng(shot, image));
    EXPECT_EQ(image.at(635, 85), kClosingMoon) << "the moon of the closing level's sky";
    EXPECT_EQ(game->getCurrentState(), Game::kStateEnd);

    ASSERT_TRUE(showing(Game::kStateMain)) << "the closing script's event";
    host.step();
    EXPECT_FALSE(Sound::isEffectsMuted()) << "the end layer is gone and the effects are back";
}

} // namespace
