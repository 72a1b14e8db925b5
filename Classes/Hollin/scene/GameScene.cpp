#include "scene/GameScene.h"

#include "Log.h"
#include "app/Game.h"
#include "app/SystemEvent.h"
#include "base/GESet.h"
#include "battle/Battlefield.h"
#include "battle/GlobalEffect.h"
#include "battle/UIEventSystem.h"
#include "buildings/BuildMgr.h"
#include "hud/ArcMenu.h"
#include "nodes/GEScene.h"
#include "platform/GETouch.h"

namespace {
// The battle is left with a one-second fade.
constexpr int kLeaveTransitionKind = 18;
constexpr float kLeaveTransitionSeconds = 1.0f;
} // namespace

GameLayer* GameLayer::create() {
    auto* layer = new GameLayer();
    return ge::finishCreate(layer, layer->init());
}

void clearBuildSelection() {
    BuildMgr::getInstance()->setSelectedSiteId(-1);
    BuildMgr::getInstance()->setSelectedBuildId(-1);
}

bool GameLayer::onInit() {
    registerGameEventSystems();
    auto* field = new Battlefield();
    field->autorelease();
    field->start();
    addChild(field);
    m_battlefield = field;
    const std::string& chosen = NextLevelInfo::instance().levelPath;
    const std::string level = chosen.empty() ? Battlefield::kFallbackLevel : chosen;
    if (!field->loadLevel(level)) {
        GK_LOG_ERROR("the battle cannot start: level " + level + " does not load", "game.scene");
        return false;
    }
    setTouchEnabled(true);
    return true;
}

void GameLayer::onTouchesBegan(ge::GESet* touches, ge::GEEvent*) {
    if (m_battlefield == nullptr || touches == nullptr) {
        return;
    }
    for (ge::GEObject* object : *touches) {
        auto* touch = dynamic_cast<ge::GETouch*>(object);
        if (touch == nullptr || !Battlefield::isOperationsAllowed() || m_battlefield->isPaused()) {
            continue;
        }
        const ge::GEPoint point = Game::toGLPoint(touch->getLocationInView());
        m_battlefield->pickUpCrystal(point.x, point.y, kCrystalPickUpRadius);
        if (m_battlefield->isConvertPending()) {
            m_battlefield->onCrystalsConvert(-1);
        }
    }
}

void GameLayer::onExit() {
    ArcMenu::releaseAll();
    IGameLayer::onExit();
}

void GameLayer::onUpdate(float dt) {
    // A level asked for by the "system" event SETID_SELECT_LEVEL replaces the running one; the request
    // goes either way, so a level that does not load is not tried again every frame.
    Battlefield* field = Battlefield::current();
    std::string level;
    if (field != nullptr && SystemEvent::takeRequestedLevel(level)) {
        field->clear();
        if (!field->loadLevel(level)) {
            GK_LOG_ERROR("the requested level " + level + " does not load", "game.scene");
        }
    }
    GlobalEffect::updateAll(dt);
}

bool GameScene::init() {
    m_layer = GameLayer::create();
    if (m_layer == nullptr) {
        return false;
    }
    m_scene = ge::GEScene::create();
    fitLayer(m_layer);
    m_scene->addChild(m_layer);
    m_transitionKind = kLeaveTransitionKind;
    m_transitionDuration = kLeaveTransitionSeconds;
    return true;
}
