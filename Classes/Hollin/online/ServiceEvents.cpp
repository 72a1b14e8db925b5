/*
 * Turns share, login, game centre, fan page, rating and feedback mail events into calls on the
 * platform services. A share request passes a retry gate, stores its share type and takes a
 * screenshot; it then ends in the no-network notice, the first-share prompt, or a post or login
 * through ShareManager. The prompt's own event arrives later and finds the type in the state kept
 * for the process, so a share request has to come before it. A battle is paused while a prompt or
 * login is up.
 */
#include "online/ServiceEvents.h"

#include "EventReceiver.h"
#include "GameCenter.h"
#include "ServiceSettings.h"
#include "SystemInfo.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "app/SystemEventIds.h"
#include "battle/Battlefield.h"
#include "data/PlayerInfo.h"
#include "dialogs/CommonTMDDlg.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "online/DataInterface.h"
#include "online/ShareDelegate.h"
#include "online/ShareDlg.h"
#include "online/ShareManager.h"

#include <memory>

namespace {

// The notices of this file: text only, closing on a touch.
constexpr int kNoticeMask = CommonTMDDlg::kButtonInformation;
constexpr float kNoNetworkTouchLock = 0.5f;
constexpr float kFirstShareTouchLock = 1.0f;
// The share dialog: every button, the director running, not closed by a touch.
constexpr int kShareDialogMask = 15;

// The type outlives the request because the first-share event reads it from here instead of from
// its own data. A null retry means that no request has gone ahead since the start, setClock or
// reset, and then nothing holds a request back.
struct ShareState {
    int type = 0;
    IntervalTimer::Clock clock;
    // Started by the request that went ahead; a request while its post runs waits for it.
    std::unique_ptr<IntervalTimer> retry;
};

// The state is built on first use, so it does not depend on the order in which statics of other
// files are initialised.
ShareState& shareState() {
    static ShareState state;
    return state;
}

// Replaces the timer instead of rewinding it, so a clock set since the last request takes effect
// here. Without a set clock the timer uses its own default.
void restartRetryTimer() {
    ShareState& state = shareState();
    state.retry.reset(state.clock ? new IntervalTimer(ServiceEvents::kShareRetrySeconds, state.clock)
                                  : new IntervalTimer(ServiceEvents::kShareRetrySeconds));
    // The first question starts the interval now.
    state.retry->isTimeUp();
}

// Without a running scene the node is not attached anywhere, so callers that need it shown check
// for a scene first.
void addToRunningScene(ge::GENode* node) {
    if (ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene()) {
        running->addChild(node);
    }
}

void showNoNetwork() {
    // Checked before the text is looked up and the dialog is made, so no dialog is created that
    // has no scene to go into.
    if (ge::GEDirector::sharedDirector()->getRunningScene() == nullptr) {
        return;
    }
    const std::string text = LanguageText::getInstance()->getText(ServiceEvents::kNoNetworkText);
    if (CommonTMDDlg* dialog = CommonTMDDlg::create(ShareDelegate::kMessageFile, {{"information", text}}, kNoticeMask,
                                                    false, true, kNoNetworkTouchLock, CommonTMDDlg::kEffectNone)) {
        addToRunningScene(dialog);
    }
}

// Does nothing outside a battle. resumeBattleAfterShare is the counterpart, called once the post
// has been handed over or the first-share prompt has been answered.
void pauseBattleForShare() {
    if (Battlefield* field = Battlefield::current()) {
        field->setPaused(true, false, true);
    }
}

// Maps the event's "type" property to ShareManager's share types. The match is exact and
// case-sensitive; 0 stands for an unknown name, the same value ShareState holds before any
// request.
int shareTypeOf(const std::string& name) {
    if (name == "sina") {
        return ShareManager::kSina;
    }
    if (name == "facebook") {
        return ShareManager::kFacebook;
    }
    if (name == "twitter") {
        return ShareManager::kTwitter;
    }
    return 0;
}

// Pauses the battle and asks before the first post. Nothing is posted here: the post follows when
// SETID_FIRST_SHARE reaches firstShare.
void showFirstShareTips() {
    pauseBattleForShare();
    const std::string text = LanguageText::getInstance()->getText(ServiceEvents::kFirstShareText);
    CommonTMDDlg* tips = CommonTMDDlg::create(ServiceEvents::kFirstShareTips, {{"information", text}}, kNoticeMask,
                                              false, true, kFirstShareTouchLock, CommonTMDDlg::kEffectNone);
    if (tips != nullptr) {
        tips->delegate = ShareTipsDlgDelegate::getInstance();
        // Registers the dialog as the current prompt, which lets firstShare close it without
        // holding a pointer to it.
        CommonTMDDlg::setFirstShareTips(tips);
        addToRunningScene(tips);
        if (DataInterface* analytics = DataInterface::existingInstance()) {
            analytics->beginLogPageView("FirstShareScene");
        }
    }
    PlayerInfo* player = PlayerInfo::getInstance();
    // Marked and saved when the prompt is brought up, not when a post succeeds, so a player who
    // dismisses it goes straight to posting or login with the next request.
    player->firstShareDone = 1;
    player->save();
}

// Runs one share request from gate to analytics. The type and timer are set before the network is
// checked, so a request made offline also counts as the last one.
void share(const GK::EventData& event) {
    ShareState& state = shareState();
    ShareDelegate* delegate = ShareDelegate::getInstance();
    if (delegate->isSharing()) {
        // A request during a running post is dropped, not queued. With the 5 second interval, a
        // request 3 seconds after the last accepted one returns here; one after 6 seconds finds
        // the time up, clears the sharing flag and goes ahead, so a post that never answers cannot
        // block sharing for good.
        if (state.retry && !state.retry->isTimeUp()) {
            return;
        }
        delegate->setSharing(false);
    }
    const std::string typeName = eventProperty(event, "type");
    const int type = shareTypeOf(typeName);
    // An unknown name leaves the stored type, the timer and the analytics untouched.
    if (type == 0) {
        return;
    }
    state.type = type;
    restartRetryTimer();
    // Taken before the prompt or notice is added to the scene and before the share content is
    // built.
    Game::takeShareScreenshot();

    DataInterface::Attributes attributes;
    Battlefield* field = Battlefield::current();
    // The level attribute is present only when the request comes from a battle; the other
    // attributes do not depend on one.
    if (field != nullptr) {
        attributes["share_level_appstore"] = field->getLevelName();
    }
    attributes["shared_platform"] = "appstore";
    attributes["shared_type_appstore"] = typeName;
    if (SystemInfo::getInstance()->isNetworkReachable()) {
        attributes["share_network_appstore"] = "YES";
        if (PlayerInfo::getInstance()->firstShareDone == 0) {
            attributes["share_firstshare_appstore"] = "YES";
            showFirstShareTips();
        } else {
            attributes["share_firstshare_appstore"] = "NO";
            ShareManager* manager = ShareManager::getInstance();
            // Assigned anew for each post, because the manager has a single delegate slot that the
            // share dialog may have taken meanwhile.
            manager->delegate = delegate;
            ShareContent content;
            Game::buildShareContent(type, content);
            // When logged in, the post starts at once and the battle goes on. Otherwise the battle
            // is paused before the login starts, and the manager posts the kept content when the
            // login succeeds.
            if (manager->isLogined(type) == 1) {
                manager->share(type, content);
                resumeBattleAfterShare();
            } else {
                pauseBattleForShare();
                manager->loginAndShare(type, content);
            }
        }
    } else {
        attributes["share_network_appstore"] = "NO";
        showNoNetwork();
    }
    // Reached with and without network, so offline requests are logged too, without the
    // first-share attribute. No analytics instance is created just for this.
    if (DataInterface* analytics = DataInterface::existingInstance()) {
        analytics->logEventWithAttributes("share", "share", attributes);
    }
}

// Answers the first-share prompt: closes it, resumes the battle and posts, logging in first if
// needed. The content is built now, for the type that share stored when it opened the prompt.
void firstShare() {
    CommonTMDDlg::closeFirstShareTips();
    resumeBattleAfterShare();
    ShareManager* manager = ShareManager::getInstance();
    manager->delegate = ShareDelegate::getInstance();
    const int type = shareState().type;
    ShareContent content;
    Game::buildShareContent(type, content);
    manager->loginAndShare(type, content);
}

// Opens the share dialog, where the service is still to be chosen. It leaves ShareState alone, so
// neither the last share type nor the retry timer changes.
void snapshotShare() {
    if (!SystemInfo::getInstance()->isNetworkReachable()) {
        showNoNetwork();
        return;
    }
    if (ge::GEDirector::sharedDirector()->getRunningScene() == nullptr) {
        return;
    }
    ShareContent content;
    ShareDlg::buildShareContent(content);
    if (ShareDlg* dialog = ShareDlg::create(ServiceEvents::kShareDialog, content, kShareDialogMask, false, false)) {
        addToRunningScene(dialog);
    }
}

// The view of the game centre when the player is authenticated; else the authentication alone.
void gameCenterView(int id) {
    GameCenter* center = GameCenter::getInstance();
    if (!center->isAuthenticated()) {
        center->authenticate();
        return;
    }
    if (id == SETID_SHOW_GAME_CENTER) {
        center->showGameCenter();
    } else if (id == SETID_SHOW_LEADERBOARD) {
        center->showLeaderboard();
    } else {
        center->showAchievements();
    }
}

// The recipient, subject and body all come from the language texts, so a language can have its own
// address.
void feedbackMail() {
    LanguageText* texts = LanguageText::getInstance();
    SystemInfo::getInstance()->sendMail({texts->getText(ServiceEvents::kMailToText)}, {}, {},
                                        texts->getText(ServiceEvents::kMailSubjectText),
                                        texts->getText(ServiceEvents::kMailBodyText));
}

} // namespace

// Keep this list in step with the switch in onEvent: an id accepted here without a case there
// falls into the default and opens the review page.
bool ServiceEvents::handles(int id) {
    switch (id) {
    case SETID_SHOW_GAME_CENTER:
    case SETID_SHOW_LEADERBOARD:
    case SETID_SHOW_ACHIEVEMENTS:
    case SETID_SNAPSHOT_SHARE:
    case SETID_OPEN_FAN_PAGE:
    case SETID_SHARE:
    case SETID_FIRST_SHARE:
    case SETID_SHARE_LOGIN:
    case SETID_SHARE_LOGIN_TWITTER:
    case SETID_SHARE_LOGIN_SINA:
    case SETID_SHARE_LOGIN_RENREN:
    case SETID_FEEDBACK_MAIL:
        return true;
    default:
        return id >= SETID_VOTE && id <= SETID_VOTE_LAST;
    }
}

// Expects an id that handles accepts, since the default takes everything unnamed for a rating
// button. The result says that the event was consumed, not that the service succeeded.
bool ServiceEvents::onEvent(const GK::EventData& event) {
    switch (event.eventId) {
    case SETID_SHOW_GAME_CENTER:
    case SETID_SHOW_LEADERBOARD:
    case SETID_SHOW_ACHIEVEMENTS:
        gameCenterView(event.eventId);
        break;
    case SETID_SNAPSHOT_SHARE:
        snapshotShare();
        break;
    case SETID_OPEN_FAN_PAGE:
        if (SystemInfo::getInstance()->isNetworkReachable()) {
            SystemInfo::getInstance()->openURL(services::getSetting(Game::kFanPageSetting).c_str());
        } else {
            showNoNetwork();
        }
        break;
    case SETID_SHARE:
        share(event);
        break;
    case SETID_FIRST_SHARE:
        firstShare();
        break;
    case SETID_SHARE_LOGIN:
        ShareManager::getInstance()->login(ShareManager::kFacebook);
        break;
    case SETID_SHARE_LOGIN_TWITTER:
        ShareManager::getInstance()->login(ShareManager::kTwitter);
        break;
    case SETID_SHARE_LOGIN_SINA:
        ShareManager::getInstance()->login(ShareManager::kSina);
        break;
    case SETID_SHARE_LOGIN_RENREN:
        ShareManager::getInstance()->login(ShareManager::kRenren);
        break;
    case SETID_FEEDBACK_MAIL:
        feedbackMail();
        break;
    default:
        // The review page, from any of the five rating buttons.
        SystemInfo::getInstance()->openAppStoreReview(gameSettings().appstore_appid.c_str());
        if (DataInterface* analytics = DataInterface::existingInstance()) {
            analytics->logEventWithLabel("Vote", "vote_appstore");
        }
        break;
    }
    return true;
}

int ServiceEvents::getShareType() {
    return shareState().type;
}

// Drops the running timer along with the old clock. The next accepted share request makes a new
// timer on the new clock; until then a request during a post is not held back.
void ServiceEvents::setClock(IntervalTimer::Clock clock) {
    shareState().clock = std::move(clock);
    shareState().retry.reset();
}

// Covers only the state of this file; the sharing flag in ShareDelegate stays as it is.
void ServiceEvents::reset() {
    shareState() = ShareState();
}
