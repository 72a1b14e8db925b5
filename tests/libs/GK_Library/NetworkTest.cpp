/*
 * Checks the socket layer against real loopback sockets: address parsing and formatting, opening,
 * connecting, sending, receiving, waiting and closing. A small listener class plays the server
 * with plain system calls, so a mistake in the layer is not repeated on the other side. The TCP
 * tests mostly open a handle, connect it to that listener and then compare results, errno, elapsed
 * time and captured log lines. Some change state of the whole process, such as the SIGPIPE action
 * or the open descriptors, and put it back at their end. The errno numbers expected in the log are
 * those of Linux.
 */
#include "Network.h"

#include "SysLogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time during a test cannot distort the measured
// wait.
long millisecondsSince(Clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A plain TCP listener on a loopback address and a port chosen by the system.
class Listener {
public:
    // Binds with port 0, which makes the system pick a free one, and reads the choice back with
    // getsockname. On failure the descriptor is closed and set to -1, which ok() reports; a test
    // can then skip, as the IPv6 one does.
    Listener(int family, int backlog) : m_family(family) {
        m_fd = socket(family, SOCK_STREAM, 0);
        if (m_fd < 0) {
            return;
        }
        sockaddr_storage address{};
        socklen_t length;
        if (family == AF_INET) {
            auto* ipv4 = reinterpret_cast<sockaddr_in*>(&address);
            ipv4->sin_family = AF_INET;
            ipv4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof(sockaddr_in);
        } else {
            auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&address);
            ipv6->sin6_family = AF_INET6;
            ipv6->sin6_addr = in6addr_loopback;
            length = sizeof(sockaddr_in6);
        }
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_fd, backlog) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            close(m_fd);
            m_fd = -1;
            return;
        }
        m_port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                         : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    }
    // Closing frees the port, which one test uses to get an address that refuses connects.
    ~Listener() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool ok() const { return m_fd >= 0; }
    uint16_t port() const { return m_port; }
    // An IPv6 address needs the brackets, because its own colons would run into the one before the
    // port.
    std::string addressText() const { return (m_family == AF_INET ? "127.0.0.1:" : "[::1]:") + std::to_string(m_port); }
    // The listener's address through the resolver under test.
    bool resolve(GK::NETADDR* out) const {
        int type = m_family == AF_INET ? GK::NETTYPE_IPV4 : GK::NETTYPE_IPV6;
        return GK::sys_netaddr_resolve(addressText().c_str(), out, type) == 0;
    }
    // The next connection, or -1 when none arrives within two seconds.
    int accept() const {
        // Waiting in poll first bounds the accept, so a connection that never comes fails the test
        // instead of hanging it. The caller owns the returned descriptor.
        pollfd watch{m_fd, POLLIN, 0};
        if (poll(&watch, 1, 2000) != 1) {
            return -1;
        }
        return ::accept(m_fd, nullptr, nullptr);
    }

private:
    int m_family;
    int m_fd = -1;
    uint16_t m_port = 0;
};

// With ip and port all zero, this binds to any local address and a port the system picks. Type 0
// gives an address of no family, used to check that a connect to it fails.
GK::NETADDR anyAddress(int type) {
    GK::NETADDR address{};
    address.type = static_cast<uint32_t>(type);
    return address;
}

std::string formatted(const GK::NETADDR& address) {
    // The longest IPv6 form has 39 characters of address, 2 brackets and 6 for the colon and port,
    // 47 in all, so 64 leaves room.
    char text[64];
    GK::sys_netaddr_format(address, text, sizeof(text));
    return text;
}

// Opens a client bound to any local address, connects it to the listener and accepts the other end.
bool connectPair(const Listener& listener, int type, GK::NETHANDLE* client, int* server) {
    GK::NETADDR target{};
    if (!listener.resolve(&target)) {
        return false;
    }
    *client = GK::sys_tcp_open(anyAddress(type));
    // The connect can finish before anyone accepts, because the system completes the handshake for
    // a connection waiting in the listener's queue. One thread can therefore play both sides.
    if (client->type != type || GK::sys_tcp_connect(*client, target, 2000) != 0) {
        return false;
    }
    *server = listener.accept();
    return *server >= 0;
}

// Sends `text` through the handle, answers it reversed from the server side and reads the answer back.
void roundTrip(GK::NETHANDLE client, int server) {
    // Closes the server's descriptor itself at the end, so a caller has only the client handle
    // left to close.
    const std::string message = "hello over loopback";
    // Mode 1 waits until the socket can be written, mode 0 until it can be read. The result is 1
    // when ready and 0 when the time runs out.
    EXPECT_EQ(GK::sys_socket_wait(client, 1, 1000), 1) << "a fresh connection is writable";
    ASSERT_EQ(GK::sys_tcp_send(client, message.data(), static_cast<int>(message.size())),
              static_cast<int>(message.size()));

    std::string received;
    char buffer[64];
    // TCP may hand over the text in pieces, so it is collected until complete. The limit of 20
    // reads keeps a fault from looping forever.
    for (int i = 0; i < 20 && received.size() < message.size(); ++i) {
        ssize_t n = recv(server, buffer, sizeof(buffer), 0);
        ASSERT_GT(n, 0);
        received.append(buffer, static_cast<size_t>(n));
    }
    ASSERT_EQ(received, message);

    EXPECT_EQ(GK::sys_socket_wait(client, 0, 20), 0) << "nothing to read before the answer";
    // The answer is reversed so that it cannot be mistaken for the client's own message coming
    // back.
    std::string answer(message.rbegin(), message.rend());
    ASSERT_EQ(send(server, answer.data(), answer.size(), 0), static_cast<ssize_t>(answer.size()));
    received.clear();
    for (int i = 0; i < 20 && received.size() < answer.size(); ++i) {
        ASSERT_EQ(GK::sys_socket_wait(client, 0, 1000), 1);
        int n = GK::sys_tcp_recv(client, buffer, sizeof(buffer));
        ASSERT_GT(n, 0);
        received.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(received, answer);

    close(server);
    ASSERT_EQ(GK::sys_socket_wait(client, 0, 1000), 1) << "the peer's close makes the socket readable";
    EXPECT_EQ(GK::sys_tcp_recv(client, buffer, sizeof(buffer)), 0) << "0 bytes: the peer closed";
}

TEST(NetAddr, ParseAndFormatTable) {
    struct Case {
        const char* text;
        int type;
        int result;
        const char* formatted; // when result is 0
    };
    const std::string longHost(256, 'a');
    const Case cases[] = {
        {"127.0.0.1:8001", GK::NETTYPE_IPV4, 0, "127.0.0.1:8001"},
        {"127.0.0.1", GK::NETTYPE_IPV4, 0, "127.0.0.1"},
        {"10.1.2.3:0", GK::NETTYPE_IPV4, 0, "10.1.2.3"},
        {"192.168.0.255:65535", 0, 0, "192.168.0.255:65535"},
        {"[::1]:80", GK::NETTYPE_IPV6, 0, "[0:0:0:0:0:0:0:1]:80"},
        {"[::1]", GK::NETTYPE_IPV6, 0, "[0:0:0:0:0:0:0:1]"},
        {"[2001:db8::ff00:42]:443", 0, 0, "[2001:db8:0:0:0:0:ff00:42]:443"},
        {"[::1", GK::NETTYPE_IPV6, -1, nullptr},
        {"[::1:80", GK::NETTYPE_IPV6, -1, nullptr},
        {"[]:80", GK::NETTYPE_IPV6, -1, nullptr},
        {"[::1]80", GK::NETTYPE_IPV6, -1, nullptr},
        {"[::1]:80", GK::NETTYPE_IPV4, -1, nullptr},
        {"127.0.0.1:80", GK::NETTYPE_IPV6, -1, nullptr},
        {"127.0.0.1:", GK::NETTYPE_IPV4, -1, nullptr},
        {"127.0.0.1:65536", GK::NETTYPE_IPV4, -1, nullptr},
        {"127.0.0.1:008001", GK::NETTYPE_IPV4, -1, nullptr},
        {"127.0.0.1:80x", GK::NETTYPE_IPV4, -1, nullptr},
        {"127.0.0.1:-1", GK::NETTYPE_IPV4, -1, nullptr},
        {":80", GK::NETTYPE_IPV4, -1, nullptr},
        {"", GK::NETTYPE_IPV4, -1, nullptr},
        {longHost.c_str(), GK::NETTYPE_IPV4, -1, nullptr},
    };
    for (const Case& c : cases) {
        GK::NETADDR address;
        // Filling the address with a pattern shows whether a failed resolve wrote to it: the type
        // must still read 0xeeeeeeee.
        std::memset(&address, 0xee, sizeof(address));
        // A new capture for each case, so the single log line expected of a failure belongs to
        // that case alone.
        gktest::SysLogCapture log;
        int result = GK::sys_netaddr_resolve(c.text, &address, c.type);
        ASSERT_EQ(result, c.result) << "\"" << c.text << "\" type " << c.type;
        if (c.result == 0) {
            EXPECT_EQ(formatted(address), c.formatted) << "\"" << c.text << "\"";
            EXPECT_TRUE(log.lines().empty()) << log.all();
        } else {
            EXPECT_EQ(address.type, 0xeeeeeeeeu) << "a failed resolve leaves the address alone: \"" << c.text << "\"";
            EXPECT_EQ(log.countContaining("][net]: couldn't"), 1u) << "\"" << c.text << "\"\n" << log.all();
        }
    }

    GK::NETADDR address{};
    ASSERT_EQ(GK::sys_netaddr_resolve("127.0.0.1:8001", &address, GK::NETTYPE_IPV4), 0);
    EXPECT_EQ(address.type, static_cast<uint32_t>(GK::NETTYPE_IPV4));
    EXPECT_EQ(address.ip[0], 127);
    EXPECT_EQ(address.ip[1], 0);
    EXPECT_EQ(address.ip[2], 0);
    EXPECT_EQ(address.ip[3], 1);
    EXPECT_EQ(address.port, 8001);
    // The bytes are kept in network order, so ::1 has its only nonzero byte at index 15.
    ASSERT_EQ(GK::sys_netaddr_resolve("[::1]:80", &address, GK::NETTYPE_IPV6), 0);
    EXPECT_EQ(address.type, static_cast<uint32_t>(GK::NETTYPE_IPV6));
    EXPECT_EQ(address.ip[15], 1);
    EXPECT_EQ(address.port, 80);
    EXPECT_EQ(GK::sys_netaddr_resolve(nullptr, &address, 0), -1);
    EXPECT_EQ(GK::sys_netaddr_resolve("127.0.0.1", nullptr, 0), -1);
}

TEST(NetAddr, FormatOfOtherTypesAndSmallBuffers) {
    GK::NETADDR address{};
    address.type = 7;
    EXPECT_EQ(formatted(address), "unknown type 7");

    address.type = GK::NETTYPE_IPV6;
    // Each pair of bytes forms one group written without leading zeros: 0x12 0x34 gives 1234, and
    // 0 0x56 gives 56.
    const uint8_t bytes[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0x12, 0x34, 0, 0x56, 0xab, 0xcd, 0xef, 0x01};
    std::memcpy(address.ip, bytes, sizeof(bytes));
    address.port = 9;
    EXPECT_EQ(formatted(address), "[fe80:0:0:0:1234:56:abcd:ef01]:9") << "groups are big-endian";

    char small[8];
    std::memset(small, '#', sizeof(small));
    // A size of 6 leaves room for five characters and the terminator. The mark at index 6, just
    // past the given size, must survive.
    GK::sys_netaddr_format(address, small, 6);
    EXPECT_STREQ(small, "[fe80");
    EXPECT_EQ(small[6], '#');
}

TEST(NetTcp, LoopbackRoundTripIPv4) {
    Listener listener(AF_INET, 4);
    ASSERT_TRUE(listener.ok());
    GK::NETHANDLE client{};
    int server = -1;
    ASSERT_TRUE(connectPair(listener, GK::NETTYPE_IPV4, &client, &server));
    // A handle has a descriptor for each family; the one that was not opened stays -1.
    EXPECT_EQ(client.ipv6sock, -1);
    roundTrip(client, server);
    EXPECT_EQ(GK::sys_tcp_close(client), 0);
}

TEST(NetTcp, LoopbackRoundTripIPv6) {
    Listener listener(AF_INET6, 4);
    if (!listener.ok()) {
        GTEST_SKIP() << "IPv6 loopback (::1) is not available on this machine";
    }
    GK::NETHANDLE client{};
    int server = -1;
    ASSERT_TRUE(connectPair(listener, GK::NETTYPE_IPV6, &client, &server));
    EXPECT_EQ(client.ipv4sock, -1);
    int v6only = 0;
    socklen_t size = sizeof(v6only);
    // Asks the system itself for the option's value: the IPv6 socket must be limited to IPv6.
    ASSERT_EQ(getsockopt(client.ipv6sock, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, &size), 0);
    EXPECT_EQ(v6only, 1);
    roundTrip(client, server);
    EXPECT_EQ(GK::sys_tcp_close(client), 0);
}

TEST(NetTcp, SendAfterThePeerClosedFailsWithoutKillingTheProcess) {
    // The default action of SIGPIPE ends the process: with it in place, surviving is the test.
    struct sigaction previous {};
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    // The former action is kept, because it belongs to the whole process and has to be restored
    // for the tests that follow.
    sigaction(SIGPIPE, &fallback, &previous);

    Listener listener(AF_INET, 4);
    ASSERT_TRUE(listener.ok());
    GK::NETHANDLE client{};
    int server = -1;
    ASSERT_TRUE(connectPair(listener, GK::NETTYPE_IPV4, &client, &server));
    close(server);

    const std::vector<char> chunk(1024, 'z');
    int result = 0;
    int error = 0;
    // The first send after the close can still succeed, since the system accepts the bytes before
    // the peer's reset is back. Repeating with pauses gives the reset time to arrive.
    for (int i = 0; i < 100 && result >= 0; ++i) {
        result = GK::sys_tcp_send(client, chunk.data(), static_cast<int>(chunk.size()));
        // Saved right after the send, before the sleep or another call can overwrite errno.
        error = errno;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(error == EPIPE || error == ECONNRESET) << std::strerror(error);
    GK::sys_tcp_close(client);
    sigaction(SIGPIPE, &previous, nullptr);
}

TEST(NetTcp, ConnectGivesUpOnAServerThatDoesNotAnswer) {
    // A listener whose accept queue is full drops new connection requests unanswered, as an
    // unreachable server would.
    Listener listener(AF_INET, 0);
    ASSERT_TRUE(listener.ok());
    GK::NETADDR target{};
    ASSERT_TRUE(listener.resolve(&target));

    gktest::SysLogCapture log;
    std::vector<GK::NETHANDLE> clients;
    bool timedOut = false;
    long elapsed = 0;
    // Even with a backlog of 0 the first connects may get in. Their handles stay open in the
    // vector and keep the queue full, until an attempt goes unanswered and times out.
    for (int i = 0; i < 6 && !timedOut; ++i) {
        clients.push_back(GK::sys_tcp_open(anyAddress(GK::NETTYPE_IPV4)));
        Clock::time_point start = Clock::now();
        int result = GK::sys_tcp_connect(clients.back(), target, 300);
        // Copied before the clock is read, so that nothing in between can change errno.
        int error = errno;
        elapsed = millisecondsSince(start);
        timedOut = result == -1 && error == ETIMEDOUT;
    }
    ASSERT_TRUE(timedOut) << "no connect timed out against a full accept queue";
    // The time-out was 300 ms; the lower bound allows some timer tolerance and the upper one a
    // busy machine.
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 1500);
    // 110 is ETIMEDOUT on Linux. Exactly one line is expected, so the attempts that connected must
    // have logged no such failure.
    EXPECT_EQ(log.countContaining("][net]: failed to connect (110 "), 1u) << log.all();
    int flags = fcntl(clients.back().ipv4sock, F_GETFL, 0);
    EXPECT_EQ(flags & O_NONBLOCK, 0) << "the socket is blocking again";
    for (const GK::NETHANDLE& client : clients) {
        GK::sys_tcp_close(client);
    }
}

TEST(NetTcp, RefusedAndMismatchedConnectsFailAtOnce) {
    uint16_t closedPort;
    {
        // The listener is closed at the end of the block, which leaves a port number where nobody
        // listens.
        Listener listener(AF_INET, 1);
        ASSERT_TRUE(listener.ok());
        closedPort = listener.port();
    }
    GK::NETADDR target{};
    ASSERT_EQ(GK::sys_netaddr_resolve(("127.0.0.1:" + std::to_string(closedPort)).c_str(), &target, 1), 0);
    GK::NETHANDLE client = GK::sys_tcp_open(anyAddress(GK::NETTYPE_IPV4));
    ASSERT_EQ(client.type, GK::NETTYPE_IPV4);
    Clock::time_point start = Clock::now();
    // The time-out is five seconds, yet the refusal must come back in under one, so a refused
    // connect does not wait it out.
    EXPECT_EQ(GK::sys_tcp_connect(client, target, 5000), -1);
    EXPECT_EQ(errno, ECONNREFUSED);
    EXPECT_LT(millisecondsSince(start), 1000);
    GK::sys_tcp_close(client);

    GK::NETHANDLE ipv4Only = GK::sys_tcp_open(anyAddress(GK::NETTYPE_IPV4));
    GK::NETADDR ipv6Target{};
    ipv6Target.type = GK::NETTYPE_IPV6;
    // Written by hand as ::1. The handle has only an IPv4 socket, so the target's family finds no
    // descriptor to use.
    ipv6Target.ip[15] = 1;
    ipv6Target.port = closedPort;
    EXPECT_EQ(GK::sys_tcp_connect(ipv4Only, ipv6Target), -1) << "no IPv6 descriptor to connect";
    EXPECT_EQ(GK::sys_tcp_connect(ipv4Only, anyAddress(0)), -1);
    GK::sys_tcp_close(ipv4Only);

    // A handle without descriptors fails to send and receive, but closing it counts as success, so
    // a caller may close whatever an open returned.
    GK::NETHANDLE none{0, -1, -1};
    char byte = 0;
    EXPECT_EQ(GK::sys_tcp_send(none, &byte, 1), -1);
    EXPECT_EQ(GK::sys_tcp_recv(none, &byte, 1), -1);
    EXPECT_EQ(GK::sys_tcp_close(none), 0);
}

TEST(NetTcp, WaitRejectsUnknownModesAndTimesOut) {
    GK::NETHANDLE client = GK::sys_tcp_open(anyAddress(GK::NETTYPE_IPV4));
    ASSERT_EQ(client.type, GK::NETTYPE_IPV4);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(GK::sys_socket_wait(client, 3, 500), -1);
    EXPECT_EQ(GK::sys_socket_wait(client, -1, 500), -1);
    EXPECT_LT(millisecondsSince(start), 100) << "an unknown mode returns without waiting";

    Listener listener(AF_INET, 4);
    ASSERT_TRUE(listener.ok());
    GK::NETADDR target{};
    ASSERT_TRUE(listener.resolve(&target));
    // The listener never accepts or sends, so the socket is connected with nothing to read, which
    // makes the wait run its full time.
    ASSERT_EQ(GK::sys_tcp_connect(client, target), 0);
    start = Clock::now();
    // 1100 ms is one second and 100 ms. Losing either part would end the wait after about 100 or
    // 1000 ms, both under the bound of 1050.
    EXPECT_EQ(GK::sys_socket_wait(client, 0, 1100), 0) << "nothing to read";
    EXPECT_GE(millisecondsSince(start), 1050) << "seconds and milliseconds of the time-out both count";
    EXPECT_EQ(GK::sys_socket_wait(client, 2, 10), 0) << "no exceptional condition";
    GK::sys_tcp_close(client);
}

TEST(NetTcp, BindFailureIsLoggedAndLeavesTheSocketOut) {
    Listener listener(AF_INET, 1);
    ASSERT_TRUE(listener.ok());
    GK::NETADDR taken{};
    ASSERT_TRUE(listener.resolve(&taken));

    gktest::SysLogCapture log;
    // The listener already holds this address and port, so the bind must fail. The handle then
    // comes back with type 0 and no descriptor.
    GK::NETHANDLE handle = GK::sys_tcp_open(taken);
    EXPECT_EQ(handle.type, 0);
    EXPECT_EQ(handle.ipv4sock, -1);
    // On Linux, domain 2 is AF_INET, type 1 is SOCK_STREAM and 98 is EADDRINUSE.
    EXPECT_EQ(log.countContaining("][net]: failed to bind socket with domain 2 and type 1 (98 "), 1u) << log.all();
    EXPECT_EQ(GK::sys_socket_wait(handle, 1, 0), 0) << "a handle without sockets has nothing ready";
    GK::sys_tcp_close(handle);
}

TEST(NetTcp, DescriptorsBeyondTheSelectLimitAreRefused) {
    rlimit limit{};
    // The test needs descriptors numbered past FD_SETSIZE, so it is skipped where the process may
    // not open that many.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur < FD_SETSIZE + 16) {
        GTEST_SKIP() << "the descriptor limit is too low to reach FD_SETSIZE (" << FD_SETSIZE << ")";
    }
    // Fill every descriptor below the limit, so the next socket lands above it.
    std::vector<int> fillers;
    // The system hands out the lowest free descriptor. Once one numbered FD_SETSIZE - 1 has been
    // given out, everything below is taken and the next is at least FD_SETSIZE.
    for (int i = 0; i < FD_SETSIZE + 8; ++i) {
        int fd = open("/dev/null", O_RDONLY);
        ASSERT_GE(fd, 0);
        fillers.push_back(fd);
        if (fd >= FD_SETSIZE - 1) {
            break;
        }
    }

    gktest::SysLogCapture log;
    GK::NETHANDLE handle = GK::sys_tcp_open(anyAddress(GK::NETTYPE_IPV4));
    EXPECT_EQ(handle.type, 0);
    EXPECT_EQ(log.countContaining("beyond the select limit"), 1u) << log.all();

    int high = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(high, FD_SETSIZE);
    // Opening refuses such a descriptor, so a handle is put together by hand to reach the check in
    // the wait itself. An fd_set has no room for a number from FD_SETSIZE up, and setting one is
    // undefined behaviour.
    GK::NETHANDLE forged{GK::NETTYPE_IPV4, high, -1};
    EXPECT_EQ(GK::sys_socket_wait(forged, 0, 0), -1);
    EXPECT_EQ(log.countContaining("cannot wait on socket"), 1u) << log.all();
    close(high);
    // Gives back the descriptors, since later tests in the same process need low-numbered ones for
    // their sockets.
    for (int fd : fillers) {
        close(fd);
    }
}

} // namespace
