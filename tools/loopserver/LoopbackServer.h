#pragma once
// A stand-in for the game's servers on 127.0.0.1, written on plain POSIX sockets so that it shares no
// code with the game's own client: LoopbackServer listens, accepts peers and moves whole frames or raw
// bytes (for scripts that split, delay, corrupt or close), and GameServers answers as the service and
// live servers do. Single-threaded: a caller drives it between its own frames, or the loopserver tool
// runs it in a loop. Everything is closed by the destructors.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace loopserver {

constexpr uint16_t kMagic = 0x8547;

struct Frame {
    uint16_t magic = kMagic;
    uint16_t id = 0;
    uint16_t reserved = 0;
    std::vector<uint8_t> payload;
};

// Builds a payload field by field, little-endian.
class Payload {
public:
    Payload& u16(uint16_t value);
    Payload& i32(int32_t value);
    Payload& f32(float value);
    Payload& text(const std::string& value);
    Payload& raw(const std::vector<uint8_t>& bytes);
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Reads a payload field by field; a read past the end fails and leaves the value alone.
class PayloadReader {
public:
    explicit PayloadReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    bool u16(uint16_t* out);
    bool i32(int32_t* out);
    bool f32(float* out);
    bool text(std::string* out);
    size_t remaining() const { return m_bytes.size() - m_at; }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_at = 0;
};

// The frame's bytes: header (magic, id, reserved, length) and payload; the length field is the
// payload's size cut to 16 bits, so a script can also build frames that lie.
std::vector<uint8_t> encodeFrame(uint16_t id, const std::vector<uint8_t>& payload, uint16_t magic = kMagic,
                                 uint16_t reserved = 0);

class LoopbackServer {
public:
    // Listens on 127.0.0.1 at `port` (0: a free port the system picks).
    explicit LoopbackServer(uint16_t port = 0);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool isListening() const { return m_listener >= 0; }
    uint16_t port() const { return m_port; }
    std::string address() const;
    int listener() const { return m_listener; }

    // Accepts the next peer, waiting at most `timeoutMs`; its index, or -1.
    int acceptPeer(int timeoutMs);
    size_t peerCount() const { return m_peers.size(); }
    bool isOpen(size_t peer) const;
    // Writes all the bytes; false when the peer is gone.
    bool sendRaw(size_t peer, const std::vector<uint8_t>& bytes);
    bool sendFrame(size_t peer, uint16_t id, const std::vector<uint8_t>& payload);
    void closePeer(size_t peer);
    // The next whole frame the peer sent, waiting at most `timeoutMs`; false on time-out or close.
    bool readFrame(size_t peer, Frame* out, int timeoutMs);
    // True when the peer closes its end within `timeoutMs` (what it sends meanwhile is kept).
    bool waitClosed(size_t peer, int timeoutMs);

private:
    struct Peer {
        int socket = -1;
        std::vector<uint8_t> received;
    };
    bool takeFrame(Peer& peer, Frame* out);

    int m_listener = -1;
    uint16_t m_port = 0;
    std::vector<Peer> m_peers;
};

// The most payload bytes a frame the game receives may carry: its 512-byte receive buffer holds the
// 8-byte header and the payload. The game drops the connection on a longer frame.
constexpr size_t kMaxReceivedPayload = 504;
// The longest nickname the arena registers: the most the game's registration dialog takes. Ten of
// them make a leaderboard reply of at most 230 payload bytes.
constexpr size_t kMaxNicknameBytes = 16;

// Empty when a message `id` of `payloadSize` bytes fits one frame the game reads; otherwise why not
// ("a 0x301 message of 602 payload bytes does not fit a frame (at most 504)").
std::string frameFault(uint16_t id, size_t payloadSize);

// Whether the game can read `rewards` as the reward description of a redeem reply: CD text whose root
// holds at least one reward node of a type the game grants ("crystals", "hero", "tower", "unlock_gate",
// "unlock_lvl", "first_recharge"; values written on the root itself are not read), in a reply that
// fits one frame. False with the reason in `why`.
bool isReadableReward(const std::string& rewards, std::string* why);

// The game's servers as the game knows them, for the tool and for played tests: the service server
// tells `date` and redeems each code of `codes` once (status 0 with its reward description; later uses
// kUsedCodeStatus, unknown codes kUnknownCodeStatus; a reward the game cannot read is not sent:
// kUnsendableRewardStatus, and the code stays unused); the live server logs what it hears and, once
// the hero is placed,
// sends the queued spawns and texts. The arena login server (made only with a login port) registers
// nicknames (status 1 for a nickname another device holds, status 2 for an empty one or one longer
// than kMaxNicknameBytes, else 0 and the nickname is the device's) and ranks arena scores: a
// submitted score replaces a lower one of a registered nickname, and the reply carries the
// nickname's rank, its score and the ten best (status 2 for a nickname never registered).
// Nothing longer than a frame the game reads is sent: a message that would be is left out and
// journaled ("not sent: ..."); the tool refuses at start the options that would make one.
class GameServers {
public:
    static constexpr uint16_t kUsedCodeStatus = 201;
    static constexpr uint16_t kUnknownCodeStatus = 7;
    static constexpr uint16_t kUnsendableRewardStatus = 500;
    struct Spawn {
        std::string file;
        int32_t x = 0;
        int32_t y = 0;
    };
    struct ArenaPlayer {
        std::string device;
        int32_t score = 0;
    };

    GameServers(uint16_t servicePort, uint16_t livePort, uint16_t loginPort = 0);
    LoopbackServer& service() { return m_service; }
    LoopbackServer& live() { return m_live; }
    // Null without a login port.
    LoopbackServer* login() { return m_login.get(); }

    std::string date;
    std::map<int32_t, std::string> codes;
    std::vector<Spawn> spawns;
    std::vector<std::string> texts;
    // The arena's players by nickname.
    std::map<std::string, ArenaPlayer> arena;

    // One pass, waiting at most `timeoutMs` for something to happen: accepts, reads and answers.
    void serve(int timeoutMs);
    // What happened, one line each ("date asked", "redeem 12345678 -> 0", "hero at 12,30",
    // "register Rook -> 0", "score Rook 123 -> rank 4", ...).
    const std::vector<std::string>& journal() const { return m_journal; }
    // The ten best as the leaderboard reply lists them: score high to low, then nickname.
    std::vector<std::pair<std::string, int32_t>> ranking() const;

    // The payloads of the messages as they are sent: the date reply (0x300 of the service server),
    // a spawn (0x300 of the live server), a text (0x301) and the leaderboard reply (0x403) with the
    // nickname's rank and score and the first ten of `top` (blank entries after the last).
    static std::vector<uint8_t> datePayload(const std::string& date);
    static std::vector<uint8_t> spawnPayload(const Spawn& spawn);
    static std::vector<uint8_t> textPayload(const std::string& text);
    static std::vector<uint8_t> leaderboardPayload(int32_t rank, int32_t score,
                                                   const std::vector<std::pair<std::string, int32_t>>& top);

private:
    // Sends the message when it fits a frame; otherwise journals why it is not sent. True when sent.
    bool send(LoopbackServer& server, size_t peer, uint16_t id, const std::vector<uint8_t>& payload);
    void answerService(size_t peer, const Frame& frame);
    void answerLive(size_t peer, const Frame& frame);
    void answerLogin(size_t peer, const Frame& frame);

    LoopbackServer m_service;
    LoopbackServer m_live;
    std::unique_ptr<LoopbackServer> m_login;
    std::map<int32_t, bool> m_used;
    std::vector<std::string> m_journal;
};

// Today's date on the local calendar as "%d-%d-%d".
std::string todayText();

} // namespace loopserver
