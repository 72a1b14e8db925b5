// loopserver: started as the game would meet it, it tells its date, redeems each code once, refuses
// unknown ones, sends its spawns and texts to the live client once the hero is placed, and as the arena
// login server registers nicknames and ranks the scores submitted. No frame it sends is longer than the
// 512 bytes the game reads: long nicknames are refused at registration, options that would not fit are
// refused at start.
#include "TestSupport.h"
#include "loopserver/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this variable. It is handed to posix_spawn so that the
// tool runs with the test's own environment.
extern char** environ;

namespace {

using loopserver::Payload;
using loopserver::PayloadReader;

// A port that was free a moment ago.
uint16_t freePort() {
    // The probe lives only until the return, so that the tool can take over the port whose number
    // is passed on.
    loopserver::LoopbackServer probe;
    return probe.port();
}

// A client socket connected to 127.0.0.1:port, retried for up to 5 s while the tool starts; -1.
int connectTo(uint16_t port) {
    // A steady clock keeps the 5 s limit right even when the system time is changed meanwhile.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        // Every attempt takes a new socket, because the state of a socket after a failed connect
        // is unspecified.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Address and port go into the structure in network byte order, hence the conversions.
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
    // MSG_NOSIGNAL turns a connection closed by the peer into a failed send; otherwise SIGPIPE
    // would end the whole test program.
    if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) {
        return false;
    }
    std::vector<uint8_t> header(8);
    // MSG_WAITALL makes the read wait for all 8 header bytes, which TCP may deliver in pieces.
    if (::recv(fd, header.data(), 8, MSG_WAITALL) != 8) {
        return false;
    }
    // The header is four 16-bit fields in a fixed order: magic, id, reserved, payload length. The
    // reads must keep this order, as each one advances the reader.
    PayloadReader fields(header);
    uint16_t length = 0;
    fields.u16(&reply->magic);
    fields.u16(&reply->id);
    fields.u16(&reply->reserved);
    fields.u16(&length);
    reply->payload.assign(length, 0);
    // An empty payload ends here without a read, since no further bytes will come for this frame.
    return length == 0 || ::recv(fd, reply->payload.data(), length, MSG_WAITALL) == length;
}

// Runs the real tool as a child process and talks to its service port and then its live port, as a
// client would. The 20 seconds limit its life if an assertion leaves the test before the kill at
// the end.
TEST(Loopserver, PlaysTheServiceAndLiveServers) {
    testsupport::TempDir dir;
    const std::string gift = "<begin=Rewards>\n<begin=crystals>\ncnt=50\n<end>\n<end>\n";
    dir.write("gift.cd", gift);
    const std::string service = std::to_string(freePort());
    const std::string live = std::to_string(freePort());
    // The option has the form CODE=FILE, and the file's text is what the first redemption returns.
    const std::string code = "12345678=" + dir.path() + "gift.cd";
    std::vector<std::string> args = {VEXHOLD_LOOPSERVER, "--service", service,  "--live",    live,
                                     "--date",           "2014-3-4",  "--code", code,        "--spawn",
                                     "farmer/a.gk,5,-6", "--text",    "Wave",   "--seconds", "20"};
    // The pointers refer to the strings in args, so args must not be changed or destroyed until
    // the tool has been spawned.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    // The argument array must end in a null pointer, as posix_spawn is given no count.
    argv.push_back(nullptr);
    pid_t tool = 0;
    ASSERT_EQ(::posix_spawn(&tool, VEXHOLD_LOOPSERVER, nullptr, nullptr, argv.data(), environ), 0);

    // The tool may not be listening yet; connectTo retries until it is.
    const int serviceFd = connectTo(static_cast<uint16_t>(std::stoi(service)));
    ASSERT_GE(serviceFd, 0);
    loopserver::Frame reply;
    ASSERT_TRUE(exchange(serviceFd, 0x300, {}, &reply));
    EXPECT_EQ(reply.magic, loopserver::kMagic);
    EXPECT_EQ(reply.id, 0x300);
    EXPECT_EQ(reply.payload, Payload().text("2014-3-4").bytes());

    // The order of the rows matters, as they run against one server: the first use of the code
    // brings status 0 and the gift, the second brings 201, and a code it was never given brings 7.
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
    // The message 0x603 tells the server that the hero is placed. The answer has a different id,
    // 0x300, because it is the spawn and not a reply to the request.
    ASSERT_TRUE(exchange(liveFd, 0x603, {}, &reply));
    EXPECT_EQ(reply.id, 0x300);
    EXPECT_EQ(reply.payload, Payload().text("farmer/a.gk").i32(5).i32(-6).bytes());
    // The text follows in a second frame without another request, so only its header is read here.
    std::vector<uint8_t> header(8);
    ASSERT_EQ(::recv(liveFd, header.data(), 8, MSG_WAITALL), 8);
    // The id takes bytes 2 and 3 with the low byte first: 0x0301 arrives as 01 03.
    EXPECT_EQ(header[2], 0x01);
    EXPECT_EQ(header[3], 0x03) << "then the text, 0x301";
    ::close(liveFd);

    ::kill(tool, SIGTERM);
    // The wait collects the ended child, so that no zombie process is left. The status is not
    // checked, as the signal may be what ended the tool.
    int status = 0;
    EXPECT_EQ(::waitpid(tool, &status, 0), tool);
}

// Starts the tool with two known players and plays a session of registrations and scores over one
// connection.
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

    // Builds the expected board payload: status 0, the player's rank and best score, then always
    // ten entries of name and score. Places beyond the known players hold an empty name and 0.
    auto board = [](int32_t rank, int32_t score, const std::vector<std::pair<std::string, int32_t>>& top) {
        Payload reply;
        reply.u16(0).i32(rank).i32(score);
        for (size_t i = 0; i < 10; ++i) {
            reply.text(i < top.size() ? top[i].first : "").i32(i < top.size() ? top[i].second : 0);
        }
        return reply.bytes();
    };
    // The rows build on each other. Rook must be registered before scoring; 85 then lies between
    // Ann's 90 and Bo's 80, giving rank 2. The later 70 leaves the 85 in place, so the same board
    // is expected again.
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

// First puts reward texts to the check function directly, then shows with a server in this process
// that a refused reward does not use up its code.
TEST(Loopserver, SendsOnlyRewardsTheGameCanReadAndKeepsTheCodeOfOneItCannot) {
    // 500 bytes of description make the largest reply payload a frame holds (504 with its two counts).
    const std::string crystals = "<begin=R>\n<begin=crystals>\ncnt=5\n<end>\n<end>\n";
    // The last two rows pad a valid reward with semicolons, which count as a comment, to exactly
    // 500 and 501 bytes, so that only the size decides.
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
        // A reason must be given exactly when the text is refused.
        EXPECT_EQ(why.empty(), c.readable) << c.what;
    }

    // Played: the server refuses to send what the game would drop, and the code stays unused.
    loopserver::GameServers servers(0, 0);
    // The crystals text has 45 bytes, so the reward has 645. With 2 bytes of status and 2 of text
    // length the reply would be 649 bytes, the number looked for in the journal.
    servers.codes[1] = crystals + std::string(600, ';');
    const int fd = connectTo(servers.service().port());
    ASSERT_GE(fd, 0);
    loopserver::Frame reply;
    // The second round sends the same code again. Had the first refusal used it up, the status
    // would differ.
    for (int round = 0; round < 2; ++round) {
        const std::vector<uint8_t> frame = loopserver::encodeFrame(0x200, Payload().i32(1).bytes());
        ASSERT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
        // Serves until this round's journal line appears: round 0 waits for one line, round 1 for
        // two. The limit of 100 calls keeps a silent server from hanging the test.
        for (int i = 0; i < 100 && servers.journal().size() <= static_cast<size_t>(round); ++i) {
            servers.serve(10);
        }
        std::vector<uint8_t> header(8);
        ASSERT_EQ(::recv(fd, header.data(), 8, MSG_WAITALL), 8);
        // Byte 6 is the low byte of the payload length, which is enough for the 2-byte status
        // expected here.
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

// Covers, in this order, a missing live port, a zero service port, a reward file that does not
// exist, one whose value sits on the root, a spawn without coordinates, a zero login port and a
// player with an empty name.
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
        // A successful spawn only means that the process was created; the refusal shows in its
        // exit code.
        ASSERT_EQ(::posix_spawn(&tool, VEXHOLD_LOOPSERVER, nullptr, nullptr, argv.data(), environ), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(tool, &status, 0), tool);
        // The tool must end by itself with a code other than zero. Death by a signal does not
        // count as a refusal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << testing::PrintToString(c);
    }
}

// The tool started with `args` (and "--seconds 20"), its errors written to a file; killed and waited
// for at the end.
class ToolRun {
public:
    explicit ToolRun(std::vector<std::string> args) : m_errors(m_dir.path() + "errors.txt") {
        // The program's own name has to come first in the argument list, before the options.
        args.insert(args.begin(), VEXHOLD_LOOPSERVER);
        args.insert(args.end(), {"--seconds", "20"});
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Opens the file as descriptor 2 in the child only, so the tool's error output lands there
        // while the test keeps its own.
        posix_spawn_file_actions_addopen(&actions, 2, m_errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // posix_spawn returns an error number instead of setting a negative result, so anything
        // but 0 is a failure. The pid is then reset to 0, which started and the destructor read as
        // no process.
        if (::posix_spawn(&m_pid, VEXHOLD_LOOPSERVER, &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ToolRun() {
        // Once exitCode has collected the child its pid may belong to another process, so it must
        // not be signalled again.
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    // A copy would hold the same pid, and two destructors would signal and wait for one child.
    ToolRun(const ToolRun&) = delete;
    ToolRun& operator=(const ToolRun&) = delete;

    bool started() const { return m_pid > 0; }
    // The exit code when the tool ends within 5 s, else -1 (it runs).
    int exitCode() {
        // 250 rounds of 20 ms make the 5 s. A call after the exit was seen skips the loop and
        // returns the stored code.
        for (int i = 0; i < 250 && !m_exited; ++i) {
            int status = 0;
            // With WNOHANG the call returns 0 at once while the child still runs, and its pid once
            // it has ended.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                // A tool ended by a signal has no exit code; 128 stands for it, so it matches
                // neither success nor the expected 1.
                m_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return m_exited ? m_code : -1;
    }
    // Reads the file anew on each call. The text is sure to be complete only after exitCode has
    // seen the tool end.
    std::string errors() const { return testsupport::readFile(m_errors); }

private:
    // Must stay declared before m_errors: members are initialised in this order, and the
    // constructor builds the path from this directory.
    testsupport::TempDir m_dir;
    std::string m_errors;
    pid_t m_pid = 0;
    // True once the child has been collected; m_code has a meaning only from then on.
    bool m_exited = false;
    int m_code = 0;
};

// Reads whole frames from `fd` as they come, each measured from its header: the length of every frame
// in bytes (header and payload). `count` frames, or fewer when none comes for `waitMs`.
std::vector<size_t> frameLengths(int fd, size_t count, std::vector<loopserver::Frame>* frames = nullptr,
                                 int waitMs = 1000) {
    // Splits the wait into seconds and microseconds: 1000 ms becomes 1 and 0, 200 ms becomes 0 and
    // 200000.
    timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    std::vector<size_t> lengths;
    while (lengths.size() < count) {
        std::vector<uint8_t> header(8);
        // A timeout, a closed connection and a cut-off header all end the collection here. The
        // caller notices by the number of lengths returned.
        if (::recv(fd, header.data(), 8, MSG_WAITALL) != 8) {
            break;
        }
        loopserver::Frame frame;
        uint16_t length = 0;
        PayloadReader fields(header);
        fields.u16(&frame.magic);
        fields.u16(&frame.id);
        fields.u16(&frame.reserved);
        fields.u16(&length);
        frame.payload.assign(length, 0);
        // The read is skipped for an empty payload. A frame whose payload stays incomplete is not
        // counted.
        if (length > 0 && ::recv(fd, frame.payload.data(), length, MSG_WAITALL) != length) {
            break;
        }
        // The length is the whole frame on the wire, so a payload of 504 bytes counts as 512.
        lengths.push_back(8u + length);
        if (frames != nullptr) {
            frames->push_back(frame);
        }
    }
    return lengths;
}

// Only sends, unlike exchange, for requests that may bring no frame or several.
bool sendFrame(int fd, uint16_t id, const std::vector<uint8_t>& payload) {
    const std::vector<uint8_t> frame = loopserver::encodeFrame(id, payload);
    return ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
}

// `count` nicknames of `bytes` bytes each: "aaa...", "bbb...", ...
std::vector<std::string> names(size_t count, size_t bytes) {
    std::vector<std::string> result;
    for (size_t i = 0; i < count; ++i) {
        // Each name repeats its own letter, which keeps the names distinct for up to 26 of them.
        result.push_back(std::string(bytes, static_cast<char>('a' + i)));
    }
    return result;
}

// Options for ten players named by the letters a to j. In ASCII their scores run from 100 + 97 =
// 197 to 206, so no two are equal.
std::vector<std::string> tenPlayers(size_t nameBytes) {
    std::vector<std::string> options;
    for (char c = 'a'; c < 'a' + 10; ++c) {
        options.push_back("--player");
        options.push_back(std::string(nameBytes, c) + "=" + std::to_string(100 + c));
    }
    return options;
}

// Each row starts its own tool. A row with a refusal expects exit code 1 and the message; the
// others visit all three ports and collect the length of each frame received.
TEST(Loopserver, AnOptionWhoseMessageWouldNotFitAFrameIsRefusedAtStartAndEveryFrameSentFits) {
    // A text or date costs 2 length bytes, so 502 bytes fill the 504 of payload, and 8 of header
    // make 512. A spawn adds two 4-byte coordinates, so its file may have 494. The board has 10
    // bytes of status, rank and score, then ten entries of 2 + 16 + 4, which makes 238 with the
    // header.
    const struct Case {
        const char* what;
        std::vector<std::string> options;
        // What the refusal says; empty when the tool runs.
        const char* refusal;
        // For a run: the longest frame it sends when asked the date, told the hero is placed and sent
        // a score of the first --player.
        size_t longest;
    } cases[] = {
        {"a --text of 600 bytes",
         {"--text", std::string(600, 't')},
         "--text of 600 bytes: a 0x301 message of 602 payload bytes does not fit a frame (at most 504)",
         0},
        {"a --text of 503 bytes", {"--text", std::string(503, 't')}, "a 0x301 message of 505 payload bytes", 0},
        {"a --spawn of a 615-byte file",
         {"--spawn", std::string(615, 'f') + ",1,2"},
         "--spawn FILE of 615 bytes: a 0x300 message of 625 payload bytes",
         0},
        {"a --date of 616 bytes",
         {"--date", std::string(616, '2')},
         "--date of 616 bytes: a 0x300 message of 618 payload bytes",
         0},
        {"ten --player names of 60 bytes", tenPlayers(60), "NAME of 1 to 16 bytes", 0},
        {"a --player name of 17 bytes", {"--player", std::string(17, 'n') + "=5"}, "not 17", 0},
        {"a --player score above the game's", {"--player", "Ann=65536"}, "SCORE is a number 0..65535", 0},
        {"a --player score that is no number", {"--player", "Ann=9x"}, "SCORE is a number 0..65535", 0},
        {"a --player without a score", {"--player", "Ann"}, "NAME=SCORE", 0},
        // What fits runs, and its longest frames are 512 bytes.
        {"a --text of 502 bytes", {"--text", std::string(502, 't'), "--player", "Ann=1"}, "", 512},
        {"a --spawn of a 494-byte file", {"--spawn", std::string(494, 'f') + ",1,2", "--player", "Ann=1"}, "", 512},
        {"a --date of 502 bytes", {"--date", std::string(502, '2'), "--player", "Ann=1"}, "", 512},
        {"ten --player names of 16 bytes", tenPlayers(16), "", 8 + 10 + 10 * (2 + 16 + 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t service = freePort();
        const uint16_t live = freePort();
        const uint16_t login = freePort();
        std::vector<std::string> options = {"--service", std::to_string(service), "--live", std::to_string(live),
                                            "--login",   std::to_string(login)};
        // The ports come first, so that a refusal can only be due to the option under test.
        options.insert(options.end(), c.options.begin(), c.options.end());
        ToolRun tool(options);
        ASSERT_TRUE(tool.started());
        if (*c.refusal != '\0') {
            // exitCode waits for the end of the tool, so it has to come before the errors are
            // read.
            EXPECT_EQ(tool.exitCode(), 1);
            EXPECT_NE(tool.errors().find(c.refusal), std::string::npos) << tool.errors();
            continue;
        }
        std::vector<size_t> lengths;
        const int serviceFd = connectTo(service);
        ASSERT_GE(serviceFd, 0);
        ASSERT_TRUE(sendFrame(serviceFd, 0x300, {}));
        const std::vector<size_t> dateFrames = frameLengths(serviceFd, 1);
        EXPECT_EQ(dateFrames.size(), 1u) << "the date";
        lengths.insert(lengths.end(), dateFrames.begin(), dateFrames.end());
        ::close(serviceFd);

        const int liveFd = connectTo(live);
        ASSERT_GE(liveFd, 0);
        ASSERT_TRUE(sendFrame(liveFd, 0x603, {}));
        // One frame for each spawn and text.
        const size_t messages = static_cast<size_t>(std::count_if(
            c.options.begin(), c.options.end(), [](const std::string& o) { return o == "--text" || o == "--spawn"; }));
        // Asks for as many frames as the tool was given spawns and texts. With none, the list
        // stays empty and nothing is waited for.
        const std::vector<size_t> liveFrames = frameLengths(liveFd, messages);
        EXPECT_EQ(liveFrames.size(), messages);
        lengths.insert(lengths.end(), liveFrames.begin(), liveFrames.end());
        ::close(liveFd);

        // A --player has no device: registering its name from one makes it that device's, and its
        // score brings the board.
        const int loginFd = connectTo(login);
        ASSERT_GE(loginFd, 0);
        // Takes the value that follows the first --player. Every row without a refusal must
        // therefore contain one, or this would index past the end of the options.
        const std::string first =
            c.options[std::find(c.options.begin(), c.options.end(), "--player") - c.options.begin() + 1];
        // Keeps the part before the equals sign: "Ann=1" gives "Ann".
        const std::string name = first.substr(0, first.find('='));
        std::vector<loopserver::Frame> board;
        // The score is sent without a registration, as the name is already known from the option.
        ASSERT_TRUE(sendFrame(loginFd, 0x403, Payload().text(name).u16(7).bytes()));
        const std::vector<size_t> boardFrames = frameLengths(loginFd, 1, &board);
        ASSERT_EQ(boardFrames.size(), 1u) << "the board";
        // The first payload byte is the low byte of the status. A payload too short to hold a
        // board yields 0xFF and fails the comparison.
        EXPECT_EQ(board[0].payload.size() > 2 ? board[0].payload[0] : 0xFF, 0) << "status 0";
        lengths.insert(lengths.end(), boardFrames.begin(), boardFrames.end());
        ::close(loginFd);

        for (size_t length : lengths) {
            EXPECT_LE(length, 512u);
        }
        // The exact maximum is compared, so a tool that cuts its messages short fails as well as
        // one that exceeds the limit.
        EXPECT_EQ(*std::max_element(lengths.begin(), lengths.end()), c.longest) << testing::PrintToString(lengths);
    }
}

// Registers every nickname of a row first and then sends a score for each, so the boards are built
// with all accepted names present.
TEST(Loopserver, ANicknameLongerThanTheGamesIsRefusedAtRegistrationAndEveryBoardFits) {
    // An empty board entry takes 6 bytes, 2 of length and 4 of score. One name of 16 bytes thus
    // gives a frame of 8 + 10 + 60 + 16 = 94 bytes, ten give 238. The limit counts bytes, not
    // characters: six characters of three bytes are 18 bytes and are refused.
    const struct Case {
        const char* what;
        std::vector<std::string> nicknames;
        uint16_t registered; // the status of each registration
        size_t longestBoard; // the longest 0x403 frame, 0 when no board is sent
    } cases[] = {
        {"ten nicknames of 50 bytes", names(10, 50), 2, 0},
        {"one nickname of 500 bytes", {std::string(500, 'n')}, 2, 0},
        {"a nickname of 17 bytes", {std::string(17, 'n')}, 2, 0},
        {"a nickname of 16 bytes", {std::string(16, 'n')}, 0, 8 + 10 + 10 * 6 + 16},
        {"six characters of three bytes",
         {"\xe9\x9b\xb7\xe9\x9b\xb7\xe9\x9b\xb7\xe9\x9b\xb7\xe9\x9b\xb7\xe9\x9b\xb7"},
         2,
         0},
        {"ten nicknames of 16 bytes", names(10, 16), 0, 8 + 10 + 10 * (6 + 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t login = freePort();
        ToolRun tool({"--service", std::to_string(freePort()), "--live", std::to_string(freePort()), "--login",
                      std::to_string(login)});
        const int fd = connectTo(login);
        ASSERT_GE(fd, 0);
        std::vector<size_t> lengths;
        size_t longestBoard = 0;
        for (size_t i = 0; i < c.nicknames.size(); ++i) {
            const std::string& nickname = c.nicknames[i];
            std::vector<loopserver::Frame> replies;
            // Each nickname gets a device of its own, so a refusal cannot come from two names
            // sharing one.
            ASSERT_TRUE(sendFrame(fd, 0x401, Payload().text(nickname).text("device" + std::to_string(i)).bytes()));
            ASSERT_EQ(frameLengths(fd, 1, &replies).size(), 1u) << "registering " << i;
            EXPECT_EQ(replies[0].payload.size() >= 2 ? replies[0].payload[0] : 0xFF, c.registered) << i;
            lengths.push_back(8 + replies[0].payload.size());
        }
        for (const std::string& nickname : c.nicknames) {
            std::vector<loopserver::Frame> replies;
            ASSERT_TRUE(sendFrame(fd, 0x403, Payload().text(nickname).u16(40).bytes()));
            ASSERT_EQ(frameLengths(fd, 1, &replies).size(), 1u) << "a score";
            // The same expected value serves both steps: a nickname refused with 2 stays unknown,
            // and a score for an unknown name is answered with 2 too.
            EXPECT_EQ(replies[0].payload.size() >= 2 ? replies[0].payload[0] : 0xFF, c.registered)
                << "a nickname never registered has no rank";
            lengths.push_back(8 + replies[0].payload.size());
            // Only a reply with status 0 carries a board; the short refusals must not enter this
            // maximum.
            if (replies[0].payload[0] == 0) {
                longestBoard = std::max(longestBoard, 8 + replies[0].payload.size());
            }
        }
        ::close(fd);
        for (size_t length : lengths) {
            EXPECT_LE(length, 512u);
        }
        // Stays 0 when no score was accepted, which is what the rows of refused names expect.
        EXPECT_EQ(longestBoard, c.longestBoard);
    }
}

// A caller that fills in the servers' fields itself (a test) still gets no frame longer than the game
// reads: the message is left out and journaled.
TEST(Loopserver, AMessageThatWouldNotFitAFrameIsLeftOutAndJournaled) {
    // The servers live in this process and the fields are set directly, which goes round the
    // checks the tool makes on its options.
    loopserver::GameServers servers(0, 0, freePort());
    // 503 bytes and their 2 length bytes make a payload of 505, one more than a frame holds.
    servers.date = std::string(503, '2');
    // The short text fits and must still arrive; only the long one is left out.
    servers.texts = {"Wave", std::string(503, 't')};
    // 495 bytes of name, 2 of length and 8 of coordinates also come to 505, so this spawn is
    // dropped.
    servers.spawns = {{std::string(495, 'f'), 1, 2}};
    // This player and the nine below fill all ten places with names of 60 bytes. The board then
    // needs 10 + 10 * (2 + 60 + 4) = 670 payload bytes.
    servers.arena[std::string(60, 'n')] = loopserver::GameServers::ArenaPlayer{"d1", 5};
    for (char c = 'a'; c < 'a' + 9; ++c) {
        servers.arena[std::string(60, c)] = loopserver::GameServers::ArenaPlayer{"", 1};
    }
    // The frames field is the number that should arrive. The live row expects 1, the text "Wave",
    // although a spawn and two texts are set.
    const struct Case {
        const char* what;
        uint16_t port;
        uint16_t id;
        std::vector<uint8_t> request;
        size_t frames;
        const char* journaled;
    } cases[] = {
        {"the date", servers.service().port(), 0x300, {}, 0, "not sent: a 0x300 message of 505 payload bytes"},
        {"the spawn and the texts",
         servers.live().port(),
         0x603,
         {},
         1,
         "not sent: a 0x301 message of 505 payload bytes"},
        {"the board", servers.login()->port(), 0x403, Payload().text(std::string(60, 'n')).u16(9).bytes(), 0,
         "not sent: a 0x403 message of 670 payload bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = connectTo(c.port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(sendFrame(fd, c.id, c.request));
        // Taking the count after the send is early enough, because the servers handle nothing
        // until serve is called below.
        const size_t journaled = servers.journal().size();
        // Stops at the first call that adds a journal line, or after 100 calls if none does.
        for (int i = 0; i < 100 && servers.journal().size() == journaled; ++i) {
            servers.serve(10);
        }
        std::vector<loopserver::Frame> frames;
        // Everything was sent before this read.
        const std::vector<size_t> lengths = frameLengths(fd, 10, &frames, 200);
        ::close(fd);
        // Up to ten frames were asked for, more than any row expects, so a message sent by mistake
        // would show up in this count.
        EXPECT_EQ(lengths.size(), c.frames);
        for (size_t length : lengths) {
            EXPECT_LE(length, 512u);
        }
        // The journal also keeps the lines of earlier rows. The ids in the expected messages,
        // 0x300, 0x301 and 0x403, tell the rows apart.
        std::string journal;
        for (const std::string& line : servers.journal()) {
            journal += line + "\n";
        }
        EXPECT_NE(journal.find(c.journaled), std::string::npos) << journal;
    }
}

} // namespace
