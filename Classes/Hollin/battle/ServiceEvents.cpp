#include "battle/ServiceEvents.h"

#include "EventReceiver.h"
#include "GameCenter.h"
#include "Log.h"
#include "ServiceSettings.h"
#include "SystemInfo.h"
#include "VideoRecorder.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "app/SystemEvent.h"
#include "app/TextFormat.h"
#include "battle/Battlefield.h"
#include "battle/LevelLoader.h"
#include "battle/ShareDelegate.h"
#include "data/Achievement.h"
#include "data/GameDate.h"
#include "data/PlayerInfo.h"
#include "dialogs/CommonTMDDlg.h"
#include "dialogs/ShareDlg.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "online/DataInterface.h"
#include "online/ScreenShot.h"
#include "online/ShareManager.h"

#include <cstring>
#include <memory>

namespace {

// The notices of this file: text only, closing on a touch.
constexpr int kNoticeMask = CommonTMDDlg::kButtonInformation;
constexpr float kNoticeTouchLock = 0.5f;
// The share's confirmation: its text with the post and two buttons, post and cancel; a touch beside
// them does nothing, so that no stray tap posts or drops the post.
constexpr int kConfirmMask = CommonTMDDlg::kButtonOk | CommonTMDDlg::kButtonCancel | CommonTMDDlg::kButtonInformation;
constexpr float kConfirmTouchLock = 0.5f;
// The share dialog: every button, the director running, not closed by a touch.
constexpr int kShareDialogMask = 15;

// The share the confirmation asks about: the network and the post it shows, which is what its OK posts.
// The confirmation holds it (as its user object) and lets it go with itself, on whichever screen (the
// battle's, the map's, the main menu's) it was shown.
class ShareQuestion : public ge::GEObject {
public:
    ShareQuestion(int type, ShareContent post) : m_type(type), m_post(std::move(post)) {}
    int getType() const { return m_type; }
    const ShareContent& getPost() const { return m_post; }

private:
    int m_type;
    ShareContent m_post;
};

// The question of the confirmation on show, or null.
const ShareQuestion* openQuestion() {
    CommonTMDDlg* confirmation = CommonTMDDlg::getFirstShareTips();
    return confirmation != nullptr ? dynamic_cast<const ShareQuestion*>(confirmation->getUserObject()) : nullptr;
}

// The share service's post in progress, for the process as the share manager's is: a request while a
// post runs waits this timer, which the request that went ahead started.
struct ShareRetry {
    IntervalTimer::Clock clock;
    std::unique_ptr<IntervalTimer> timer;
};

ShareRetry& shareRetry() {
    static ShareRetry retry;
    return retry;
}

void restartRetryTimer() {
    ShareRetry& retry = shareRetry();
    retry.timer.reset(retry.clock ? new IntervalTimer(ServiceEvents::kShareRetrySeconds, retry.clock)
                                  : new IntervalTimer(ServiceEvents::kShareRetrySeconds));
    // The first question starts the interval now.
    retry.timer->isTimeUp();
}

void addToRunningScene(ge::GENode* node) {
    if (ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene()) {
        running->addChild(node);
    }
}

std::string text(unsigned id) {
    return LanguageText::getInstance()->getText(id);
}

void showNoNetwork() {
    ServiceEvents::showNotice(text(ServiceEvents::kNoNetworkText));
}

void pauseBattleForShare() {
    if (Battlefield* field = Battlefield::current()) {
        field->setPaused(true, false, true);
    }
}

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

// The network's name in the player's language.
std::string networkName(int type) {
    switch (type) {
    case ShareManager::kFacebook:
        return text(ServiceEvents::kFacebookNameText);
    case ShareManager::kTwitter:
        return text(ServiceEvents::kTwitterNameText);
    case ShareManager::kSina:
        return text(ServiceEvents::kSinaNameText);
    default:
        return ShareManager::getTypeName(type);
    }
}

// What this share earns as the post's success would pay it (ShareDelegate::onShareResult): the reward
// while the allowance of rewarded shares lasts, else nothing, because today's are used up or because
// the allowance waits for the server's day (the record's date is not the day the server gave).
std::string shareEarnings() {
    const PlayerRecord& record = PlayerInfo::getInstance()->record();
    const int reward = gameSettings().share_rewards;
    if (record.shareRewardsLeft > 0 && reward > 0) {
        return formatText(ServiceEvents::kShareEarnsText, {reward});
    }
    const GameDate& serverDay = PlayerInfo::getServerDate();
    const bool todaysAllowance = serverDay.isCalendarDay() &&
                                 serverDay.str() == std::string(record.date, strnlen(record.date, sizeof(record.date)));
    return text(todaysAllowance || reward <= 0 ? ServiceEvents::kShareEarnsNothingText
                                               : ServiceEvents::kShareEarnsNoServerText);
}

// The question before a post: the network, the post's text and, before the first share, what sharing
// earns and what this share earns. The battle waits meanwhile; OK (SETID_FIRST_SHARE) posts, Cancel
// closes it and posts nothing.
void showShareConfirmation(int type, ShareContent post, bool firstShare) {
    pauseBattleForShare();
    CommonTMDDlg::closeFirstShareTips();
    std::string question = formatText(ServiceEvents::kConfirmShareText, {networkName(type)});
    if (firstShare) {
        question = text(ServiceEvents::kFirstShareText) + "\n" + shareEarnings() + "\n" + question;
    }
    question += "\n" + shareValue(post, "content");
    CommonTMDDlg* confirmation =
        CommonTMDDlg::create(ServiceEvents::kFirstShareTips, {{"information", question}}, kConfirmMask, false, false,
                             kConfirmTouchLock, CommonTMDDlg::kEffectNone);
    if (confirmation == nullptr || ge::GEDirector::sharedDirector()->getRunningScene() == nullptr) {
        resumeBattleAfterShare();
        return;
    }
    confirmation->delegate = ShareTipsDlgDelegate::getInstance();
    auto* asked = new ShareQuestion(type, std::move(post));
    confirmation->setUserObject(asked);
    asked->release();
    CommonTMDDlg::setFirstShareTips(confirmation);
    addToRunningScene(confirmation);
    if (DataInterface* analytics = DataInterface::existingInstance()) {
        analytics->beginLogPageView("FirstShareScene");
    }
}

void share(const GK::EventData& event) {
    ShareRetry& retry = shareRetry();
    ShareDelegate* delegate = ShareDelegate::getInstance();
    if (delegate->isSharing()) {
        if (retry.timer && !retry.timer->isTimeUp()) {
            return;
        }
        delegate->setSharing(false);
    }
    const std::string typeName = eventProperty(event, "type");
    const int type = shareTypeOf(typeName);
    if (type == 0) {
        return;
    }
    restartRetryTimer();
    Game::takeShareScreenshot();

    DataInterface::Attributes attributes;
    Battlefield* field = Battlefield::current();
    if (field != nullptr) {
        attributes["share_level_appstore"] = field->getLevelLoader().getKeys().name;
    }
    attributes["shared_platform"] = "appstore";
    attributes["shared_type_appstore"] = typeName;
    if (SystemInfo::getInstance()->isNetworkReachable()) {
        attributes["share_network_appstore"] = "YES";
        const bool first = PlayerInfo::getInstance()->record().firstShareDone == 0;
        attributes["share_firstshare_appstore"] = first ? "YES" : "NO";
        // The button of a network the language at start did not choose still reaches it.
        ShareManager::getInstance()->enableShareObject(type);
        ShareContent post;
        Game::buildShareContent(type, post);
        showShareConfirmation(type, std::move(post), first);
    } else {
        attributes["share_network_appstore"] = "NO";
        showNoNetwork();
    }
    if (DataInterface* analytics = DataInterface::existingInstance()) {
        analytics->logEventWithAttributes("share", "share", attributes);
    }
}

// The player confirmed the post: it goes out now when the network is logged in, else after the
// login, whose answer resumes the battle.
void confirmShare() {
    if (CommonTMDDlg::getFirstShareTips() == nullptr) {
        GK_LOG_WARNING("A share confirmed with no question open posts nothing", "game.battle");
        return;
    }
    // Taken before the confirmation, which holds it, goes.
    const ShareQuestion* question = openQuestion();
    const int type = question != nullptr ? question->getType() : 0;
    const ShareContent post = question != nullptr ? question->getPost() : ShareContent();
    CommonTMDDlg::closeFirstShareTips();
    if (type == 0 || post.empty()) {
        resumeBattleAfterShare();
        return;
    }
    PlayerInfo* player = PlayerInfo::getInstance();
    if (player->record().firstShareDone == 0) {
        player->markFirstShareDone();
    }
    ShareManager* manager = ShareManager::getInstance();
    manager->delegate = ShareDelegate::getInstance();
    if (manager->isLogined(type) == 1) {
        manager->share(type, post);
        resumeBattleAfterShare();
    } else {
        manager->loginAndShare(type, post);
    }
}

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

// The view of an authenticated player. This host's service draws no view of its own, so the game
// shows what it would: who is signed in and how many achievements are complete, as the save record
// holds them (the record the achievement screen shows and the service is told from); before a save
// slot is chosen there is no record to count.
void showGameCenterView(int id) {
    GameCenter* center = GameCenter::getInstance();
    if (id == SETID_SHOW_GAME_CENTER) {
        center->showGameCenter();
    } else if (id == SETID_SHOW_LEADERBOARD) {
        center->showLeaderboard();
    } else {
        center->showAchievements();
    }
    const std::string alias = !center->getPlayer().alias.empty()
                                  ? center->getPlayer().alias
                                  : LanguageText::getInstance()->getText(ServiceEvents::kUnnamedPlayerText);
    if (PlayerInfo::getInstance()->getSlot() == 0) {
        ServiceEvents::showNotice(formatText(ServiceEvents::kGameCenterNoSlotText, {alias}));
        return;
    }
    int completed = 0;
    int total = 0;
    Achievement::countGranted(completed, total);
    ServiceEvents::showNotice(formatText(ServiceEvents::kGameCenterText, {alias, completed, total}));
}

// Hears the sign-in a game-centre button started, and answers that button: its view, or why not.
class GameCenterAnswer : public IGameCenterDelegate {
public:
    void onLocalPlayerAuthenticated(const GameCenterPlayer&) override {
        const int view = awaitedView;
        awaitedView = 0;
        if (view != 0) {
            showGameCenterView(view);
        }
    }
    void onLocalPlayerAuthenticationFailed(const std::string&) override {
        if (awaitedView != 0) {
            awaitedView = 0;
            ServiceEvents::showNotice(text(ServiceEvents::kGameCenterRefusedText));
        }
    }

    int awaitedView = 0;
};

GameCenterAnswer& gameCenterAnswer() {
    static GameCenterAnswer answer;
    return answer;
}

// The view when the player is authenticated; else the sign-in, whose answer brings the view or the
// reason there is none.
void gameCenterView(int id) {
    GameCenter* center = GameCenter::getInstance();
    if (center->isAuthenticated()) {
        showGameCenterView(id);
        return;
    }
    gameCenterAnswer().awaitedView = id;
    center->setDelegate(&gameCenterAnswer());
    center->authenticate();
}

void watchVideo() {
    if (!VideoRecorder::getInstance()->openWatchView()) {
        ServiceEvents::showNotice(text(ServiceEvents::kNoVideoText));
    }
    DataInterface::logLabelledEvent("WatchVideo", "WatchVideo");
}

// The store's review page, from any of the five rating buttons.
void openReviewPage() {
    if (!SystemInfo::getInstance()->isNetworkReachable()) {
        showNoNetwork();
        return;
    }
    if (!SystemInfo::getInstance()->openAppStoreReview(gameSettings().appstore_appid.c_str())) {
        ServiceEvents::showNotice(text(ServiceEvents::kNoReviewPageText));
    }
    DataInterface::logLabelledEvent("Vote", "vote_appstore");
}

void feedbackMail() {
    LanguageText* texts = LanguageText::getInstance();
    SystemInfo::getInstance()->sendMail({texts->getText(ServiceEvents::kMailToText)}, {}, {},
                                        texts->getText(ServiceEvents::kMailSubjectText),
                                        texts->getText(ServiceEvents::kMailBodyText));
}

} // namespace

namespace {

// The share screenshot's size.
constexpr int kScreenshotWidth = 480;
constexpr int kScreenshotHeight = 320;

// The handler of an event that reads nothing of the event and is accepted whatever the service answers.
template <void (*act)()> bool accepted(int, const GK::EventData&) {
    act();
    return true;
}

template <int id> bool showGameCenter(int, const GK::EventData&) {
    gameCenterView(id);
    return true;
}

template <int type> bool shareLogin(int, const GK::EventData&) {
    ShareManager::getInstance()->login(type);
    return true;
}

bool shareEvent(int, const GK::EventData& event) {
    share(event);
    return true;
}

void openFanPage() {
    if (SystemInfo::getInstance()->isNetworkReachable()) {
        SystemInfo::getInstance()->openURL(services::getSetting(Game::kFanPageSetting).c_str());
    } else {
        showNoNetwork();
    }
}

// The battle's camera button: the running scene is captured (without the battle's share and camera
// buttons, as a share's screenshot is), then a notice says whether the picture was saved.
void takeScreenshot() {
    Battlefield* field = Battlefield::current();
    if (field != nullptr) {
        field->setShareButtonsVisible(false);
    }
    const bool saved = ScreenShot::getInstance()->captureRunningScene(kScreenshotWidth, kScreenshotHeight);
    if (field != nullptr) {
        field->setShareButtonsVisible(true);
    }
    ServiceEvents::showNotice(text(saved ? ServiceEvents::kScreenshotSavedText : ServiceEvents::kScreenshotFailedText));
}

} // namespace

void ServiceEvents::registerEvents() {
    const std::pair<int, SystemEvent::Handler> handlers[] = {
        {SETID_SHOW_GAME_CENTER, showGameCenter<SETID_SHOW_GAME_CENTER>},
        {SETID_SHOW_LEADERBOARD, showGameCenter<SETID_SHOW_LEADERBOARD>},
        {SETID_SHOW_ACHIEVEMENTS, showGameCenter<SETID_SHOW_ACHIEVEMENTS>},
        {SETID_SNAPSHOT_SHARE, accepted<snapshotShare>},
        {SETID_TAKE_SCREENSHOT, accepted<takeScreenshot>},
        {SETID_OPEN_FAN_PAGE, accepted<openFanPage>},
        {SETID_SHARE, shareEvent},
        {SETID_FIRST_SHARE, accepted<confirmShare>},
        {SETID_SHARE_LOGIN, shareLogin<ShareManager::kFacebook>},
        {SETID_SHARE_LOGIN_TWITTER, shareLogin<ShareManager::kTwitter>},
        {SETID_SHARE_LOGIN_SINA, shareLogin<ShareManager::kSina>},
        {SETID_SHARE_LOGIN_RENREN, shareLogin<ShareManager::kRenren>},
        {SETID_WATCH_VIDEO, accepted<watchVideo>},
        {SETID_FEEDBACK_MAIL, accepted<feedbackMail>},
    };
    for (const auto& [id, handler] : handlers) {
        SystemEvent::registerHandler(id, handler);
    }
    for (int id = SETID_VOTE; id <= SETID_VOTE_LAST; ++id) {
        SystemEvent::registerHandler(id, accepted<openReviewPage>);
    }
}

int ServiceEvents::getAskedShareType() {
    const ShareQuestion* question = openQuestion();
    return question != nullptr ? question->getType() : 0;
}

void ServiceEvents::showNotice(const std::string& notice) {
    if (ge::GEDirector::sharedDirector()->getRunningScene() == nullptr) {
        GK_LOG_WARNING("A notice with no scene to show it on: " + notice, "game.battle");
        return;
    }
    if (CommonTMDDlg* dialog =
            CommonTMDDlg::create(CommonTMDDlg::kDescriptionFile, {{"information", notice}}, kNoticeMask, false, true,
                                 kNoticeTouchLock, CommonTMDDlg::kEffectNone)) {
        addToRunningScene(dialog);
    }
}

void ServiceEvents::setClock(IntervalTimer::Clock clock) {
    shareRetry().clock = std::move(clock);
    shareRetry().timer.reset();
}

void ServiceEvents::reset() {
    shareRetry() = ShareRetry();
    gameCenterAnswer().awaitedView = 0;
    if (GameCenter::getInstance()->getDelegate() == &gameCenterAnswer()) {
        GameCenter::getInstance()->setDelegate(nullptr);
    }
}
