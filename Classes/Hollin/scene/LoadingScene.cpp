/*
 * Builds the loading screen's content, then writes a random tip into its label; without that label
 * the screen still opens, just without a tip.
 */
#include "LoadingScene.h"

#include "Object.h"
#include "UILabel.h"
#include "data/GameLib.h"

LoadingLayer::LoadingLayer() : ScreenLayer("logo/loading.gk", "LoadingScene") {}

bool LoadingLayer::onInit() {
    if (!buildContent()) {
        return false;
    }
    showContent();
    if (auto* tip = dynamic_cast<GK::UILabelBase*>(findInContent(kTipLabel))) {
        tip->setText(GameLib::getInstance()->randomLoadingTip());
    }
    return true;
}

LoadingScene::LoadingScene() : ScreenScene(0, 0.0f) {}
