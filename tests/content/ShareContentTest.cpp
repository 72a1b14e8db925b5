// Sharing and the platform services as the built game meets them: the battle's share button through
// SDL's event queue to a post in the outbox with the 480 x 320 screenshot and the day's reward granted
// once, and a share outside the battle with the screen it is asked from; the share delegate's rewards and cancelled
// logins; the share dialog of "logo/share.TMD"; and the system events of the game centre, the fan page, the rating and
// the feedback mail.
#include "ContentTestSupport.h"
#include "GameRunFixture.h"

#include "GameCenter.h"
#include "LaterFrame.h"
#include "SocialService.h"
#include "SystemInfo.h"
#include "UIButton.h"
#include "UILabel.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "app/SystemEventIds.h"
#include "app/TextFormat.h"
#include "battle/MissionEnd.h"
#include "battle/ServiceEvents.h"
#include "battle/ShareDelegate.h"
#include "data/GameDate.h"
#include "dialogs/CommonTMDDlg.h"
#include "dialogs/ShareDlg.h"
#include "online/ScreenShot.h"
#include "online/ShareManager.h"
#include "online/ShareObjects.h"
#include "platform/GEImage.h"
#include "text/GELabelTTF.h"
#include "RecordArrangement.h"

#include <cstdlib>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using namespace gamerun;

std::vector<std::string> s_opened;
bool recordOpen(const std::string& url) {
    s_opened.push_back(url);
    return true;
}

GK::EventData shareRequest(const char* type) {
    GK::EventData event;
    event.eventId = SETID_SHARE;
    event.eventTarget = "system";
    event.properties["type"] = type;
    return event;
}

// Every CommonTMDDlg in the running scene showing `text` as its information.
int messagesShowing(ge::GENode* root, const std::string& text) {
    int count = 0;
    for (CommonTMDDlg* dialog : collect<CommonTMDDlg>(root)) {
        GK::Object* content = dialog->getContent();
        auto* label = content ? dynamic_cast<GK::UILabelTTF*>(content->findObjectByName("ID_INFORMATION", 1)) : nullptr;
        if (label != nullptr && label->getCoreLabel()->getString() == text) {
            ++count;
        }
    }
    return count;
}

class ShareContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        // The services of the game this case launches start empty: its start-up enters the share
        // objects anew.
        ShareManager::getInstance()->reset();
        SocialService::getInstance()->reset();
        GameRunFixture::SetUp();
        SystemInfo::getInstance()->reset();
        SystemInfo::getInstance()->setReachability(1);
        SystemInfo::getInstance()->setUrlOpener(recordOpen);
        GameCenter::getInstance()->reset();
        ServiceEvents::reset();
        ShareDlg::resetShareTexts(7);
        ShareDelegate::getInstance()->setSharing(false);
        s_opened.clear();
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    }
    void TearDown() override {
        contenttest::resetPlatformServices();
        for (const char* name : {"VEXHOLD_SHARE_FAN_PAGE_URL", "VEXHOLD_APPSTORE_REVIEW_URL"}) {
            ::unsetenv(name);
        }
        GameRunFixture::TearDown();
    }
    // Into the first battle of slot 1, past its opening dialog.
    void enterBattle() {
        ASSERT_NO_FATAL_FAILURE(playSlot(1));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
        field = Battlefield::current();
        ASSERT_NE(field, nullptr);
        ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
        ASSERT_TRUE(runUntil([&] { return dialogs->getChildrenCount() > 0; }, kOpeningDialogFrames));
        tap(400, 240);
        tap(400, 240);
        ASSERT_TRUE(runUntil([&] { return !field->getMissionEnd().isPaused(); }, 2));
    }
    // The language's share button of the heads-up display.
    GK::Object* shareButton() {
        for (const char* name : {"world_share_button", "china_share_button"}) {
            GK::Object* button = findNamed(field->getLayer(Battlefield::kLayerHud), name);
            if (button != nullptr && button->isVisible()) {
                return button;
            }
        }
        return nullptr;
    }
    static std::string text(unsigned id) { return LanguageText::getInstance()->getText(id); }
    // A share to Facebook requested: the words of the question it asks.
    void askFacebookShare(std::string& asked) {
        ASSERT_TRUE(GK::dispatchEvent(-1, shareRequest("facebook")));
        runFor(2);
        CommonTMDDlg* question = CommonTMDDlg::getFirstShareTips();
        ASSERT_NE(question, nullptr);
        auto* words = dynamic_cast<GK::UILabelTTF*>(findNamed(question, "ID_INFORMATION"));
        ASSERT_TRUE(words != nullptr && words->getCoreLabel() != nullptr);
        asked = words->getCoreLabel()->getString();
    }
    // The OK of the share's question on show.
    void tapOk() {
        CommonTMDDlg* question = CommonTMDDlg::getFirstShareTips();
        ASSERT_NE(question, nullptr);
        auto* ok = dynamic_cast<GK::UIButton*>(findNamed(question, "ID_OK"));
        ASSERT_TRUE(ok != nullptr && ok->isVisible() && ok->getMenuItem() != nullptr);
        tap(worldCentre(ok->getMenuItem()));
    }

    Battlefield* field = nullptr;
};

TEST_F(ShareContentTest, TheBattlesShareButtonPostsTheScreenshotAndGrantsTheDaysRewardOnce) {
    ASSERT_NO_FATAL_FAILURE(enterBattle());
    PlayerInfo* player = PlayerInfo::getInstance();
    // The day's allowance, as the server date's daily reset gives it.
    player->resetDailyCounters();
    ASSERT_EQ(player->record().shareRewardsLeft, 1);
    const int crystals = player->getCrystals();
    // The first level keeps its share button hidden; every later one shows it as this does.
    field->setShareButtonsVisible(true);
    GK::Object* button = shareButton();
    ASSERT_NE(button, nullptr);

    // The first share: the question pauses the battle; its OK, once it takes touches, posts after the
    // login.
    tap(worldCentre(button));
    ASSERT_NE(CommonTMDDlg::getFirstShareTips(), nullptr);
    EXPECT_TRUE(field->getMissionEnd().isPaused());
    runFor(kFramesPerSecond + 2);
    ASSERT_NO_FATAL_FAILURE(tapOk());
    EXPECT_EQ(player->record().firstShareDone, 1);
    ASSERT_TRUE(runUntil([&] { return SocialService::getInstance()->getPosts().size() == 1; }, kFramesPerSecond));
    runFor(2);
    EXPECT_FALSE(field->getMissionEnd().isPaused()) << "the login resumed the battle";
    EXPECT_EQ(player->getCrystals(), crystals + gameSettings().share_rewards);
    EXPECT_EQ(player->record().shareRewardsLeft, 0);
    const std::string thanks = text(ShareDlg::kSucceededText);
    EXPECT_EQ(messagesShowing(runningScene(),
                              thanks + " " + formatText(ShareDelegate::kRewardText, {gameSettings().share_rewards})),
              1);

    // The post: the text with the picture, 480 x 320, beside it.
    const std::string post = testsupport::readFile(SocialService::getInstance()->getPosts()[0]);
    EXPECT_NE(post.find("network=facebook\n"), std::string::npos) << post;
    EXPECT_NE(post.find("picture=post_1.png\n"), std::string::npos) << post;
    const std::string png = testsupport::readFile(SocialService::getInstance()->getOutboxPath() + "post_1.png");
    auto* image = new ge::GEImage();
    ASSERT_TRUE(image->initWithImageData(png.data(), static_cast<int>(png.size())));
    EXPECT_EQ(image->getWidth(), 480);
    EXPECT_EQ(image->getHeight(), 320);
    image->release();
    EXPECT_TRUE(button->isVisible()) << "the share buttons are back after the screenshot";

    // The message closes on a touch; the second share of the day, asked and confirmed, posts at once
    // (logged in) and grants nothing.
    runFor(kFramesPerSecond);
    tap(40, 40);
    runFor(2);
    ASSERT_EQ(messagesShowing(runningScene(),
                              thanks + " " + formatText(ShareDelegate::kRewardText, {gameSettings().share_rewards})),
              0);
    tap(worldCentre(button));
    runFor(kFramesPerSecond);
    ASSERT_NO_FATAL_FAILURE(tapOk());
    ASSERT_TRUE(runUntil([&] { return SocialService::getInstance()->getPosts().size() == 2; }, kFramesPerSecond));
    runFor(2);
    EXPECT_EQ(player->getCrystals(), crystals + gameSettings().share_rewards);
    EXPECT_EQ(messagesShowing(runningScene(), thanks), 1);

    // What was granted was saved.
    ASSERT_TRUE(player->loadPlayerInfo());
    EXPECT_EQ(player->getCrystals(), crystals + gameSettings().share_rewards);
    EXPECT_EQ(player->record().shareRewardsLeft, 0);
}

// The pixels of a PNG file, RGBA rows; empty when it cannot be read.
std::string picturePixels(const std::string& path) {
    const std::string png = testsupport::readFile(path);
    auto* image = new ge::GEImage();
    std::string pixels;
    if (!png.empty() && image->initWithImageData(png.data(), static_cast<int>(png.size()))) {
        pixels.assign(reinterpret_cast<const char*>(image->getData()),
                      static_cast<size_t>(image->getWidth()) * image->getHeight() * 4);
    }
    image->release();
    return pixels;
}

TEST_F(ShareContentTest, AShareOutsideTheBattlePostsTheScreenItIsAskedFromNotAnEarlierOne) {
    // A share from the main menu, confirmed and posted.
    PlayerInfo::getInstance()->setSlot(1);
    ASSERT_TRUE(GK::dispatchEvent(-1, shareRequest("facebook")));
    runFor(kFramesPerSecond + 2);
    ASSERT_NO_FATAL_FAILURE(tapOk());
    ASSERT_TRUE(runUntil([&] { return SocialService::getInstance()->getPosts().size() == 1; }, kFramesPerSecond));
    runFor(kFramesPerSecond);
    tap(40, 40);
    runFor(2);

    // Later, on the map: the post shows the map as it stands when the share is asked.
    game->changeState(Game::kStateMap);
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 8 * kFramesPerSecond));
    runFor(kFramesPerSecond);
    const std::string expected = home.path() + "map_now.png";
    ASSERT_TRUE(
        ScreenShot::getInstance()->renderNodeToFile(runningScene(), expected, ge::GERect(0, 0, 0, 0), 480, 320));
    ASSERT_TRUE(GK::dispatchEvent(-1, shareRequest("facebook")));
    runFor(kFramesPerSecond + 2);
    ASSERT_NO_FATAL_FAILURE(tapOk());
    ASSERT_TRUE(runUntil([&] { return SocialService::getInstance()->getPosts().size() == 2; }, kFramesPerSecond));
    const std::string outbox = SocialService::getInstance()->getOutboxPath();
    const std::string menu = picturePixels(outbox + "post_1.png");
    const std::string map = picturePixels(outbox + "post_2.png");
    ASSERT_FALSE(menu.empty());
    ASSERT_FALSE(map.empty());
    EXPECT_TRUE(map != menu) << "the map's post carries the menu's picture";
    EXPECT_TRUE(map == picturePixels(expected)) << "the map's post is not the map";
}

TEST_F(ShareContentTest, TheShareDelegateGrantsWhileRewardsAreLeftAndACancelledLoginResumesTheBattle) {
    ASSERT_NO_FATAL_FAILURE(enterBattle());
    PlayerInfo* player = PlayerInfo::getInstance();
    const int savedReward = gameSettings().share_rewards;
    gameSettings().share_rewards = 5;
    arrange(player)->shareRewardsLeft = 2;
    const int crystals = player->getCrystals();
    ShareDelegate* delegate = ShareDelegate::getInstance();
    const int grants[] = {5, 5, 0};
    int expected = crystals;
    for (int grant : grants) {
        SCOPED_TRACE(grant);
        delegate->onShareBegin(ShareManager::kFacebook);
        EXPECT_TRUE(delegate->isSharing());
        delegate->onShareResult(ShareManager::kFacebook, 1, "");
        EXPECT_FALSE(delegate->isSharing());
        expected += grant;
        EXPECT_EQ(player->getCrystals(), expected);
    }
    EXPECT_EQ(player->record().shareRewardsLeft, 0);
    arrange(player)->crystals += 1000;
    arrange(player)->shareRewardsLeft = 9;
    ASSERT_TRUE(player->loadPlayerInfo());
    EXPECT_EQ(player->getCrystals(), expected) << "saved";
    EXPECT_EQ(player->record().shareRewardsLeft, 0) << "saved";
    delegate->onShareResult(ShareManager::kFacebook, 2, "No network");
    EXPECT_EQ(messagesShowing(runningScene(), text(ShareDlg::kFailedText)), 1);
    gameSettings().share_rewards = savedReward;

    field->setPaused(true, false, true);
    delegate->setSharing(true);
    delegate->onLoginCancelled(ShareManager::kFacebook);
    EXPECT_FALSE(delegate->isSharing());
    EXPECT_FALSE(field->getMissionEnd().isPaused());
    EXPECT_EQ(messagesShowing(runningScene(), text(ShareDlg::kFailedText)), 2)
        << "the player is told the post did not go out";
}

TEST_F(ShareContentTest, AShareRequestWhileAPostRunsWaitsFiveSeconds) {
    ASSERT_NO_FATAL_FAILURE(enterBattle());
    double clock = 100.0;
    ServiceEvents::setClock([&clock] { return clock; });
    arrange()->firstShareDone = 1;
    SocialService::getInstance()->restoreLogin("facebook", "u", std::time(nullptr) + 1000);
    const GK::EventData share = shareRequest("facebook");
    GK::EventData confirm;
    confirm.eventId = SETID_FIRST_SHARE;
    confirm.eventTarget = "system";
    const struct {
        double at;
        size_t posts;
    } requests[] = {{100.0, 1}, {103.0, 1}, {104.9, 1}, {105.5, 2}};
    for (const auto& r : requests) {
        SCOPED_TRACE(r.at);
        clock = r.at;
        // Each post stays in progress: its answer never comes before the next request.
        ShareDelegate::getInstance()->setSharing(r.at != 100.0);
        EXPECT_TRUE(GK::dispatchEvent(-1, share));
        // The question's OK, when the request put one up; without one the confirmation posts nothing.
        EXPECT_TRUE(GK::dispatchEvent(-1, confirm));
        services::runLaterFrameCalls();
        EXPECT_EQ(SocialService::getInstance()->getPosts().size(), r.posts);
    }
    ServiceEvents::setClock(nullptr);
}

TEST_F(ShareContentTest, TheShareDialogShowsEachServicesLoginAndOneMessageEveryThreeSeconds) {
    SocialService::getInstance()->restoreLogin("facebook", "u", std::time(nullptr) + 1000);
    ASSERT_TRUE(raiseSystem(SETID_SNAPSHOT_SHARE));
    std::vector<ShareDlg*> dialogs = collect<ShareDlg>(runningScene());
    ASSERT_EQ(dialogs.size(), 1u);
    ShareDlg* dialog = dialogs[0];
    EXPECT_EQ(ShareManager::getInstance()->delegate, dialog);
    const struct {
        int type;
        const char* name;
        bool logged;
    } services[] = {{ShareManager::kFacebook, "facebook", true}, {ShareManager::kTwitter, "twitter", false}};
    for (const auto& s : services) {
        SCOPED_TRACE(s.name);
        auto* button = dynamic_cast<GK::UIButton*>(dialog->getButton(s.type));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isEnabled(), !s.logged);
        EXPECT_EQ(button->findObjectByName(std::string(s.name) + "_logined", 1)->isVisible(), s.logged);
        EXPECT_EQ(button->findObjectByName(std::string(s.name) + "_unlogin", 1)->isVisible(), !s.logged);
    }
    auto* info = dynamic_cast<GK::UILabelTTF*>(dialog->getContent()->findObjectByName("share_info", 1));
    ASSERT_NE(info, nullptr);
    const std::string first = info->getCoreLabel()->getString();
    EXPECT_EQ(first, shareValue(dialog->getShareContent(), "content"));

    // Two successes within 3 s: one message; the text moves on each time.
    dialog->onShareResult(ShareManager::kFacebook, 1, "");
    dialog->onShareResult(ShareManager::kFacebook, 1, "");
    EXPECT_EQ(messagesShowing(dialog, text(ShareDlg::kSucceededText)), 1);
    EXPECT_NE(info->getCoreLabel()->getString(), first);
    runFor(3 * kFramesPerSecond + 2);
    dialog->removeChildByTag(ShareDlg::kSucceededTag, true);
    dialog->onShareResult(ShareManager::kFacebook, 1, "");
    EXPECT_EQ(messagesShowing(dialog, text(ShareDlg::kSucceededText)), 1) << "3 s later a new message";
    dialog->removeChildByTag(ShareDlg::kSucceededTag, true);

    // Its login buttons raise the logins.
    GK::Object* twitter = dialog->getButton(ShareManager::kTwitter);
    tap(worldCentre(twitter));
    runFor(2);
    EXPECT_TRUE(ShareManager::getInstance()->isLogined(ShareManager::kTwitter));
    EXPECT_FALSE(dynamic_cast<GK::UIButton*>(twitter)->isEnabled()) << "the login updated the buttons";

    // Gone after a share request took the delegate: the request's delegate stays.
    ShareManager::getInstance()->delegate = ShareDelegate::getInstance();
    dialog->removeFromParentAndCleanup(true);
    runFor(1);
    EXPECT_EQ(ShareManager::getInstance()->delegate, ShareDelegate::getInstance());
    ASSERT_TRUE(raiseSystem(SETID_SNAPSHOT_SHARE));
    dialogs = collect<ShareDlg>(runningScene());
    ASSERT_EQ(dialogs.size(), 1u);
    dialogs[0]->removeFromParentAndCleanup(true);
    runFor(1);
    EXPECT_EQ(ShareManager::getInstance()->delegate, nullptr) << "the dialog's own place is cleared";
}

TEST_F(ShareContentTest, TheDialogsPicturesRunInTurnAndItsTextsStepThroughTheTips) {
    ShareDlg::resetShareTexts(3);
    std::vector<std::string> pictures;
    std::vector<std::string> contents;
    for (int i = 0; i < 5; ++i) {
        ShareContent content;
        ShareDlg::buildShareContent(content);
        pictures.push_back(content["local_img"]);
        contents.push_back(content["content"]);
        EXPECT_EQ(content["title"], text(ShareDlg::kTitleText));
    }
    EXPECT_EQ(pictures,
              (std::vector<std::string>{"share/0.png", "share/1.png", "share/2.png", "share/0.png", "share/1.png"}));
    int first = -1;
    for (unsigned id = ShareDlg::kFirstShareText; id <= ShareDlg::kLastShareText; ++id) {
        if (text(id) == contents[0]) {
            first = static_cast<int>(id);
        }
    }
    ASSERT_GE(first, 0);
    for (int i = 1; i < 5; ++i) {
        const int id = first + i > static_cast<int>(ShareDlg::kLastShareText) ? first + i - 21 : first + i;
        EXPECT_EQ(contents[static_cast<size_t>(i)], text(static_cast<unsigned>(id))) << i;
    }
    for (const std::string& picture :
         {std::string("share/0.png"), std::string("share/1.png"), std::string("share/2.png")}) {
        EXPECT_FALSE(SocialShareObject::readPicture(picture).empty()) << picture << " is in the data";
    }
}

TEST_F(ShareContentTest, ServiceEventsReachTheGameCentreTheLinksAndTheMail) {
    GameCenter* center = GameCenter::getInstance();
    center->setLoginAnswer(0);
    ASSERT_TRUE(raiseSystem(SETID_SHOW_LEADERBOARD));
    runFor(2);
    EXPECT_FALSE(center->isAuthenticated());
    EXPECT_EQ(center->getOpenView(), GameCenter::kViewNone) << "a refused login opens nothing";
    EXPECT_EQ(messagesShowing(runningScene(), text(ServiceEvents::kGameCenterRefusedText)), 1) << "and says so";
    center->setLoginAnswer(1);
    ASSERT_TRUE(raiseSystem(SETID_SHOW_GAME_CENTER));
    EXPECT_EQ(center->getOpenView(), GameCenter::kViewNone) << "the login first";
    runFor(2);
    EXPECT_TRUE(center->isAuthenticated());
    EXPECT_EQ(center->getOpenView(), GameCenter::kViewGameCenter) << "then the view the tap asked for";
    const struct {
        int id;
        GameCenter::View view;
    } views[] = {{SETID_SHOW_GAME_CENTER, GameCenter::kViewGameCenter},
                 {SETID_SHOW_LEADERBOARD, GameCenter::kViewLeaderboard},
                 {SETID_SHOW_ACHIEVEMENTS, GameCenter::kViewAchievements}};
    for (const auto& v : views) {
        ASSERT_TRUE(raiseSystem(v.id));
        EXPECT_EQ(center->getOpenView(), v.view) << v.id;
    }

    ::setenv("VEXHOLD_SHARE_FAN_PAGE_URL", "https://social.example/vexhold", 1);
    ::setenv("VEXHOLD_APPSTORE_REVIEW_URL", "https://store.example/app/%s/review", 1);
    const std::string appId = gameSettings().appstore_appid;
    ASSERT_TRUE(raiseSystem(SETID_OPEN_FAN_PAGE));
    for (int id = SETID_VOTE; id <= SETID_VOTE_LAST; ++id) {
        ASSERT_TRUE(raiseSystem(id));
    }
    ASSERT_TRUE(raiseSystem(SETID_FEEDBACK_MAIL));
    std::vector<std::string> expected{"https://social.example/vexhold"};
    for (int id = SETID_VOTE; id <= SETID_VOTE_LAST; ++id) {
        expected.push_back("https://store.example/app/" + appId + "/review");
    }
    expected.push_back("mailto:" + SystemInfo::percentEscape(text(ServiceEvents::kMailToText)) +
                       "?subject=" + SystemInfo::percentEscape(text(ServiceEvents::kMailSubjectText)) +
                       "&body=" + SystemInfo::percentEscape(text(ServiceEvents::kMailBodyText)));
    EXPECT_EQ(s_opened, expected);

    // Without network: the notice instead of the page, the dialog or the share.
    SystemInfo::getInstance()->setReachability(0);
    s_opened.clear();
    ASSERT_TRUE(raiseSystem(SETID_OPEN_FAN_PAGE));
    ASSERT_TRUE(raiseSystem(SETID_SNAPSHOT_SHARE));
    ASSERT_TRUE(GK::dispatchEvent(-1, shareRequest("twitter")));
    EXPECT_TRUE(s_opened.empty());
    EXPECT_TRUE(collect<ShareDlg>(runningScene()).empty());
    EXPECT_EQ(messagesShowing(runningScene(), text(ServiceEvents::kNoNetworkText)), 3);
    EXPECT_EQ(ServiceEvents::getAskedShareType(), 0) << "no network: no question is asked";
}

} // namespace

TEST_F(ShareContentTest, TheFirstSharesQuestionPromisesOnlyWhatTheDayGives) {
    // A new game that has not reached the server today: its share question is read, the share is
    // posted and no crystal comes, as the question says; the allowance is one share a day.
    ASSERT_EQ(gameSettings().share_reward_times_per_day, 1);
    const struct Case {
        const char* language;
        const char* server;     // the condition the question must name: the server's day
        const char* manyShares; // what it must not promise: more than one rewarded share a day
    } cases[] = {{"English", "server", "shares earn"}, {"Chinese", "服务器", "前几次"}};
    LanguageText* language = LanguageText::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(language->setLanguage(c.language));
        PlayerInfo* player = PlayerInfo::getInstance();
        player->setSlot(1);
        ASSERT_TRUE(player->reset());
        ASSERT_EQ(player->record().shareRewardsLeft, 0) << "no server date yet";
        const int crystals = player->getCrystals();
        std::string asked;
        ASSERT_NO_FATAL_FAILURE(askFacebookShare(asked));
        EXPECT_NE(asked.find(text(ServiceEvents::kFirstShareText)), std::string::npos) << asked;
        EXPECT_NE(asked.find(c.server), std::string::npos) << "the crystals come with the server's day: " << asked;
        EXPECT_EQ(asked.find(c.manyShares), std::string::npos) << "one share a day earns crystals: " << asked;
        runFor(kFramesPerSecond);
        ASSERT_NO_FATAL_FAILURE(tapOk());
        runFor(kFramesPerSecond);
        EXPECT_EQ(player->getCrystals(), crystals) << "no server date, no crystals";
        tap(40, 40);
        runFor(2);
    }
    ASSERT_TRUE(language->setLanguage("English"));
}

TEST_F(ShareContentTest, TheFirstSharesQuestionSaysWhatThisShareEarnsAndThePostPaysIt) {
    // A new game asks its first share's question in three states of the day: the server's day not yet
    // had, its rewarded share left, and that share used; the question's words are read, the post goes
    // out and pays exactly what they said.
    enum Day { kNoServerDay, kShareLeft, kShareUsed };
    const struct Case {
        const char* language;
        Day day;
        unsigned said;
        int earns;
    } cases[] = {
        {"English", kNoServerDay, ServiceEvents::kShareEarnsNoServerText, 0},
        {"English", kShareLeft, ServiceEvents::kShareEarnsText, gameSettings().share_rewards},
        {"English", kShareUsed, ServiceEvents::kShareEarnsNothingText, 0},
        {"Chinese", kNoServerDay, ServiceEvents::kShareEarnsNoServerText, 0},
        {"Chinese", kShareLeft, ServiceEvents::kShareEarnsText, gameSettings().share_rewards},
        {"Chinese", kShareUsed, ServiceEvents::kShareEarnsNothingText, 0},
    };
    ASSERT_GT(gameSettings().share_rewards, 0);
    LanguageText* language = LanguageText::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " day " + std::to_string(c.day));
        ASSERT_TRUE(language->setLanguage(c.language));
        PlayerInfo* player = PlayerInfo::getInstance();
        player->setSlot(1);
        ASSERT_TRUE(player->reset());
        if (c.day != kNoServerDay) {
            // The server's answer of the day: today's allowance.
            ASSERT_TRUE(player->handleServerDate(GameDate::today().str()));
            ASSERT_GT(player->record().shareRewardsLeft, 0);
        }
        if (c.day == kShareUsed) {
            arrange(player)->shareRewardsLeft = 0;
        }
        const int crystals = player->getCrystals();
        std::string asked;
        ASSERT_NO_FATAL_FAILURE(askFacebookShare(asked));
        const std::string earnings =
            c.earns > 0 ? formatText(c.said, {c.earns}) : LanguageText::getInstance()->getText(c.said);
        EXPECT_NE(asked.find(earnings), std::string::npos) << asked;
        runFor(kFramesPerSecond);
        ASSERT_NO_FATAL_FAILURE(tapOk());
        runFor(kFramesPerSecond);
        EXPECT_EQ(player->getCrystals(), crystals + c.earns) << "the post paid what the question said";
        tap(40, 40);
        runFor(2);
    }
    ASSERT_TRUE(language->setLanguage("English"));
}
