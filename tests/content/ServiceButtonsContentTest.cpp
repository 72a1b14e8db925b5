// The service buttons of the main menu and the world map as a player meets them over the built data,
// every tap through SDL's event queue: each gives an answer. A share asks before it posts (the network,
// the post in the player's language, a cancel that posts nothing) and posts what it showed; the game
// centre signs in and shows who is signed in (named in the game's language when the service gives no
// name), or says it did not; the video and rating buttons say why they cannot on this device; and
// the rating prompt's reward is told on the map as it fades in.
#include "GameRunFixture.h"
#include "ScreenLayoutCheck.h"

#include "ContentTestSupport.h"

#include "GameCenter.h"
#include "SocialService.h"
#include "SystemInfo.h"
#include "UIButton.h"
#include "UILabel.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "app/SystemEventIds.h"
#include "app/TextFormat.h"
#include "battle/ServiceEvents.h"
#include "battle/ShareDelegate.h"
#include "data/GameLib.h"
#include "dialogs/CommonTMDDlg.h"
#include "dialogs/ShareDlg.h"
#include "online/ShareManager.h"
#include "platform/GEViewShell.h"
#include "text/GELabelTTF.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace gamerun;

// The rating's thanks ("%d" crystals).
constexpr unsigned kServiceVoteThanksText = 10044;

std::vector<std::string> s_servicePages;
bool recordServicePage(const std::string& url) {
    s_servicePages.push_back(url);
    return true;
}

class ServiceButtonsContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        ShareManager::getInstance()->reset();
        SocialService::getInstance()->reset();
        GameRunFixture::SetUp();
        host.getShell()->setKeepLastFrame(true);
        SystemInfo::getInstance()->reset();
        SystemInfo::getInstance()->setReachability(1);
        SystemInfo::getInstance()->setUrlOpener(recordServicePage);
        GameCenter::getInstance()->reset();
        ServiceEvents::reset();
        ShareDelegate::getInstance()->setSharing(false);
        s_servicePages.clear();
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    }
    void TearDown() override {
        contenttest::resetPlatformServices();
        ::unsetenv("VEXHOLD_APPSTORE_REVIEW_URL");
        GameRunFixture::TearDown();
    }

    static std::string text(unsigned id) { return LanguageText::getInstance()->getText(id); }
    static std::string labelText(GK::Object* root, const char* name) {
        auto* label = root != nullptr ? dynamic_cast<GK::UILabelTTF*>(root->findObjectByName(name, 1)) : nullptr;
        return label != nullptr && label->getCoreLabel() != nullptr ? label->getCoreLabel()->getString() : "<none>";
    }
    // The message boxes on show, oldest first.
    std::vector<CommonTMDDlg*> boxes() const { return collect<CommonTMDDlg>(runningScene()); }
    std::vector<std::string> messages() const {
        std::vector<std::string> shown;
        for (CommonTMDDlg* box : boxes()) {
            shown.push_back(labelText(box->getContent(), "ID_INFORMATION"));
        }
        return shown;
    }
    // A tap on the picture of the running scene's button `name`, which must be on show.
    void tapButton(ge::GENode* root, const std::string& name) {
        auto* button = dynamic_cast<GK::UIButton*>(findNamed(root, name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        ASSERT_NE(button->getMenuItem(), nullptr) << name;
        tap(worldCentre(button->getMenuItem()));
    }
    void tapButton(const std::string& name) { tapButton(runningScene(), name); }
    // The one message on show, once it arrived within a second; "<n boxes>" otherwise.
    std::string answer() {
        runUntil([&] { return !boxes().empty(); }, kFramesPerSecond);
        const std::vector<std::string> shown = messages();
        return shown.size() == 1u ? shown[0] : "<" + std::to_string(shown.size()) + " boxes>";
    }
    // The one message closed by a touch beside it once it takes touches; false when it stays.
    bool closeMessage() {
        runFor(kFramesPerSecond);
        tap(20, 20);
        runFor(2);
        return boxes().empty();
    }
    // The share's question on show: OK and Cancel, captioned from the language files.
    CommonTMDDlg* confirmation() {
        runFor(2);
        CommonTMDDlg* shown = CommonTMDDlg::getFirstShareTips();
        if (shown == nullptr) {
            return nullptr;
        }
        GK::Object* content = shown->getContent();
        EXPECT_TRUE(findNamed(content, "ID_OK")->isVisible());
        EXPECT_TRUE(findNamed(content, "ID_CANCEL")->isVisible());
        EXPECT_EQ(labelText(content, "ID_OK_text"), text(21805));
        EXPECT_EQ(labelText(content, "ID_CANCEL_text"), text(21800));
        runFor(kFramesPerSecond);
        const contenttest::Picture frame = shot();
        for (const char* name : {"ID_OK", "ID_CANCEL"}) {
            EXPECT_TRUE(frameDrawn(frame, dynamic_cast<GK::UIButton*>(findNamed(content, name))))
                << name << "'s picture is drawn over the board";
        }
        return shown;
    }
    // The button's picture ("logo/button_normal.png": a gold frame round a dark brown field) shows: the
    // frame's colour in the middle of its top edge.
    static bool frameDrawn(const contenttest::Picture& picture, GK::UIButton* button) {
        if (button == nullptr || button->getMenuItem() == nullptr || picture.width == 0) {
            return false;
        }
        ge::GENode* item = button->getMenuItem();
        const ge::GESize& size = item->getContentSize();
        const ge::GEPoint top = item->convertToWorldSpace(ge::GEPoint(size.width / 2, size.height - 1));
        const std::vector<int> pixel = picture.at(static_cast<int>(top.x), static_cast<int>(kDesignHeight - top.y));
        return std::abs(pixel[0] - 230) + std::abs(pixel[1] - 200) + std::abs(pixel[2] - 120) <= 40;
    }
    // The fields of the outbox's post `n` (from 1).
    static std::string post(size_t n) {
        return testsupport::readFile(SocialService::getInstance()->getOutboxPath() + "post_" + std::to_string(n) +
                                     ".txt");
    }
    static size_t posts() { return SocialService::getInstance()->getPosts().size(); }

    // Slot 1's world map, from the main menu: a new game plays its first level, which the map replaces.
    void enterMap() {
        ASSERT_NO_FATAL_FAILURE(playSlot(1));
        ASSERT_TRUE(
            runUntil([&] { return showing(Game::kStateBattle) || showing(Game::kStateMap); }, 8 * kFramesPerSecond));
        if (!showing(Game::kStateMap)) {
            ASSERT_TRUE(raiseSystem(SETID_GOTO_MAP));
        }
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 6 * kFramesPerSecond));
    }

    // `network`'s share button: its question (cancelled once, posting nothing), then its post.
    void shareThrough(const std::string& button, const char* network, unsigned nameText, const char* field) {
        SCOPED_TRACE(button);
        const size_t before = posts();
        const bool first = PlayerInfo::getInstance()->record().firstShareDone == 0;
        const std::string post = text(Game::kShareText);
        std::string question = formatText(ServiceEvents::kConfirmShareText, {text(nameText)}) + "\n" + post;
        if (first) {
            // What this share earns: no server gives these games their day, so only an allowance left
            // from an earlier day pays.
            const std::string earnings =
                PlayerInfo::getInstance()->record().shareRewardsLeft > 0
                    ? formatText(ServiceEvents::kShareEarnsText, {gameSettings().share_rewards})
                    : text(ServiceEvents::kShareEarnsNoServerText);
            question = text(ServiceEvents::kFirstShareText) + "\n" + earnings + "\n" + question;
        }
        ASSERT_NO_FATAL_FAILURE(tapButton(button));
        CommonTMDDlg* asked = confirmation();
        ASSERT_NE(asked, nullptr) << "a share asks first";
        EXPECT_EQ(messages(), std::vector<std::string>{question});
        tap(20, 20);
        runFor(2);
        EXPECT_EQ(CommonTMDDlg::getFirstShareTips(), asked) << "a stray touch neither posts nor drops it";
        ASSERT_NO_FATAL_FAILURE(tapButton(asked, "ID_CANCEL"));
        runFor(4);
        EXPECT_TRUE(boxes().empty()) << "cancelled";
        EXPECT_EQ(posts(), before) << "nothing posted";
        EXPECT_EQ(PlayerInfo::getInstance()->record().firstShareDone, first ? 0 : 1);

        ASSERT_NO_FATAL_FAILURE(tapButton(button));
        asked = confirmation();
        ASSERT_NE(asked, nullptr);
        ASSERT_NO_FATAL_FAILURE(tapButton(asked, "ID_OK"));
        ASSERT_TRUE(runUntil([&] { return posts() == before + 1; }, kFramesPerSecond));
        const std::string sent = this->post(before + 1);
        EXPECT_NE(sent.find(std::string("network=") + network + "\n"), std::string::npos) << sent;
        EXPECT_NE(sent.find(std::string(field) + "=" + post + "\n"), std::string::npos)
            << "the post speaks of this game in the player's language, with no empty link: " << sent;
        EXPECT_EQ(PlayerInfo::getInstance()->record().firstShareDone, 1);
        const std::string outcome = answer();
        EXPECT_EQ(outcome.rfind(text(ShareDlg::kSucceededText), 0), 0u) << outcome;
        EXPECT_TRUE(closeMessage());
    }
};

TEST_F(ServiceButtonsContentTest, TheRatingsRewardIsToldAndEveryServiceButtonOfTheMapAnswers) {
    GameLib::getInstance()->setLastVotePrompt(0);
    SystemInfo::getInstance()->setAlertAnswer(SystemInfo::kFirstOther);
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
    PlayerInfo* player = PlayerInfo::getInstance();
    ASSERT_TRUE(raiseSystem(SETID_GOTO_MAP));
    const int crystals = player->getCrystals();
    const PlayerRecord before = player->record();
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 6 * kFramesPerSecond));

    // The prompt was answered "rate now" while the map faded in: the reward is told on the map.
    const int reward = gameSettings().vote_reward;
    EXPECT_TRUE(GameLib::isVoted());
    EXPECT_EQ(player->getCrystals(), crystals + reward + achievementRewardsSince(before));
    EXPECT_EQ(answer(), formatText(kServiceVoteThanksText, {reward}));
    EXPECT_TRUE(closeMessage());

    ASSERT_NO_FATAL_FAILURE(shareThrough("btn_share_twitter", "twitter", ServiceEvents::kTwitterNameText, "status"));
    ASSERT_NO_FATAL_FAILURE(
        shareThrough("btn_share_facebook", "facebook", ServiceEvents::kFacebookNameText, "message"));

    // The game centre: signed in by the tap, then what it holds.
    ASSERT_NO_FATAL_FAILURE(tapButton("btn_home_gamecenter"));
    runFor(3);
    EXPECT_TRUE(GameCenter::getInstance()->isAuthenticated());
    const std::string centre = answer();
    const std::string format = text(ServiceEvents::kGameCenterText);
    EXPECT_EQ(centre.rfind(format.substr(0, format.find("%s")) + text(ServiceEvents::kUnnamedPlayerText), 0), 0u)
        << centre;
    EXPECT_EQ(GameCenter::getInstance()->getOpenView(), GameCenter::kViewGameCenter);
    EXPECT_TRUE(closeMessage());

    const struct {
        const char* button;
        unsigned notice;
    } cannot[] = {{"btn_watch_video", ServiceEvents::kNoVideoText},
                  {"btn_appstore_vote", ServiceEvents::kNoReviewPageText}};
    for (const auto& c : cannot) {
        SCOPED_TRACE(c.button);
        ASSERT_NO_FATAL_FAILURE(tapButton(c.button));
        EXPECT_EQ(answer(), text(c.notice));
        EXPECT_TRUE(closeMessage());
    }
    // With a review page to open, the rating button opens it.
    ::setenv("VEXHOLD_APPSTORE_REVIEW_URL", "https://store.example/app/%s/review", 1);
    s_servicePages.clear();
    ASSERT_NO_FATAL_FAILURE(tapButton("btn_appstore_vote"));
    runFor(2);
    EXPECT_EQ(s_servicePages,
              std::vector<std::string>{"https://store.example/app/" + gameSettings().appstore_appid + "/review"});
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ServiceButtonsContentTest, EveryServiceButtonOfTheMainMenuAnswers) {
    GameCenter::getInstance()->setLoginAnswer(0);
    ASSERT_NO_FATAL_FAILURE(tapButton("btn_gamecenter_home"));
    runFor(3);
    EXPECT_EQ(answer(), text(ServiceEvents::kGameCenterRefusedText)) << "a refused sign-in is told";
    EXPECT_TRUE(closeMessage());
    GameCenter::getInstance()->setLoginAnswer(1);
    ASSERT_NO_FATAL_FAILURE(tapButton("btn_gamecenter_home"));
    runFor(3);
    const std::string centre = answer();
    EXPECT_NE(centre.find(text(ServiceEvents::kUnnamedPlayerText)), std::string::npos) << centre;
    EXPECT_TRUE(closeMessage());

    ASSERT_NO_FATAL_FAILURE(tapButton("btn_watch_video"));
    EXPECT_EQ(answer(), text(ServiceEvents::kNoVideoText));
    EXPECT_TRUE(closeMessage());
    ASSERT_NO_FATAL_FAILURE(tapButton("btn_appstore_vote"));
    EXPECT_EQ(answer(), text(ServiceEvents::kNoReviewPageText));
    EXPECT_TRUE(closeMessage());

    ASSERT_NO_FATAL_FAILURE(
        shareThrough("btn_share_facebook", "facebook", ServiceEvents::kFacebookNameText, "message"));
    ASSERT_NO_FATAL_FAILURE(shareThrough("btn_share_twitter", "twitter", ServiceEvents::kTwitterNameText, "status"));

    // Without network: the notice, no question, no post.
    SystemInfo::getInstance()->setReachability(0);
    const size_t before = posts();
    ASSERT_NO_FATAL_FAILURE(tapButton("btn_share_facebook"));
    EXPECT_EQ(answer(), text(ServiceEvents::kNoNetworkText));
    EXPECT_EQ(CommonTMDDlg::getFirstShareTips(), nullptr);
    EXPECT_TRUE(closeMessage());
    EXPECT_EQ(posts(), before);
}

TEST_F(ServiceButtonsContentTest, InChineseTheMapsWeiboButtonPostsInChinese) {
    // The game started in English, so its services are Facebook's and Twitter's: the Chinese map's
    // Weibo button reaches Weibo all the same.
    ASSERT_TRUE(game->setLanguage("Chinese", true));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    ASSERT_NO_FATAL_FAILURE(enterMap());
    EXPECT_FALSE(findNamed(runningScene(), "btn_share_twitter")->isVisible());
    EXPECT_FALSE(findNamed(runningScene(), "btn_share_facebook")->isVisible());
    runFor(kFramesPerSecond);
    for (CommonTMDDlg* box : boxes()) {
        box->close();
    }
    ASSERT_NO_FATAL_FAILURE(shareThrough("btn_share_sina", "sina", ServiceEvents::kSinaNameText, "status"));
    const std::string sent = post(posts());
    EXPECT_EQ(sent.find("Join"), std::string::npos) << sent;
    EXPECT_NE(text(Game::kShareText).find("Vexhold"), std::string::npos) << "it names the game";
}

TEST_F(ServiceButtonsContentTest, InChineseTheMainMenusShareButtonIsWeibos) {
    // The Chinese menu offers the network a Chinese player shares on, captioned with its name, where
    // the English menu has Facebook's; Facebook and Twitter are not offered, as on the Chinese map.
    ASSERT_TRUE(game->setLanguage("Chinese", true));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    runFor(kFramesPerSecond);
    for (const char* name : {"btn_share_facebook", "btn_share_twitter"}) {
        EXPECT_FALSE(findNamed(runningScene(), name)->isVisible()) << name;
    }
    auto* weibo = dynamic_cast<GK::UIButton*>(findNamed(runningScene(), "btn_share_sina"));
    ASSERT_TRUE(weibo != nullptr && weibo->isVisible());
    std::vector<std::string> captions;
    for (const auto& [label, words] : labelsUnder(weibo)) {
        if (contenttest::shownOnScreen(label) && !words.empty()) {
            captions.push_back(words);
            EXPECT_TRUE(worldRect(weibo->getMenuItem()).contains(worldRect(label))) << words << " inside its button";
        }
    }
    EXPECT_EQ(captions, std::vector<std::string>{text(21761)});
    EXPECT_TRUE(screenlayout::readable(runningScene()));
    ASSERT_NO_FATAL_FAILURE(shareThrough("btn_share_sina", "sina", ServiceEvents::kSinaNameText, "status"));
}

TEST_F(ServiceButtonsContentTest, InChineseTheGameCentreNamesThePlayerInChineseAndAnAliasAsItIs) {
    // The service of this host knows no name of the player: the notice names him in the game's language.
    ASSERT_TRUE(game->setLanguage("Chinese", true));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    GameCenter::getInstance()->setLoginAnswer(1);
    ASSERT_NO_FATAL_FAILURE(tapButton("btn_gamecenter_home"));
    runFor(3);
    const std::string centre = answer();
    const std::string format = text(ServiceEvents::kGameCenterNoSlotText);
    EXPECT_EQ(centre.rfind(format.substr(0, format.find("%s")) + "玩家", 0), 0u) << centre;
    EXPECT_EQ(centre.find("Player"), std::string::npos) << centre;
    EXPECT_TRUE(closeMessage());

    // A service that names the player: the notice shows his alias.
    GameCenter::getInstance()->reset();
    ::setenv("VEXHOLD_GAMECENTER_ALIAS", "Hollin7", 1);
    GameCenter::getInstance()->setLoginAnswer(1);
    ASSERT_NO_FATAL_FAILURE(tapButton("btn_gamecenter_home"));
    runFor(3);
    ::unsetenv("VEXHOLD_GAMECENTER_ALIAS");
    const std::string named = answer();
    EXPECT_EQ(named.rfind(format.substr(0, format.find("%s")) + "Hollin7", 0), 0u) << named;
    EXPECT_TRUE(closeMessage());
}

} // namespace
