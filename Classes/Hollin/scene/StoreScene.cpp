/*
 * Builds the store screen around an embedded pay dialog and keeps the one store that can lie over
 * another screen. StoreLayer::onInit assembles the content, while pushOverRunningScene,
 * closePushed and getPushed share s_pushed, which is set from the push until the close.
 */
#include "StoreScene.h"

#include "Log.h"
#include "Object.h"
#include "app/Game.h"
#include "data/PlayerInfo.h"
#include "hud/PayDialog.h"
#include "nodes/GEDirector.h"

#include <memory>

namespace {

// The store system event 16 pushed; it leaves through closePushed.
std::unique_ptr<IGameScene> s_pushed;

} // namespace

StoreLayer::StoreLayer() : ScreenLayer(kDescription, "appstore_StoreScene") {}

bool StoreLayer::onInit() {
    if (!buildContent()) {
        return false;
    }
    showContent();
    m_payDialog = PayDialog::create(kPayDialogFile);
    GK::Object* slot = findInContent("slot");
    if (m_payDialog == nullptr || slot == nullptr) {
        GK_LOG_ERROR(std::string("The store has no pay dialog or no \"slot\" for it in ") + kDescription, "game.scene");
        return false;
    }
    for (const char* name : {"close_button", "back_button"}) {
        GK::Object* button = m_payDialog->getDialog()->findObjectByName(name, 1);
        if (button == nullptr) {
            GK_LOG_ERROR(std::string("The store's pay dialog has no ") + name, "game.scene");
            return false;
        }
        button->setVisible(false);
    }
    slot->addChild(m_payDialog);
    // Reached after the checks above have passed, so a store that fails to build keeps its news
    // bit.
    PlayerInfo::getInstance()->clearNewsFlag(kStoreNewsFlag);
    setTouchEnabled(true);
    return true;
}

StoreScene::StoreScene() : ScreenScene(kScreenFadeTransition, 1.0f) {}

bool StoreScene::pushOverRunningScene() {
    if (s_pushed != nullptr) {
        return true;
    }
    std::unique_ptr<IGameScene> store(Game::createGameScene(Game::kStateStore));
    if (store == nullptr) {
        return false;
    }
    // The scene and its transition are read first, as the move below leaves `store` null.
    Game::pushSceneWithTransition(store->getScene(), store->getTransitionKind(), store->getTransitionDuration());
    s_pushed = std::move(store);
    return true;
}

bool StoreScene::closePushed() {
    if (s_pushed == nullptr) {
        return false;
    }
    // The scene is popped before its owner is exited and deleted; the reset then lets a later push
    // build a new store.
    ge::GEDirector::sharedDirector()->popScene();
    s_pushed->exit();
    s_pushed.reset();
    return true;
}

StoreScene* StoreScene::getPushed() {
    return dynamic_cast<StoreScene*>(s_pushed.get());
}
