#include "MainScene.h"

#include "Log.h"
#include "Object.h"
#include "StringUtils.h"

const char* const MainLayer::kHiddenButtons[6] = {"btn_gamecenter_home", "btn_share_91",      "btn_follow_91",
                                                  "btn_share_facebook",  "btn_share_twitter", "btn_appstore_vote"};

MainLayer::MainLayer() : ScreenLayer("logo/main.gk", "MainScene") {}

bool MainLayer::onInit() {
    if (!buildContent()) {
        return false;
    }
    for (const char* name : kHiddenButtons) {
        if (GK::Object* button = findInContent(name)) {
            button->setVisible(false);
        }
    }
    if (GK::Object* video = findInContent(kShownButton)) {
        video->setVisible(true);
    }
    showContent();
    return true;
}

MainScene::MainScene() : ScreenScene(kScreenFadeTransition, 1.0f) {}
