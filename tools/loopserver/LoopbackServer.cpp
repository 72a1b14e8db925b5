/*
 * Speaks a small framed protocol over loopback TCP and scripts the answers to it. Payload and
 * PayloadReader turn fields into little-endian bytes and back, encodeFrame and takeFrame add and
 * strip the 8-byte header, and LoopbackServer moves those bytes over its sockets, keeping each
 * peer's unparsed input in a buffer. GameServers::serve drives it all: it accepts, drains the
 * frames of each open peer and hands them to the answer method of the server they came in on.
 * Those methods share the codes, the arena and the journal, and reply through GameServers::send,
 * which holds back a payload over the frame limit.
 */
#include "loopserver/LoopbackServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace loopserver {

namespace {

// Four u16 fields: magic at offset 0, id at 2, reserved at 4, payload length at 6. encodeFrame
// writes them in this order and takeFrame reads them at these offsets, so the three must change
// together.
constexpr size_t kHeaderSize = 8;

// Low byte first whatever the host's byte order: 0x47 0x85 gives 0x8547. The caller makes sure
// that two bytes are there.
uint16_t u16At(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative time-out as "wait for ever". A deadline already past
// therefore still gets one check that does not block.
int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `fd` to be readable until the deadline; true when it is.
bool waitReadable(int fd, Clock::time_point deadline) {
    // A signal may interrupt poll; the loop then waits again for what is left until the deadline,
    // not for the full time. A hang-up or socket error also counts as readable, so the recv that
    // follows gets to report the close.
    for (;;) {
        pollfd watch{fd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, msLeft(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0;
    }
}

} // namespace

Payload& Payload::u16(uint16_t value) {
    m_bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    m_bytes.push_back(static_cast<uint8_t>(value >> 8));
    return *this;
}

// Shifts the unsigned bits, low byte first: -2 becomes FE FF FF FF.
Payload& Payload::i32(int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        m_bytes.push_back(static_cast<uint8_t>((bits >> shift) & 0xFF));
    }
    return *this;
}

// Copies the float's bit pattern with memcpy, as a pointer cast would break the aliasing rules.
// 1.0f goes out as 00 00 80 3F.
Payload& Payload::f32(float value) {
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return i32(bits);
}

// The count is in bytes, not characters, and no terminator follows: "ab" becomes 02 00 61 62. An
// empty string is just the two zero count bytes.
Payload& Payload::text(const std::string& value) {
    u16(static_cast<uint16_t>(value.size()));
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    return *this;
}

Payload& Payload::raw(const std::vector<uint8_t>& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

bool PayloadReader::u16(uint16_t* out) {
    if (remaining() < 2) {
        return false;
    }
    *out = u16At(m_bytes.data() + m_at);
    m_at += 2;
    return true;
}

bool PayloadReader::i32(int32_t* out) {
    if (remaining() < 4) {
        return false;
    }
    // Starts at the highest byte and shifts each lower one in, the reverse of Payload::i32. The
    // bits are gathered unsigned so that the shifts never touch a sign bit.
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) {
        bits = (bits << 8) | m_bytes[m_at + static_cast<size_t>(i)];
    }
    *out = static_cast<int32_t>(bits);
    m_at += 4;
    return true;
}

bool PayloadReader::f32(float* out) {
    int32_t bits = 0;
    if (!i32(&bits)) {
        return false;
    }
    std::memcpy(out, &bits, sizeof(bits));
    return true;
}

bool PayloadReader::text(std::string* out) {
    // The count is consumed before the bytes are known to be there, so a failed read goes back to
    // the start: a count of 5 with 3 bytes left leaves both the position and `out` as they were.
    const size_t start = m_at;
    uint16_t count = 0;
    if (!u16(&count) || remaining() < count) {
        m_at = start;
        return false;
    }
    out->assign(reinterpret_cast<const char*>(m_bytes.data() + m_at), count);
    m_at += count;
    return true;
}

// The limit itself still fits: 504 bytes give the empty string, 505 the reason. Callers test the
// result with empty().
std::string frameFault(uint16_t id, size_t payloadSize) {
    if (payloadSize <= kMaxReceivedPayload) {
        return std::string();
    }
    // The longest id, 0xffff, takes six characters and the terminator, so eight bytes are enough.
    char name[8];
    std::snprintf(name, sizeof(name), "0x%03x", id);
    return std::string("a ") + name + " message of " + std::to_string(payloadSize) +
           " payload bytes does not fit a frame (at most " + std::to_string(kMaxReceivedPayload) + ")";
}

// Walks the text line by line, tracking only the nesting depth and counting roots and known node
// types at depth 2. Values inside the nodes are not looked at. `why` is written only on failure,
// and answerService relies on it staying empty otherwise.
bool isReadableReward(const std::string& rewards, std::string* why) {
    // The reply's payload: the u16 status, then the description as a string (u16 count and bytes).
    const size_t payload = 2 + 2 + rewards.size();
    // The status and the count take 4 bytes, so at most 500 bytes of reward text pass.
    if (payload > kMaxReceivedPayload) {
        *why = "a reply of " + std::to_string(payload) + " payload bytes does not fit a frame (at most " +
               std::to_string(kMaxReceivedPayload) + ")";
        return false;
    }
    static const char* const kRewardTypes[] = {"crystals",    "hero",       "tower",
                                               "unlock_gate", "unlock_lvl", "first_recharge"};
    int depth = 0;
    int roots = 0;
    int rewardNodes = 0;
    size_t start = 0;
    // With `<=` the text after the last newline is handled too, even when it is empty. On that
    // last piece `end` is the text's size, so `start` moves one past it and the loop ends.
    while (start <= rewards.size()) {
        size_t end = rewards.find('\n', start);
        if (end == std::string::npos) {
            end = rewards.size();
        }
        std::string line = rewards.substr(start, end - start);
        start = end + 1;
        // Drops everything from a ';' on, then the leading blanks, so that an indented tag is
        // recognised and one behind a ';' is not.
        line = line.substr(0, line.find(';'));
        const size_t first = line.find_first_not_of(" \t\r");
        line = first == std::string::npos ? std::string() : line.substr(first);
        if (line.compare(0, 7, "<begin=") == 0) {
            const size_t close = line.find('>');
            // For "<begin=crystals>" the '>' is at 15, so 15 - 7 = 8 characters are taken:
            // "crystals". Without a '>' the rest of the line is the type.
            const std::string type = line.substr(7, close == std::string::npos ? std::string::npos : close - 7);
            ++depth;
            roots += depth == 1 ? 1 : 0;
            // Only direct children of the root count: <begin=crystals> at depth 2 does, the same
            // tag at depth 1 or 3 does not.
            for (const char* known : kRewardTypes) {
                rewardNodes += depth == 2 && type == known ? 1 : 0;
            }
        } else if (line.compare(0, 5, "<end>") == 0) {
            // An <end> with nothing open makes the depth -1. Stopping there keeps a later
            // <begin=...> from bringing it back to 0 and hiding the mismatch.
            if (--depth < 0) {
                break;
            }
        }
    }
    if (depth != 0 || roots != 1) {
        *why = "not one whole CD tree (every <begin=...> closed by <end>)";
        return false;
    }
    if (rewardNodes == 0) {
        *why = "no reward node under the root (crystals, hero, tower, unlock_gate, unlock_lvl, first_recharge; "
               "values on the root itself are not read)";
        return false;
    }
    return true;
}

// Id 0x301 with a 3-byte payload gives 47 85 01 03 00 00 03 00 and then the 3 bytes. No size limit
// is applied here; GameServers::send does that before it gets this far.
std::vector<uint8_t> encodeFrame(uint16_t id, const std::vector<uint8_t>& payload, uint16_t magic, uint16_t reserved) {
    Payload header;
    header.u16(magic).u16(id).u16(reserved).u16(static_cast<uint16_t>(payload.size()));
    std::vector<uint8_t> bytes = header.bytes();
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Does not throw when the socket cannot be set up: m_listener stays or goes back to -1 and the
// port stays 0, so the caller has to ask isListening().
LoopbackServer::LoopbackServer(uint16_t port) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0) {
        return;
    }
    // Lets a restarted server bind its port again while connections of the previous run are still
    // in TIME_WAIT.
    const int on = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // getsockname reads the bound address back, which is the only way to learn the port when 0 was
    // asked for.
    socklen_t length = sizeof(address);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listener, 8) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
}

LoopbackServer::~LoopbackServer() {
    // Peer holds a bare descriptor and has no destructor of its own, so each one still open is
    // closed here.
    for (size_t i = 0; i < m_peers.size(); ++i) {
        closePeer(i);
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

std::string LoopbackServer::address() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

int LoopbackServer::acceptPeer(int timeoutMs) {
    if (m_listener < 0 || !waitReadable(m_listener, Clock::now() + std::chrono::milliseconds(timeoutMs))) {
        return -1;
    }
    const int socket = ::accept(m_listener, nullptr, nullptr);
    if (socket < 0) {
        return -1;
    }
    // Peers are only ever appended, so an index stays valid for the server's lifetime, also after
    // the peer is closed. References to a Peer do not survive this call, as the vector may move
    // its elements.
    m_peers.push_back(Peer{socket, {}});
    return static_cast<int>(m_peers.size() - 1);
}

bool LoopbackServer::isOpen(size_t peer) const {
    return peer < m_peers.size() && m_peers[peer].socket >= 0;
}

bool LoopbackServer::sendRaw(size_t peer, const std::vector<uint8_t>& bytes) {
    if (!isOpen(peer)) {
        return false;
    }
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop and the offset. MSG_NOSIGNAL turns
        // a write to a closed connection into an error return instead of a SIGPIPE that would end
        // the process.
        const ssize_t result = ::send(m_peers[peer].socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            return false;
        }
        sent += static_cast<size_t>(result);
    }
    return true;
}

bool LoopbackServer::sendFrame(size_t peer, uint16_t id, const std::vector<uint8_t>& payload) {
    return sendRaw(peer, encodeFrame(id, payload));
}

void LoopbackServer::closePeer(size_t peer) {
    if (isOpen(peer)) {
        ::close(m_peers[peer].socket);
        // The -1 marks the slot as closed and makes a second call do nothing; otherwise it could
        // close an unrelated descriptor that got the same number.
        m_peers[peer].socket = -1;
    }
}

// TCP keeps no message borders, so a frame may arrive in pieces or several at once. Nothing is
// removed until header and payload are complete: a length field of 3 needs 11 buffered bytes.
bool LoopbackServer::takeFrame(Peer& peer, Frame* out) {
    if (peer.received.size() < kHeaderSize) {
        return false;
    }
    const size_t length = u16At(peer.received.data() + 6);
    if (peer.received.size() < kHeaderSize + length) {
        return false;
    }
    out->magic = u16At(peer.received.data());
    out->id = u16At(peer.received.data() + 2);
    out->reserved = u16At(peer.received.data() + 4);
    out->payload.assign(peer.received.begin() + kHeaderSize,
                        peer.received.begin() + static_cast<long>(kHeaderSize + length));
    // Bytes past this frame stay at the front of the buffer as the start of the next one.
    peer.received.erase(peer.received.begin(), peer.received.begin() + static_cast<long>(kHeaderSize + length));
    return true;
}

bool LoopbackServer::readFrame(size_t peer, Frame* out, int timeoutMs) {
    // Checks the index rather than isOpen, because whole frames buffered before a close can still
    // be taken.
    if (peer >= m_peers.size()) {
        return false;
    }
    Peer& state = m_peers[peer];
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The buffer is tried before the socket, so a frame that came in with an earlier one is
    // returned without waiting. The deadline is fixed once and covers all the reads together, not
    // each of them.
    while (!takeFrame(state, out)) {
        if (state.socket < 0 || !waitReadable(state.socket, deadline)) {
            return false;
        }
        uint8_t buffer[1024];
        const ssize_t received = ::recv(state.socket, buffer, sizeof(buffer), 0);
        if (received <= 0) {
            closePeer(peer);
            return takeFrame(state, out);
        }
        state.received.insert(state.received.end(), buffer, buffer + received);
    }
    return true;
}

bool LoopbackServer::waitClosed(size_t peer, int timeoutMs) {
    // An index that was never accepted counts as closed too.
    if (!isOpen(peer)) {
        return true;
    }
    Peer& state = m_peers[peer];
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (waitReadable(state.socket, deadline)) {
        uint8_t buffer[1024];
        const ssize_t received = ::recv(state.socket, buffer, sizeof(buffer), 0);
        if (received <= 0) {
            closePeer(peer);
            return true;
        }
        // Kept in the same buffer that readFrame takes from, so frames sent before the close can
        // be read afterwards.
        state.received.insert(state.received.end(), buffer, buffer + received);
    }
    return false;
}

// For the login port 0 means no arena server at all, whereas 0 for the other two makes the system
// pick a free port.
GameServers::GameServers(uint16_t servicePort, uint16_t livePort, uint16_t loginPort)
    : date(todayText()), m_service(servicePort), m_live(livePort),
      m_login(loginPort != 0 ? std::make_unique<LoopbackServer>(loginPort) : nullptr) {}

void GameServers::serve(int timeoutMs) {
    std::vector<pollfd> watch;
    // The order matters: 0 is service, 1 is live, and 2 exists only with a login server, so
    // m_login must be tested before watch[2] is touched. revents starts at 0, so a failed poll
    // accepts nobody.
    watch.push_back(pollfd{m_service.listener(), POLLIN, 0});
    watch.push_back(pollfd{m_live.listener(), POLLIN, 0});
    if (m_login != nullptr) {
        watch.push_back(pollfd{m_login->listener(), POLLIN, 0});
    }
    ::poll(watch.data(), watch.size(), timeoutMs);
    if (watch[0].revents & POLLIN) {
        // poll has already reported the listener ready, so no further wait is needed. One peer per
        // server is accepted in a pass; others queue for the next.
        m_service.acceptPeer(0);
    }
    if (watch[1].revents & POLLIN) {
        m_live.acceptPeer(0);
    }
    if (m_login != nullptr && (watch[2].revents & POLLIN)) {
        m_login->acceptPeer(0);
    }
    Frame frame;
    for (size_t peer = 0; peer < m_service.peerCount(); ++peer) {
        // A zero time-out takes what has already arrived and moves on, so an idle peer does not
        // hold up the rest. A frame still incomplete stays buffered until a later pass.
        while (m_service.isOpen(peer) && m_service.readFrame(peer, &frame, 0)) {
            answerService(peer, frame);
        }
    }
    for (size_t peer = 0; peer < m_live.peerCount(); ++peer) {
        while (m_live.isOpen(peer) && m_live.readFrame(peer, &frame, 0)) {
            answerLive(peer, frame);
        }
    }
    for (size_t peer = 0; m_login != nullptr && peer < m_login->peerCount(); ++peer) {
        while (m_login->isOpen(peer) && m_login->readFrame(peer, &frame, 0)) {
            answerLogin(peer, frame);
        }
    }
}

void GameServers::answerService(size_t peer, const Frame& frame) {
    PayloadReader reader(frame.payload);
    if (frame.id == 0x300) {
        m_journal.push_back("date asked");
        send(m_service, peer, 0x300, datePayload(date));
        return;
    }
    if (frame.id == 0x200) {
        int32_t code = 0;
        reader.i32(&code);
        const auto found = codes.find(code);
        // The game reads 201 as a code already used and any other refusal as a wrong code.
        uint16_t status = kUnknownCodeStatus;
        std::string why;
        // m_used[code] adds an entry when there is none, but the test before it limits that to
        // codes that exist. A used code is reported as used before its reward is checked.
        if (found != codes.end() && m_used[code]) {
            status = kUsedCodeStatus;
        } else if (found != codes.end() && !isReadableReward(found->second, &why)) {
            // Used up for nothing the game could read: refused, and the code is kept.
            status = kUnsendableRewardStatus;
        } else if (found != codes.end()) {
            status = 0;
            // Marked before the reply goes out, so a second request for the code gets 201 whether
            // or not the first reply arrived.
            m_used[code] = true;
        }
        m_journal.push_back("redeem " + std::to_string(code) + " -> " + std::to_string(status) +
                            (why.empty() ? "" : " (" + why + ")"));
        Payload reply;
        reply.u16(status);
        // The description follows only status 0; a refusal is the two status bytes alone.
        if (status == 0) {
            reply.text(found->second);
        }
        send(m_service, peer, 0x200, reply.bytes());
        return;
    }
    m_journal.push_back("service message " + std::to_string(frame.id));
}

void GameServers::answerLive(size_t peer, const Frame& frame) {
    PayloadReader reader(frame.payload);
    if (frame.id == 0x601) {
        float x = 0.0f;
        float y = 0.0f;
        reader.f32(&x);
        reader.f32(&y);
        // The casts cut towards zero: 12.9 is journaled as 12.
        m_journal.push_back("hero at " + std::to_string(static_cast<int>(x)) + "," +
                            std::to_string(static_cast<int>(y)));
        return;
    }
    if (frame.id == 0x602) {
        m_journal.push_back("hero died");
        return;
    }
    if (frame.id == 0x603) {
        m_journal.push_back("hero placed");
        // The lists are not emptied, so each 0x603 sends all spawns and then all texts again. Id
        // 0x300 means a spawn here but the date on the service server.
        for (const Spawn& spawn : spawns) {
            send(m_live, peer, 0x300, spawnPayload(spawn));
        }
        for (const std::string& text : texts) {
            send(m_live, peer, 0x301, textPayload(text));
        }
        return;
    }
    m_journal.push_back("live message " + std::to_string(frame.id));
}

// Returns every arena player, not just ten, because answerLogin searches the list for the rank of
// any nickname.
std::vector<std::pair<std::string, int32_t>> GameServers::ranking() const {
    std::vector<std::pair<std::string, int32_t>> all;
    for (const auto& player : arena) {
        all.emplace_back(player.first, player.second.score);
    }
    // The map yields nicknames in byte order and the stable sort keeps that order among equal
    // scores: Ann 50, Bob 90, Cid 50 becomes Bob, Ann, Cid.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return all;
}

void GameServers::answerLogin(size_t peer, const Frame& frame) {
    PayloadReader reader(frame.payload);
    std::string nickname;
    if (frame.id == 0x401) {
        std::string device;
        reader.text(&nickname);
        reader.text(&device);
        const auto found = arena.find(nickname);
        // A nickname longer than the game's dialog takes is refused, so that any ten registered ones
        // make a leaderboard that fits a frame.
        const bool tooLong = nickname.size() > kMaxNicknameBytes;
        // The length rules come first, then ownership: if device A holds Rook, A gets 0 again and
        // B gets 1. Entries made by the tool's --player have an empty device, so another device
        // asking for such a name gets 1.
        const uint16_t status =
            nickname.empty() || tooLong ? 2 : (found != arena.end() && found->second.device != device ? 1 : 0);
        // Only a new nickname is stored; registering again from the same device keeps the score.
        if (status == 0 && found == arena.end()) {
            arena[nickname] = ArenaPlayer{device, 0};
        }
        m_journal.push_back("register " + nickname + " -> " + std::to_string(status) +
                            (tooLong ? " (a nickname of " + std::to_string(nickname.size()) + " bytes, at most " +
                                           std::to_string(kMaxNicknameBytes) + ")"
                                     : std::string()));
        Payload reply;
        reply.u16(status);
        if (status == 0) {
            reply.i32(0);
        }
        send(*m_login, peer, 0x401, reply.bytes());
        return;
    }
    if (frame.id == 0x403) {
        uint16_t score = 0;
        reader.text(&nickname);
        reader.u16(&score);
        const auto found = arena.find(nickname);
        if (found == arena.end()) {
            m_journal.push_back("score " + nickname + " " + std::to_string(score) + " -> 2");
            send(*m_login, peer, 0x403, Payload().u16(2).bytes());
            return;
        }
        // Only a better score replaces the stored one, and the reply carries the stored one: 120
        // submitted against a best of 300 answers 300. This must come before ranking(), which
        // reads the arena.
        found->second.score = std::max<int32_t>(found->second.score, score);
        const std::vector<std::pair<std::string, int32_t>> all = ranking();
        int32_t rank = 0;
        // Needs no end check, since the nickname was just found in the arena and ranking() lists
        // all of it. The index counts from 0 and the rank from 1, hence the extra increment.
        while (all[static_cast<size_t>(rank)].first != nickname) {
            ++rank;
        }
        ++rank;
        m_journal.push_back("score " + nickname + " " + std::to_string(score) + " -> rank " + std::to_string(rank));
        send(*m_login, peer, 0x403, leaderboardPayload(rank, found->second.score, all));
        return;
    }
    m_journal.push_back("login message " + std::to_string(frame.id));
}

std::vector<uint8_t> GameServers::datePayload(const std::string& date) {
    return Payload().text(date).bytes();
}

std::vector<uint8_t> GameServers::spawnPayload(const Spawn& spawn) {
    return Payload().text(spawn.file).i32(spawn.x).i32(spawn.y).bytes();
}

std::vector<uint8_t> GameServers::textPayload(const std::string& text) {
    return Payload().text(text).bytes();
}

std::vector<uint8_t> GameServers::leaderboardPayload(int32_t rank, int32_t score,
                                                     const std::vector<std::pair<std::string, int32_t>>& top) {
    Payload reply;
    reply.u16(0).i32(rank).i32(score);
    // Always ten entries, so the reply has a fixed number of fields; a blank one is a zero count
    // and a zero score, 6 bytes. With 16-byte nicknames the size is 10 + 10 * (2 + 16 + 4) = 230
    // bytes.
    for (size_t i = 0; i < 10; ++i) {
        reply.text(i < top.size() ? top[i].first : std::string()).i32(i < top.size() ? top[i].second : 0);
    }
    return reply.bytes();
}

// The answer methods send through here rather than calling sendFrame, which does not check the
// size.
bool GameServers::send(LoopbackServer& server, size_t peer, uint16_t id, const std::vector<uint8_t>& payload) {
    const std::string fault = frameFault(id, payload.size());
    if (!fault.empty()) {
        m_journal.push_back("not sent: " + fault);
        return false;
    }
    return server.sendFrame(peer, id, payload);
}

std::string todayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 gives 2024 and 2 gives 3. Month and day
    // are not padded with zeros.
    return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
           std::to_string(local.tm_mday);
}

} // namespace loopserver
