/*
 * Runs the entry of an arena nickname from typing to the server's reply. Typed text is screened as
 * it arrives in onTextFieldInsertText, submit checks the whole name again and sends it through a
 * replaceable sender, and onRegistrationAccepted stores it and closes the dialog. The event
 * receiver and the reply both find the dialog through s_current, which is therefore cleared
 * whenever the dialog closes, leaves the scene or is destroyed.
 */
#include "dialogs/ArenaRegistDlg.h"

#include "EventReceiver.h"
#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "SystemInfo.h"
#include "UILabel.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "data/PlayerInfo.h"
#include "dialogs/CommonTMDDlg.h"
#include "online/LoginServer.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "platform/GETouch.h"

namespace {

constexpr const char* kAccountGroup = "account_group";
constexpr const char* kLogTag = "game.dialogs";
constexpr float kMessageTouchLock = 0.5f;
const ge::geColor3B kRuleColour{255, 240, 210};
const ge::geColor3B kRefusedColour{255, 110, 90};

// Wraps the member call in a plain function, since RegistrationSender is a function pointer.
bool sendToLoginServer(const std::string& address, const std::string& nickname, const std::string& deviceId) {
    return LoginServer::getInstance()->registerNickname(address, nickname, deviceId);
}

// Returned by reference so that setRegistrationSender can replace the sender in place.
ArenaRegistDlg::RegistrationSender& registrationSender() {
    static ArenaRegistDlg::RegistrationSender sender = &sendToLoginServer;
    return sender;
}

// The limit counts bytes, not characters: five characters of three bytes each fit into 16, a sixth
// would make 18.
bool isNickname(const std::string& text) {
    return !text.empty() && text.size() <= static_cast<size_t>(ArenaRegistDlg::kMaxNicknameBytes) &&
           textentry::isNicknameText(text.data(), text.size());
}

class ArenaRegistEvent : public GK::IEventReceiver {
public:
    bool onEvent(int, const GK::EventData& event) override {
        if (event.eventId == ArenaRegistDlg::kSubmitEvent) {
            // The receiver outlives the dialogs, so an event can arrive when none is open.
            if (ArenaRegistDlg* dialog = ArenaRegistDlg::getCurrent()) {
                dialog->submit();
            }
        } else if (event.eventId == ArenaRegistDlg::kCloseEvent) {
            ArenaRegistDlg::closeCurrent();
        }
        return true;
    }
};

} // namespace

// A plain pointer that does not keep the dialog alive.
ArenaRegistDlg* ArenaRegistDlg::s_current = nullptr;

void ArenaRegistDlg::setRegistrationSender(RegistrationSender sender) {
    registrationSender() = sender != nullptr ? sender : &sendToLoginServer;
}

bool ArenaRegistDlg::sendRegistration(const std::string& address, const std::string& nickname,
                                      const std::string& deviceId) {
    return registrationSender()(address, nickname, deviceId);
}

void ArenaRegistDlg::onRegistrationAccepted() {
    if (s_current == nullptr) {
        return;
    }
    const std::string nickname = s_current->getNickname();
    // Compared before the new name is stored; afterwards the two would be equal and the former
    // account's ranks would stay.
    if (nickname != PlayerInfo::getArenaAccount()) {
        PlayerInfo::resetArena();
    }
    PlayerInfo::setArenaAccount(nickname);
    PlayerInfo::setArenaUdid(PlayerInfo::getDeviceId());
    closeCurrent();
}

void ArenaRegistDlg::ensureArenaRegistEvent() {
    static ArenaRegistEvent* receiver = new ArenaRegistEvent();
    // Asked each time a dialog opens, so a receiver that has lost its registration gets it back.
    if (!receiver->isRegistered()) {
        receiver->registerReceiver(kReceiverName);
    }
}

ArenaRegistDlg* ArenaRegistDlg::create() {
    auto* dialog = new ArenaRegistDlg();
    return ge::finishCreate(dialog, dialog->init());
}

void ArenaRegistDlg::closeCurrent() {
    if (ArenaRegistDlg* dialog = s_current) {
        // Cleared before the removal, which can run onExit and the destructor; a nested
        // closeCurrent then finds nothing to do. The dialog may be gone after the next line, so it
        // is not touched again.
        s_current = nullptr;
        dialog->removeFromParentAndCleanup(true);
    }
}

ArenaRegistDlg::~ArenaRegistDlg() {
    // The field may be held elsewhere and outlive the dialog; it must not keep a delegate pointer
    // to a destroyed object.
    if (m_textField != nullptr) {
        m_textField->setDelegate(nullptr);
    }
    // Only its own entry is cleared: a newer dialog may already have taken the place.
    if (s_current == this) {
        s_current = nullptr;
    }
}

bool ArenaRegistDlg::onInitDialog() {
    if (s_current != nullptr && s_current != this) {
        closeCurrent();
    }
    // Set before the description is built, so the failing returns below leave it set until the
    // destructor clears it.
    s_current = this;
    GK::Object* root = GK::createObjectFromFile(kDescription, 1);
    if (root == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("%s cannot be built", kDescription), kLogTag);
        return false;
    }
    root->applyAction();
    root->collectTriggers();
    collectWindows(root->getChildren());
    GK::Object* group = root->findObjectByName(kAccountGroup, 1);
    if (group == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("%s not found!", kAccountGroup), kLogTag);
        return false;
    }
    m_textField = TextEntryHelper::addField(group, LanguageText::getInstance()->getText(kPlaceholderText), this);
    if (m_textField == nullptr) {
        return false;
    }
    // Optional: if the label is missing or of another type this is null, and refusals are recorded
    // without a colour change.
    m_ruleLabel = dynamic_cast<GK::UILabelBase*>(root->findObjectByName(kRuleLabel, 1));
    addChild(root);
    ensureArenaRegistEvent();
    return true;
}

void ArenaRegistDlg::onExit() {
    if (s_current == this) {
        s_current = nullptr;
    }
    // Ends the text input here, so that the keyboard does not go on typing into a dialog that has
    // left the scene.
    if (m_textField != nullptr) {
        m_textField->detachWithIME();
    }
    CM::DialogLayer::onExit();
}

std::string ArenaRegistDlg::getNickname() const {
    return m_textField != nullptr ? m_textField->getString() : std::string();
}

void ArenaRegistDlg::submit() {
    // The network is checked first, so without one even a bad nickname gets the network message.
    if (!SystemInfo::getInstance()->isNetworkReachable()) {
        showMessage(LanguageText::getInstance()->getText(kNoNetworkText));
        return;
    }
    const std::string nickname = getNickname();
    // Checked again here: the field's text can also be set without the keyboard.
    if (!isNickname(nickname)) {
        showMessage(LanguageText::getInstance()->getText(kBadNicknameText));
        return;
    }
    // The stored account and ranks change only when the server accepts the name (its reply).
    sendRegistration(gameSettings().loginserver_ip, nickname, PlayerInfo::getDeviceId());
}

void ArenaRegistDlg::showMessage(const std::string& text) {
    if (text.empty()) {
        return;
    }
    ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene();
    if (running == nullptr) {
        return;
    }
    CommonTMDDlg* box =
        CommonTMDDlg::create(CommonTMDDlg::kDescriptionFile, {{"information", text}}, CommonTMDDlg::kButtonInformation,
                             false, true, kMessageTouchLock, CommonTMDDlg::kEffectNone);
    if (box != nullptr) {
        // The child count serves as the z-order, which puts the box above siblings with a lower
        // order.
        running->addChild(box, running->getChildrenCount());
    }
}

bool ArenaRegistDlg::geTouchBegan(ge::GETouch* touch, ge::GEEvent* event) {
    if (touch != nullptr) {
        // Only the start point is noted here; geTouchEnded hands over the end point together with
        // the field. Both pass the touch on to the base class, so the dialog's own handling still
        // runs.
        m_entry.touchBegan(touch->getLocation());
    }
    return CM::DialogLayer::geTouchBegan(touch, event);
}

void ArenaRegistDlg::geTouchEnded(ge::GETouch* touch, ge::GEEvent* event) {
    if (touch != nullptr) {
        m_entry.touchEnded(m_textField, touch->getLocation());
    }
    CM::DialogLayer::geTouchEnded(touch, event);
}

// True tells the field not to insert the text. That covers a refusal and also the newline, which
// submits and is not part of the name.
bool ArenaRegistDlg::onTextFieldInsertText(ge::GETextFieldTTF* sender, const char* text, int length) {
    if (length == 1 && text[0] == '\n') {
        // The keyboard is detached before submit, which may put up a message box.
        sender->detachWithIME();
        submit();
        return true;
    }
    const size_t size = static_cast<size_t>(length);
    // The run is taken or refused as a whole. With 14 bytes in the field, a two-byte character
    // makes 16 and is taken, a three-byte one makes 17 and is refused.
    const bool refused = !textentry::isNicknameText(text, size) ||
                         std::string(sender->getString()).size() + size > static_cast<size_t>(kMaxNicknameBytes);
    showRefusal(refused);
    return refused;
}

// Runs for accepted text too, so the next valid insertion sets the line back to its normal colour.
void ArenaRegistDlg::showRefusal(bool refused) {
    m_refusalShown = refused;
    if (m_ruleLabel != nullptr) {
        m_ruleLabel->setColor(refused ? kRefusedColour : kRuleColour);
    }
}

void ArenaRegistDlg::keyboardWillShow(ge::GEIMEKeyboardNotificationInfo& info) {
    TextEntryHelper::keyboardWillShow(this, m_textField, info);
}

void ArenaRegistDlg::keyboardWillHide(ge::GEIMEKeyboardNotificationInfo& info) {
    TextEntryHelper::keyboardWillHide(this, info);
}
