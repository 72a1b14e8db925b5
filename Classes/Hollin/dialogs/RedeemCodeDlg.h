#pragma once
// RedeemCodeDlg: the dialog where the player types an 8-digit redeem code ("logo/redeem_code_dlg.TMD",
// one numeric field in its "verify_code_group"). Submitting (event 1 of "redeem_code_event") sends the
// code to the service server and waits at most 10 s behind a waiting notice; the reply grants the
// rewards it describes and lists them in a message box, or tells why it failed; a connection that
// fails fails the wait at once and offers to send the code again. A reply that comes after the wait
// gave up, or after the dialog went, is still granted once (the server has used the code).
// describeReward grants one reward of a code through data/Rewards and adds its item to the message's
// list, which the language's separators join.
//
// Ownership: create() returns the dialog autoreleased; the caller adds it to the running scene. At
// most one is open (getCurrent); a newer one closes the older. The "redeem_code_event" receiver and
// the service client's reply listener are made by the first dialog and kept for the process.

#include "dialogs/CommonTMDDlg.h"
#include "dialogs/TextEntryHelper.h"
#include "text/GEIMEDelegate.h"
#include "text/GETextFieldTTF.h"

#include <map>
#include <string>
#include <vector>

namespace GK {
class ObjectCD;
} // namespace GK
namespace ge {
class GEAction;
} // namespace ge

class PurchaseWaitingDlg;

enum RedeemRewardKind {
    kRewardCrystals = 0,
    kRewardHero = 1,
    kRewardTower = 2,
    kRewardUnlockGate = 3,
    kRewardUnlockLevel = 4,
    kRewardFirstRecharge = 5,
    kRewardUnknown = 6,
};

class RedeemCodeDlg : public CommonTMDDlg, public ge::GETextFieldDelegate, public ge::GEIMEDelegate {
public:
    static constexpr const char* kDescription = "logo/redeem_code_dlg.TMD";
    static constexpr const char* kReceiverName = "redeem_code_event";
    static constexpr int kSubmitEvent = 1;
    static constexpr int kCodeLength = 8;
    static constexpr float kWaitSeconds = 10.0f;
    // Failure kinds: a code that is not 8 digits or refused by the server, a code already used (the
    // server's status 201), no connection or no reply.
    enum Failure { kFailWrongCode = 1, kFailUsedCode = 2, kFailNoReply = 4 };
    // The texts the dialog shows.
    static constexpr unsigned kPlaceholderText = 10307;
    static constexpr unsigned kWrongCodeText = 10308;
    static constexpr unsigned kRewardsText = 10309;
    static constexpr unsigned kNoReplyText = 10310;
    static constexpr unsigned kCrystalsText = 10311;
    static constexpr unsigned kHeroesText = 10312;
    static constexpr unsigned kTowersText = 10313;
    static constexpr unsigned kUsedCodeText = 10316;
    static constexpr unsigned kGateText = 10317;
    static constexpr unsigned kBonusRatioText = 10323; // one floating-point conversion
    static constexpr unsigned kNoNetworkText = 10336;
    // The retry offered when no reply came, the waiting notice, and a reply that granted nothing.
    static constexpr unsigned kRetryText = 21100;
    static constexpr unsigned kWaitingText = 21101;
    static constexpr unsigned kNothingGrantedText = 21103;
    // A reward with its label ("Heroes: ..."), two of the message's items joined and two of a label's
    // names joined; each takes two texts.
    static constexpr unsigned kLabelledRewardText = 22240;
    static constexpr unsigned kRewardSeparatorText = 22241;
    static constexpr unsigned kNameSeparatorText = 22242;

    // The dialog of `path`, autoreleased; null when it cannot be built (no description, no
    // "verify_code_group").
    static RedeemCodeDlg* create(const std::string& path, const std::map<std::string, std::string>& contentMap,
                                 int buttonMask, bool pauseDirector, bool closeOnTouch);
    // The dialog as the "system" event opens it: on the running scene; false when it cannot be made.
    static bool openOnRunningScene();
    // The open dialog, or null.
    static RedeemCodeDlg* getCurrent() { return s_current; }

    ~RedeemCodeDlg() override;
    bool onInitDialog() override;
    // Stops being the open dialog, stops waiting and releases the cursor blink, then the base.
    void onExit() override;

    // Checks the field again (exactly 8 digits), then sends the code; see the header comment.
    void submitCode();
    // The reply's outcomes. They stop the open dialog's wait and show their message on the running
    // scene; they work without a dialog too. No reply (kind 4) with a dialog open offers the retry
    // dialog, which submits the code again, instead of the message. An outcome that comes after the
    // time-out takes the offer away. A code the server reports used is taken out of the open dialog's
    // field, as a granted one is; a wrong one stays there to be corrected.
    static void onRedeemFailed(int kind);
    // Grants and lists every reward child of `root` in order; the caller keeps the tree. Null: the
    // wait ends and nothing else happens. A reply that grants nothing says so (a failure message).
    static void onRedeemSucceeded(const GK::ObjectCD* root);

    // Grants one reward of a redeem code to the player's record (Rewards) and adds its description to
    // `items` (a hero or tower: its name alone; each level its own labelled item).
    // Values: crystals (count); hero (id); tower (id); gate (gate, sub gate); levels (hero, warrior,
    // archer, magic, priest; below 0: not given); first recharge (enable, reset, ratio; the ratio
    // below 0: not given). Missing values count as -1. Ids the tables do not know and counts of 0 or
    // less grant nothing and append nothing.
    static void describeReward(int kind, const std::vector<double>& values, std::vector<std::string>& items);
    // The kind of a reward node's type ("crystals", "hero", ...); kRewardUnknown for any other.
    static int rewardKindOf(const std::string& type);

    ge::GETextFieldTTF* getTextField() const { return m_textField; }
    bool isAttached() const { return m_attached; }
    bool isWaiting() const { return m_waiting != nullptr; }
    PurchaseWaitingDlg* getWaitingDialog() const { return m_waiting; }

    // Touches: a tap on the field opens the keyboard, a tap elsewhere closes it (TextEntryHelper).
    bool geTouchBegan(ge::GETouch* touch, ge::GEEvent* event) override;
    void geTouchEnded(ge::GETouch* touch, ge::GEEvent* event) override;

    // The field's steps: the blink runs while it has the keyboard; only digits go in, 8 at most (a
    // pasted run is judged whole); a newline ends the input.
    bool onTextFieldAttachWithIME(ge::GETextFieldTTF* sender) override;
    bool onTextFieldDetachWithIME(ge::GETextFieldTTF* sender) override;
    bool onTextFieldInsertText(ge::GETextFieldTTF* sender, const char* text, int length) override;
    bool onTextFieldDeleteBackward(ge::GETextFieldTTF* sender, const char* text, int length) override;

protected:
    void keyboardWillShow(ge::GEIMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(ge::GEIMEKeyboardNotificationInfo& info) override;

private:
    RedeemCodeDlg();
    static void ensureRedeemCodeEvent();
    // Takes the waiting notice away and cancels the time-out.
    void stopWaiting();
    // Empties the field of a code the server has settled (granted or used up), so that the next
    // attempt is a code the player types, not the spent one sent again.
    void forgetCode();
    void onWaitTimeout(float dt);
    static void showMessage(const std::string& text, bool success);
    // Closes the retry dialog this dialog offered, when it still shows.
    static void closeRetry();
    void showNoNetwork();

    // Starts or stops the hint's blink (full opacity when stopped).
    void setBlinking(ge::GETextFieldTTF* field, bool blinking);

    ge::GEAction* m_cursorBlink = nullptr; // retained
    bool m_blinking = false;
    ge::GETextFieldTTF* m_textField = nullptr;
    TextEntryHelper m_entry;
    bool m_attached = false;
    PurchaseWaitingDlg* m_waiting = nullptr; // a child while shown
    float m_waitSeconds = kWaitSeconds;

    static RedeemCodeDlg* s_current;
    // The object id of the retry dialog offered for a redeem code (0: none).
    static unsigned s_retryId;
};
