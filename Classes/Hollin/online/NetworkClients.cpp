/*
 * Keeps a TCP connection that throws away what it receives and files outgoing messages in a list
 * instead of writing them to the socket. A blocking connect() has to succeed before send() or
 * sendHeroPosition() accept anything; poll() is where a departed peer is noticed, after which both
 * refuse again. The Network functions pass calls on to a client and tolerate a null one, while
 * LoginServer builds a score message, keeps its own copy and only then connects.
 */
#include "online/NetworkClients.h"

#include "Log.h"
#include "Network.h"
#include "Stream.h"
#include "StringUtils.h"

#include <algorithm>
#include <limits>

namespace {

// Reads of one poll are bounded so a flooding server cannot hold the frame.
constexpr int kMaxReadsPerPoll = 16;
constexpr int kHeroPositionMessage = 0x601;
constexpr int kHeroDiedMessage = 0x602;
constexpr int kHeroSpawnedMessage = 0x603;

// Rebuilds the library's handle from the two stored socket numbers, where a negative number means
// no socket of that family. Sockets 5 and -1 give a handle marked IPv4 only; -1 and -1 give type
// 0.
GK::NETHANDLE handleOf(int socket4, int socket6) {
    GK::NETHANDLE handle{0, socket4, socket6};
    handle.type = (socket4 >= 0 ? GK::NETTYPE_IPV4 : 0) | (socket6 >= 0 ? GK::NETTYPE_IPV6 : 0);
    return handle;
}

void appendUInt16LE(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// A string of the login server's messages: its u16 byte count, then the bytes.
void appendString(std::vector<uint8_t>& out, const std::string& text) {
    // The count is limited before the cast: a text of 65536 bytes would otherwise be announced as
    // 0 bytes long and still be followed by its bytes.
    const size_t length = std::min<size_t>(text.size(), std::numeric_limits<uint16_t>::max());
    appendUInt16LE(out, static_cast<uint16_t>(length));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

} // namespace

NetClient::~NetClient() {
    close();
}

bool NetClient::prepare() {
    close();
    m_sent.clear();
    m_droppedBytes = 0;
    // Without this, a position equal to the last one sent before prepare() would be held back as
    // unchanged. connect() does not reset it.
    m_heroPositionSent = false;
    return true;
}

bool NetClient::connect(const std::string& address, int timeoutMs) {
    close();
    GK::NETADDR server{};
    if (GK::sys_netaddr_resolve(address.c_str(), &server, 0) != 0) {
        GK_LOG_ERROR(GK::stringFormat("Cannot resolve server address %s", address.c_str()), "net");
        return false;
    }
    GK::NETADDR local{};
    local.type = server.type;
    GK::NETHANDLE handle = GK::sys_tcp_open(local);
    // Stored before the connect is tried, so that close() on the failure path finds the sockets
    // and releases them.
    m_socket4 = handle.ipv4sock;
    m_socket6 = handle.ipv6sock;
    if (GK::sys_tcp_connect(handle, server, timeoutMs) != 0) {
        GK_LOG_ERROR(GK::stringFormat("Cannot connect to %s", address.c_str()), "net");
        close();
        return false;
    }
    m_connected = true;
    return true;
}

void NetClient::close() {
    // With both numbers at -1 the library is not called, so close() may be repeated, as connect(),
    // prepare() and the destructor do.
    if (m_socket4 >= 0 || m_socket6 >= 0) {
        GK::sys_tcp_close(handleOf(m_socket4, m_socket6));
    }
    m_socket4 = -1;
    m_socket6 = -1;
    m_connected = false;
}

void NetClient::poll() {
    ++m_polls;
    if (!m_connected) {
        return;
    }
    const GK::NETHANDLE handle = handleOf(m_socket4, m_socket6);
    char buffer[4096];
    // The wait has a time-out of zero, so the loop ends as soon as nothing is readable. One poll
    // takes at most 16 x 4096 = 65536 bytes; the rest stays for the next poll.
    for (int reads = 0; reads < kMaxReadsPerPoll && GK::sys_socket_wait(handle, 0, 0) > 0; ++reads) {
        const int received = GK::sys_tcp_recv(handle, buffer, sizeof(buffer));
        // A readable socket that yields 0 bytes was closed by the peer, and a negative count is an
        // error; both end the connection. The local handle is stale after close(), hence the
        // immediate return.
        if (received <= 0) {
            GK_LOG_INFO("The server closed the connection", "net");
            close();
            return;
        }
        m_droppedBytes += static_cast<size_t>(received);
    }
}

bool NetClient::send(int id, const std::vector<uint8_t>& payload) {
    if (!m_connected) {
        return false;
    }
    m_sent.push_back(SentMessage{id, payload});
    return true;
}

bool NetClient::sendHeroPosition(int x, int y) {
    // The flag is tested with the coordinates because they start as 0, 0: a hero really standing
    // there would otherwise never be reported.
    if (!m_connected || (m_heroPositionSent && x == m_heroX && y == m_heroY)) {
        return false;
    }
    m_heroPositionSent = true;
    m_heroX = x;
    m_heroY = y;
    std::vector<uint8_t> payload;
    GK::appendUInt32LE(payload, static_cast<uint32_t>(x));
    GK::appendUInt32LE(payload, static_cast<uint32_t>(y));
    return send(kHeroPositionMessage, payload);
}

NetClient* Network::getGameClient() {
    static NetClient client;
    return &client;
}

int Network::initGameClient(NetClient* client) {
    return client && client->prepare() ? 1 : 0;
}

bool Network::connectGame(NetClient* client, const std::string& address) {
    return client && client->connect(address, kGameConnectTimeoutMs);
}

void Network::updateGame(NetClient* client, float) {
    if (client) {
        client->poll();
    }
}

void Network::sendHeroPosition(NetClient* client, int x, int y) {
    if (client) {
        client->sendHeroPosition(x, y);
    }
}

void Network::sendHeroDied(NetClient* client) {
    if (client) {
        client->send(kHeroDiedMessage, {});
    }
}

void Network::sendHeroSpawned(NetClient* client) {
    if (client) {
        client->send(kHeroSpawnedMessage, {});
    }
}

NetClient* Network::getServiceClient() {
    static NetClient client;
    return &client;
}

int Network::initServiceClient(NetClient* client) {
    return client && client->prepare() ? 1 : 0;
}

void Network::updateService(NetClient* client, float) {
    if (client) {
        client->poll();
    }
}

bool IServerBase::init() {
    return m_client.prepare();
}

void IServerBase::update(float) {
    m_client.poll();
}

LoginServer* LoginServer::getInstance() {
    static LoginServer server;
    return &server;
}

bool LoginServer::submitArenaScore(const std::string& address, const std::string& account, int score) {
    // Only logs; the cut itself happens in appendString, and the shortened name is still
    // submitted.
    if (account.size() > std::numeric_limits<uint16_t>::max()) {
        GK_LOG_ERROR(GK::stringFormat("Arena account of %zu bytes cut to 65535", account.size()), "net");
    }
    // The account "Bob" with a score of 300 (0x012C) becomes 03 00, the three letters, then 2C 01.
    std::vector<uint8_t> payload;
    appendString(payload, account);
    appendUInt16LE(payload, static_cast<uint16_t>(std::clamp(score, 0, 0xFFFF)));
    m_submitted.push_back(NetClient::SentMessage{kArenaScoreMessage, payload});
    if (!m_client.connect(address, kConnectTimeoutMs)) {
        GK_LOG_ERROR("Server connect failed! the arena score was not submitted", "net");
        return false;
    }
    return m_client.send(kArenaScoreMessage, payload);
}
