#pragma once
// ArenaRegistDlg: the dialog where the player chooses an arena nickname before the first arena battle
// ("logo/arena_regist.TMD", one text field in its "account_group", a submit button raising event 1 and
// a close button raising event 2 of "arena_regist"). Submitting sends the nickname and the device id
// to the arena login server; the server's reply (the login client) reads getNickname, stores the
// account and closes the dialog with closeCurrent.
//
// Ownership: create() returns the dialog autoreleased; the caller adds it to its layer. At most one is
// open (getCurrent); a newer one closes the older. The "arena_regist" receiver is made by the first
// dialog and kept for the process.

#include "dialogs/DialogLayer.h"
#include "dialogs/TextEntryHelper.h"
#include "text/GEIMEDelegate.h"
#include "text/GETextFieldTTF.h"

#include <string>

namespace GK {
class UILabelBase;
} // namespace GK

class ArenaRegistDlg : public CM::DialogLayer, public ge::GETextFieldDelegate, public ge::GEIMEDelegate {
public:
    static constexpr const char* kDescription = "logo/arena_regist.TMD";
    static constexpr const char* kReceiverName = "arena_regist";
    static constexpr int kSubmitEvent = 1;
    static constexpr int kCloseEvent = 2;
    // Bytes of UTF-8 a nickname may hold.
    static constexpr int kMaxNicknameBytes = 16;
    static constexpr unsigned kNoNetworkText = 10336;
    static constexpr unsigned kBadNicknameText = 10340;
    // The field's hint while it is empty.
    static constexpr unsigned kPlaceholderText = 21770;
    // The description's line that states the nickname's rules; it turns red while the last typed text
    // was refused, so that no refusal goes without a word.
    static constexpr const char* kRuleLabel = "arena_regist_rule";

    // Sends a registration (address "host:port", nickname, device id) to the arena login server; true
    // when it went out. The login client by default; tests install a recorder (setRegistrationSender,
    // null restores the login client). The map's arena entry and submit use it.
    using RegistrationSender = bool (*)(const std::string& address, const std::string& nickname,
                                        const std::string& deviceId);
    static void setRegistrationSender(RegistrationSender sender);
    // Through the installed sender.
    static bool sendRegistration(const std::string& address, const std::string& nickname, const std::string& deviceId);

    // A new dialog, autoreleased; null when its description cannot be built or lacks "account_group".
    static ArenaRegistDlg* create();
    // The open dialog, or null.
    static ArenaRegistDlg* getCurrent() { return s_current; }
    // Takes the open dialog off its parent (with clean-up); nothing without one.
    static void closeCurrent();
    // The login server accepted the open dialog's nickname: the account and this device's id are
    // stored (a nickname other than the stored one starts without the old rank history) and the dialog
    // closes. Nothing without an open dialog (a login with the stored account changes nothing).
    static void onRegistrationAccepted();

    ~ArenaRegistDlg() override;
    bool onInitDialog() override;
    // Stops being the open dialog, then the base.
    void onExit() override;

    // The field's text; "" without a field.
    std::string getNickname() const;
    // No network: text 10336. A nickname that is empty or breaks the field's rules: text 10340.
    // Otherwise the registration goes to the "loginserver_ip" server; the dialog stays open for the
    // reply.
    void submit();
    // A message box with `text` on the running scene; nothing for an empty text.
    static void showMessage(const std::string& text);

    ge::GETextFieldTTF* getTextField() const { return m_textField; }
    // Whether the rule line shows the last typed text as refused.
    bool showsRefusal() const { return m_refusalShown; }

    // Touches: a tap on the field opens the keyboard, a tap elsewhere closes it (TextEntryHelper).
    bool geTouchBegan(ge::GETouch* touch, ge::GEEvent* event) override;
    void geTouchEnded(ge::GETouch* touch, ge::GEEvent* event) override;

    // A newline submits; a space, tab or other control character, text that is not UTF-8 or that
    // would take the field past 16 bytes is refused (a pasted run is judged whole).
    bool onTextFieldInsertText(ge::GETextFieldTTF* sender, const char* text, int length) override;

protected:
    void keyboardWillShow(ge::GEIMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(ge::GEIMEKeyboardNotificationInfo& info) override;

private:
    ArenaRegistDlg() = default;
    static void ensureArenaRegistEvent();

    // Colours the rule line for a refused (true) or an accepted (false) insertion.
    void showRefusal(bool refused);

    ge::GETextFieldTTF* m_textField = nullptr;
    GK::UILabelBase* m_ruleLabel = nullptr; // a child of the description, which the dialog holds
    bool m_refusalShown = false;
    TextEntryHelper m_entry;

    static ArenaRegistDlg* s_current;
};
