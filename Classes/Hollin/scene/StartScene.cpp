#include "StartScene.h"

#include "app/Game.h"

namespace {

// The first start screen of the process hands over quickly; later returns to it fade slowly.
constexpr float kFirstLeaveDuration = 1.0f;
constexpr float kLaterLeaveDuration = 3.0f;

bool s_startShown = false;

} // namespace

StartLayer::StartLayer() : ScreenLayer("logo/logo.TMD", "StartScene") {}

bool StartLayer::onInit() {
    if (!buildContent()) {
        return false;
    }
    showContent();
    setTouchEnabled(true);
    return true;
}

void StartLayer::onTouchesEnded(ge::GESet*, ge::GEEvent*) {
    // Nothing once the game has moved on: the screen only lives on through the leaving fade.
    Game* game = Game::getInstance();
    if (game != nullptr && game->getCurrentState() == Game::kStateStart) {
        game->changeState(Game::kStateMain);
    }
}

StartScene::StartScene() : ScreenScene(kScreenFadeTransition, kFirstLeaveDuration) {}

bool StartScene::init() {
    if (!ScreenScene::init()) {
        return false;
    }
    m_transitionDuration = s_startShown ? kLaterLeaveDuration : kFirstLeaveDuration;
    s_startShown = true;
    return true;
}

bool StartScene::wasShownBefore() {
    return s_startShown;
}
