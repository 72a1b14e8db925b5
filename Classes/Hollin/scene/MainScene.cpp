#include "MainScene.h"

#include "Log.h"
#include "Object.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "app/LanguageText.h"
#include "app/Sound.h"
#include "scene/ShareButtons.h"

const char* const MainLayer::kHiddenButtons[2] = {"btn_share_91", "btn_follow_91"};
const char* const MainLayer::kShownButtons[3] = {"btn_gamecenter_home", "btn_appstore_vote", "btn_watch_video"};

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
    for (const ShareButtons::Shown& shown : ShareButtons::forLanguage()) {
        if (GK::Object* button = findInContent(shown.name)) {
            button->setVisible(shown.visible);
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
    // Effects and music are switched together by the button. The music's switch says the player's
    // choice: the end screen mutes the effects alone until it is gone, and this menu fades in over it.
    const int muted = Sound::isMusicMuted() ? 1 : 0;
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
