/*
 * Fills a share dialog with a text and a picture and keeps its service buttons in step with the
 * login state. buildShareContent takes both from a process-wide state that outlasts the dialogs,
 * so a new dialog carries on where the last one stopped. onInitDialog shows the content and makes
 * the dialog the share manager's delegate. After that, login news resets the buttons, and a share
 * result goes through onShareResult to a rate-limited message and, on success, to a fresh text.
 */
#include "dialogs/ShareDlg.h"

#include "Log.h"
#include "Object.h"
#include "ServiceSettings.h"
#include "StringUtils.h"
#include "UIButton.h"
#include "UILabel.h"
#include "app/LanguageText.h"

#include <chrono>
#include <random>

namespace {

// A mark a service button may carry; taken off whenever the buttons are set.
constexpr int kButtonMarkTag = 1000;
constexpr const char* kInfoLabel = "share_info";

// Where the share texts and pictures stand, for the process.
struct ShareTexts {
    std::mt19937 generator{static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count())};
    // -1 means that no start has been drawn yet; the first buildShareContent replaces it.
    int textId = -1;
    int picture = 0;
};

ShareTexts& shareTexts() {
    static ShareTexts texts;
    return texts;
}

} // namespace

int ShareDlg::drawShareNumber(int bound) {
    // With 0 or less the distribution's range would be upside down, which the standard library
    // does not allow; 1 leaves only 0 to draw.
    if (bound <= 1) {
        return 0;
    }
    return std::uniform_int_distribution<int>(0, bound - 1)(shareTexts().generator);
}

void ShareDlg::resetShareTexts(unsigned seed) {
    ShareTexts& texts = shareTexts();
    texts.generator.seed(seed);
    texts.textId = -1;
    texts.picture = 0;
}

void ShareDlg::buildShareContent(ShareContent& content) {
    ShareTexts& texts = shareTexts();
    // Both ends count: 10020 - 10000 + 1 = 21 texts, so the draw gives 0..20 and the start lies in
    // 10000..10020.
    constexpr int kTextCount = static_cast<int>(kLastShareText - kFirstShareText) + 1;
    if (texts.textId < 0) {
        texts.textId = static_cast<int>(kFirstShareText) + drawShareNumber(kTextCount);
    }
    LanguageText* language = LanguageText::getInstance();
    content["title"] = language->getText(kTitleText);
    content["content"] = language->getText(static_cast<unsigned>(texts.textId));
    // Only the start is random; from there the ids go up by one and wrap, so 10007 is followed by
    // 10008 and 10020 by 10000. No text repeats until all 21 have had their turn.
    texts.textId =
        texts.textId >= static_cast<int>(kLastShareText) ? static_cast<int>(kFirstShareText) : texts.textId + 1;
    content["local_img"] = GK::stringFormat("share/%d.png", texts.picture);
    texts.picture = (texts.picture + 1) % kPictureCount;
    content["net_img"] = services::getSetting(kPromoImageSetting);
    content["url"] = services::getSetting(kLinkSetting);
}

ShareDlg* ShareDlg::create(const std::string& path, const ShareContent& content, int buttonMask, bool pauseDirector,
                           bool closeOnTouch) {
    auto* dialog = new ShareDlg();
    // The content must be in place before init(), since onInitDialog takes the label's text from
    // it.
    dialog->m_shareContent = content;
    dialog->setup(path, content, buttonMask, pauseDirector, closeOnTouch, 0.0f, kEffectNone);
    return ge::finishCreate(dialog, dialog->init());
}

ShareDlg::~ShareDlg() {
    // A share request may have made the share delegate the manager's meanwhile: it keeps its place.
    ShareManager* manager = ShareManager::getInstance();
    if (manager->delegate == this) {
        manager->delegate = nullptr;
    }
}

bool ShareDlg::onInitDialog() {
    if (!CommonTMDDlg::onInitDialog()) {
        return false;
    }
    if (m_content != nullptr) {
        m_buttons.clear();
        const std::pair<int, const char*> buttons[] = {{ShareManager::kFacebook, "btn_share_facebook"},
                                                       {ShareManager::kTwitter, "btn_share_twitter"},
                                                       {ShareManager::kSina, "btn_share_sina"}};
        for (const auto& button : buttons) {
            // A button the description lacks is stored as null: updateButtons passes over it and
            // getButton returns null for it.
            m_buttons[button.first] = m_content->findObjectByName(button.second, 1);
        }
        if (auto* info = dynamic_cast<GK::UILabelBase*>(m_content->findObjectByName(kInfoLabel, 1))) {
            info->setText(shareValue(m_shareContent, "content"));
        }
    }
    // The manager has one delegate, so the dialog initialised last gets the callbacks. The
    // destructor gives the place up only if this dialog still holds it.
    ShareManager::getInstance()->delegate = this;
    updateButtons();
    return true;
}

GK::Object* ShareDlg::getButton(int type) const {
    auto found = m_buttons.find(type);
    return found == m_buttons.end() ? nullptr : found->second;
}

void ShareDlg::updateButtons() {
    ShareManager* manager = ShareManager::getInstance();
    for (const auto& entry : m_buttons) {
        auto* button = dynamic_cast<GK::UIButton*>(entry.second);
        if (button == nullptr) {
            continue;
        }
        button->removeChildByTag(kButtonMarkTag, true);
        // Only the value 1 counts as logged in; any other result leaves the button enabled for a
        // login.
        const bool logged = manager->isLogined(entry.first) == 1;
        button->setEnabled(!logged);
        const std::string name = ShareManager::getTypeName(entry.first);
        if (GK::Object* mark = button->findObjectByName(name + "_logined", 1)) {
            mark->setVisible(logged);
        }
        if (GK::Object* mark = button->findObjectByName(name + "_unlogin", 1)) {
            mark->setVisible(!logged);
        }
    }
}

// Each call moves the process-wide text and picture one step on, so the next dialog built will not
// start with the content taken here.
void ShareDlg::refreshContent() {
    ShareContent content;
    buildShareContent(content);
    m_shareContent = content;
    if (m_content != nullptr) {
        if (auto* info = dynamic_cast<GK::UILabelBase*>(m_content->findObjectByName(kInfoLabel, 1))) {
            info->setText(shareValue(m_shareContent, "content"));
        }
    }
}

// The service that changed is ignored, because updateButtons reads the login state of each button
// anew.
void ShareDlg::onLoginSucceeded(int) {
    updateButtons();
}

void ShareDlg::onLogout(int) {
    updateButtons();
}

void ShareDlg::onShareResult(int type, int result, const std::string& message) {
    const std::string name = ShareManager::getTypeName(type);
    // Only 1 is a success; every other result is logged and shown as a failure.
    const bool succeeded = result == 1;
    if (succeeded) {
        GK_LOG_INFO(GK::stringFormat("%s 分享成功!", name.c_str()), "Share");
    } else if (!message.empty()) {
        GK_LOG_INFO(GK::stringFormat("%s 分享失败 msg:%s", name.c_str(), message.c_str()), "Share");
    } else {
        GK_LOG_INFO(GK::stringFormat("%s 分享失败", name.c_str()), "Share");
    }
    showOutcome(succeeded);
    // After a failure the content stays as it is, so another try posts the same text and picture.
    if (succeeded) {
        refreshContent();
    }
}

void ShareDlg::showOutcome(bool succeeded) {
    // Success and failure have a flag and a timer each, so a failure right after a success still
    // gets its message, while a second failure within the 3 seconds does not.
    bool& shown = succeeded ? m_succeededShown : m_failedShown;
    if (shown) {
        return;
    }
    const int tag = succeeded ? kSucceededTag : kFailedTag;
    // A message still standing from an earlier outcome is not stacked by another, yet the flag and
    // the timer below start again.
    if (getChildByTag(tag) == nullptr) {
        const unsigned textId = succeeded ? kSucceededText : kFailedText;
        CommonTMDDlg* message = CommonTMDDlg::create(
            CommonTMDDlg::kDescriptionFile, {{"information", LanguageText::getInstance()->getText(textId)}},
            kButtonClose | kButtonOk | kButtonCancel | kButtonInformation, false, true, 0.0f, kEffectNone);
        if (message != nullptr) {
            addChild(message, 0, tag);
        }
    }
    shown = true;
    schedule(succeeded ? static_cast<ge::SEL_SCHEDULE>(&ShareDlg::clearSucceeded)
                       : static_cast<ge::SEL_SCHEDULE>(&ShareDlg::clearFailed),
             kMessageSeconds);
}

// The timer only reopens the way for the next message; it does not take the shown one away.
// Unscheduling itself makes it run once per outcome.
void ShareDlg::clearSucceeded(float) {
    m_succeededShown = false;
    unschedule(static_cast<ge::SEL_SCHEDULE>(&ShareDlg::clearSucceeded));
}

void ShareDlg::clearFailed(float) {
    m_failedShown = false;
    unschedule(static_cast<ge::SEL_SCHEDULE>(&ShareDlg::clearFailed));
}
