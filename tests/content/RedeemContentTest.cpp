// A redeem code as a player enters it in the built game, against the loopback service server the test
// runs in its own process: the map's code button opens the dialog, a tap on the field opens the
// keyboard, the code is typed through SDL's event queue and the OK button sends it; the crystals come
// once, with their message, and leaves the field (OK again sends nothing), and the same code typed
// again is refused as used. With the server down the code
// fails at once and offers its retry, and a gate a code opens shows on the map the player is on.
#include "ContentTestSupport.h"
#include "GameRunFixture.h"
#include "ScreenLayoutCheck.h"

#include "dialogs/DialogTapGuard.h"

#include "SystemInfo.h"
#include "UILabel.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "app/SystemEventIds.h"
#include "dialogs/CommonTMDDlg.h"
#include "dialogs/PurchaseWaitingDlg.h"
#include "app/TextFormat.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "dialogs/RedeemCodeDlg.h"
#include "dialogs/RetrySendDataToServerReqDlg.h"
#include "loopserver/LoopbackServer.h"
#include "online/Network.h"
#include "platform/GEViewShell.h"
#include "text/GELabelTTF.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace gamerun;

constexpr int32_t kCode = 4321;
constexpr int kCrystals = 75;

class RedeemContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        host.getShell()->setKeepLastFrame(true);
        SystemInfo::getInstance()->setReachability(1);
        servers.codes[kCode] =
            "<begin=Rewards>\n<begin=crystals>\ncnt=" + std::to_string(kCrystals) + "\n<end>\n<end>\n";
        ASSERT_TRUE(servers.service().isListening());
        gameSettings().vivuru_ip = servers.service().address();
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    }
    void TearDown() override {
        Network::initServiceClient(Network::getServiceClient());
        SystemInfo::getInstance()->reset();
        GameRunFixture::TearDown();
    }
    // Frames while the server answers, until `done` holds or `limit` frames passed.
    bool serveUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) {
            servers.serve(2);
            frame();
        }
        return done();
    }
    void typeOnKeyboard(const std::string& text) {
        for (char c : text) {
            ASSERT_NO_FATAL_FAILURE(pushTypedCharacter(c));
        }
        frame();
    }
    // The message boxes on the running scene other than the redeem dialog, with their texts.
    std::vector<std::string> messages() {
        std::vector<std::string> texts;
        for (CommonTMDDlg* box : collect<CommonTMDDlg>(runningScene())) {
            if (dynamic_cast<RedeemCodeDlg*>(box) == nullptr && box->getParent() == runningScene()) {
                auto* label = dynamic_cast<GK::UILabelTTF*>(findNamed(box, "ID_INFORMATION"));
                texts.push_back(label != nullptr ? label->getCoreLabel()->getString() : "<none>");
            }
        }
        return texts;
    }
    // The message box goes with a tap beside it once it takes touches again.
    void closeMessage() {
        runFor(kFramesPerSecond + 2);
        tap(20, 20);
        runFor(2);
    }
    void pressOk(RedeemCodeDlg* dialog) {
        GK::Object* ok = findNamed(dialog, "redeem_code_dlg_submit");
        ASSERT_NE(ok, nullptr);
        tap(buttonCentre(ok));
    }

    // The field's box in a frame drawn now, read back: its dark pixels (text) and the white ones of the
    // box behind it.
    struct FieldPixels {
        int dark = 0;
        int white = 0;
    };
    FieldPixels fieldPixels(ge::GETextFieldTTF* field) {
        const contenttest::Picture picture = shot();
        const ge::GESize& size = field->getContentSize();
        const ge::GEPoint low = field->convertToWorldSpace(ge::GEPoint(0, 0));
        const ge::GEPoint high = field->convertToWorldSpace(ge::GEPoint(size.width, size.height));
        FieldPixels pixels;
        for (int y = static_cast<int>(kDesignHeight - high.y); y < static_cast<int>(kDesignHeight - low.y); ++y) {
            for (int x = static_cast<int>(low.x); x < static_cast<int>(high.x); ++x) {
                if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) {
                    continue;
                }
                const unsigned char* p = picture.pixel(x, y);
                pixels.dark += p[0] + p[1] + p[2] < 3 * 90 ? 1 : 0;
                pixels.white += p[0] > 230 && p[1] > 230 && p[2] > 230 ? 1 : 0;
            }
        }
        return pixels;
    }

    loopserver::GameServers servers{0, 0};
};

TEST_F(RedeemContentTest, ACodeTypedOnTheKeyboardGrantsItsCrystalsOnce) {
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setSlot(1);
    ASSERT_TRUE(player->reset());
    ASSERT_TRUE(raiseSystem(SETID_GOTO_MAP));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 5 * kFramesPerSecond));
    const int before = player->getCrystals();

    GK::Object* codeButton = findNamed(runningScene(), "btn_redeemcode");
    ASSERT_NE(codeButton, nullptr);
    tap(buttonCentre(codeButton));
    RedeemCodeDlg* dialog = RedeemCodeDlg::getCurrent();
    ASSERT_NE(dialog, nullptr) << "the map's code button opens the dialog";
    ASSERT_NE(dialog->getTextField(), nullptr);
    tap(worldCentre(dialog->getTextField()));
    ASSERT_TRUE(dialog->isAttached()) << "a tap on the field opens the keyboard";
    typeOnKeyboard("0000x4321");
    EXPECT_STREQ(dialog->getTextField()->getString(), "00004321") << "the letter is refused";
    // A tap beside the field closes the keyboard and ends the cursor's blink: the field shows fully.
    tap(100, 100);
    EXPECT_FALSE(dialog->isAttached());
    const FieldPixels pixels = fieldPixels(dialog->getTextField());
    EXPECT_GT(pixels.dark, 30) << "the code is drawn";
    EXPECT_GT(pixels.white, 1000) << "on the white box";

    ASSERT_NO_FATAL_FAILURE(pressOk(dialog));
    ASSERT_TRUE(serveUntil([&] { return !dialog->isWaiting(); }, 5 * kFramesPerSecond));
    EXPECT_EQ(player->getCrystals(), before + kCrystals);
    LanguageText* texts = LanguageText::getInstance();
    EXPECT_EQ(messages(),
              std::vector<std::string>{texts->getText(RedeemCodeDlg::kRewardsText) + std::to_string(kCrystals) +
                                       texts->getText(RedeemCodeDlg::kCrystalsText)});
    ASSERT_TRUE(player->loadPlayerInfo());
    EXPECT_EQ(player->getCrystals(), before + kCrystals) << "saved";
    closeMessage();
    EXPECT_TRUE(messages().empty());

    // The granted code leaves the field: OK again sends nothing, it asks for a code.
    ASSERT_EQ(RedeemCodeDlg::getCurrent(), dialog);
    EXPECT_STREQ(dialog->getTextField()->getString(), "");
    ASSERT_NO_FATAL_FAILURE(pressOk(dialog));
    ASSERT_TRUE(serveUntil([&] { return !messages().empty(); }, 5 * kFramesPerSecond));
    EXPECT_EQ(messages(), std::vector<std::string>{texts->getText(RedeemCodeDlg::kWrongCodeText)});
    EXPECT_EQ(servers.journal(), std::vector<std::string>{"redeem 4321 -> 0"});
    closeMessage();

    // The same code typed again: the server has used it, and it leaves the field too.
    tap(worldCentre(dialog->getTextField()));
    typeOnKeyboard("00004321");
    tap(100, 100);
    ASSERT_NO_FATAL_FAILURE(pressOk(dialog));
    ASSERT_TRUE(serveUntil([&] { return !messages().empty(); }, 5 * kFramesPerSecond));
    EXPECT_EQ(messages(), std::vector<std::string>{texts->getText(RedeemCodeDlg::kUsedCodeText)});
    EXPECT_EQ(player->getCrystals(), before + kCrystals);
    EXPECT_EQ(servers.journal(), (std::vector<std::string>{"redeem 4321 -> 0", "redeem 4321 -> 201"}));
    EXPECT_STREQ(dialog->getTextField()->getString(), "");
}

TEST_F(RedeemContentTest, ARefusedConnectionFailsAtOnceWithItsRetryAndTheGateTheCodeOpensShowsAtOnce) {
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setSlot(1);
    ASSERT_TRUE(player->reset());
    ASSERT_TRUE(raiseSystem(SETID_GOTO_MAP));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 5 * kFramesPerSecond));
    GK::Object* secondGate = findNamed(runningScene(), "map_entry_2");
    ASSERT_NE(secondGate, nullptr);
    ASSERT_FALSE(secondGate->isVisible());

    constexpr int32_t kGateCode = 20001;
    servers.codes[kGateCode] = "<begin=Rewards>\n<begin=unlock_gate>\ngate=2\nsub_gate=1\n<end>\n<end>\n";
    const std::string serverAddress = gameSettings().vivuru_ip;
    gameSettings().vivuru_ip = [] {
        loopserver::LoopbackServer gone;
        return gone.address();
    }();
    tap(buttonCentre(findNamed(runningScene(), "btn_redeemcode")));
    RedeemCodeDlg* dialog = RedeemCodeDlg::getCurrent();
    ASSERT_NE(dialog, nullptr);
    tap(worldCentre(dialog->getTextField()));
    typeOnKeyboard("00020001");
    ASSERT_NO_FATAL_FAILURE(pressOk(dialog));
    const int pressed = frames;
    ASSERT_TRUE(runUntil([] { return RetrySendDataToServerReqDlg::getOpen() != nullptr; }, 2 * kFramesPerSecond));
    EXPECT_LT(frames - pressed, kFramesPerSecond) << "the refused connection fails in the same second";
    EXPECT_FALSE(dialog->isWaiting());
    LanguageText* texts = LanguageText::getInstance();
    auto* why = dynamic_cast<GK::UILabelTTF*>(
        findNamed(RetrySendDataToServerReqDlg::getOpen(), RetrySendDataToServerReqDlg::kTextLabel));
    ASSERT_NE(why, nullptr);
    // A label turns the language file's "\n" into a line break.
    std::string retryText = texts->getText(RedeemCodeDlg::kRetryText);
    retryText.replace(retryText.find("\\n"), 2, "\n");
    EXPECT_EQ(why->getCoreLabel()->getString(), retryText);
    // Its buttons' pictures stand over its board, their captions on them.
    EXPECT_TRUE(screenlayout::readable(RetrySendDataToServerReqDlg::getOpen()));

    // The server is up again: the retry sends the code, the waiting notice says what it waits for, and
    // the gate the code opens shows on the map the player is on. The retry dialog opened under the
    // player's tap: it is read before it is tapped.
    gameSettings().vivuru_ip = serverAddress;
    runFor(static_cast<int>(CM::DialogTapGuard::kSeenSeconds * kFramesPerSecond) + 1);
    tap(buttonCentre(findNamed(RetrySendDataToServerReqDlg::getOpen(), "req_retry_resend")));
    EXPECT_EQ(RetrySendDataToServerReqDlg::getOpen(), nullptr);
    ASSERT_TRUE(dialog->isWaiting());
    auto* waiting = dynamic_cast<GK::UILabelTTF*>(findNamed(dialog->getWaitingDialog(), "purchase_waiting_text"));
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->getCoreLabel()->getString(), texts->getText(RedeemCodeDlg::kWaitingText));
    ASSERT_TRUE(serveUntil([&] { return !dialog->isWaiting(); }, 5 * kFramesPerSecond));
    runFor(1);
    EXPECT_EQ(player->record().progressGate, 1);
    EXPECT_TRUE(secondGate->isVisible()) << "shown without leaving the map";
    EXPECT_EQ(messages(), std::vector<std::string>{texts->getText(RedeemCodeDlg::kRewardsText) +
                                                   formatText(RedeemCodeDlg::kLabelledRewardText,
                                                              {texts->getText(RedeemCodeDlg::kGateText), "2-1"})});
}

// A code whose hero completes an achievement: its notice shows with the code's message, over the message
// and the dialog and on a place of the map where it covers none of their texts (it lay under the
// message box, over the dialog's title and the message's first line).
TEST_F(RedeemContentTest, TheNoticeOfAnAchievementTheCodeCompletesShowsOverItsMessageAndCoversNoText) {
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setSlot(1);
    ASSERT_TRUE(player->reset());
    const AchievementInfo* twoHeroes = contenttest::shippedLevel(kCounterHeroesOwned, 2);
    ASSERT_NE(twoHeroes, nullptr);
    ASSERT_FALSE(Achievement::isGranted(*twoHeroes));
    ASSERT_TRUE(raiseSystem(SETID_GOTO_MAP));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 5 * kFramesPerSecond));
    runFor(kFramesPerSecond);
    ASSERT_EQ(shownNotice(), nullptr);

    constexpr int32_t kHeroCode = 30003;
    servers.codes[kHeroCode] = "<begin=Rewards>\n<begin=hero>\nid_1=3\n<end>\n<end>\n";
    tap(buttonCentre(findNamed(runningScene(), "btn_redeemcode")));
    RedeemCodeDlg* dialog = RedeemCodeDlg::getCurrent();
    ASSERT_NE(dialog, nullptr);
    tap(worldCentre(dialog->getTextField()));
    typeOnKeyboard("00030003");
    tap(100, 100);
    ASSERT_NO_FATAL_FAILURE(pressOk(dialog));
    ASSERT_TRUE(serveUntil([&] { return !dialog->isWaiting(); }, 5 * kFramesPerSecond));
    runFor(2);
    ASSERT_EQ(messages().size(), 1u) << "the code's message shows";
    EXPECT_TRUE(Achievement::isGranted(*twoHeroes));
    GK::Object* notice = shownNotice();
    ASSERT_NE(notice, nullptr) << "the achievement's notice shows";
    ASSERT_NO_FATAL_FAILURE(expectNoticeCoversNoText(notice));

    // Drawn over whatever the map shows: inside its board, the frame with the notice differs from the
    // frame without it nearly everywhere (a box drawn over the notice would leave its pixels alike).
    auto* board = dynamic_cast<GK::Sprite*>(notice->findObjectByName("info_board", 1));
    ASSERT_TRUE(board != nullptr && board->getCoreSprite() != nullptr);
    const Rect covered = worldRect(board->getCoreSprite());
    notice->setVisible(false);
    const contenttest::Picture without = shot();
    notice->setVisible(true);
    const contenttest::Picture with = shot();
    int alike = 0;
    int all = 0;
    for (int y = static_cast<int>(kDesignHeight - covered.top) + 4;
         y < static_cast<int>(kDesignHeight - covered.bottom) - 4; ++y) {
        for (int x = static_cast<int>(covered.left) + 4; x < static_cast<int>(covered.right) - 4; ++x) {
            const unsigned char* a = without.pixel(x, y);
            const unsigned char* b = with.pixel(x, y);
            alike += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 6 ? 1 : 0;
            ++all;
        }
    }
    ASSERT_GT(all, 10000);
    EXPECT_LT(alike, all / 100) << "pixels of the notice's board covered by something drawn over it";
}

} // namespace
