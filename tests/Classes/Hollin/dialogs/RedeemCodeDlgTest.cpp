// The redeem-code dialog over a started game: what its field takes, the code it sends to a loopback
// service server, what each reply status shows, the wait that gives up after 10 s (or at once when the
// connection fails) and offers to send the code again, the reply that comes later still granted once,
// a reply nobody asked for ignored, every reward kind granted and listed as the reward description
// says, and a gate a code opens shown on the map at once.
#include "dialogs/RedeemCodeDlg.h"

#include "MemFile.h"
#include "NetClient.h"
#include "TextDialogTestSupport.h"
#include "app/SystemEventIds.h"
#include "data/Rewards.h"
#include "dialogs/PurchaseWaitingDlg.h"
#include "dialogs/RetrySendDataToServerReqDlg.h"
#include "hud/PayDialog.h"
#include "loopserver/LoopbackServer.h"
#include "online/Network.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

using testsupport::arrange;

namespace {

using gametest::CDText;

GK::OwnedCD parseRedeemRewards(std::string text);
using namespace textdialogtest;

// Request and reply carry the same frame id: receiveCode demands it of what the game sends, and
// the tests answer with it.
constexpr uint16_t kRedeemReplyId = 0x200;

// Starts each test on the map with 100 crystals, the network reachable and short texts in the
// language table. A typical test opens the dialog through the event system, types and submits a
// code, plays the server's side on a LoopbackServer, and then reads the message boxes and the
// player's record.
class RedeemCodeDlgTest : public maptest::MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        writeTMD(RedeemCodeDlg::kDescription, textDialog("redeem_code_dlg", "verify_code_group"));
        writeTMD(PurchaseWaitingDlg::kDescription,
                 CDText{"Root", {{"name", "purchase_waiting"}}, {maptest::label("purchase_waiting_text")}});
        writeTMD(RetrySendDataToServerReqDlg::kDescription,
                 CDText{"Root", {{"name", "req_retry"}}, {maptest::label(RetrySendDataToServerReqDlg::kTextLabel)}});
        LanguageText* texts = LanguageText::getInstance();
        // Each id gets a text unlike the others, so a message shows which texts it was put
        // together from. The last three are patterns: names are joined by "%s+%s", set behind
        // their label by "%s=%s" and joined with other rewards by "%s; %s", which makes "Got:10cr;
        // Heroes=Hero 0+Hero 1" from 10 crystals and two heroes.
        const std::map<unsigned, std::string> shown = {{10307, "Code?"},
                                                       {10308, "Wrong code"},
                                                       {10309, "Got:"},
                                                       {10310, "No reply"},
                                                       {10311, "cr"},
                                                       {10312, "Heroes"},
                                                       {10313, "Towers"},
                                                       {10316, "Used"},
                                                       {10317, "Gate"},
                                                       {10318, "Cap"},
                                                       {10319, "War"},
                                                       {10320, "Arc"},
                                                       {10321, "Mag"},
                                                       {10322, "Pri"},
                                                       {10323, "Bonus x%.1f"},
                                                       {10336, "Offline"},
                                                       {RedeemCodeDlg::kRetryText, "Again?"},
                                                       {RedeemCodeDlg::kWaitingText, "Checking"},
                                                       {RedeemCodeDlg::kNothingGrantedText, "Nothing"},
                                                       {RedeemCodeDlg::kLabelledRewardText, "%s=%s"},
                                                       {RedeemCodeDlg::kRewardSeparatorText, "%s; %s"},
                                                       {RedeemCodeDlg::kNameSeparatorText, "%s+%s"}};
        for (const auto& [id, text] : shown) {
            texts->setText(id, text);
        }
        PayDialog::resetStore();
        showMap();
        SystemInfo::getInstance()->setReachability(1);
        scene = director->getRunningScene();
        arrange(player)->crystals = 100;
    }
    void TearDown() override {
        // The retry dialog, the current redeem dialog, the service client and the store are
        // reached through static calls and would outlast the fixture, so they are cleared here
        // before the base takes down the rest.
        RetrySendDataToServerReqDlg::closeOpen();
        if (RedeemCodeDlg* dialog = RedeemCodeDlg::getCurrent()) {
            dialog->removeFromParentAndCleanup(true);
        }
        Network::initServiceClient(Network::getServiceClient());
        PayDialog::resetStore();
        MapFixture::TearDown();
    }

    RedeemCodeDlg* open() {
        // Opens the dialog by its event rather than by a direct create; a true result means a
        // receiver took the event. The dialog is then found through getCurrent, and null is
        // returned when none opened, so callers assert on it.
        EXPECT_TRUE(GK::dispatchEvent(-1, gametest::systemEvent(SETID_SHOW_REDEEM_CODE)));
        RedeemCodeDlg* dialog = RedeemCodeDlg::getCurrent();
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            EXPECT_EQ(dialog->getParent(), scene);
        }
        return dialog;
    }
    // Taps the field, types `insertions` and presses the submit button's event.
    void typeAndSubmit(RedeemCodeDlg* dialog, const std::vector<std::string>& insertions) {
        // Start and end at the same point, which makes it a tap and gives the field the keyboard;
        // without it the insertions would not reach the field.
        touchFromTo(kFieldLeft + 10, kFieldY, kFieldLeft + 10, kFieldY);
        ASSERT_TRUE(dialog->isAttached());
        type(insertions);
        GK::EventData event;
        event.eventId = RedeemCodeDlg::kSubmitEvent;
        event.eventTarget = RedeemCodeDlg::kReceiverName;
        EXPECT_TRUE(GK::dispatchEvent(-1, event));
    }
    // Frames of `step` seconds of game time each until `done` or `ms` of real time passed.
    template <class Done> bool runUntil(Done done, int ms = 2000, double step = 1.0 / 30.0) {
        // Two clocks run here: the limit is real time, since the sockets need it, while step moves
        // game time. At about 1 ms a round, 2000 ms can run up to some 2000 frames, which at 1/30
        // s each is over 60 s of game time, but at a step of 0.001 no more than about 2 s.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < end) {
            frameAt(now + step);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks once more, so a condition met by the last frame counts. It also means done is
        // called again after it was true, so it has to bear repeating.
        return done();
    }
    // The code the game sent on the server's next connection; -1 when none came.
    int32_t receiveCode(loopserver::LoopbackServer& server, int* peerOut) {
        // Kept by the lambda below once it is set, so the repeated call does not accept a second
        // connection.
        int peer = -1;
        // Short steps: the wait's clock should hardly move while the code travels.
        runUntil([&] { return (peer = peer >= 0 ? peer : server.acceptPeer(1)) >= 0; }, 2000, 0.001);
        if (peer < 0) {
            return -1;
        }
        // Frames go on running while the server reads, so the game gets its turns to send. The
        // outcome is judged by the frame's id and payload, not by runUntil's result.
        loopserver::Frame frame;
        runUntil([&] { return server.readFrame(static_cast<size_t>(peer), &frame, 1); }, 2000, 0.001);
        int32_t code = -1;
        loopserver::PayloadReader reader(frame.payload);
        if (frame.id != kRedeemReplyId || !reader.i32(&code)) {
            return -1;
        }
        *peerOut = peer;
        return code;
    }
    std::vector<std::string> messages() const { return messageTexts<RedeemCodeDlg>(scene); }
    // The text of the retry dialog on screen; "<none>" without one.
    static std::string retryText() {
        RetrySendDataToServerReqDlg* retry = RetrySendDataToServerReqDlg::getOpen();
        const ge::GEArray* children = retry != nullptr ? retry->getChildren() : nullptr;
        return children != nullptr && children->count() > 0
                   ? labelText(static_cast<ge::GENode*>(children->objectAtIndex(0)),
                               RetrySendDataToServerReqDlg::kTextLabel)
                   : "<none>";
    }
    void closeMessages() { closeMessageBoxes<RedeemCodeDlg>(scene); }

    ge::GEScene* scene = nullptr;
};

TEST_F(RedeemCodeDlgTest, TheFieldTakesDigitsOnlyEightAtMostAndAPasteIsJudgedWhole) {
    // An insertion is taken whole or not at all: after "1234567" the paste "89" would make nine,
    // so it is dropped entirely and the text is not "12345678". Letters typed one at a time are
    // dropped singly, which leaves "12" of "1", "a", "B", "2". The newline is not stored; it takes
    // the keyboard away, as attachedAfter says.
    const struct Case {
        const char* what;
        std::vector<std::string> insertions;
        const char* text;
        bool attachedAfter;
    } cases[] = {
        {"digits one by one", {"0", "0", "7"}, "007", true},
        {"letters are refused", {"1", "a", "B", "2"}, "12", true},
        {"a ninth digit is refused", {"1234", "5678", "9"}, "12345678", true},
        {"a paste of digits goes in whole", {"1234"}, "1234", true},
        {"a paste with a letter is refused whole", {"12a4"}, "", true},
        {"a paste past eight digits is refused whole", {"1234567", "89"}, "1234567", true},
        {"full-width digits are no digits", {"\xEF\xBC\x91"}, "", true},
        {"a space or a sign is refused", {" ", "-", "+", "1"}, "1", true},
        {"a newline ends the input", {"42\n"}, "42", false},
    };
    RedeemCodeDlg* dialog = open();
    ASSERT_NE(dialog, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog->getTextField()->setString("");
        touchFromTo(kFieldLeft + 5, kFieldY, kFieldLeft + 5, kFieldY);
        ASSERT_TRUE(dialog->isAttached());
        type(c.insertions);
        EXPECT_EQ(std::string(dialog->getTextField()->getString()), c.text);
        EXPECT_EQ(dialog->isAttached(), c.attachedAfter);
        dialog->getTextField()->detachWithIME();
    }
    // Backspace takes the last digit.
    dialog->getTextField()->setString("123");
    ASSERT_TRUE(dialog->getTextField()->attachWithIME());
    ge::GEIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_EQ(std::string(dialog->getTextField()->getString()), "12");
}

TEST_F(RedeemCodeDlgTest, ATapOpensTheKeyboardWithTheBlinkADragDoesNotAndATapElsewhereCloses) {
    RedeemCodeDlg* dialog = open();
    ASSERT_NE(dialog, nullptr);
    ge::GETextFieldTTF* field = dialog->getTextField();
    // Ends on the field but began 6 points away, so it counts as a drag and the keyboard stays
    // closed.
    touchFromTo(kFieldLeft + 50, kFieldY + 6, kFieldLeft + 50, kFieldY);
    EXPECT_FALSE(dialog->isAttached()) << "a 6-point drag ending on the field";
    touchFromTo(kFieldLeft + 50, kFieldY, kFieldLeft + 50, kFieldY);
    EXPECT_TRUE(dialog->isAttached());
    EXPECT_EQ(ge::GEIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), field);
    // The blink fades the field while it has the keyboard.
    frameAt(now + 0.1);
    frameAt(now + 0.1);
    EXPECT_LT(field->getOpacity(), 255);
    touchFromTo(100, 400, 100, 400);
    EXPECT_FALSE(dialog->isAttached());
    EXPECT_EQ(field->getOpacity(), 255) << "the blink stops with the field shown";
    frameAt(now + 0.1);
    // A frame later the value still holds, so the blink was stopped and not just reset to full for
    // a moment.
    EXPECT_EQ(field->getOpacity(), 255);
}

TEST_F(RedeemCodeDlgTest, TypedDigitsStandSteadyInBlackWhileOnlyTheGreyHintBlinks) {
    RedeemCodeDlg* dialog = open();
    ASSERT_NE(dialog, nullptr);
    ge::GETextFieldTTF* field = dialog->getTextField();
    const ge::geColor3B black{0, 0, 0};
    EXPECT_TRUE(field->getColor() == black) << "typed digits";
    EXPECT_FALSE(field->getColorSpaceHolder() == field->getColor()) << "the hint never looks like typed digits";
    touchFromTo(kFieldLeft + 50, kFieldY, kFieldLeft + 50, kFieldY);
    ASSERT_TRUE(dialog->isAttached());
    frameAt(now + 0.1);
    frameAt(now + 0.1);
    EXPECT_LT(field->getOpacity(), 255) << "the empty field's hint blinks";
    ge::GEIMEDispatcher::sharedDispatcher()->dispatchInsertText("1", 1);
    // Looks at four frames in a row because a blink passes through full opacity too, and one
    // reading of 255 would prove nothing.
    for (int i = 0; i < 4; ++i) {
        frameAt(now + 0.1);
        EXPECT_EQ(field->getOpacity(), 255) << "a typed digit stays steady";
    }
    ge::GEIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    frameAt(now + 0.1);
    frameAt(now + 0.1);
    EXPECT_LT(field->getOpacity(), 255) << "the hint is back, blinking";
}

TEST_F(RedeemCodeDlgTest, TheCodeGoesAsItsValueAndTheReplyStatusDecidesWhatShows) {
    const struct Case {
        const char* what;
        std::vector<std::string> typed;
        // The code travels as a 32-bit number, so leading zeros do not: "00001234" arrives as
        // 1234.
        int32_t sent; // -1: nothing sent
        // 0 accepts and grants the rewards text, 201 says the code was used, and another value
        // such as 7 gives the same text as a code of the wrong length.
        uint16_t status;
        std::string rewards;
        std::vector<std::string> shown;
        int crystals;
    } cases[] = {
        {"accepted", {"00001234"}, 1234, 0, "<begin=R>\n<begin=crystals>\ncnt=50\n<end>\n<end>\n", {"Got:50cr"}, 150},
        {"already used", {"8765", "4321"}, 87654321, 201, "", {"Used"}, 100},
        {"refused otherwise", {"99999999"}, 99999999, 7, "", {"Wrong code"}, 100},
        {"too short", {"1234567"}, -1, 0, "", {"Wrong code"}, 100},
    };
    loopserver::LoopbackServer server;
    gameSettings().vivuru_ip = server.address();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The accepted code of the first case left 150, so the amount is set back for each case.
        arrange(player)->crystals = 100;
        RedeemCodeDlg* dialog = open();
        ASSERT_NE(dialog, nullptr);
        typeAndSubmit(dialog, c.typed);
        if (c.sent < 0) {
            EXPECT_FALSE(dialog->isWaiting());
        } else {
            EXPECT_TRUE(dialog->isWaiting()) << "the waiting notice covers the dialog";
            int peer = -1;
            ASSERT_EQ(receiveCode(server, &peer), c.sent);
            loopserver::Payload reply;
            // The reply is the 16-bit status, followed by the reward description if there is one;
            // the refusals end after the status.
            reply.u16(c.status);
            if (!c.rewards.empty()) {
                reply.text(c.rewards);
            }
            ASSERT_TRUE(server.sendFrame(static_cast<size_t>(peer), kRedeemReplyId, reply.bytes()));
            EXPECT_TRUE(runUntil([&] { return !dialog->isWaiting(); }));
        }
        EXPECT_EQ(messages(), c.shown);
        EXPECT_EQ(player->getCrystals(), c.crystals);
        // messages() reads what stands on the scene, so a box left open would show up in the next
        // case's list.
        closeMessages();
    }
}

TEST_F(RedeemCodeDlgTest, NoNetworkShowsItsNoticeOnTheDialogAndSendsNothing) {
    loopserver::LoopbackServer server;
    gameSettings().vivuru_ip = server.address();
    SystemInfo::getInstance()->setReachability(0);
    RedeemCodeDlg* dialog = open();
    ASSERT_NE(dialog, nullptr);
    typeAndSubmit(dialog, {"12345678"});
    EXPECT_EQ(messageTexts<RedeemCodeDlg>(dialog), std::vector<std::string>{"Offline"});
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(dialog->isWaiting());
    EXPECT_LT(server.acceptPeer(50), 0);
}

TEST_F(RedeemCodeDlgTest, ASilentServerFailsAfterTenSecondsAndItsLateReplyIsGrantedOnce) {
    loopserver::LoopbackServer server;
    gameSettings().vivuru_ip = server.address();
    RedeemCodeDlg* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const double sent = now;
    typeAndSubmit(dialog, {"11112222"});
    int peer = -1;
    ASSERT_EQ(receiveCode(server, &peer), 11112222);
    // Receiving the code ran frames of its own, so this makes sure the wait is still near its
    // start before the clock jumps to 9.5 s and then 10.1 s, either side of the 10 s limit.
    ASSERT_LT(now - sent, 1.0);
    frameAt(sent + 9.5);
    EXPECT_TRUE(dialog->isWaiting()) << "still waiting at 9.5 s";
    EXPECT_TRUE(messages().empty());
    frameAt(sent + 10.1);
    EXPECT_FALSE(dialog->isWaiting());
    EXPECT_EQ(retryText(), "Again?") << "the dialog offers to send the code again";
    EXPECT_TRUE(messages().empty());

    const std::vector<uint8_t> reply =
        loopserver::Payload().u16(0).text("<begin=R>\n<begin=crystals>\ncnt=40\n<end>\n<end>\n").bytes();
    ASSERT_TRUE(server.sendFrame(static_cast<size_t>(peer), kRedeemReplyId, reply));
    EXPECT_TRUE(runUntil([&] { return player->getCrystals() != 100; }));
    EXPECT_EQ(player->getCrystals(), 140) << "the server has used the code: granted after all";
    EXPECT_EQ(messages(), std::vector<std::string>{"Got:40cr"});
    EXPECT_EQ(RetrySendDataToServerReqDlg::getOpen(), nullptr) << "the outcome came: no offer to send it again";
    closeMessages();

    // The same reply again answers no request: ignored.
    ASSERT_TRUE(server.sendFrame(static_cast<size_t>(peer), kRedeemReplyId, reply));
    // A condition that never holds: the frames simply run for 150 ms of real time, giving the
    // repeated reply its chance to arrive and be granted by mistake.
    runUntil([] { return false; }, 150);
    EXPECT_EQ(player->getCrystals(), 140);
    EXPECT_TRUE(messages().empty());
}

TEST_F(RedeemCodeDlgTest, ARefusedConnectionFailsAtOnceAndItsRetrySendsTheCodeAgain) {
    // The server lives just inside the lambda. Once it is gone nobody listens on its port, so a
    // connection there is refused rather than left without an answer.
    const uint16_t closedPort = [] {
        loopserver::LoopbackServer gone;
        return gone.port();
    }();
    gameSettings().vivuru_ip = "127.0.0.1:" + std::to_string(closedPort);
    RedeemCodeDlg* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const double sent = now;
    typeAndSubmit(dialog, {"12345678"});
    // Steps of 1 ms keep game time nearly still, so that the limit of 0.5 s below tells a failure
    // at once from the 10 s wait; at 1/30 s a frame, 16 frames would already be over it.
    ASSERT_TRUE(runUntil([] { return RetrySendDataToServerReqDlg::getOpen() != nullptr; }, 2000, 0.001));
    EXPECT_LT(now - sent, 0.5) << "in the frame the refusal is known, not after the 10 s wait";
    EXPECT_FALSE(dialog->isWaiting());
    EXPECT_EQ(retryText(), "Again?");
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(Network::isRedeemPending());

    // The server is there now: the retry sends the same code behind the redeem's own waiting notice.
    loopserver::LoopbackServer server;
    gameSettings().vivuru_ip = server.address();
    GK::EventData resend;
    resend.eventId = RequestServerEvent::kResend;
    // The resend event carries no code: what is sent comes from what the game kept, and the server
    // must read 12345678 again.
    resend.eventTarget = RequestServerEvent::kReceiverName;
    ASSERT_TRUE(GK::dispatchEvent(-1, resend));
    EXPECT_EQ(RetrySendDataToServerReqDlg::getOpen(), nullptr);
    ASSERT_TRUE(dialog->isWaiting());
    EXPECT_EQ(labelText(static_cast<ge::GENode*>(dialog->getWaitingDialog()->getChildren()->objectAtIndex(0)),
                        "purchase_waiting_text"),
              "Checking");
    int peer = -1;
    ASSERT_EQ(receiveCode(server, &peer), 12345678);
    ASSERT_TRUE(server.sendFrame(
        static_cast<size_t>(peer), kRedeemReplyId,
        loopserver::Payload().u16(0).text("<begin=R>\n<begin=crystals>\ncnt=9\n<end>\n<end>\n").bytes()));
    EXPECT_TRUE(runUntil([&] { return player->getCrystals() == 109; }));
    EXPECT_EQ(messages(), std::vector<std::string>{"Got:9cr"});

    // The granted code has left the field; a server that closes without answering fails the wait at once
    // as well.
    closeMessages();
    EXPECT_STREQ(dialog->getTextField()->getString(), "");
    typeAndSubmit(dialog, {"12345678"});
    ASSERT_EQ(receiveCode(server, &peer), 12345678);
    // Taken after the code arrived, so that the 0.5 s below covers just the time from the server's
    // hang-up to the offer.
    const double asked = now;
    server.closePeer(static_cast<size_t>(peer));
    ASSERT_TRUE(runUntil([] { return RetrySendDataToServerReqDlg::getOpen() != nullptr; }, 2000, 0.001));
    EXPECT_LT(now - asked, 0.5);
    EXPECT_EQ(player->getCrystals(), 109);
}

TEST_F(RedeemCodeDlgTest, AGateACodeOpensShowsOnTheMapWithoutLeavingIt) {
    // The record counts gates from 0, descriptions from 1: gate=2 with sub_gate=1 turns progress
    // 0, 1 into 1, 0.
    arrange(player)->progressGate = 0;
    arrange(player)->progressSubGate = 1;
    ASSERT_TRUE(testsupport::writeRecord(player));
    showMap();
    GK::Object* secondGate = onMap("map_entry_2");
    ASSERT_NE(secondGate, nullptr);
    ASSERT_FALSE(secondGate->isVisible());
    GK::OwnedCD rewards = parseRedeemRewards("<begin=R>\n<begin=unlock_gate>\ngate=2\nsub_gate=1\n<end>\n<end>\n");
    ASSERT_NE(rewards, nullptr);
    RedeemCodeDlg::onRedeemSucceeded(rewards.get());
    frameAt(now + 1.0 / 30.0);
    // secondGate was fetched before the reward, so it is the entry already on the map that has to
    // change.
    EXPECT_TRUE(secondGate->isVisible()) << "the map follows the progress the code gave";
    ASSERT_NE(onMap("line_1"), nullptr);
    EXPECT_TRUE(onMap("line_1")->isVisible());
    EXPECT_FALSE(onMap("map_entry_3")->isVisible()) << "a gate the progress does not reach stays shut";
}

TEST_F(RedeemCodeDlgTest, AReplyAfterTheDialogWentIsStillGrantedAndListed) {
    loopserver::LoopbackServer server;
    gameSettings().vivuru_ip = server.address();
    RedeemCodeDlg* dialog = open();
    ASSERT_NE(dialog, nullptr);
    typeAndSubmit(dialog, {"22223333"});
    int peer = -1;
    ASSERT_EQ(receiveCode(server, &peer), 22223333);
    // Goes while the request is still pending: the grant and its message must not depend on the
    // dialog.
    dialog->removeFromParentAndCleanup(true);
    EXPECT_EQ(RedeemCodeDlg::getCurrent(), nullptr);
    ASSERT_TRUE(server.sendFrame(
        static_cast<size_t>(peer), kRedeemReplyId,
        loopserver::Payload().u16(0).text("<begin=R>\n<begin=crystals>\ncnt=7\n<end>\n<end>\n").bytes()));
    EXPECT_TRUE(runUntil([&] { return player->getCrystals() == 107; }));
    EXPECT_EQ(messages(), std::vector<std::string>{"Got:7cr"});
}

TEST_F(RedeemCodeDlgTest, ANewerDialogReplacesTheOlder) {
    RedeemCodeDlg* first = open();
    ASSERT_NE(first, nullptr);
    // Opening the second drops the first from the scene. The extra reference keeps it alive for
    // the parent check, and keeps its address from being given to the second, which would spoil
    // the comparison.
    first->retain();
    RedeemCodeDlg* second = open();
    EXPECT_NE(second, first);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(RedeemCodeDlg::getCurrent(), second);
    first->release();
}

// Parses a reward description the way the reply handler does.
GK::OwnedCD parseRedeemRewards(std::string text) {
    GK::MemFile file;
    EXPECT_TRUE(file.attach("cfg", 0x8100, static_cast<uint32_t>(text.size()), 0, text.data()));
    GK::OwnedCD tree(GK::loadCD(file, "cfg", 0));
    file.close();
    return tree;
}

TEST_F(RedeemCodeDlgTest, EveryRewardKindIsGrantedAndListedAsItsDescriptionSays) {
    struct Record {
        // The state a plain {} stands for: progress at the very first sub gate, hero level cap 3,
        // warrior level 1, 100 crystals. Gates and sub gates count from 0 here and from 1 in
        // descriptions and messages, so gate=2 with sub_gate=4 is stored as 1, 3 and shown as 2-4.
        int gate = 0, subGate = 0, heroCap = 3, warrior = 1, crystals = 100;
    };
    const struct Case {
        const char* what;
        Record before;
        // Ids are read as id_1, id_2 and so on until one is missing: with no id_4, the id_5=0 of
        // the hero case is not reached. Ids without a hero or tower, such as -1, 7 or 100, are
        // passed over and the rest still count.
        std::string rewards; // reward nodes inside the root
        // A gate is shown as the progress that results, so a reward for 1-2 at progress 2-1 prints
        // "Got:Gate=2-1". Levels are shown as the description gives them: hero=12 and warrior=1
        // print as such, though the record gets a cap of 10 and keeps its higher warrior level 2.
        std::string summary;
        // Amounts too large for an int stop at 2147483647, also after the 100 already owned are
        // added. Progress moves forward or stays, never back: gate=9 lands on the last gate and
        // sub gate, 2, 2, and gate=1 at progress 1, 0 leaves it there.
        Record after;
        std::vector<int> heroesOwned; // hero states that become 1
        std::vector<int> towersOwned; // tower states that become 1
        bool bonusOn;
        // 2.0 is the value before a reward changes it. A ratio of 0.5 or nan is refused and leaves
        // it, 3 and 50 are taken, and enable is set apart from it: enable=true with radio=0.5
        // switches the bonus on at 2.0.
        float ratio;
    } cases[] = {
        // A reply that grants nothing says so instead of an empty list.
        {"no crystals", {}, "<begin=crystals>\ncnt=0\n<end>\n", "Nothing", {}, {}, {}, false, 2.0f},
        {"a value on the root is no reward", {}, "reward_crystals=50\n", "Nothing", {}, {}, {}, false, 2.0f},
        {"crystals", {}, "<begin=crystals>\ncnt=25\n<end>\n", "Got:25cr", {0, 0, 3, 1, 125}, {}, {}, false, 2.0f},
        {"crystals saturate",
         {},
         "<begin=crystals>\ncnt=99999999999\n<end>\n",
         "Got:2147483647cr",
         {0, 0, 3, 1, 2147483647},
         {},
         {},
         false,
         2.0f},
        {"crystals written as an expression are not evaluated",
         {},
         "<begin=crystals>\ncnt=(5*5)\n<end>\n",
         "Nothing",
         {},
         {},
         {},
         false,
         2.0f},
        {"heroes up to the first missing key; unknown and negative ids skipped",
         {},
         "<begin=hero>\nid_1=1\nid_2=-1\nid_3=7\nid_5=0\n<end>\n",
         "Got:Heroes=Hero 1",
         {},
         {1},
         {},
         false,
         2.0f},
        {"hero 100 is past the record", {}, "<begin=hero>\nid_1=100\n<end>\n", "Nothing", {}, {}, {}, false, 2.0f},
        {"towers", {}, "<begin=tower>\nid_1=2\nid_2=127\n<end>\n", "Got:Towers=Tower 2", {}, {}, {2}, false, 2.0f},
        {"a gate past the last opens the last",
         {},
         "<begin=unlock_gate>\ngate=9\nsub_gate=9\n<end>\n",
         "Got:Gate=3-3",
         {2, 2, 3, 1, 100},
         {},
         {},
         false,
         2.0f},
        {"a gate below the progress changes nothing",
         {1, 0, 3, 1, 100},
         "<begin=unlock_gate>\ngate=1\nsub_gate=2\n<end>\n",
         "Got:Gate=2-1",
         {1, 0, 3, 1, 100},
         {},
         {},
         false,
         2.0f},
        {"a gate forward starts at its own sub gate",
         {0, 1, 3, 1, 100},
         "<begin=unlock_gate>\ngate=2\nsub_gate=1\n<end>\n",
         "Got:Gate=2-1",
         {1, 0, 3, 1, 100},
         {},
         {},
         false,
         2.0f},
        {"the same gate moves its sub gate forward",
         {1, 1, 3, 1, 100},
         "<begin=unlock_gate>\ngate=2\nsub_gate=4\n<end>\n",
         "Got:Gate=2-4",
         {1, 3, 3, 1, 100},
         {},
         {},
         false,
         2.0f},
        {"the same gate never moves back",
         {1, 3, 3, 1, 100},
         "<begin=unlock_gate>\ngate=2\nsub_gate=2\n<end>\n",
         "Got:Gate=2-4",
         {1, 3, 3, 1, 100},
         {},
         {},
         false,
         2.0f},
        {"gate 0 is no gate",
         {},
         "<begin=unlock_gate>\ngate=0\nsub_gate=1\n<end>\n",
         "Nothing",
         {},
         {},
         {},
         false,
         2.0f},
        {"levels to their caps, never lowered",
         {0, 0, 3, 2, 100},
         "<begin=unlock_lvl>\nhero=12\nwarrior=1\n<end>\n",
         "Got:Cap=12; War=1",
         {0, 0, 10, 2, 100},
         {},
         {},
         false,
         2.0f},
        {"a ratio alone", {}, "<begin=first_recharge>\nradio=3\n<end>\n", "Got:Bonus x3.0", {}, {}, {}, false, 3.0f},
        {"switched on with a large ratio",
         {},
         "<begin=first_recharge>\nenable=1\nradio=50\n<end>\n",
         "Got:Bonus x50.0",
         {},
         {},
         {},
         true,
         50.0f},
        {"a ratio below 1 is refused",
         {},
         "<begin=first_recharge>\nenable=true\nradio=0.5\n<end>\n",
         "Got:Bonus x2.0",
         {},
         {},
         {},
         true,
         2.0f},
        {"a ratio that is no number is refused",
         {},
         "<begin=first_recharge>\nradio=nan\n<end>\n",
         "Got:Bonus x2.0",
         {},
         {},
         {},
         false,
         2.0f},
        {"several kinds in one message: the language's separators join them, a label's names with their own",
         {},
         "<begin=crystals>\ncnt=10\n<end>\n<begin=hero>\nid_1=0\nid_2=1\n<end>\n<begin=tower>\nid_1=2\n<end>\n",
         "Got:10cr; Heroes=Hero 0+Hero 1; Towers=Tower 2",
         {0, 0, 3, 1, 110},
         {0, 1},
         {2},
         false,
         2.0f},
        {"an unknown kind is skipped, the rest granted",
         {},
         "<begin=pony>\ncnt=5\n<end>\n<begin=crystals>\ncnt=5\n<end>\n",
         "Got:5cr",
         {0, 0, 3, 1, 105},
         {},
         {},
         false,
         2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->reset();
        // Undoes the case before along with the player's reset: after a ratio of 50 the next case
        // starts from 2.0 with the bonus off.
        PayDialog::resetStore();
        // Nothing owned, so that every hero and tower the reward gives shows.
        {
            testsupport::RecordArrangement arranged(player);
            // Fills the arrays with all-ones bytes, so no entry equals 1, the value that marks an
            // owned hero or tower here.
            std::memset(arranged->heroState, 0xFF, sizeof(arranged->heroState));
            std::memset(arranged->towerState, 0xFF, sizeof(arranged->towerState));
            arranged->progressGate = c.before.gate;
            arranged->progressSubGate = c.before.subGate;
            arranged->heroLevelCap = c.before.heroCap;
            arranged->warriorLevel = c.before.warrior;
            arranged->crystals = c.before.crystals;
        }
        ASSERT_TRUE(testsupport::writeRecord(player));
        GK::OwnedCD rewards = parseRedeemRewards("<begin=R>\n" + c.rewards + "<end>\n");
        ASSERT_NE(rewards, nullptr);
        RedeemCodeDlg::onRedeemSucceeded(rewards.get());
        EXPECT_EQ(messages(), std::vector<std::string>{c.summary});
        closeMessages();
        EXPECT_EQ(player->record().progressGate, c.after.gate);
        EXPECT_EQ(player->record().progressSubGate, c.after.subGate);
        EXPECT_EQ(player->record().heroLevelCap, c.after.heroCap);
        EXPECT_EQ(player->record().warriorLevel, c.after.warrior);
        EXPECT_EQ(player->getCrystals(), c.after.crystals);
        // Goes through the ids one by one, so a grant to an id that was not listed fails as well.
        // The bounds match two refusals above: hero 100 and tower 127 lie one past the last ids
        // looked at, 99 and 126.
        for (int id = 0; id < 100; ++id) {
            const bool owned = std::find(c.heroesOwned.begin(), c.heroesOwned.end(), id) != c.heroesOwned.end();
            EXPECT_EQ(player->record().heroState[id] == 1, owned) << "hero " << id;
        }
        for (int id = 0; id < 127; ++id) {
            const bool owned = std::find(c.towersOwned.begin(), c.towersOwned.end(), id) != c.towersOwned.end();
            EXPECT_EQ(player->record().towerState[id] == 1, owned) << "tower " << id;
        }
        EXPECT_EQ(Rewards::isFirstPurchaseBonusEnabled(), c.bonusOn);
        EXPECT_FLOAT_EQ(Rewards::getFirstPurchaseBonusRatio(), c.ratio);
        // What was granted is saved.
        PlayerRecord granted = player->record();
        // Loading replaces the record in memory by the saved one, hence the copy taken first. Had
        // the grant stayed in memory, the old values written before the reward would come back
        // here.
        ASSERT_TRUE(player->loadPlayerInfo());
        EXPECT_EQ(player->getCrystals(), granted.crystals);
        EXPECT_EQ(player->record().progressGate, granted.progressGate);
    }
}

TEST_F(RedeemCodeDlgTest, TheResetRewardMakesTheSlotsBonusUsableAgain) {
    player->usePurchaseBonus();
    ASSERT_FALSE(player->isPurchaseBonusAvailable());
    GK::OwnedCD rewards = parseRedeemRewards("<begin=R>\n<begin=first_recharge>\nreset=1\n<end>\n<end>\n");
    RedeemCodeDlg::onRedeemSucceeded(rewards.get());
    EXPECT_TRUE(player->isPurchaseBonusAvailable());
    // reset gives the player's use back and leaves the switch alone, which enable sets.
    EXPECT_FALSE(Rewards::isFirstPurchaseBonusEnabled());
}

} // namespace
