/*
 * Drives one TCP socket through connecting, receiving and loss, one step per poll. While
 * connecting, poll only checks progress and send stores frames in m_pending; once connected, a
 * poll does at most one recv, and parseFrames queues the whole frames in the dispatcher until it
 * is drained. lose changes the state and calls back but leaves the socket open until close, which
 * connect and the destructor also call. Callbacks can re-enter this object, so the state is
 * updated before they run.
 */
#include "NetConnect.h"

#include "Log.h"
#include "NetPacketDispatch.h"
#include "StringUtils.h"

#include <cstdio>
#include <cstring>

namespace GK {

namespace {

constexpr const char* kTag = "Network";

uint16_t u16At(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

} // namespace

NetConnect::~NetConnect() {
    close();
}

bool NetConnect::connect(const NETADDR& address, NetPacketDispatch* dispatcher, int tag) {
    close();
    NETADDR bind{};
    bind.type = address.type;
    NETHANDLE socket = sys_tcp_open(bind);
    if (socket.type == 0) {
        return false;
    }
    // Negative means failed, 0 connected at once, positive still in progress; finishConnect reads
    // its result the same way.
    const int started = sys_tcp_connect_start(socket, address);
    if (started < 0) {
        sys_tcp_close(socket);
        return false;
    }
    m_socket = socket;
    m_peer = address;
    m_dispatcher = dispatcher;
    m_tag = tag;
    if (started == 0) {
        markConnected();
        return true;
    }
    m_state = NET_STATE_CONNECTING;
    m_connectDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_connectTimeoutMs);
    return true;
}

void NetConnect::closeSocket() {
    if (sys_tcp_close(m_socket) != 0) {
        std::printf("ERROR\n");
    }
    m_socket = NETHANDLE{0, -1, -1};
}

void NetConnect::close() {
    if (m_state == NET_STATE_CLOSED) {
        return;
    }
    const bool wasMade = m_state != NET_STATE_CONNECTING;
    closeSocket();
    std::printf("net connect close!\n");
    // Set before the lost callback, so that a close() made from inside it returns at once instead
    // of recursing.
    m_state = NET_STATE_CLOSED;
    if (m_dispatcher != nullptr) {
        m_dispatcher->clear();
    }
    if (wasMade && m_lost != nullptr) {
        m_lost(this, m_lostContext);
    }
    m_dispatcher = nullptr;
    m_tag = -1;
    m_buffered = 0;
    m_pending.clear();
}

void NetConnect::markConnected() {
    m_state = NET_STATE_CONNECTED;
    std::printf("net connected\n");
    if (!m_pending.empty()) {
        std::vector<uint8_t> pending;
        // Held frames go out before the connected callback runs, so they precede whatever it
        // sends. A failure here is only logged: the state stays connected and the callback still
        // runs.
        pending.swap(m_pending);
        if (sendAll(pending.data(), pending.size()) < 0) {
            GK_LOG_INFO("Sending the messages held for the connect failed", kTag);
        }
    }
    if (m_connected != nullptr) {
        m_connected(this, m_connectedContext);
    }
}

void NetConnect::failConnect() {
    closeSocket();
    m_state = NET_STATE_CLOSED;
    m_dispatcher = nullptr;
    m_tag = -1;
    m_pending.clear();
    // The callback comes last, after the fields are reset, so a new connect started inside it is
    // not overwritten here.
    if (m_failed != nullptr) {
        m_failed(this, m_failedContext);
    }
}

void NetConnect::finishConnect() {
    const int finished = sys_tcp_connect_finish(m_socket);
    if (finished == 0) {
        markConnected();
    } else if (finished < 0) {
        failConnect();
    } else if (std::chrono::steady_clock::now() >= m_connectDeadline) {
        // The deadline counts only while the attempt is still in progress, so a connect that has
        // completed by this poll is accepted even if it is late.
        GK_LOG_INFO(stringFormat("Connect timed out after %d ms", m_connectTimeoutMs), kTag);
        failConnect();
    }
}

int NetConnect::poll() {
    if (m_state == NET_STATE_CONNECTING) {
        finishConnect();
        return 0;
    }
    if (m_state == NET_STATE_CONNECTED) {
        receive();
    }
    return 0;
}

void NetConnect::receive() {
    const int ready = sys_socket_wait(m_socket, 0, 0);
    if (ready < 0) {
        lose(NET_STATE_ERROR);
        return;
    }
    if (ready == 0) {
        return;
    }
    // New bytes are appended to the partial frame kept from earlier polls. A result of 0 is TCP's
    // end of stream: the peer has closed its side.
    const int received = sys_tcp_recv(m_socket, m_buffer + m_buffered, static_cast<int>(sizeof(m_buffer) - m_buffered));
    if (received == 0) {
        lose(NET_STATE_PEER_CLOSED);
        return;
    }
    if (received < 0) {
        lose(NET_STATE_ERROR);
        return;
    }
    m_buffered += static_cast<size_t>(received);
    if (!parseFrames()) {
        lose(NET_STATE_ERROR);
    }
}

// Suppose 30 bytes are buffered, a 12-byte frame and the start of a 28-byte one. The first is
// queued and at becomes 12; the remaining 18 bytes are too few, so they move to the front and wait
// for the next receive.
bool NetConnect::parseFrames() {
    size_t at = 0;
    bool sound = true;
    while (m_buffered - at >= NET_HEADER_SIZE) {
        const uint8_t* header = m_buffer + at;
        const uint16_t magic = u16At(header);
        const uint16_t length = u16At(header + 6);
        // The length is checked before its payload is awaited, because a frame too big for the
        // buffer could never become whole.
        if (magic != NET_MAGIC || length > NET_MAX_RECEIVED_PAYLOAD) {
            GK_LOG_INFO(stringFormat("Bad frame header (magic 0x%04x, length %u): connection dropped", magic,
                                     static_cast<unsigned>(length)),
                        kTag);
            sound = false;
            break;
        }
        if (m_buffered - at < NET_HEADER_SIZE + length) {
            break;
        }
        if (m_dispatcher != nullptr) {
            m_dispatcher->enqueue(
                NetPacket::fromFrame(magic, u16At(header + 2), u16At(header + 4), header + NET_HEADER_SIZE, length),
                m_tag);
        }
        at += NET_HEADER_SIZE + length;
    }
    if (!sound) {
        // After a bad header the next frame boundary cannot be found, so the remaining bytes are
        // discarded; frames already queued stay in the dispatcher.
        m_buffered = 0;
        return false;
    }
    m_buffered -= at;
    if (at > 0 && m_buffered > 0) {
        std::memmove(m_buffer, m_buffer + at, m_buffered);
    }
    return true;
}

void NetConnect::lose(NetConnectState state) {
    m_state = state;
    // Whole frames that came before the loss (in the same read as a bad header) go to the handler
    // first: the owner hears of the loss last, and nothing of this connection reaches it afterwards.
    if (NetPacketDispatch* dispatcher = m_dispatcher) {
        // The handler run by drain may call close(), which nulls m_dispatcher; the local pointer
        // keeps the clear below working.
        dispatcher->drain();
        dispatcher->clear();
    }
    // A handler that closed or replaced the connection has had its lost callback from close().
    if (m_state == state && m_lost != nullptr) {
        m_lost(this, m_lostContext);
    }
}

int NetConnect::sendAll(const uint8_t* bytes, size_t size) {
    size_t sent = 0;
    while (sent < size) {
        // TCP may accept only part of the data: if 12 of 20 bytes go, the next pass offers 8 from
        // offset 12.
        const int result = sys_tcp_send(m_socket, bytes + sent, static_cast<int>(size - sent));
        if (result <= 0) {
            return -1;
        }
        sent += static_cast<size_t>(result);
    }
    return static_cast<int>(sent);
}

int NetConnect::send(const NetPacket& packet) {
    if (packet.getLength() > NET_MAX_SENT_PAYLOAD) {
        GK_LOG_INFO(stringFormat("Message 0x%x of %u payload bytes refused (at most %zu)", packet.getMessageId(),
                                 static_cast<unsigned>(packet.getLength()), NET_MAX_SENT_PAYLOAD),
                    kTag);
        return -1;
    }
    if (m_state != NET_STATE_CONNECTING && m_state != NET_STATE_CONNECTED) {
        return -1;
    }
    uint8_t frame[NET_SEND_BUFFER_SIZE];
    const size_t size = packet.writeFrame(frame, sizeof(frame));
    if (m_state == NET_STATE_CONNECTING) {
        // A frame is kept whole or refused: with 4090 bytes held, a 12-byte frame would make 4102,
        // so it gets -1 and the earlier frames stay.
        if (m_pending.size() + size > kMaxPendingBytes) {
            return -1;
        }
        m_pending.insert(m_pending.end(), frame, frame + size);
        return static_cast<int>(size);
    }
    return sendAll(frame, size);
}

void NetConnect::setConnectedCallback(NetConnectedCallback callback, void* context) {
    m_connected = callback;
    m_connectedContext = context;
}

void NetConnect::setLostCallback(NetLostCallback callback, void* context) {
    m_lost = callback;
    m_lostContext = context;
}

void NetConnect::setConnectFailedCallback(NetConnectFailedCallback callback, void* context) {
    m_failed = callback;
    m_failedContext = context;
}

} // namespace GK
