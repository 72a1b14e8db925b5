#include "MainScene.h"

#include "Log.h"
#include "Object.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "app/LanguageText.h"
#include "app/Sound.h"

const char* const MainLayer::kHiddenButtons[2] = {"btn_share_91", "btn_follow_91"};
const char* const MainLayer::kShownButtons[3] = {"btn_gamecenter_home", "btn_appstore_vote", "btn_watch_video"};
const char* const MainLayer::kWorldShareButtons[2] = {"btn_share_facebook", "btn_share_twitter"};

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
    for (const char* name : kShownButtons) {
        if (GK::Object* button = findInContent(name)) {
            button->setVisible(true);
        }
    }
    const bool chinese = LanguageText::getInstance()->getLanguage() == "Chinese";
    if (GK::Object* button = findInContent(kWeiboButton)) {
        button->setVisible(chinese);
    }
    for (const char* name : kWorldShareButtons) {
        if (GK::Object* button = findInContent(name)) {
            button->setVisible(!chinese);
        }
    }
    showContent();
    showSoundState();
    return true;
}

void MainLayer::onUpdate(float) {
    showSoundState();
}

void MainLayer::showSoundState() {
    // Effects and music are switched together by the button; the effects' switch stands for both.
    const int muted = Sound::isEffectsMuted() ? 1 : 0;
    if (muted == m_shownMuted) {
        return;
    }
    m_shownMuted = muted;
    if (auto* caption = dynamic_cast<GK::UILabelBase*>(findInContent(kSoundCaption))) {
        caption->setText(LanguageText::getInstance()->getText(muted ? kSoundOffText : kSoundOnText));
    }
    if (GK::Object* veil = findInContent(kSoundOffVeil)) {
        veil->setVisible(muted == 1);
    }
}

MainScene::MainScene() : ScreenScene(kScreenFadeTransition, 1.0f) {}
