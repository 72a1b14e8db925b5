/*
 * Builds the credits screen's content and starts showing it; if the build fails, initialisation
 * fails too.
 */
#include "CreditsScene.h"

CreditsLayer::CreditsLayer() : ScreenLayer("logo/credits.gk", "CreditsScene") {}

bool CreditsLayer::onInit() {
    if (!buildContent()) {
        return false;
    }
    showContent();
    return true;
}

CreditsScene::CreditsScene() : ScreenScene(kScreenFadeTransition, 1.0f) {}
