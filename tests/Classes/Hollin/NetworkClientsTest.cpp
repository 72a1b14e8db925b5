// The network clients before the online protocol: they connect with a time-out, drop what their
// server sends, notice a closed peer, and journal what the game would send.
#include "NetworkClients.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// A listening socket on a free loopback port.
class Listener {
public:
    // The zeroed address leaves the port at 0, so the system picks a free one and getsockname
    // reads it back. Since the socket listens before the constructor returns, a client can connect
    // before accept is called.
    Listener() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_socket, 1);
        socklen_t length = sizeof(address);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(m_socket); }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }
    // Blocks until a connection is queued. The returned descriptor belongs to the caller; the
    // destructor closes just the listening socket.
    int accept() { return ::accept(m_socket, nullptr, nullptr); }

private:
    int m_socket = -1;
    int m_port = 0;
};

// Polls until the client has dropped `bytes` or closed, at most a second.
void pollFor(NetClient& client, size_t bytes) {
    // At most 100 rounds of 10 ms. The client takes in data and notices a close inside poll, so
    // the counters are checked again before each round.
    for (int i = 0; i < 100 && client.isConnected() && client.getDroppedBytes() < bytes; ++i) {
        client.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(NetworkClients, AConnectedClientDropsInputJournalsOutputAndNoticesTheClose) {
    Listener server;
    NetClient client;
    EXPECT_FALSE(client.send(0x601, {1, 2})) << "nothing is journalled while not connected";
    ASSERT_TRUE(client.connect(server.address(), 2000));
    const int peer = server.accept();
    ASSERT_GE(peer, 0);

    ASSERT_EQ(::send(peer, "hello", 5, 0), 5);
    // Loopback delivery is not instant, so the test polls until the five bytes of "hello" have
    // been counted.
    pollFor(client, 5);
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(client.getDroppedBytes(), 5u);

    // The journal keeps the id and the payload bytes unchanged, and the refused send above has
    // left no entry, so the size is 1.
    EXPECT_TRUE(client.send(0x601, {10, 0, 0, 0, 20, 0, 0, 0}));
    ASSERT_EQ(client.getSentMessages().size(), 1u);
    EXPECT_EQ(client.getSentMessages()[0].id, 0x601);
    EXPECT_EQ(client.getSentMessages()[0].payload, (std::vector<uint8_t>{10, 0, 0, 0, 20, 0, 0, 0}));

    ::close(peer);
    // The peer sent 5 bytes in total, so a goal of 1000 cannot be reached and the loop ends on the
    // close or after its last round.
    pollFor(client, 1000);
    EXPECT_FALSE(client.isConnected());
    EXPECT_FALSE(client.send(0x603, {}));
}

TEST(NetworkClients, UnreachableOrUnresolvableServersFailAndLeaveTheClientClosed) {
    NetClient client;
    gktest::LogCapture log;
    // The first address resolves but its connection fails, while "[::1" lacks its closing bracket
    // and already fails at resolving, hence the different messages.
    struct Case {
        const char* address;
        const char* logged;
    } cases[] = {{"127.0.0.1:1", "Cannot connect to 127.0.0.1:1"},
                 {"[::1", "Cannot resolve server address [::1"},
                 {"", "Cannot resolve server address "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Clearing before each attempt ties the expected count of one error to the present case.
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
