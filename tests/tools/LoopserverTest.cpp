// loopserver: started as the game would meet it, it tells its date, redeems each code once, refuses
// unknown ones, and sends its spawns and texts to the live client once the hero is placed.
#include "TestSupport.h"
#include "loopserver/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using loopserver::Payload;
using loopserver::PayloadReader;

// A port that was free a moment ago.
uint16_t freePort() {
    loopserver::LoopbackServer probe;
    return probe.port();
}

// A client socket connected to 127.0.0.1:port, retried for up to 5 s while the tool starts; -1.
int connectTo(uint16_t port) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            return fd;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// Sends one frame and reads the one reply frame (id and payload); false on a close or a short read.
bool exchange(int fd, uint16_t id, const std::vector<uint8_t>& payload, loopserver::Frame* reply) {
    const std::vector<uint8_t> frame = loopserver::encodeFrame(id, payload);
    if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) {
        return false;
    }
    std::vector<uint8_t> header(8);
    if (::recv(fd, header.data(), 8, MSG_WAITALL) != 8) {
        return false;
    }
    PayloadReader fields(header);
    uint16_t length = 0;
    fields.u16(&reply->magic);
    fields.u16(&reply->id);
    fields.u16(&reply->reserved);
    fields.u16(&length);
    reply->payload.assign(length, 0);
    return length == 0 || ::recv(fd, reply->payload.data(), length, MSG_WAITALL) == length;
}

TEST(Loopserver, PlaysTheServiceAndLiveServers) {
    testsupport::TempDir dir;
    dir.write("gift.cd", "<begin=Root>\nreward_crystals=50\n<end>\n");
    const std::string service = std::to_string(freePort());
    const std::string live = std::to_string(freePort());
    const std::string code = "12345678=" + dir.path() + "gift.cd";
    std::vector<std::string> args = {VEXHOLD_LOOPSERVER, "--service", service,  "--live",    live,
                                     "--date",           "2014-3-4",  "--code", code,        "--spawn",
                                     "farmer/a.gk,5,-6", "--text",    "Wave",   "--seconds", "20"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t tool = 0;
    ASSERT_EQ(::posix_spawn(&tool, VEXHOLD_LOOPSERVER, nullptr, nullptr, argv.data(), environ), 0);

    const int serviceFd = connectTo(static_cast<uint16_t>(std::stoi(service)));
    ASSERT_GE(serviceFd, 0);
    loopserver::Frame reply;
    ASSERT_TRUE(exchange(serviceFd, 0x300, {}, &reply));
    EXPECT_EQ(reply.magic, loopserver::kMagic);
    EXPECT_EQ(reply.id, 0x300);
    EXPECT_EQ(reply.payload, Payload().text("2014-3-4").bytes());

    const struct Case {
        int32_t code;
        std::vector<uint8_t> reply;
    } cases[] = {
        {12345678, Payload().u16(0).text("<begin=Root>\nreward_crystals=50\n<end>\n").bytes()},
        {12345678, Payload().u16(201).bytes()},
        {11111111, Payload().u16(7).bytes()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(exchange(serviceFd, 0x200, Payload().i32(c.code).bytes(), &reply)) << c.code;
        EXPECT_EQ(reply.id, 0x200);
        EXPECT_EQ(reply.payload, c.reply) << c.code;
    }
    ::close(serviceFd);

    const int liveFd = connectTo(static_cast<uint16_t>(std::stoi(live)));
    ASSERT_GE(liveFd, 0);
    ASSERT_TRUE(exchange(liveFd, 0x603, {}, &reply));
    EXPECT_EQ(reply.id, 0x300);
    EXPECT_EQ(reply.payload, Payload().text("farmer/a.gk").i32(5).i32(-6).bytes());
    std::vector<uint8_t> header(8);
    ASSERT_EQ(::recv(liveFd, header.data(), 8, MSG_WAITALL), 8);
    EXPECT_EQ(header[2], 0x01);
    EXPECT_EQ(header[3], 0x03) << "then the text, 0x301";
    ::close(liveFd);

    ::kill(tool, SIGTERM);
    int status = 0;
    EXPECT_EQ(::waitpid(tool, &status, 0), tool);
}

TEST(Loopserver, RefusesAMissingPortOrRewardFile) {
    const std::vector<std::vector<std::string>> cases = {
        {"--service", "1"},
        {"--service", "0", "--live", "2"},
        {"--service", "7001", "--live", "7002", "--code", "1=/no/such/file"},
        {"--service", "7001", "--live", "7002", "--spawn", "farmer/a.gk"},
    };
    for (const std::vector<std::string>& c : cases) {
        std::vector<std::string> args = {VEXHOLD_LOOPSERVER};
        args.insert(args.end(), c.begin(), c.end());
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        pid_t tool = 0;
        ASSERT_EQ(::posix_spawn(&tool, VEXHOLD_LOOPSERVER, nullptr, nullptr, argv.data(), environ), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(tool, &status, 0), tool);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << testing::PrintToString(c);
    }
}

} // namespace
