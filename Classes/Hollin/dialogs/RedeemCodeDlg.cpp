/*
 * Takes a redeem code from a number field to the player's record. A submit event reaches
 * submitCode(), which checks the text, sends it as a number and puts up a waiting notice with a
 * time-out. The answer comes back through a listener kept for the process into the static
 * onRedeemSucceeded() or onRedeemFailed(), or the time-out calls the latter itself. A success
 * walks the reply's children, checks their attributes, and lets describeReward() grant each reward
 * and name it for one summary message. The static handlers share s_current, the open dialog if
 * there is one, and s_retryId, the retry offer still standing, so they must test s_current before
 * touching a dialog.
 */
#include "dialogs/RedeemCodeDlg.h"

#include "EventReceiver.h"
#include "Log.h"
#include "Object.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "SystemInfo.h"
#include "actions/GEActionColor.h"
#include "actions/GEActionComposition.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "app/TextFormat.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "dialogs/ConnectServerWaitingDlg.h"
#include "dialogs/PurchaseWaitingDlg.h"
#include "dialogs/RetrySendDataToServerReqDlg.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "online/Network.h"
#include "online/RedeemReplyListener.h"
#include "dialogs/ServerDialogs.h"
#include "platform/GETouch.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* kCodeGroup = "verify_code_group";
constexpr const char* kLogTag = "game.dialogs";
// Only the hint blinks while the field has the keyboard; typed digits stay steady.
constexpr float kBlinkSeconds = 0.25f;
constexpr float kNoNetworkTouchLock = 0.5f;
constexpr float kMessageTouchLock = 1.0f;
// The value a missing attribute reads as.
constexpr int kMissing = -1;

// The reward description comes from the server: every value is read here, by hand, and never
// evaluated as an expression. Integers saturate at the int range instead of wrapping.
bool readInt(const GK::ObjectCD& node, const std::string& key, int* out) {
    // A failed read leaves *out as it was, so callers can preset their own default. Leading digits
    // are enough: "12abc" reads as 12, "abc" fails because strtoll consumed nothing, and
    // "99999999999" is cut to 2147483647.
    auto found = node.attributes.find(key);
    if (found == node.attributes.end() || found->second.empty()) {
        return false;
    }
    char* end = nullptr;
    const long long value = std::strtoll(found->second.c_str(), &end, 10);
    if (end == found->second.c_str()) {
        return false;
    }
    *out = static_cast<int>(std::min<long long>(std::max<long long>(value, INT_MIN), INT_MAX));
    return true;
}

int intOr(const GK::ObjectCD& node, const std::string& key, int fallback) {
    int value = fallback;
    return readInt(node, key, &value) ? value : fallback;
}

// False exactly for "false" and "0".
bool readBool(const GK::ObjectCD& node, const std::string& key, bool* out) {
    // The return value tells whether the attribute is there, the flag itself goes to *out. The
    // first recharge reward needs the two apart: enable="false" counts as given, a missing enable
    // does not.
    auto found = node.attributes.find(key);
    if (found == node.attributes.end()) {
        return false;
    }
    *out = found->second != "false" && found->second != "0";
    return true;
}

bool readFloat(const GK::ObjectCD& node, const std::string& key, double* out) {
    auto found = node.attributes.find(key);
    if (found == node.attributes.end() || found->second.empty()) {
        return false;
    }
    // As in readInt, an end pointer that has not moved means that no number was found.
    char* end = nullptr;
    const double value = std::strtod(found->second.c_str(), &end);
    if (end == found->second.c_str()) {
        return false;
    }
    *out = value;
    return true;
}

// The value at `index` as an int (saturated), -1 when missing or not a number.
int valueAt(const std::vector<double>& values, size_t index) {
    // Values travel as doubles so that one list can hold ids, counts and a ratio; a double holds
    // every 32-bit int exactly, so ids survive the trip. A fraction is cut: 2.9 gives 2. NaN is
    // caught first because converting it to int is undefined.
    if (index >= values.size() || std::isnan(values[index])) {
        return kMissing;
    }
    return static_cast<int>(std::min<double>(std::max<double>(values[index], INT_MIN), INT_MAX));
}

std::string text(unsigned id) {
    return LanguageText::getInstance()->getText(id);
}

// The items joined two by two by the current language's text `pairId` ("%s; %s"): a format, so that
// the space after a separator stays (a language file's text loses the spaces at its ends).
std::string joined(const std::vector<std::string>& items, unsigned pairId) {
    // The text so far is the first argument of the next pair. With "%s; %s" the items A, B and C
    // become "A", "A; B", then "A; B; C". One item stays as it is and an empty list gives an empty
    // string.
    std::string out = items.empty() ? std::string() : items.front();
    for (size_t i = 1; i < items.size(); ++i) {
        out = formatText(pairId, {out, items[i]});
    }
    return out;
}

// The service client's replies reach the dialog's static operations whether a dialog is open or not.
class RedeemReplies : public IRedeemReplyListener {
public:
    void onRedeemSucceeded(GK::ObjectCD* rewards) override {
        // onRedeemSucceeded() only reads the tree through a plain pointer, so this wrapper holds
        // it for the length of the call.
        GK::OwnedCD owned(rewards);
        RedeemCodeDlg::onRedeemSucceeded(owned.get());
    }
    void onRedeemFailed(int kind) override { RedeemCodeDlg::onRedeemFailed(kind); }
};

class RedeemCodeEvent : public GK::IEventReceiver {
public:
    bool onEvent(int, const GK::EventData& event) override {
        if (event.eventId == RedeemCodeDlg::kSubmitEvent) {
            // The dialog is looked up when the event arrives, because this receiver outlives each
            // dialog; with none open the event does nothing.
            if (RedeemCodeDlg* dialog = RedeemCodeDlg::getCurrent()) {
                dialog->submitCode();
            }
        }
        return true;
    }
};

// The texts of the upgrade levels a reward raises, in the order of Rewards::Level.
const unsigned kLevelTexts[] = {10318, 10319, 10320, 10321, 10322};
// The attribute names must stay in step with kLevelTexts: onRedeemSucceeded() fills the value list
// in this order and describeReward() picks the text by the same index.
const char* const kLevelKeys[] = {"hero", "warrior", "archer", "magic", "priest"};

} // namespace

// Not retained. It is cleared when the dialog leaves the stage, when it is destroyed, and when a
// newer dialog takes its place, so that it does not outlive the object.
RedeemCodeDlg* RedeemCodeDlg::s_current = nullptr;
unsigned RedeemCodeDlg::s_retryId = 0;

RedeemCodeDlg::RedeemCodeDlg() {
    ensureRedeemCodeEvent();
}

// onExit() has normally done both steps already and set the blink to null. They are repeated for a
// dialog whose initialisation failed: it may have become s_current without ever entering the
// stage.
RedeemCodeDlg::~RedeemCodeDlg() {
    if (m_cursorBlink != nullptr) {
        m_cursorBlink->release();
    }
    if (s_current == this) {
        s_current = nullptr;
    }
}

// The static locals are made on the first call and not deleted. Later calls register the receiver
// again if it has lost its registration, and set the listener anew.
void RedeemCodeDlg::ensureRedeemCodeEvent() {
    static RedeemCodeEvent* receiver = new RedeemCodeEvent();
    static RedeemReplies* replies = new RedeemReplies();
    if (!receiver->isRegistered()) {
        receiver->registerReceiver(kReceiverName);
    }
    Network::setRedeemListener(replies);
}

RedeemCodeDlg* RedeemCodeDlg::create(const std::string& path, const std::map<std::string, std::string>& contentMap,
                                     int buttonMask, bool pauseDirector, bool closeOnTouch) {
    auto* dialog = new RedeemCodeDlg();
    dialog->setup(path, contentMap, buttonMask, pauseDirector, closeOnTouch, 0.0f, kEffectNone);
    return ge::finishCreate(dialog, dialog->init());
}

bool RedeemCodeDlg::openOnRunningScene() {
    // The scene is checked before the dialog is made, because creating one already closes the
    // dialog that is open.
    ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene();
    if (running == nullptr) {
        GK_LOG_ERROR("No running scene to show the redeem dialog on", kLogTag);
        return false;
    }
    RedeemCodeDlg* dialog = create(kDescription, {}, 0, false, false);
    if (dialog == nullptr) {
        return false;
    }
    running->addChild(dialog);
    return true;
}

bool RedeemCodeDlg::onInitDialog() {
    if (s_current != nullptr && s_current != this) {
        RedeemCodeDlg* older = s_current;
        // Emptied before the removal, so that nothing run while the older dialog goes can still
        // reach it through getCurrent().
        s_current = nullptr;
        older->removeFromParentAndCleanup(true);
    }
    s_current = this;
    // The base has to run first: the group searched for below lies in m_content. After a failure
    // here or below, s_current still points at this dialog until the destructor clears it.
    if (!CommonTMDDlg::onInitDialog() || m_content == nullptr) {
        return false;
    }
    GK::Object* group = m_content->findObjectByName(kCodeGroup, 1);
    if (group == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("%s not found!", kCodeGroup), kLogTag);
        return false;
    }
    m_textField = TextEntryHelper::addField(group, text(kPlaceholderText), this);
    if (m_textField == nullptr) {
        return false;
    }
    m_textField->setKeyboardType(ge::GETextFieldTTF::kKeyboardNumberPad);

    // One cycle lasts 0.5 seconds, a fade out and a fade in. The action is retained because the
    // same object is started and stopped many times, and stopping it must not destroy it.
    m_cursorBlink = ge::GERepeatForever::create(static_cast<ge::GEActionInterval*>(
        ge::GESequence::create(ge::GEFadeOut::create(kBlinkSeconds), ge::GEFadeIn::create(kBlinkSeconds))));
    m_cursorBlink->retain();
    m_attached = false;
    return true;
}

void RedeemCodeDlg::onExit() {
    // A dialog off the stage is no longer the open one: replies then act without it.
    if (s_current == this) {
        s_current = nullptr;
    }
    // A wait must not outlast the stay on the stage: this drops the notice and the time-out
    // together.
    stopWaiting();
    if (m_textField != nullptr) {
        // The keyboard is detached while the delegate is still set, so that the detach step can
        // stop the blink; that needs m_cursorBlink, which is why it is released only afterwards.
        m_textField->detachWithIME();
        m_textField->setDelegate(nullptr);
    }
    if (m_cursorBlink != nullptr) {
        m_cursorBlink->release();
        m_cursorBlink = nullptr;
    }
    CommonTMDDlg::onExit();
}

bool RedeemCodeDlg::geTouchBegan(ge::GETouch* touch, ge::GEEvent* event) {
    if (touch != nullptr) {
        // The entry helper just takes note of where the touch began; the base's answer decides
        // whether this dialog claims the touch.
        m_entry.touchBegan(touch->getLocation());
    }
    return CommonTMDDlg::geTouchBegan(touch, event);
}

void RedeemCodeDlg::geTouchEnded(ge::GETouch* touch, ge::GEEvent* event) {
    if (touch != nullptr) {
        m_entry.touchEnded(m_textField, touch->getLocation());
    }
    CommonTMDDlg::geTouchEnded(touch, event);
}

void RedeemCodeDlg::setBlinking(ge::GETextFieldTTF* field, bool blinking) {
    // The comparison with m_blinking keeps the one shared action from being started twice, and
    // makes a stop without a start do nothing.
    if (field == nullptr || m_cursorBlink == nullptr || blinking == m_blinking) {
        return;
    }
    m_blinking = blinking;
    if (blinking) {
        field->runAction(m_cursorBlink);
    } else {
        field->stopAction(m_cursorBlink);
        // The stop can fall in the middle of a fade: 0.2 seconds into the 0.25 second fade out the
        // opacity is near 51, and the typed digits would stay that faint.
        field->setOpacity(255);
    }
}

bool RedeemCodeDlg::onTextFieldAttachWithIME(ge::GETextFieldTTF* sender) {
    m_attached = true;
    // An empty field shows the hint, which is what blinks; a field that already holds digits opens
    // without blinking.
    setBlinking(sender, sender->getCharCount() == 0);
    return false;
}

bool RedeemCodeDlg::onTextFieldDetachWithIME(ge::GETextFieldTTF* sender) {
    m_attached = false;
    setBlinking(sender, false);
    return false;
}

// Returning true keeps the text out of the field, false lets it in.
bool RedeemCodeDlg::onTextFieldInsertText(ge::GETextFieldTTF* sender, const char* inserted, int length) {
    if (length == 1 && inserted[0] == '\n') {
        return false;
    }
    const size_t size = static_cast<size_t>(length);
    // Every character of a paste must be a digit, and the whole run must fit.
    if (!textentry::isDigits(inserted, size)) {
        return true;
    }
    // The count is taken before the insertion. With 5 digits in the field a pasted run of 4 would
    // make 9 and is refused whole, while a run of 3 makes 8 and goes in.
    if (sender->getCharCount() + length > kCodeLength) {
        return true;
    }
    setBlinking(sender, false);
    return false;
}

bool RedeemCodeDlg::onTextFieldDeleteBackward(ge::GETextFieldTTF* sender, const char*, int) {
    // The last digit goes: the hint comes back, blinking while the keyboard is open.
    if (sender->getCharCount() <= 1) {
        setBlinking(sender, m_attached);
    }
    return false;
}

void RedeemCodeDlg::keyboardWillShow(ge::GEIMEKeyboardNotificationInfo& info) {
    TextEntryHelper::keyboardWillShow(this, m_textField, info);
}

void RedeemCodeDlg::keyboardWillHide(ge::GEIMEKeyboardNotificationInfo& info) {
    TextEntryHelper::keyboardWillHide(this, info);
}

// Reached from the submit event and from the retry dialog. The keyboard goes first, then the
// network is checked before the code, so an offline player hears about the connection even when
// the code is malformed. Those two early ends start no wait.
void RedeemCodeDlg::submitCode() {
    if (m_textField != nullptr) {
        m_textField->detachWithIME();
    }
    if (!SystemInfo::getInstance()->isNetworkReachable()) {
        showNoNetwork();
        return;
    }
    const std::string code = m_textField != nullptr ? m_textField->getString() : "";
    // Checked again here: the field's text can also be set without the keyboard.
    if (code.size() != static_cast<size_t>(kCodeLength) || !textentry::isDigits(code.data(), code.size())) {
        onRedeemFailed(kFailWrongCode);
        return;
    }
    // The check above limits the value to 99999999, which fits int32_t. Base 10 is given
    // explicitly so that a leading zero does not switch to octal: "00001234" is sent as 1234.
    const auto value = static_cast<int32_t>(std::strtol(code.c_str(), nullptr, 10));
    if (m_waiting != nullptr) {
        // One waiting notice per submission: a second submission replaces the first wait.
        stopWaiting();
    }
    if (!Network::requestRedeemCode(Network::getServiceClient(), gameSettings().vivuru_ip, value)) {
        // A request that could not be started is treated like one without a reply, so the player
        // gets the retry offer at once instead of after the time-out.
        onRedeemFailed(kFailNoReply);
        return;
    }
    // The plain notice, not the cancellable one, whose button would cancel pending purchases. Its
    // own time-out is 300 seconds, far beyond the 10 seconds waited here, so stopWaiting() takes
    // it away first and m_waiting does not go stale.
    m_waiting = PurchaseWaitingDlg::create();
    if (m_waiting != nullptr) {
        // The purchase's notice, saying what this wait is for.
        ConnectServerWaitingDlg::setNoticeText(m_waiting, text(kWaitingText));
        addChild(m_waiting, getChildrenCount());
    }
    // Scheduled even when the notice could not be built; the wait then runs unseen but still ends.
    schedule(static_cast<ge::SEL_SCHEDULE>(&RedeemCodeDlg::onWaitTimeout), m_waitSeconds);
}

void RedeemCodeDlg::showNoNetwork() {
    showInformation(this, static_cast<int>(getChildrenCount()), CommonTMDDlg::kDescriptionFile, text(kNoNetworkText),
                    kNoNetworkTouchLock, kEffectNone);
}

void RedeemCodeDlg::stopWaiting() {
    if (m_waiting != nullptr) {
        PurchaseWaitingDlg* waiting = m_waiting;
        // Cleared before the removal, so that isWaiting() is already false while the notice
        // leaves.
        m_waiting = nullptr;
        waiting->removeFromParentAndCleanup(true);
    }
    // Outside the test above, because the time-out can be running without a notice.
    unschedule(static_cast<ge::SEL_SCHEDULE>(&RedeemCodeDlg::onWaitTimeout));
}

void RedeemCodeDlg::forgetCode() {
    if (m_textField != nullptr) {
        m_textField->setString("");
    }
}

void RedeemCodeDlg::onWaitTimeout(float) {
    // The schedule would repeat; stopping the wait removes it, so this fires once for each
    // submission.
    stopWaiting();
    onRedeemFailed(kFailNoReply);
}

void RedeemCodeDlg::onRedeemFailed(int kind) {
    // The wait ends for each kind of failure, but the code is dropped only when it has been used:
    // after a missing reply the retry has to send it again.
    if (s_current != nullptr) {
        s_current->stopWaiting();
        if (kind == kFailUsedCode) {
            s_current->forgetCode();
        }
    }
    // Must come before a new offer is made: it closes the previous one and resets s_retryId, which
    // is then set to the new dialog's id.
    closeRetry();
    // No reply: the open dialog offers to send its code again.
    if (kind == kFailNoReply && s_current != nullptr && showRetryDialog(text(kRetryText), [] {
            // Nothing is captured: the dialog that failed may be gone when the player answers, so
            // the open one is looked up then.
            if (RedeemCodeDlg* dialog = RedeemCodeDlg::getCurrent()) {
                dialog->submitCode();
            }
        })) {
        s_retryId = RetrySendDataToServerReqDlg::getOpen()->getID();
        return;
    }
    unsigned textId = 0;
    switch (kind) {
    case kFailWrongCode:
        textId = kWrongCodeText;
        break;
    case kFailUsedCode:
        textId = kUsedCodeText;
        break;
    case kFailNoReply:
        textId = kNoReplyText;
        break;
    default:
        // A kind that is not listed ends the wait and withdraws the offer without a message.
        return;
    }
    showMessage(text(textId), false);
}

void RedeemCodeDlg::closeRetry() {
    // A reply after the time-out is the request's outcome: the offer to send it again goes.
    RetrySendDataToServerReqDlg* retry = RetrySendDataToServerReqDlg::getOpen();
    // Compared by id, not just by being open: the retry dialog on show may have been offered for
    // some other request, and that one must stay.
    if (retry != nullptr && retry->getID() == s_retryId) {
        RetrySendDataToServerReqDlg::closeOpen();
    }
    s_retryId = 0;
}

void RedeemCodeDlg::onRedeemSucceeded(const GK::ObjectCD* root) {
    if (s_current != nullptr) {
        s_current->stopWaiting();
    }
    closeRetry();
    // Tested after the wait and the offer are cleared but before the code is forgotten, so a null
    // reply leaves the typed digits in the field.
    if (root == nullptr) {
        return;
    }
    if (s_current != nullptr) {
        s_current->forgetCode();
    }
    std::vector<std::string> summary;
    // Every reward of the code in one write.
    PlayerInfo::Batch redeem;
    for (const auto& child : root->children) {
        const GK::ObjectCD& node = *child;
        // Each case only reads and checks attributes; the grant itself happens in
        // describeReward(). A type the game does not know falls to the default and is skipped, and
        // the remaining rewards still count.
        switch (rewardKindOf(node.type)) {
        case kRewardCrystals: {
            const int count = intOr(node, "cnt", kMissing);
            if (count > 0) {
                describeReward(kRewardCrystals, {static_cast<double>(count)}, summary);
            }
            break;
        }
        case kRewardHero:
        case kRewardTower: {
            const bool hero = rewardKindOf(node.type) == kRewardHero;
            // Names are collected apart from the summary so that one label covers them all.
            std::vector<std::string> names;
            // Keys id_1, id_2, ... up to the first missing one; there cannot be more than attributes.
            for (size_t n = 1; n <= node.attributes.size(); ++n) {
                int id = kMissing;
                if (!readInt(node, "id_" + std::to_string(n), &id)) {
                    break;
                }
                // A negative id is skipped without ending the list, whereas a missing or
                // unreadable one ends it. With id_1="3", id_2="-1" and id_4="7", hero 3 is tried,
                // -1 is passed over, and the loop stops at id_3, so 7 is never read.
                if (id >= 0) {
                    describeReward(hero ? kRewardHero : kRewardTower, {static_cast<double>(id)}, names);
                }
            }
            // The label only with something granted under it.
            if (!names.empty()) {
                summary.push_back(formatText(
                    kLabelledRewardText, {text(hero ? kHeroesText : kTowersText), joined(names, kNameSeparatorText)}));
            }
            break;
        }
        case kRewardUnlockGate: {
            const int gate = intOr(node, "gate", kMissing);
            const int subGate = intOr(node, "sub_gate", kMissing);
            // Both numbers are needed and start at 1; a node with just one of them is passed over.
            if (gate > 0 && subGate > 0) {
                describeReward(kRewardUnlockGate, {static_cast<double>(gate), static_cast<double>(subGate)}, summary);
            }
            break;
        }
        case kRewardUnlockLevel: {
            std::vector<double> levels;
            bool any = false;
            for (const char* key : kLevelKeys) {
                const int level = intOr(node, key, kMissing);
                any = any || level >= 0;
                // Missing levels are pushed too, as -1, to keep each value at its place. A node
                // with only archer="12" gives {-1, -1, 12, -1, -1}.
                levels.push_back(level);
            }
            if (any) {
                describeReward(kRewardUnlockLevel, levels, summary);
            }
            break;
        }
        case kRewardFirstRecharge: {
            bool enable = false;
            bool reset = false;
            double ratio = kMissing;
            const bool hasEnable = readBool(node, "enable", &enable);
            const bool hasReset = readBool(node, "reset", &reset);
            const bool hasRatio = readFloat(node, "radio", &ratio);
            // One attribute is enough, and the others take their defaults: enable="1" alone passes
            // {1, 0, -1}.
            if (hasEnable || hasReset || hasRatio) {
                describeReward(kRewardFirstRecharge, {enable ? 1.0 : 0.0, reset ? 1.0 : 0.0, ratio}, summary);
            }
            break;
        }
        default:
            break;
        }
    }
    if (summary.empty()) {
        // The code is used up at the server, yet nothing the game knows came with it: say so rather
        // than announce an empty list.
        GK_LOG_WARNING("A redeem reply granted nothing this game knows", kLogTag);
        showMessage(text(kNothingGrantedText), false);
        return;
    }
    showMessage(text(kRewardsText) + joined(summary, kRewardSeparatorText), true);
}

void RedeemCodeDlg::describeReward(int kind, const std::vector<double>& values, std::vector<std::string>& items) {
    constexpr Rewards::Source source = Rewards::Source::kRedeemCode;
    switch (kind) {
    case kRewardCrystals: {
        const int count = valueAt(values, 0);
        // Checked here as well as by the caller, since this function is public and may be given
        // other values; a missing count arrives as -1 and is refused the same way.
        if (count > 0) {
            Rewards::grantCrystals(count, source);
            items.push_back(GK::stringFormat("%d%s", count, text(kCrystalsText).c_str()));
        }
        break;
    }
    case kRewardHero:
        // A null result means that nothing was granted, so no name is listed. If that holds for
        // all ids of a node, its label is left out too.
        if (const HeroInfo* hero = Rewards::grantHero(valueAt(values, 0), source)) {
            items.push_back(hero->heroName);
        }
        break;
    case kRewardTower:
        if (const TrapInfo* tower = Rewards::grantTower(valueAt(values, 0), source)) {
            items.push_back(tower->name);
        }
        break;
    case kRewardUnlockGate:
        if (Rewards::unlockGate(valueAt(values, 0), valueAt(values, 1), source)) {
            const PlayerInfo* player = PlayerInfo::getInstance();
            // The text shows the player's progress after the unlock, not the numbers from the
            // reply. The record counts from 0, so a stored 2 and 4 reads "3-5".
            items.push_back(formatText(kLabelledRewardText,
                                       {text(kGateText), GK::stringFormat("%d-%d", player->record().progressGate + 1,
                                                                          player->record().progressSubGate + 1)}));
        }
        break;
    case kRewardUnlockLevel: {
        std::vector<int> levels;
        for (size_t i = 0; i < std::size(kLevelTexts); ++i) {
            const int value = valueAt(values, i);
            // Levels that were not given stay in the list as -1 but get no line in the message;
            // raiseLevels() receives all five places.
            levels.push_back(value);
            if (value >= 0) {
                items.push_back(formatText(kLabelledRewardText, {text(kLevelTexts[i]), std::to_string(value)}));
            }
        }
        Rewards::raiseLevels(levels);
        break;
    }
    case kRewardFirstRecharge: {
        // The ratio is passed on without valueAt(), which would cut 1.5 to 1. The message shows
        // the ratio this call returns rather than the one in the reply.
        const float ratio = Rewards::grantFirstPurchaseBonus(valueAt(values, 0) > 0, valueAt(values, 1) > 0,
                                                             values.size() > 2 ? values[2] : kMissing);
        items.push_back(formatText(kBonusRatioText, {static_cast<double>(ratio)}));
        break;
    }
    default:
        break;
    }
}

int RedeemCodeDlg::rewardKindOf(const std::string& type) {
    static const std::map<std::string, int> kinds = {
        {"crystals", kRewardCrystals},
        {"hero", kRewardHero},
        {"tower", kRewardTower},
        {"unlock_gate", kRewardUnlockGate},
        {"unlock_lvl", kRewardUnlockLevel},
        {"first_recharge", kRewardFirstRecharge},
    };
    auto found = kinds.find(type);
    return found != kinds.end() ? found->second : kRewardUnknown;
}

void RedeemCodeDlg::showMessage(const std::string& message, bool success) {
    if (message.empty()) {
        return;
    }
    ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene();
    // Without a scene the message is dropped, but rewards granted before the call stay granted.
    if (running == nullptr) {
        return;
    }
    if (!success) {
        // A failure told again while its box still shows is not stacked.
        showInformation(running, static_cast<int>(running->getChildrenCount()), CommonTMDDlg::kDescriptionFile, message,
                        kMessageTouchLock, kEffectFailed);
        return;
    }
    // Every grant is announced, even one that reads like the last.
    CommonTMDDlg* box = CommonTMDDlg::create(CommonTMDDlg::kDescriptionFile, {{"information", message}},
                                             kButtonInformation, false, true, kMessageTouchLock, kEffectSucceed);
    if (box != nullptr) {
        running->addChild(box, running->getChildrenCount());
    }
}
