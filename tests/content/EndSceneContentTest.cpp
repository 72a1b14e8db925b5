// The end screen over the built data folder, in process and headless: the closing level loads without
// hero or heads-up display, shows its caption and its script takes the game back to the main menu.
#include "AppDelegate.h"

#include "Battlefield.h"
#include "Game.h"
#include "GameObj.h"
#include "Hero.h"
#include "IGameScene.h"
#include "Object.h"
#include "Sound.h"
#include "nodes/GEDirector.h"
#include "platform/GEFileUtils.h"
#include "platform/GEHost.h"
#include "scene/EndScene.h"
#include "scene/GameScenes.h"

#include "TestSupport.h"
#include "base/GEArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

// Launches the whole application, switches it straight to the end state and follows the screen
// until the main menu comes. SetUp sets the folders and registers the scenes before the launch,
// then replaces the director's clock with one that reads now. Only runUntil moves that clock, by
// kStep before each main loop, so waits are counted in game time and not in the machine's.
constexpr double kStep = 0.1;

class EndSceneContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        ge::GEHostOptions options;
        options.headless = true;
        ASSERT_TRUE(host.open(options));
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(std::string(VEXHOLD_DATA_DIR) + "/");
        registerGameScenes();
        ASSERT_TRUE(host.launch(&application));
        game = application.getGame();
        ASSERT_NE(game, nullptr);
        // Splits now into whole seconds and the rest: 1000.1 gives 1000 seconds and 100000
        // microseconds.
        ge::GEDirector::sharedDirector()->setClock([this] {
            ge::GETimeValue value;
            value.seconds = static_cast<long>(std::floor(now));
            value.microseconds = std::lround((now - std::floor(now)) * 1e6);
            return value;
        });
    }

    // The condition is tested before each step, so one that already holds costs no frame, and once
    // more at the end, so success on the last step counts. A limit of 100 is ten seconds.
    bool runUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) {
            now += kStep;
            ge::GEDirector::sharedDirector()->mainLoop();
        }
        return done();
    }

    // Members are destroyed in reverse order: the application goes before its host, and the
    // writable folder goes last.
    testsupport::TempDir home;
    ge::GEHost host;
    AppDelegate application;
    Game* game = nullptr;
    double now = 1000.0;
};

TEST_F(EndSceneContentTest, TheClosingLevelShowsItsCaptionAndReturnsToTheMainMenu) {
    game->changeState(Game::kStateEnd);
    ASSERT_EQ(game->getCurrentState(), Game::kStateEnd);
    auto* scene = dynamic_cast<EndScene*>(game->getCurrentScene());
    ASSERT_NE(scene, nullptr);
    EndLayer* layer = scene->getLayer();
    ASSERT_TRUE(runUntil([&] { return layer->getBattlefield() != nullptr; }, 100));
    Battlefield* field = layer->getBattlefield();
    EXPECT_EQ(field->getLevelName(), "the_end");
    EXPECT_FALSE(field->getLayer(Battlefield::kLayerHud)->isVisible());
    // The hero still exists in this level; only its node is hidden.
    ASSERT_NE(field->getHero(), nullptr);
    EXPECT_FALSE(field->getHero()->getNode()->isVisible());
    EXPECT_TRUE(Sound::isEffectsMuted());

    // The caption comes up on the effects layer while the screen plays.
    const auto caption = [&] { return field->getLayer(Battlefield::kLayerEffects)->getChildrenCount() > 0; };
    ASSERT_TRUE(runUntil(caption, 40));
    // The wait above ensures a child, so index 0 is valid.
    auto* shown = dynamic_cast<GK::Object*>(
        static_cast<ge::GENode*>(field->getLayer(Battlefield::kLayerEffects)->getChildren()->objectAtIndex(0)));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getName(), "the_end_caption");
    // The caption has to come while the end screen is still the current state.
    EXPECT_EQ(game->getCurrentState(), Game::kStateEnd);

    // At most 150 steps, fifteen seconds on the test's clock.
    ASSERT_TRUE(runUntil([&] { return game->getCurrentState() == Game::kStateMain; }, 150));
    EXPECT_FALSE(field->isMissionCompleted()) << "the script is still waiting when the screen goes";
}

} // namespace
