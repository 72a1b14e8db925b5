// loopserver: started as the game would meet it, it tells its date, redeems each code once, refuses
// unknown ones, sends its spawns and texts to the live client once the hero is placed, and as the arena
// login server registers nicknames and ranks the scores submitted.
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
    const std::string gift = "<begin=Rewards>\n<begin=crystals>\ncnt=50\n<end>\n<end>\n";
    dir.write("gift.cd", gift);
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
        {12345678, Payload().u16(0).text(gift).bytes()},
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

TEST(Loopserver, PlaysTheArenaLoginServer) {
    const std::string login = std::to_string(freePort());
    std::vector<std::string> args = {VEXHOLD_LOOPSERVER,
                                     "--service",
                                     std::to_string(freePort()),
                                     "--live",
                                     std::to_string(freePort()),
                                     "--login",
                                     login,
                                     "--player",
                                     "Ann=90",
                                     "--player",
                                     "Bo=80",
                                     "--seconds",
                                     "20"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t tool = 0;
    ASSERT_EQ(::posix_spawn(&tool, VEXHOLD_LOOPSERVER, nullptr, nullptr, argv.data(), environ), 0);
    const int fd = connectTo(static_cast<uint16_t>(std::stoi(login)));
    ASSERT_GE(fd, 0);

    auto board = [](int32_t rank, int32_t score, const std::vector<std::pair<std::string, int32_t>>& top) {
        Payload reply;
        reply.u16(0).i32(rank).i32(score);
        for (size_t i = 0; i < 10; ++i) {
            reply.text(i < top.size() ? top[i].first : "").i32(i < top.size() ? top[i].second : 0);
        }
        return reply.bytes();
    };
    const struct Case {
        const char* what;
        uint16_t id;
        std::vector<uint8_t> request;
        std::vector<uint8_t> reply;
    } cases[] = {
        {"a new nickname", 0x401, Payload().text("Rook").text("d1").bytes(), Payload().u16(0).i32(0).bytes()},
        {"the same device again", 0x401, Payload().text("Rook").text("d1").bytes(), Payload().u16(0).i32(0).bytes()},
        {"another device's nickname", 0x401, Payload().text("Ann").text("d2").bytes(), Payload().u16(1).bytes()},
        {"a score", 0x403, Payload().text("Rook").u16(85).bytes(),
         board(2, 85, {{"Ann", 90}, {"Rook", 85}, {"Bo", 80}})},
        {"a lower score keeps the best", 0x403, Payload().text("Rook").u16(70).bytes(),
         board(2, 85, {{"Ann", 90}, {"Rook", 85}, {"Bo", 80}})},
        {"a nickname never registered", 0x403, Payload().text("Zed").u16(5).bytes(), Payload().u16(2).bytes()},
    };
    for (const Case& c : cases) {
        loopserver::Frame reply;
        ASSERT_TRUE(exchange(fd, c.id, c.request, &reply)) << c.what;
        EXPECT_EQ(reply.id, c.id) << c.what;
        EXPECT_EQ(reply.payload, c.reply) << c.what;
    }
    ::close(fd);
    ::kill(tool, SIGTERM);
    int status = 0;
    EXPECT_EQ(::waitpid(tool, &status, 0), tool);
}

TEST(Loopserver, SendsOnlyRewardsTheGameCanReadAndKeepsTheCodeOfOneItCannot) {
    // 500 bytes of description make the largest reply payload a frame holds (504 with its two counts).
    const std::string crystals = "<begin=R>\n<begin=crystals>\ncnt=5\n<end>\n<end>\n";
    const struct Case {
        const char* what;
        std::string rewards;
        bool readable;
    } cases[] = {
        {"a crystals node", "<begin=Rewards>\n<begin=crystals>\ncnt=5\n<end>\n<end>\n", true},
        {"comments and blanks", "; gift\n<begin=R>\n  <begin=hero> ; the first\n  id_1=2\n  <end>\n<end>", true},
        {"the value on the root", "<begin=Root>\nreward_crystals=50\n<end>\n", false},
        {"a node the game does not know", "<begin=R>\n<begin=gold>\ncnt=5\n<end>\n<end>\n", false},
        {"a reward nested too deep", "<begin=R>\n<begin=x>\n<begin=crystals>\ncnt=5\n<end>\n<end>\n<end>\n", false},
        {"an unclosed tree", "<begin=R>\n<begin=crystals>\ncnt=5\n<end>\n", false},
        {"two roots", "<begin=R>\n<begin=crystals>\n<end>\n<end>\n<begin=R>\n<end>\n", false},
        {"500 bytes: fits", crystals + std::string(500 - crystals.size(), ';'), true},
        {"501 bytes: one too many", crystals + std::string(501 - crystals.size(), ';'), false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(loopserver::isReadableReward(c.rewards, &why), c.readable) << c.what << ": " << why;
        EXPECT_EQ(why.empty(), c.readable) << c.what;
    }

    // Played: the server refuses to send what the game would drop, and the code stays unused.
    loopserver::GameServers servers(0, 0);
    servers.codes[1] = crystals + std::string(600, ';');
    const int fd = connectTo(servers.service().port());
    ASSERT_GE(fd, 0);
    loopserver::Frame reply;
    for (int round = 0; round < 2; ++round) {
        const std::vector<uint8_t> frame = loopserver::encodeFrame(0x200, Payload().i32(1).bytes());
        ASSERT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
        for (int i = 0; i < 100 && servers.journal().size() <= static_cast<size_t>(round); ++i) {
            servers.serve(10);
        }
        std::vector<uint8_t> header(8);
        ASSERT_EQ(::recv(fd, header.data(), 8, MSG_WAITALL), 8);
        std::vector<uint8_t> payload(header[6]);
        ASSERT_EQ(::recv(fd, payload.data(), payload.size(), MSG_WAITALL), static_cast<ssize_t>(payload.size()));
        EXPECT_EQ(payload, Payload().u16(loopserver::GameServers::kUnsendableRewardStatus).bytes())
            << "round " << round << ": refused again, not used";
    }
    ::close(fd);
    ASSERT_EQ(servers.journal().size(), 2u);
    EXPECT_NE(servers.journal()[0].find("redeem 1 -> 500 (a reply of 649 payload bytes"), std::string::npos)
        << servers.journal()[0];
}

TEST(Loopserver, RefusesAMissingPortOrRewardFile) {
    testsupport::TempDir dir;
    const std::string rootValue = dir.path() + "root_value.cd";
    dir.write("root_value.cd", "<begin=Root>\nreward_crystals=50\n<end>\n");
    const std::vector<std::vector<std::string>> cases = {
        {"--service", "1"},
        {"--service", "0", "--live", "2"},
        {"--service", "7001", "--live", "7002", "--code", "1=/no/such/file"},
        {"--service", "7001", "--live", "7002", "--code", "1=" + rootValue},
        {"--service", "7001", "--live", "7002", "--spawn", "farmer/a.gk"},
        {"--service", "7001", "--live", "7002", "--login", "0"},
        {"--service", "7001", "--live", "7002", "--player", "=5"},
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
