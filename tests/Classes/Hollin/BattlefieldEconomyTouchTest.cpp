// The battle layer's touches on the field, from SDL's event queue through the host and the touch
// dispatcher: over level 1-2 of the built data folder a tap picks up a crystal that lies near it and
// cancels an armed conversion, and a tap is ignored while the battle is paused or operations are not
// allowed.
#include "AppDelegate.h"

#include "Battlefield.h"
#include "Game.h"
#include "IGameScene.h"
#include "Object.h"
#include "PlayerInfo.h"
#include "RandomHelper.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "platform/GEFileUtils.h"
#include "platform/GEHost.h"
#include "scene/GameScenes.h"

#include "TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace {

constexpr double kStep = 0.05;

class BattlefieldEconomyTouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        RandomHelper::setClock([] { return std::time_t(5); });
        ge::GEHostOptions options;
        options.headless = true;
        ASSERT_TRUE(host.open(options));
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(VEXHOLD_DATA_DIR);
        registerGameScenes();
        ASSERT_TRUE(host.launch(&application));
        game = application.getGame();
        ASSERT_NE(game, nullptr);
        ge::GEDirector::sharedDirector()->setClock([this] {
            ge::GETimeValue value;
            value.seconds = static_cast<long>(std::floor(now));
            value.microseconds = std::lround((now - std::floor(now)) * 1e6);
            return value;
        });
    }
    void TearDown() override { RandomHelper::setClock(nullptr); }

    void frame() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            host.handleEvent(event);
        }
        now += kStep;
        ge::GEDirector::sharedDirector()->mainLoop();
    }
    bool runUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) {
            frame();
        }
        return done();
    }
    // A tap of the left mouse button at a design point (origin bottom left): press and release, each in
    // a frame of its own.
    void tap(float x, float y) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = static_cast<int>(x);
            event.button.y = static_cast<int>(480.0f - y);
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            frame();
        }
    }

    testsupport::TempDir home;
    ge::GEHost host;
    AppDelegate application;
    Game* game = nullptr;
    double now = 500.0;
};

TEST_F(BattlefieldEconomyTouchTest, ATapOnTheFieldPicksUpTheCrystalNearItAndCancelsAnArmedConversion) {
    NextLevelInfo::instance().levelPath = "gate/campaign/1-2.level";
    game->changeState(Game::kStateBattle);
    ASSERT_TRUE(runUntil(
        [&] {
            return game->getCurrentScene() != nullptr &&
                   ge::GEDirector::sharedDirector()->getRunningScene() == game->getCurrentScene()->getScene();
        },
        200));
    Battlefield* field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    ASSERT_FALSE(field->isPaused());
    PlayerInfo* player = PlayerInfo::getInstance();
    const int crystals = player->getCrystals();

    // The level's own crystal description, lying on the field.
    ASSERT_TRUE(field->showCrystalDrop(3, 420.0f, 120.0f));
    ASSERT_EQ(field->getCrystalDrops().size(), 1u);
    GK::Object* drop = GK::Object::getObjectById(field->getCrystalDrops()[0].objectId);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->getParent(), field->getLayer(Battlefield::kLayerObjects));

    tap(700.0f, 120.0f);
    EXPECT_EQ(player->getCrystals(), crystals) << "too far away";

    field->setPaused(true, false, false);
    tap(450.0f, 150.0f);
    EXPECT_EQ(player->getCrystals(), crystals) << "a paused battle takes no touches";
    field->setPaused(false, false, false);
    Battlefield::setOperationsAllowed(false);
    tap(450.0f, 150.0f);
    EXPECT_EQ(player->getCrystals(), crystals) << "nor does one whose operations are locked";
    Battlefield::setOperationsAllowed(true);

    field->onCrystalsConvert(Battlefield::kConvertMoney);
    ASSERT_TRUE(field->isConvertPending());
    tap(450.0f, 150.0f);
    EXPECT_EQ(player->getCrystals(), crystals + 3);
    EXPECT_TRUE(field->getCrystalDrops().empty());
    EXPECT_FALSE(field->isConvertPending()) << "the tap cancels the armed conversion";
    // The crystal flies to the display and is gone half a second later.
    const int dropId = drop->getObjectId();
    EXPECT_TRUE(runUntil([&] { return GK::Object::getObjectById(dropId) == nullptr; }, 20));
}

} // namespace
