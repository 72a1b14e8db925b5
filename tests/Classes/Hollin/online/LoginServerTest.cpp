// The arena login server's client against scripted servers on 127.0.0.1, on a running scene driven by
// a test clock: a request waits behind the waiting dialog, a failed connect or a silent server brings
// the retry dialog, which sends the identical request again; the replies store the rank, the score
// and the leaderboard, and a refused registration shows its message.
#include "online/LoginServer.h"
#include "online/ServerBase.h"

#include "DialogTestSupport.h"
#include "GameTestData.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "NetClient.h"
#include "UILabel.h"
#include "actions/GETransition.h"
#include "app/LanguageText.h"
#include "data/PlayerInfo.h"
#include "dialogs/CommonTMDDlg.h"
#include "dialogs/ConnectServerWaitingDlg.h"
#include "dialogs/RetrySendDataToServerReqDlg.h"
#include "loopserver/LoopbackServer.h"
#include "platform/GEUserDefault.h"
#include "text/GELabelTTF.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using gametest::CDText;
using loopserver::Frame;
using loopserver::LoopbackServer;
using loopserver::Payload;

// The tests find the two dialogs among the scene's children by these tags, so they must match the
// tags the dialogs are given when they are added.
constexpr int kWaitingTag = 55321;
constexpr int kRetryTag = 55322;

// Builds a minimal label for a dialog description. The name is what matters: the registration test
// looks up ID_INFORMATION to read the message shown.
CDText loginLabel(const std::string& name) {
    return CDText{"UILabelTTF", {{"name", name}, {"text", "-"}, {"font_name", "interface"}, {"font_size", "12"}}, {}};
}

// Sends what a button of the retry dialog would send. The result tells whether the event was
// handled, which is also expected of ids that have no effect.
bool requestEvent(int id) {
    GK::EventData event;
    event.eventId = id;
    event.eventTarget = RequestServerEvent::kReceiverName;
    return GK::dispatchEvent(-1, event);
}

// Puts the one login client of the process opposite a loopback server that is new for each test.
// Two clocks are in play: socket traffic runs in real time through pumpUntil(), while the dialogs
// and the time-out follow the test clock, which moves only when frames are run, as advanceTo()
// does.
class LoginServerTest : public dialogtest::DialogFixture {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        DialogFixture::SetUp();
        root.write(ConnectServerWaitingDlg::kDescription,
                   leveltest::compileTMD(CDText{"Root", {{"name", "waiting"}}, {loginLabel("wait")}}.str()));
        // The window stands at 400,240 with its button at 0,0 inside it, so a tap at 410,250 hits
        // the resend button.
        root.write(RetrySendDataToServerReqDlg::kDescription,
                   leveltest::compileTMD("<begin=Root>\nname=retry\n<begin=UIWindow>\nname=w\nsrc_x=400\nsrc_y=240\n" +
                                         dialogtest::buttonCD("resend", 0, 0, 1, "request_server_event") +
                                         "<end>\n<end>\n"));
        root.write("logo/common_tmd_dlg.TMD",
                   leveltest::compileTMD(CDText{"Root", {{"name", "box"}}, {loginLabel("ID_INFORMATION")}}.str()));
        LanguageText::getInstance()->setText(LoginServer::kNicknameTakenText, "Taken.");
        LanguageText::getInstance()->setText(LoginServer::kRegisterFailedText, "Failed.");
        // The last request and the arena results are static and would carry over from the test
        // before; the score tests count on there being no earlier rank.
        IServerBase::resetRequestMemory();
        PlayerInfo::resetArena();
        ASSERT_TRUE(login->init());
    }
    void TearDown() override {
        login->getClient()->close();
        // The handlers hold a counter of the test body by reference, and that counter is gone by
        // now, so none may stay subscribed. This runs for tests that never subscribed as well.
        LoginServer::registrationAccepted().unsubscribe(this);
        IServerBase::resetRequestMemory();
        LanguageText::getInstance()->clear();
        DialogFixture::TearDown();
    }

    ge::GENode* waiting() const { return scene->getChildByTag(kWaitingTag); }
    ge::GENode* retry() const { return scene->getChildByTag(kRetryTag); }
    // Counts direct children only. A lookup by tag yields a single node and could not reveal a
    // second dialog with the same tag. The array is null-checked for a scene without children.
    int childrenTagged(int tag) const {
        int count = 0;
        const ge::GEArray* children = scene->getChildren();
        for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
            count += static_cast<ge::GENode*>(children->objectAtIndex(i))->getTag() == tag ? 1 : 0;
        }
        return count;
    }
    // Polls the client (real time) until `done`, at most 2 s.
    template <typename Done> bool pumpUntil(Done done) {
        // Real time, because the sockets do not follow the test clock. Polling here never moves
        // `now`, so no time-out can come from waiting in this loop.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            login->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Frames of the test clock from now to `until`, half a second apart.
    void advanceTo(double until) {
        // Only whole half-second frames are run: from 0 to 1.2 the clock stops at 1.0. The target
        // is an absolute time, so callers add their own start time where the clock has already
        // moved on.
        while (now + 0.5 <= until) {
            frameAt(now + 0.5);
        }
    }
    // The request the server accepted: its peer, the frame read into `frame`.
    int accept(Frame* frame) {
        const int peer = server.acceptPeer(2000);
        EXPECT_GE(peer, 0);
        // The client gets on with its work in update(), so it is polled until it is connected
        // before the blocking read waits for its request.
        EXPECT_TRUE(pumpUntil([&] { return login->getClient()->isConnected(); }));
        EXPECT_TRUE(server.readFrame(static_cast<size_t>(peer), frame, 2000));
        return peer;
    }
    // Submits a score, has the server answer `reply` to it and polls until the waiting dialog went.
    void leaderboardReply(const std::vector<uint8_t>& reply) {
        // A failed ASSERT in this helper ends only the helper; the calling test goes on with its
        // own checks.
        ASSERT_TRUE(login->submitArenaScore(server.address(), "Rook", 40));
        Frame frame;
        const int peer = accept(&frame);
        // A reply carries the same message id as its request.
        ASSERT_TRUE(server.sendFrame(static_cast<size_t>(peer), LoginServer::kArenaScoreMessage, reply));
        ASSERT_TRUE(pumpUntil([&] { return waiting() == nullptr; }));
    }
    // Returns score, rank and last rank, in that order. The -1 values would show up if the call
    // left one of them unset.
    static std::vector<int> stats() {
        int score = -1;
        int rank = -1;
        int lastRank = -1;
        PlayerInfo::getArenaStats(&score, &rank, &lastRank);
        return {score, rank, lastRank};
    }

    testsupport::TempDir home;
    // A single instance serves all tests, which is why SetUp and TearDown reset what it and its
    // base remember.
    LoginServer* login = LoginServer::getInstance();
    LoopbackServer server;
};

TEST_F(LoginServerTest, AFailedConnectBringsTheRetryDialogAndNoWaitingDialogStays) {
    // The server is destroyed as the lambda returns, which leaves an address where nothing listens
    // any more.
    const std::string closed = [] {
        LoopbackServer gone;
        return gone.address();
    }();
    const bool started = login->submitArenaScore(closed, "Rook", 5);
    // The start's own result is not asserted, only printed: the connect may fail at once or later,
    // and either way the retry dialog has to come.
    ASSERT_TRUE(pumpUntil([&] { return retry() != nullptr; })) << "started " << started;
    EXPECT_EQ(waiting(), nullptr);
    EXPECT_EQ(RetrySendDataToServerReqDlg::getOpen(), retry());
    // The address is kept even though no connection was made, since sending again needs it.
    EXPECT_EQ(IServerBase::getLastAddress(), closed);
    EXPECT_EQ(IServerBase::getCurrentServer(), login);

    // Another failure does not stack a second retry dialog on the first.
    IServerBase::resendLast();
    ASSERT_TRUE(pumpUntil([&] { return waiting() == nullptr; }));
    EXPECT_EQ(childrenTagged(kRetryTag), 1);
    // The close event takes the dialog away, and getOpen() must not keep pointing at the removed
    // node.
    EXPECT_TRUE(requestEvent(RequestServerEvent::kClose));
    EXPECT_EQ(retry(), nullptr);
    EXPECT_EQ(RetrySendDataToServerReqDlg::getOpen(), nullptr);
    EXPECT_TRUE(requestEvent(77)) << "other ids are handled and do nothing";
}

TEST_F(LoginServerTest, ASilentServerTimesOutIntoTheRetryDialogWhichResendsTheIdenticalRequest) {
    ASSERT_TRUE(login->submitArenaScore(server.address(), "Rook", 70000));
    EXPECT_NE(waiting(), nullptr);
    Frame first;
    accept(&first);
    EXPECT_EQ(first.id, LoginServer::kArenaScoreMessage);
    // 70000 is first limited to 65535. Cutting it to 16 bits straight away would have sent 70000 -
    // 65536 = 4464.
    EXPECT_EQ(first.payload, Payload().text("Rook").u16(0xFFFF).bytes()) << "clamped before the cut to 16 bits";

    // These are absolute times on the test clock, so they lie on either side of the time-out only
    // while the request is made near time zero.
    advanceTo(ConnectServerWaitingDlg::kTimeout - 0.5);
    EXPECT_NE(waiting(), nullptr);
    EXPECT_EQ(retry(), nullptr);
    advanceTo(ConnectServerWaitingDlg::kTimeout + 0.5);
    EXPECT_EQ(waiting(), nullptr);
    ASSERT_NE(retry(), nullptr);

    // The resend button: a new waiting dialog, a new connection, the same bytes.
    tap(410.0f, 250.0f);
    EXPECT_EQ(retry(), nullptr);
    EXPECT_NE(waiting(), nullptr);
    Frame again;
    // The second request comes in as a new peer, so this frame cannot be the first one read again.
    accept(&again);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.magic, first.magic);
    EXPECT_EQ(again.payload, first.payload);
}

TEST_F(LoginServerTest, AReplyBeforeTheTimeOutCancelsItAndNoneBringsTheRetryDialog) {
    const struct Case {
        double replyAt; // negative: no reply
        bool retryShown;
    } cases[] = {{9.0, false}, {-1.0, true}, {0.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replyAt);
        // The clock runs on from case to case, so each case measures from its own start.
        const double start = now;
        ASSERT_TRUE(login->submitArenaScore(server.address(), "Rook", 3));
        Frame frame;
        const int peer = accept(&frame);
        if (c.replyAt >= 0.0) {
            advanceTo(start + c.replyAt);
            ASSERT_TRUE(server.sendFrame(static_cast<size_t>(peer), LoginServer::kArenaScoreMessage,
                                         Payload().u16(0).i32(4).i32(3).bytes()));
            ASSERT_TRUE(pumpUntil([&] { return waiting() == nullptr; }));
        }
        // Going past the time-out even after a reply proves that the reply cancelled it. The last
        // case also shows that a request which timed out does not disturb the next one.
        advanceTo(start + ConnectServerWaitingDlg::kTimeout + 1.0);
        EXPECT_EQ(waiting(), nullptr);
        EXPECT_EQ(retry() != nullptr, c.retryShown);
        // A dialog left open would be found by the next case, which expects none.
        RetrySendDataToServerReqDlg::closeOpen();
    }
}

TEST_F(LoginServerTest, LeaderboardRepliesStoreTheRankScoreAndTenEntries) {
    Payload full;
    // A leaderboard reply is a u16 status, the player's rank and score as i32, then the entries,
    // each a name and an i32 score.
    full.u16(0).i32(15).i32(123);
    for (int i = 0; i < 10; ++i) {
        full.text("p" + std::to_string(i)).i32(100 - i);
    }
    leaderboardReply(full.bytes());
    EXPECT_EQ(stats(), (std::vector<int>{123, 15, 15})) << "the first result is its own last rank";
    ge::GEUserDefault* defaults = ge::GEUserDefault::sharedUserDefault();
    EXPECT_EQ(defaults->getStringForKey("player_name_0"), "p0");
    // Entry i scores 100 - i, so the tenth, at index 9, has 91.
    EXPECT_EQ(defaults->getIntegerForKey("player_score_9"), 91);

    // The cases build on each other, so their order matters. An accepted reply moves the old rank
    // to last rank: 12 after 15 gives {130, 12, 15}. A refused or impossible reply leaves
    // everything as it was, which is why {9, 2, kMissingRank} repeats until the final case turns
    // rank 2 into the last rank.
    const struct Case {
        const char* what;
        std::vector<uint8_t> reply;
        std::vector<int> stats;
        const char* name9;
    } cases[] = {
        {"rank 12 after 15", Payload().u16(0).i32(12).i32(130).text("q").i32(1).bytes(), {130, 12, 15}, ""},
        {"refused", Payload().u16(3).i32(1).i32(1).bytes(), {130, 12, 15}, ""},
        {"no status", {}, {130, 12, 15}, ""},
        {"status alone", Payload().u16(0).bytes(), {0, LoginServer::kMissingRank, 12}, ""},
        {"a name cut short",
         Payload().u16(0).i32(2).i32(9).text("a").i32(5).u16(40).raw({'x'}).bytes(),
         {9, 2, LoginServer::kMissingRank},
         ""},
        // Nothing of a reply that cannot be true is kept: ranks from 1, scores as a u16 holds them.
        {"a negative rank", Payload().u16(0).i32(-927596436).i32(9).bytes(), {9, 2, LoginServer::kMissingRank}, ""},
        {"rank 0", Payload().u16(0).i32(0).i32(9).bytes(), {9, 2, LoginServer::kMissingRank}, ""},
        {"a score past the u16", Payload().u16(0).i32(1).i32(65536).bytes(), {9, 2, LoginServer::kMissingRank}, ""},
        {"an entry's negative score",
         Payload().u16(0).i32(1).i32(60000).text("z").i32(-1).bytes(),
         {9, 2, LoginServer::kMissingRank},
         ""},
        {"the largest score", Payload().u16(0).i32(1).i32(65535).text("z").i32(65535).bytes(), {65535, 1, 2}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        leaderboardReply(c.reply);
        EXPECT_EQ(stats(), c.stats);
        // The full reply had stored p9 here, so the first case, with its single entry, already has
        // to blank it.
        EXPECT_EQ(defaults->getStringForKey("player_name_9"), c.name9) << "missing entries are blank";
    }
    EXPECT_EQ(defaults->getStringForKey("player_name_0"), "z");
    EXPECT_EQ(defaults->getStringForKey("player_name_1"), "") << "the entry cut short is not kept";
}

TEST_F(LoginServerTest, ARequestHasOneOutcomeAndRepliesNobodyWaitsForChangeNothing) {
    int accepted = 0;
    LoginServer::registrationAccepted().subscribe(this, [&] { ++accepted; });
    ASSERT_TRUE(login->registerNickname(server.address(), "Rook", "d"));
    Frame frame;
    const int peer = accept(&frame);
    // A thousand refusals in one write: one answer, one box, and the rest dropped with one log line.
    std::vector<uint8_t> flood;
    // Joined into one buffer, the refusals reach the client back to back, with no pause in which
    // it could act on the first alone.
    for (int i = 0; i < 1000; ++i) {
        const std::vector<uint8_t> refusal =
            loopserver::encodeFrame(LoginServer::kRegisterMessage, Payload().u16(1).bytes());
        flood.insert(flood.end(), refusal.begin(), refusal.end());
    }
    gktest::LogCapture log;
    ASSERT_TRUE(server.sendRaw(static_cast<size_t>(peer), flood));
    ASSERT_TRUE(pumpUntil([&] { return waiting() == nullptr; }));
    // Nothing signals that a reply was dropped, so the test gives the bytes time to arrive and
    // then polls many times before it counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int i = 0; i < 100; ++i) {
        login->update();
    }
    int boxes = 0;
    const ge::GEArray* children = scene->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        boxes += dynamic_cast<CommonTMDDlg*>(static_cast<ge::GENode*>(children->objectAtIndex(i))) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(boxes, 1);
    // The first refusal answers the request; the other 999 must share one log line.
    EXPECT_EQ(log.countContaining("INF", "nobody waits for"), 1u) << log.all();
    // Zero means that no reply is awaited, the state in which whatever comes next is unsolicited.
    EXPECT_EQ(login->getAwaitedReply(), 0);

    // Unsolicited: an acceptance and a leaderboard naming the player first change nothing.
    PlayerInfo::setArenaRank(40);
    // These values differ from the rank 1 and score 60000 sent next, so a reply that was wrongly
    // stored would show.
    PlayerInfo::setArenaScore(12);
    const std::vector<int> before = stats();
    ASSERT_TRUE(
        server.sendFrame(static_cast<size_t>(peer), LoginServer::kRegisterMessage, Payload().u16(0).i32(0).bytes()));
    ASSERT_TRUE(server.sendFrame(static_cast<size_t>(peer), LoginServer::kArenaScoreMessage,
                                 Payload().u16(0).i32(1).i32(60000).text("Rook").i32(60000).bytes()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int i = 0; i < 100; ++i) {
        login->update();
    }
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(stats(), before);
    // Had the leaderboard been kept, its first entry would read Rook.
    EXPECT_EQ(ge::GEUserDefault::sharedUserDefault()->getStringForKey("player_name_0"), "");
}

TEST_F(LoginServerTest, AReplyAfterTheTimeOutOpensNothingOverTheRetryDialog) {
    int accepted = 0;
    LoginServer::registrationAccepted().subscribe(this, [&] { ++accepted; });
    ASSERT_TRUE(login->registerNickname(server.address(), "Rook", "d"));
    Frame frame;
    const int peer = accept(&frame);
    advanceTo(now + ConnectServerWaitingDlg::kTimeout + 0.5);
    ASSERT_NE(retry(), nullptr);
    // The time-out itself ends the wait, so the acceptance sent below no longer belongs to any
    // request.
    EXPECT_EQ(login->getAwaitedReply(), 0);
    // The send's result is ignored: whether the client still holds this connection does not
    // matter, as long as nothing is accepted.
    server.sendFrame(static_cast<size_t>(peer), LoginServer::kRegisterMessage, Payload().u16(0).i32(0).bytes());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int i = 0; i < 50; ++i) {
        login->update();
    }
    EXPECT_EQ(accepted, 0) << "the late acceptance is not the request's outcome";
    EXPECT_NE(retry(), nullptr);
}

TEST_F(LoginServerTest, AWaitTimesOutByTheClockWhateverBecomesOfItsDialogsScene) {
    // No scene here has a layer that ticks. The request is made on a plain scene that another replaces
    // while it waits (its waiting dialog goes with it), or while a fade brings another scene in (the
    // dialog goes on that scene, which stays).
    const struct Case {
        const char* what;
        bool fadeRuns;
    } cases[] = {{"the scene is replaced while it waits", false}, {"asked during a fade", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ge::GEScene* next = ge::GEScene::create();
        if (c.fadeRuns) {
            director->replaceScene(ge::GETransitionFade::create(1.0f, next));
            // Half of the one-second fade: the transition is the running scene now, and `next` is
            // still coming in.
            frameAt(now + 0.5);
            ASSERT_NE(director->getRunningScene(), next);
        }
        const double start = now;
        ASSERT_TRUE(login->submitArenaScore(server.address(), "Rook", 3));
        Frame frame;
        accept(&frame);
        // During the fade the dialog is looked for on the incoming scene, since the transition
        // goes away when it ends.
        ge::GENode* shown = (c.fadeRuns ? next : director->getRunningScene())->getChildByTag(kWaitingTag);
        ASSERT_NE(shown, nullptr);
        if (!c.fadeRuns) {
            director->replaceScene(next);
        }
        // Three seconds are enough for the replacement or the rest of the fade to finish, yet too
        // few for the time-out.
        advanceTo(start + 3.0);
        ASSERT_EQ(director->getRunningScene(), next);
        EXPECT_EQ(next->getChildByTag(kWaitingTag) != nullptr, c.fadeRuns) << "the dialog stays where it went";
        EXPECT_EQ(next->getChildByTag(kRetryTag), nullptr);
        EXPECT_NE(login->getAwaitedReply(), 0);

        advanceTo(start + ConnectServerWaitingDlg::kTimeout + 1.0);
        // In the first case the dialog went with its scene long ago, so the time-out cannot depend
        // on the dialog still being there.
        EXPECT_EQ(login->getAwaitedReply(), 0) << "the request waits no more";
        EXPECT_EQ(next->getChildByTag(kWaitingTag), nullptr);
        EXPECT_NE(next->getChildByTag(kRetryTag), nullptr) << "the retry dialog comes on the scene that runs";
        RetrySendDataToServerReqDlg::closeOpen();
    }
}

TEST_F(LoginServerTest, AConnectionLostBeforeTheReplyBringsTheRetryDialogAtOnce) {
    ASSERT_TRUE(login->submitArenaScore(server.address(), "Rook", 3));
    Frame frame;
    const int peer = accept(&frame);
    // pumpUntil() runs no frames, so the test clock stands still and can be compared exactly
    // afterwards.
    const double asked = now;
    server.closePeer(static_cast<size_t>(peer));
    ASSERT_TRUE(pumpUntil([&] { return retry() != nullptr; }));
    EXPECT_EQ(now, asked) << "no time-out was needed";
    EXPECT_EQ(waiting(), nullptr);
    EXPECT_EQ(childrenTagged(kWaitingTag), 0);
}

TEST_F(LoginServerTest, RegistrationRepliesOpenTheArenaOrShowWhyNot) {
    int accepted = 0;
    LoginServer::registrationAccepted().subscribe(this, [&] { ++accepted; });
    // Status 0 accepts, with or without the number behind it, 1 means the nickname is taken, and
    // another status such as 7 is a general failure. An empty reply has no status and counts as a
    // failure too.
    const struct Case {
        const char* what;
        std::vector<uint8_t> reply;
        const char* message; // null: none
    } cases[] = {
        {"accepted", Payload().u16(0).i32(0).bytes(), nullptr},
        {"accepted without the number", Payload().u16(0).bytes(), nullptr},
        {"taken", Payload().u16(1).bytes(), "Taken."},
        {"refused", Payload().u16(7).bytes(), "Failed."},
        {"empty", {}, "Failed."},
    };
    int expectedAccepted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(login->registerNickname(server.address(), "Rook", "device-1"));
        Frame frame;
        const int peer = accept(&frame);
        EXPECT_EQ(frame.id, LoginServer::kRegisterMessage);
        EXPECT_EQ(frame.payload, Payload().text("Rook").text("device-1").bytes());
        ASSERT_TRUE(server.sendFrame(static_cast<size_t>(peer), LoginServer::kRegisterMessage, c.reply));
        ASSERT_TRUE(pumpUntil([&] { return waiting() == nullptr; }));
        expectedAccepted += c.message == nullptr ? 1 : 0;
        EXPECT_EQ(accepted, expectedAccepted);
        CommonTMDDlg* box = nullptr;
        const ge::GEArray* children = scene->getChildren();
        for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
            if (auto* found = dynamic_cast<CommonTMDDlg*>(static_cast<ge::GENode*>(children->objectAtIndex(i)))) {
                box = found;
            }
        }
        ASSERT_EQ(box != nullptr, c.message != nullptr);
        if (box != nullptr) {
            auto* label = dynamic_cast<GK::UILabelTTF*>(box->getContent()->findObjectByName("ID_INFORMATION", 1));
            ASSERT_NE(label, nullptr);
            EXPECT_STREQ(label->getCoreLabel()->getString(), c.message);
            // Removed so that the next case finds only a box of its own.
            box->removeFromParentAndCleanup(true);
        }
    }
    EXPECT_EQ(PlayerInfo::getArenaAccount(), "") << "the reply itself stores no account";
}

TEST_F(LoginServerTest, NoticesAreIgnoredSilentlyAndUnknownMessagesLogged) {
    // None of these ids is the reply to a registration, so the request made below has to stay open
    // through all the cases.
    const struct Case {
        uint16_t id;
        size_t logged;
    } cases[] = {{LoginServer::kLoginMessage, 0}, {LoginServer::kLoginNoticeMessage, 0}, {0x404, 1}, {0x302, 1}};
    ASSERT_TRUE(login->registerNickname(server.address(), "Rook", "d"));
    Frame frame;
    const int peer = accept(&frame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new capture for each case keeps the lines of earlier cases out of the count.
        gktest::LogCapture log;
        ASSERT_TRUE(server.sendFrame(static_cast<size_t>(peer), c.id, Payload().u16(0).bytes()));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (int i = 0; i < 20; ++i) {
            login->update();
        }
        EXPECT_EQ(log.countContaining("INF", "Invalid Action"), c.logged) << log.all();
        // Counting all INF lines as well makes sure that a notice is not logged in other words
        // either.
        EXPECT_EQ(log.count("INF"), c.logged) << log.all();
        EXPECT_NE(waiting(), nullptr) << "no reply to the request yet";
    }
}

} // namespace
