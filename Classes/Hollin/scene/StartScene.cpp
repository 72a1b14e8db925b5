#include "StartScene.h"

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
