#include "EndScene.h"

#include "Log.h"
#include "app/Game.h"
#include "app/Sound.h"
#include "battle/Battlefield.h"

namespace {
constexpr float kLeaveDuration = 2.0f;
} // namespace

EndLayer::EndLayer() : m_effectsWereMuted(Sound::isEffectsMuted()) {
    Sound::setEffectsMuted(true);
}

EndLayer::~EndLayer() {
    // The player's own switch as it was: the menu's sound button flips effects and music together, so
    // effects turned on here under a muted music would leave the button saying the opposite of the music.
    Sound::setEffectsMuted(m_effectsWereMuted);
}

bool EndLayer::onInit() {
    m_elapsed = 0.0f;
    setTouchEnabled(true);
    return true;
}

void EndLayer::onUpdate(float dt) {
    m_elapsed += dt;
    if (m_elapsed < kLevelDelay || m_battlefield != nullptr) {
        return;
    }
    auto* field = ge::createAutoreleased<Battlefield>();
    field->start();
    addChild(field);
    m_battlefield = field;
    if (field->loadLevel(kClosingLevelPath)) {
        return;
    }
    // Without its closing level the screen would stay empty for good: the game goes on to the menu.
    GK_LOG_ERROR(std::string("The closing level ") + kClosingLevelPath + " does not load; back to the main menu",
                 "game.scene");
    if (Game* game = Game::getInstance()) {
        game->changeState(Game::kStateMain);
    }
}

EndScene::EndScene() : ScreenScene(kScreenFadeTransition, kLeaveDuration) {}
