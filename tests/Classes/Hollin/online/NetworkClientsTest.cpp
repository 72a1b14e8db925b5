// The network clients before the online protocol: they connect with a time-out, drop what their
// server sends, notice a closed peer, and journal what the game would send.
#include "online/NetworkClients.h"

#include "LogCapture.h"
#include "LoopbackListener.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using Listener = nettest::LoopbackListener;

// Polls until the client has dropped `bytes` or closed, at most a second.
void pollFor(NetClient& client, size_t bytes) {
    // One hundred rounds with a 10 ms sleep make up the second. The loop does not say which
    // condition ended it, so callers check the client afterwards.
    for (int i = 0; i < 100 && client.isConnected() && client.getDroppedBytes() < bytes; ++i) {
        client.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(NetworkClients, AConnectedClientDropsInputJournalsOutputAndNoticesTheClose) {
    Listener server;
    NetClient client;
    EXPECT_FALSE(client.send(0x601, {1, 2})) << "nothing is journalled while not connected";
    // Connecting before accepting works in one thread because the system completes the handshake
    // for a listening socket and queues the connection until accept() takes it.
    ASSERT_TRUE(client.connect(server.address(), 2000));
    const int peer = server.accept();
    ASSERT_GE(peer, 0);

    ASSERT_EQ(::send(peer, "hello", 5, 0), 5);
    pollFor(client, 5);
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(client.getDroppedBytes(), 5u);

    EXPECT_TRUE(client.send(0x601, {10, 0, 0, 0, 20, 0, 0, 0}));
    ASSERT_EQ(client.getSentMessages().size(), 1u);
    EXPECT_EQ(client.getSentMessages()[0].id, 0x601);
    EXPECT_EQ(client.getSentMessages()[0].payload, (std::vector<uint8_t>{10, 0, 0, 0, 20, 0, 0, 0}));

    ::close(peer);
    // Only 5 bytes were ever sent, so a target of 1000 cannot be reached: the loop ends when the
    // close is noticed, or at the time limit, which the next check would show.
    pollFor(client, 1000);
    EXPECT_FALSE(client.isConnected());
    EXPECT_FALSE(client.send(0x603, {}));
}

TEST(NetworkClients, TheHeroPositionGoesOutOnlyWhenConnectedAndChanged) {
    Listener server;
    NetClient client;
    Network::sendHeroPosition(nullptr, 1, 2);
    // An attempt made while not connected must not be remembered as sent: the first case below
    // uses the same (1, 2) and expects it to go out.
    Network::sendHeroPosition(&client, 1, 2);
    EXPECT_TRUE(client.getSentMessages().empty()) << "nothing while not connected";
    ASSERT_TRUE(client.connect(server.address(), 2000));
    const int peer = server.accept();
    ASSERT_GE(peer, 0);

    // The cases share one client and depend on their order, each being compared with the position
    // sent before it. Coordinates travel as 32-bit integers, low byte first: 300 is 0x012C, so 2C
    // 01 00 00, and -1 is four FF bytes. A change of y alone, 2 to 3, is enough to send.
    struct Case {
        int x, y;
        bool sent;
        std::vector<uint8_t> payload;
    } cases[] = {
        {1, 2, true, {1, 0, 0, 0, 2, 0, 0, 0}},
        {1, 2, false, {}},
        {1, 3, true, {1, 0, 0, 0, 3, 0, 0, 0}},
        {300, -1, true, {0x2C, 0x01, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {300, -1, false, {}},
        {0, 0, true, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        const size_t before = client.getSentMessages().size();
        Network::sendHeroPosition(&client, c.x, c.y);
        ASSERT_EQ(client.getSentMessages().size(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            EXPECT_EQ(client.getSentMessages().back().id, 0x601);
            EXPECT_EQ(client.getSentMessages().back().payload, c.payload);
        }
    }
    // (0, 0) was the last position sent, so it would be held back on the same connection.
    // prepare() forgets it and empties the journal, which is why exactly one message is counted
    // after reconnecting.
    client.prepare();
    ASSERT_TRUE(client.connect(server.address(), 2000));
    const int second = server.accept();
    Network::sendHeroPosition(&client, 0, 0);
    EXPECT_EQ(client.getSentMessages().size(), 1u) << "a prepared client has sent no position yet";
    ::close(second);
    ::close(peer);
}

TEST(NetworkClients, UnreachableOrUnresolvableServersFailAndLeaveTheClientClosed) {
    NetClient client;
    gktest::LogCapture log;
    struct Case {
        const char* address;
        const char* logged;
    } cases[] = {{"127.0.0.1:1", "Cannot connect to 127.0.0.1:1"},
                 {"[::1", "Cannot resolve server address [::1"},
                 {"", "Cannot resolve server address "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Each case must log its own error exactly once, so lines from the case before are removed
        // first.
        log.clear();
        EXPECT_FALSE(client.connect(c.address, 2000));
        EXPECT_FALSE(client.isConnected());
        EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
    }
    EXPECT_EQ(Network::initGameClient(Network::getGameClient()), 1);
    EXPECT_FALSE(Network::connectGame(Network::getGameClient(), "127.0.0.1:1"));
    EXPECT_TRUE(LoginServer::getInstance()->init());
}

} // namespace

namespace {

TEST(NetworkClients, TheArenaScoreGoesToTheLoginServerClampedToSixteenBits) {
    // This instance outlives the loop and its journals keep growing, so the checks look at the
    // last entry, and the total of 6 below holds only while nothing else in the process submits a
    // score.
    LoginServer* server = LoginServer::getInstance();
    // 300 is 0x012C and goes out as 2C 01. Values out of range stop at the nearest end instead of
    // wrapping: 65536 would otherwise become 0, and -1 would become 65535.
    const struct Case {
        int score;
        std::vector<uint8_t> bytes;
    } cases[] = {{300, {0x2C, 0x01}}, {65535, {0xFF, 0xFF}}, {65536, {0xFF, 0xFF}}, {-1, {0, 0}}, {0, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        Listener login;
        ASSERT_TRUE(server->submitArenaScore(login.address(), "Ada", c.score));
        const int peer = login.accept();
        EXPECT_GE(peer, 0);
        // The name is preceded by its length as two bytes, low byte first, and has no terminator.
        // The two score bytes follow directly.
        std::vector<uint8_t> payload = {3, 0, 'A', 'd', 'a'};
        payload.insert(payload.end(), c.bytes.begin(), c.bytes.end());
        ASSERT_FALSE(server->getClient().getSentMessages().empty());
        EXPECT_EQ(server->getClient().getSentMessages().back().id, LoginServer::kArenaScoreMessage);
        EXPECT_EQ(server->getClient().getSentMessages().back().payload, payload);
        EXPECT_EQ(server->getSubmitted().back().payload, payload);
        ::close(peer);
    }

    // Without a server the submit fails, logged, and stays in the journal of what was built.
    const size_t sent = server->getClient().getSentMessages().size();
    gktest::LogCapture log;
    EXPECT_FALSE(server->submitArenaScore("127.0.0.1:1", "Ada", 5));
    EXPECT_EQ(log.countContaining("ERR", "the arena score was not submitted"), 1u) << log.all();
    // Five submits from the table plus this failed one make six, while the journal of sent
    // messages keeps the size it had before.
    EXPECT_EQ(server->getSubmitted().size(), 6u);
    EXPECT_EQ(server->getSubmitted().back().payload, (std::vector<uint8_t>{3, 0, 'A', 'd', 'a', 5, 0}));
    EXPECT_EQ(server->getClient().getSentMessages().size(), sent);
    EXPECT_FALSE(server->getClient().isConnected());
}

} // namespace
