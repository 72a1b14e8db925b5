// The service and live game-server clients against scripted servers on 127.0.0.1: the date reply
// resets the daily allowances once per new day and only for its request, redeem replies reach their
// listener once and only when asked for, a connection that fails or goes fails the redeem at once, the
// hero's position goes out only when it changed, and the live server's messages act only in a battle,
// only on unit paths it may name and only as often as the limits let them.

#include "online/Network.h"

#include "battle/FieldIndex.h"
#include "units/Buff.h"
#include "weapons/Bullet.h"
// The bullet tests' battle fixture needs the two above first.
#include "../weapons/BulletTestSupport.h"
#include "LevelTestData.h"
#include "GameTestData.h"
#include "LogCapture.h"
#include "NetClient.h"
#include "ObjectCD.h"
#include "UILabel.h"
#include "UnitTestData.h"
#include "app/GameSettings.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "loopserver/LoopbackServer.h"
#include "online/RedeemReplyListener.h"
#include "units/Farmer.h"
#include "RecordArrangement.h"
#include "SaveSlotFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

using testsupport::arrange;

namespace {

using loopserver::Frame;
using loopserver::LoopbackServer;
using loopserver::Payload;

// Updates the holder's client every 2 ms until `done` or `ms` have passed.
template <typename Done> bool pumpUntil(Network::Holder* holder, Done done, int ms = 2000) {
    // The steady clock is used so that a change of the system time can neither cut the wait short
    // nor prolong it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before the deadline and before any update, so one that already holds
    // returns true without touching the client.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        // The live-client tests pass their game holder through here as well, so this call has to
        // process messages for whichever client the holder contains.
        Network::updateService(holder);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void pumpFor(Network::Holder* holder, int ms) {
    // The condition never holds, so the client is updated for the whole time. The false that
    // results is expected and dropped.
    pumpUntil(
        holder, [] { return false; }, ms);
}

// Starts a request with `send`, accepts it at the server and checks the one frame it sent: the peer.
template <typename Send> int acceptRequest(LoopbackServer& server, Network::Holder* holder, uint16_t id, Send send) {
    // The checks are EXPECT and not ASSERT because a fatal assertion can only be used in a
    // function returning void, and this one returns the peer.
    EXPECT_TRUE(send());
    const int peer = server.acceptPeer(2000);
    EXPECT_GE(peer, 0);
    Frame frame;
    // The client advances only when this thread updates it, and the read below blocks the thread.
    // It is therefore brought to the connected state first.
    pumpUntil(holder, [&] { return (*holder)->isConnected(); });
    EXPECT_TRUE(server.readFrame(static_cast<size_t>(peer), &frame, 2000));
    EXPECT_EQ(frame.id, id);
    return peer;
}

// Keeps each outcome in order of arrival so that a test can count them. It owns the reward trees
// handed to it, and they stay readable until it is destroyed.
class RecordingListener : public IRedeemReplyListener {
public:
    ~RecordingListener() override {
        // A successful redeem passes ownership of the tree to the listener, so each one received
        // is freed here exactly once.
        for (GK::ObjectCD* tree : succeeded) {
            GK::freeCD(tree);
        }
    }
    void onRedeemSucceeded(GK::ObjectCD* rewards) override { succeeded.push_back(rewards); }
    void onRedeemFailed(int kind) override { failures.push_back(kind); }
    std::vector<GK::ObjectCD*> succeeded;
    std::vector<int> failures;
};

class ServiceClientTest : public gametest::SaveSlotFixture {
protected:
    // The base fixture goes first because it provides the player used here. The service client is
    // reached through a global getter, so it is initialised again for each test and starts without
    // the previous test's connection or requests.
    void SetUp() override {
        SaveSlotFixture::SetUp();
        ASSERT_TRUE(player->reset());
        arrange(player)->version = PlayerInfo::kCurrentVersion;
        ASSERT_TRUE(Network::initServiceClient(holder));
        Network::setRedeemListener(&listener);
    }
    void TearDown() override {
        // The listener is a member of this fixture and is destroyed after TearDown, so its
        // registration must end here. Doing so before the client is initialised again also keeps
        // that step from reporting to it.
        Network::setRedeemListener(nullptr);
        Network::initServiceClient(holder);
    }

    Network::Holder* holder = Network::getServiceClient();
    LoopbackServer server;
    RecordingListener listener;
};

TEST_F(ServiceClientTest, TheDateReplyResetsTheAllowancesOncePerNewDay) {
    gameSettings().share_reward_times_per_day = 2;
    gameSettings().free_reset_card_times_per_day = 3;
    // The table covers the same day, a later day, an earlier day and text that is no date. From
    // 2013-1-31 to 2013-2-1 the day number falls from 31 to 1 though the date is later, so
    // comparing days alone would miss that reset.
    const struct Case {
        const char* stored;
        const char* server;
        bool reset;
    } cases[] = {
        {"2013-9-25", "2013-9-25", false}, {"2013-9-25", "2013-9-26", true},   {"2013-1-31", "2013-2-1", true},
        {"2013-9-25", "2013-9-24", false}, {"2013-9-25", "not a date", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " then " + c.server);
        {
            // The inner block ends the arrangement before the request is made. Both counters start
            // at 0, so a reset shows as the configured 3 free resets and a missing one as 0.
            testsupport::RecordArrangement arranged(player);
            std::strcpy(arranged->date, c.stored);
            arranged->shareRewardsLeft = 0;
            arranged->freeCardResetsLeft = 0;
        }
        const int peer =
            acceptRequest(server, holder, 0x300, [&] { return Network::requestServerDate(holder, server.address()); });
        ASSERT_TRUE(server.sendFrame(peer, 0x300, Payload().text(c.server).bytes()));
        pumpFor(holder, 40);
        EXPECT_EQ(player->record().freeCardResetsLeft, c.reset ? 3 : 0);
        EXPECT_STREQ(player->record().date, c.reset ? c.server : c.stored);
        if (!c.reset) {
            continue;
        }
        // The same day told again (a second slot choice): nothing is reset a second time.
        arrange(player)->freeCardResetsLeft = 0;
        // The counter was just put back to 0 in memory, so a second reset by this repeated reply
        // would show as 3.
        ASSERT_TRUE(server.sendFrame(peer, 0x300, Payload().text(c.server).bytes()));
        pumpFor(holder, 40);
        EXPECT_EQ(player->record().freeCardResetsLeft, 0);
        // Reloading replaces the 0 in memory with what was stored. Finding 3 shows that the reset
        // itself saved the record, and that the repeated reply did not save the 0 over it.
        ASSERT_TRUE(player->loadPlayerInfo());
        EXPECT_STREQ(player->record().date, c.server) << "the reset was saved";
        EXPECT_EQ(player->record().freeCardResetsLeft, 3) << "saved once, with the reset";
    }
}

TEST_F(ServiceClientTest, RequestsToNoServerFailAndSayWhy) {
    gktest::LogCapture log;
    // Names under .invalid are reserved and never resolve, so this request fails without depending
    // on the network the tests run in.
    EXPECT_FALSE(Network::requestServerDate(holder, "no-such-host.invalid:1"));
    EXPECT_FALSE(Network::requestRedeemCode(holder, "127.0.0.1", 12345678)) << "no port";
    EXPECT_FALSE(Network::isRedeemPending());
    // Disconnecting with no connection is allowed and only leaves a log line. The two failed
    // requests above account for the two connect messages counted below.
    Network::disconnectService(holder);
    EXPECT_EQ(log.countContaining("INF", "Server connect failed!"), 2u) << log.all();
    EXPECT_EQ(log.countContaining("INF", "No connected"), 1u) << log.all();
    // Two kinds of absence are covered: a holder that contains no client, and no holder at all.
    // Both must make the request return false.
    Network::Holder empty = nullptr;
    EXPECT_FALSE(Network::requestServerDate(&empty, server.address()));
    EXPECT_FALSE(Network::requestServerDate(nullptr, server.address()));
}

TEST_F(ServiceClientTest, RedeemRepliesReachTheListenerOnceAndOnlyWhenAsked) {
    struct Case {
        const char* name;
        std::vector<uint8_t> reply;
        std::vector<int> failures;
        size_t successes;
    };
    // A reply starts with a 16-bit status. Only status 0 followed by text that parses is a
    // success. Status 201 is reported as kind 2, and everything else as kind 1, including a
    // missing status and a status 0 whose text is absent, unfinished or not UTF-8.
    const std::vector<Case> cases = {
        {"status 0", Payload().u16(0).text("<begin=Root>\nreward_crystals=50\n<end>\n").bytes(), {}, 1},
        {"status 201", Payload().u16(201).bytes(), {2}, 0},
        {"status 7", Payload().u16(7).bytes(), {1}, 0},
        {"no status", {}, {1}, 0},
        {"status 0 without a description", Payload().u16(0).bytes(), {1}, 0},
        {"status 0, text not CD", Payload().u16(0).text("<begin=Root>\nno end").bytes(), {1}, 0},
        {"status 0, text not UTF-8", Payload().u16(0).text("<begin=Root>\n\xFF\n<end>\n").bytes(), {1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener.failures.clear();
        // The trees are not cleared between cases, since the listener needs the pointers to free
        // them. Successes are therefore counted as a difference.
        const size_t before = listener.succeeded.size();
        const int peer = acceptRequest(server, holder, 0x200,
                                       [&] { return Network::requestRedeemCode(holder, server.address(), 12345678); });
        EXPECT_TRUE(Network::isRedeemPending());
        ASSERT_TRUE(server.sendFrame(peer, 0x200, c.reply));
        ASSERT_TRUE(server.sendFrame(peer, 0x200, c.reply)) << "a second reply to the same request";
        pumpFor(holder, 40);
        // Two replies were sent, yet the list must hold no more than one failure: the first reply
        // ends the request and the second finds none waiting.
        EXPECT_EQ(listener.failures, c.failures);
        EXPECT_EQ(listener.succeeded.size() - before, c.successes);
        EXPECT_FALSE(Network::isRedeemPending());
    }
    ASSERT_EQ(listener.succeeded.size(), 1u);
    const GK::ObjectCD* root = listener.succeeded[0];
    ASSERT_NE(root, nullptr);

    // A reply with no request waiting (the code sent travelled in the request's frame: 12345678).
    listener.failures.clear();
    // A date request is used to open a connection, because a redeem request would itself be
    // waiting for a reply. The redeem reply sent over it is then truly unasked for.
    const int peer =
        acceptRequest(server, holder, 0x300, [&] { return Network::requestServerDate(holder, server.address()); });
    ASSERT_TRUE(server.sendFrame(peer, 0x200, Payload().u16(0).text("<begin=Root>\n<end>\n").bytes()));
    pumpFor(holder, 40);
    EXPECT_EQ(listener.succeeded.size(), 1u) << "an unsolicited reply is ignored";
    EXPECT_TRUE(listener.failures.empty());
}

TEST_F(ServiceClientTest, ADateReplyActsOnlyForItsRequest) {
    gameSettings().free_reset_card_times_per_day = 3;
    std::strcpy(arrange(player)->date, "2013-9-25");
    // Asked, answered a thousand times in one write: the first answer is the one.
    const int peer =
        acceptRequest(server, holder, 0x300, [&] { return Network::requestServerDate(holder, server.address()); });
    EXPECT_TRUE(Network::isDatePending());
    // All thousand frames go into one buffer and so reach the client close together. Only the
    // first names the 26th, so the stored date tells which answer was used: had a later one acted,
    // it would be the 27th.
    std::vector<uint8_t> flood;
    for (int i = 0; i < 1000; ++i) {
        const std::vector<uint8_t> reply =
            loopserver::encodeFrame(0x300, Payload().text(i == 0 ? "2013-9-26" : "2013-9-27").bytes());
        flood.insert(flood.end(), reply.begin(), reply.end());
    }
    gktest::LogCapture log;
    ASSERT_TRUE(server.sendRaw(static_cast<size_t>(peer), flood));
    pumpFor(holder, 300);
    EXPECT_STREQ(player->record().date, "2013-9-26");
    EXPECT_FALSE(Network::isDatePending());
    // The other 999 replies are unasked for but produce a single log line, so a flooding server
    // cannot fill the log.
    EXPECT_EQ(log.countContaining("INF", "nobody asked for"), 1u) << log.all();
}

// The screen that asked for the date waits for one of the two news: a reply it cannot use is no date,
// and the asking screen is told so, as when no reply comes.
TEST_F(ServiceClientTest, EveryDateRequestEndsInTakenOrUnavailable) {
    gameSettings().free_reset_card_times_per_day = 3;
    struct Case {
        const char* name;
        std::vector<uint8_t> reply; // empty: the server closes the connection instead
        int resetsLeft;
        std::vector<std::string> told;
    };
    // The flag told with a taken date says whether a free reset is available after the reply. A
    // new day refills the counter from 0 to 3, so it is true. On the same day the counter stays as
    // it was, giving false for 0 and true for 2. The text cut short announces 7 characters and
    // brings none.
    const std::vector<Case> cases = {
        {"a new day", Payload().text("2013-9-26").bytes(), 0, {"taken 1"}},
        {"the same day, no resets left", Payload().text("2013-9-25").bytes(), 0, {"taken 0"}},
        {"the same day, resets left", Payload().text("2013-9-25").bytes(), 2, {"taken 1"}},
        {"not a date", Payload().text("not a date").bytes(), 0, {"unavailable"}},
        {"an empty date", Payload().text("").bytes(), 0, {"unavailable"}},
        {"a text cut short", Payload().u16(7).bytes(), 0, {"unavailable"}},
        {"the connection goes first", {}, 0, {"unavailable"}},
    };
    std::vector<std::string> told;
    // Both handlers write to the local `told` through a reference, so the two unsubscribe calls at
    // the end of the test have to stay.
    Network::serverDateTaken().subscribe(this,
                                         [&](bool freeReset) { told.push_back(freeReset ? "taken 1" : "taken 0"); });
    Network::serverDateUnavailable().subscribe(this, [&] { told.push_back("unavailable"); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            testsupport::RecordArrangement arranged(player);
            std::strcpy(arranged->date, "2013-9-25");
            arranged->freeCardResetsLeft = c.resetsLeft;
        }
        told.clear();
        const int peer =
            acceptRequest(server, holder, 0x300, [&] { return Network::requestServerDate(holder, server.address()); });
        if (c.reply.empty()) {
            server.closePeer(static_cast<size_t>(peer));
        } else {
            ASSERT_TRUE(server.sendFrame(peer, 0x300, c.reply));
        }
        pumpUntil(
            holder, [&] { return !told.empty(); }, 500);
        // The wait above stops at the first news. These further 20 ms give a wrong second one time
        // to arrive, and the comparison of the whole list would then fail.
        pumpFor(holder, 20);
        EXPECT_EQ(told, c.told);
        EXPECT_FALSE(Network::isDatePending());
    }
    Network::serverDateTaken().unsubscribe(this);
    Network::serverDateUnavailable().unsubscribe(this);
}

TEST_F(ServiceClientTest, AConnectionThatFailsOrGoesBeforeTheReplyFailsTheRedeemInTheSameFrame) {
    // The server exists only inside this lambda, so the port it was given has no listener by the
    // time the request uses it.
    const uint16_t closedPort = [] {
        LoopbackServer gone;
        return gone.port();
    }();
    const bool started = Network::requestRedeemCode(holder, "127.0.0.1:" + std::to_string(closedPort), 12345678);
    // A refused connection may be known during the request or only in a later update, depending on
    // the system. Both are accepted, but each must be reported in its own way and not in both.
    if (started) {
        ASSERT_TRUE(pumpUntil(
            holder, [&] { return !listener.failures.empty(); }, 500));
    }
    EXPECT_EQ(listener.failures, (started ? std::vector<int>{4} : std::vector<int>{}))
        << "a refusal known later reaches the listener; one known at once is the request's false";
    EXPECT_FALSE(Network::isRedeemPending());

    listener.failures.clear();
    // Now the connection succeeds and the request arrives, but the server closes without
    // answering. The listener hears the same kind, 4, as for a refusal that came late.
    const int peer = acceptRequest(server, holder, 0x200,
                                   [&] { return Network::requestRedeemCode(holder, server.address(), 12345678); });
    server.closePeer(static_cast<size_t>(peer));
    ASSERT_TRUE(pumpUntil(
        holder, [&] { return !listener.failures.empty(); }, 500));
    EXPECT_EQ(listener.failures, std::vector<int>{4});
    EXPECT_FALSE(Network::isRedeemPending());
}

TEST_F(ServiceClientTest, TheCodeTravelsAsAnInt32AndALateReplyIsStillGrantedOnce) {
    // acceptRequest() checks only the id and discards the frame, so its steps are written out here
    // to compare the payload as well.
    ASSERT_TRUE(Network::requestRedeemCode(holder, server.address(), 1234));
    const int peer = server.acceptPeer(2000);
    pumpUntil(holder, [&] { return (*holder)->isConnected(); });
    Frame frame;
    ASSERT_TRUE(server.readFrame(static_cast<size_t>(peer), &frame, 2000));
    EXPECT_EQ(frame.payload, Payload().i32(1234).bytes());
    // The player's dialog has long given up; the server has used the code all the same.
    pumpFor(holder, 100);
    // Taking the listener away does not cancel the request. The reply goes to whichever listener
    // is registered when it arrives, here `later`, which did not exist when the code was sent.
    Network::setRedeemListener(nullptr);
    RecordingListener later;
    Network::setRedeemListener(&later);
    ASSERT_TRUE(server.sendFrame(peer, 0x200, Payload().u16(0).text("<begin=Root>\n<end>\n").bytes()));
    pumpFor(holder, 40);
    EXPECT_EQ(later.succeeded.size(), 1u);
    // `later` is destroyed at the end of this test, before TearDown runs, so the registration is
    // moved back to the fixture's listener first.
    Network::setRedeemListener(&listener);
}

// Runs the game client inside the bullet tests' battle, with one open connection to a scripted
// server. `peer` is the server's index for that connection and is needed for each frame sent or
// read.
class LiveClientTest : public bullettest::BulletTest {
protected:
    // The base fixture comes first because it supplies the resource root. The unit file has to
    // exist before a spawn message can name it, and the client is initialised before it connects.
    void SetUp() override {
        BulletTest::SetUp();
        unittest::writeUnitResources(root);
        root.write("farmer/unit.gk", leveltest::compileTMD(unittest::unitText("", "")));
        ASSERT_TRUE(Network::initGameClient(holder));
        ASSERT_TRUE(Network::connectGame(holder, server.address()));
        peer = server.acceptPeer(2000);
        ASSERT_GE(peer, 0);
        ASSERT_TRUE(pumpUntil(holder, [&] { return (*holder)->isConnected(); }));
    }
    // The client is initialised again while the battle still exists, so the connection is dealt
    // with before the base class takes the battle down.
    void TearDown() override {
        Network::initGameClient(holder);
        BulletTest::TearDown();
    }
    // The frames the server received: the first waited for at most `ms`, the next ones 20 ms each.
    std::vector<Frame> received(int ms = 40) {
        std::vector<Frame> frames;
        Frame frame;
        // The loop ends only when a read times out, so an empty result costs the full `ms`.
        // Callers pass 500 where a frame must come and 20 where none should.
        while (server.readFrame(static_cast<size_t>(peer), &frame, frames.empty() ? ms : 20)) {
            frames.push_back(frame);
        }
        return frames;
    }
    // Objects in the index that are not a LifeObj give a null cast and are skipped, so only living
    // enemies count. Tests compare the number before and after a message.
    size_t enemies() const {
        size_t count = 0;
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            const auto* life = dynamic_cast<LifeObj*>(object);
            count += life != nullptr && life->getCamp() == kCampEnemy ? 1 : 0;
        }
        return count;
    }

    Network::Holder* holder = Network::getGameClient();
    LoopbackServer server;
    int peer = -1;
};

TEST_F(LiveClientTest, ThePositionGoesOutOnlyWhenItChangedBitwise) {
    // 0.0 and -0.0 compare equal as floats but differ in the sign bit, so the third step is sent
    // only if the bits are compared. The fourth changes x and y, the sixth y alone.
    const struct Step {
        float x;
        float y;
        bool sent;
    } steps[] = {
        {0.0f, 0.0f, true},    {0.0f, 0.0f, false},  {-0.0f, 0.0f, true},   {12.0f, 30.0f, true},
        {12.0f, 30.0f, false}, {12.0f, 31.0f, true}, {12.0f, 31.0f, false},
    };
    // One battle's positions; a second battle starts with none sent.
    Network::SentPosition sent;
    for (const Step& step : steps) {
        Network::sendHeroPosition(holder, step.x, step.y, sent);
        const std::vector<Frame> frames = received(step.sent ? 500 : 20);
        ASSERT_EQ(frames.size(), step.sent ? 1u : 0u) << step.x << "," << step.y;
        if (step.sent) {
            EXPECT_EQ(frames[0].id, 0x601);
            EXPECT_EQ(frames[0].payload, Payload().f32(step.x).f32(step.y).bytes());
        }
    }
    // What was sent last is kept in the caller's SentPosition and not in the client. A fresh one
    // has nothing to compare with, so (12, 31) goes out again on the same connection.
    Network::SentPosition nextBattle;
    Network::sendHeroPosition(holder, 12.0f, 31.0f, nextBattle);
    ASSERT_EQ(received(500).size(), 1u) << "the next battle's first position goes out, though the same";
    Network::sendHeroSpawned(holder);
    Network::sendHeroDied(holder);
    const std::vector<Frame> frames = received(500);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].id, 0x603);
    EXPECT_EQ(frames[1].id, 0x602);
    EXPECT_TRUE(frames[1].payload.empty());

    // Unreachable: nothing sent, nothing logged.
    Network::disconnectGame(holder);
    // The capture starts after the disconnect, so anything that call logs is not counted.
    gktest::LogCapture log;
    Network::sendHeroDied(holder);
    // (99, 99) differs from the position held in `sent`, so it is the lack of a connection that
    // stops it and not the check for a change.
    Network::sendHeroPosition(holder, 99.0f, 99.0f, sent);
    EXPECT_TRUE(log.entries().empty()) << log.all();
}

TEST_F(LiveClientTest, SpawnsAndTextsActOnlyInABattleAndOnlyOnUnitPaths) {
    gktest::LogCapture log;
    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
        size_t spawned;
    };
    // A spawn carries a path and then x and y. Paths that are absolute or contain a parent step
    // are refused, even where the step follows a valid folder name, as in farmer/../cfg/game.cfg.
    // A message without a place or naming a missing file spawns nothing either.
    const std::vector<Case> cases = {
        {"a unit path, clamped to the screen", Payload().text("farmer/unit.gk").i32(-50).i32(9999).bytes(), 1},
        {"a path out of the folder", Payload().text("../x").i32(10).i32(10).bytes(), 0},
        {"a folder climbed back", Payload().text("farmer/../cfg/game.cfg").i32(10).i32(10).bytes(), 0},
        {"an absolute path", Payload().text("/etc/passwd").i32(10).i32(10).bytes(), 0},
        {"no place", Payload().text("farmer/unit.gk").bytes(), 0},
        {"a missing unit", Payload().text("farmer/none.gk").i32(10).i32(10).bytes(), 0},
    };
    for (const Case& c : cases) {
        const size_t before = enemies();
        ASSERT_TRUE(server.sendFrame(static_cast<size_t>(peer), 0x300, c.payload)) << c.name;
        pumpFor(holder, 30);
        EXPECT_EQ(enemies() - before, c.spawned) << c.name;
    }
    GameObj* spawned = nullptr;
    for (GameObj* object : field->getFieldIndex().getObjects()) {
        const auto* life = dynamic_cast<LifeObj*>(object);
        spawned = life != nullptr && life->getCamp() == kCampEnemy ? object : spawned;
    }
    ASSERT_NE(spawned, nullptr);
    // The first case asked for (-50, 9999). x is raised to 0 and y lowered to 480, the top of the
    // screen.
    EXPECT_EQ(spawned->getPositionX(), 0.0f);
    EXPECT_EQ(spawned->getPositionY(), 480.0f);

    const unsigned childrenBefore = scene->getChildrenCount();
    ASSERT_TRUE(server.sendFrame(static_cast<size_t>(peer), 0x301, Payload().text("Wave incoming").bytes()));
    pumpFor(holder, 30);
    ASSERT_EQ(scene->getChildrenCount(), childrenBefore + 1);
    // The new text is expected as the scene's last child, which is why lastObject() finds it.
    auto* label = dynamic_cast<GK::UILabelTTF*>(scene->getChildren()->lastObject());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getPositionX(), 10.0f);
    EXPECT_EQ(label->getPositionY(), 100.0f);
    // The step of 3.2 simulated seconds goes just past the 3 s the text lives, leaving a margin
    // for the frame in which it is removed.
    runFor(3.2);
    EXPECT_EQ(scene->getChildrenCount(), childrenBefore) << "faded out and removed after 3 s";

    // An id the client does not know must be logged once and otherwise change nothing, with the
    // connection staying usable for the burst below.
    ASSERT_TRUE(server.sendFrame(static_cast<size_t>(peer), 0x302, Payload().i32(1).bytes()));
    pumpFor(holder, 30);
    EXPECT_EQ(log.countContaining("INF", "Invalid Action"), 1u) << log.all();

    // A burst of a thousand spawns and texts: a second's share acts, the rest is dropped. The quota
    // counts the machine's clock seconds, and the simulated seconds above may have passed within the
    // one the earlier text used: the burst starts in a second of its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const size_t enemiesBefore = enemies();
    // Spawns and texts alternate in one buffer, so both limits are exercised by the same burst and
    // neither kind can use up the other's share unnoticed.
    std::vector<uint8_t> burst;
    for (int i = 0; i < 1000; ++i) {
        const std::vector<uint8_t> spawn =
            loopserver::encodeFrame(0x300, Payload().text("farmer/unit.gk").i32(100).i32(100).bytes());
        const std::vector<uint8_t> shown = loopserver::encodeFrame(0x301, Payload().text("Flood").bytes());
        burst.insert(burst.end(), spawn.begin(), spawn.end());
        burst.insert(burst.end(), shown.begin(), shown.end());
    }
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(server.sendRaw(static_cast<size_t>(peer), burst));
    size_t mostTexts = 0;
    // Labels are counted after each update and the highest count is kept, because a second label
    // might exist only briefly and be gone by the end of the loop.
    for (int i = 0; i < 400; ++i) {
        Network::updateGame(holder);
        size_t texts = 0;
        for (unsigned c = 0; c < scene->getChildrenCount(); ++c) {
            texts += dynamic_cast<GK::UILabelTTF*>(scene->getChildren()->objectAtIndex(c)) != nullptr ? 1 : 0;
        }
        mostTexts = std::max(mostTexts, texts);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One share for each second the burst was read in (it may straddle the turn of a second).
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(enemies() - enemiesBefore, 1u);
    // Elapsed time is turned into the most clock seconds it can touch. With 0.9 s elapsed,
    // rounding up gives 1 and adding 1 gives 2 shares, since even so short a span may cross the
    // turn of a second.
    EXPECT_LE(enemies() - enemiesBefore,
              static_cast<size_t>((std::ceil(seconds) + 1.0) * Network::kLiveSpawnsPerSecond));
    EXPECT_EQ(mostTexts, 1u) << "a newer text replaces the one shown";
    // However many messages are dropped, each kind leaves one log line for the whole burst.
    EXPECT_EQ(log.countContaining("INF", "spawns beyond"), 1u) << log.all();
    EXPECT_EQ(log.countContaining("INF", "texts beyond"), 1u) << log.all();
    // Lets the burst's last text fade, so that the child count is back at its earlier value for
    // the final check.
    runFor(3.2);

    // Outside a battle both are ignored.
    held.reset();
    // The battle has just been released, so the plain pointer to it is cleared as well. The
    // assertion below confirms that no battle is current.
    field = nullptr;
    ASSERT_EQ(Battlefield::current(), nullptr);
    // This is the payload that did spawn a unit earlier, so it is the missing battle, and not the
    // path, that makes it ineffective now.
    ASSERT_TRUE(server.sendFrame(static_cast<size_t>(peer), 0x300, cases[0].payload));
    ASSERT_TRUE(server.sendFrame(static_cast<size_t>(peer), 0x301, Payload().text("late").bytes()));
    pumpFor(holder, 30);
    EXPECT_EQ(scene->getChildrenCount(), childrenBefore);
}

} // namespace
