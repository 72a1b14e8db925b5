#pragma once
// One TCP connection to a game server: it connects without blocking the frame (the per-frame poll
// finishes the connect or gives up after the connect time-out), cuts the received bytes into frames
// and hands each whole frame to its dispatcher (not owned). Every received header is checked: a
// foreign magic or a payload the receive buffer cannot hold ends the connection as an error. Owned by
// a NetClient; main thread only. A connection that is lost first hands its dispatcher's handler the
// whole frames it still holds, then calls the lost callback; nothing is delivered after that.

#include "NetPacket.h"
#include "Network.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace GK {

class NetPacketDispatch;
class NetConnect;

enum NetConnectState {
    NET_STATE_CLOSED = 0,
    NET_STATE_CONNECTED = 1,
    NET_STATE_PEER_CLOSED = 2,
    NET_STATE_ERROR = 3,
    // A connect was started and the poll has not seen it finish yet.
    NET_STATE_CONNECTING = 4,
};

using NetConnectedCallback = void (*)(NetConnect* connection, void* context);
using NetLostCallback = void (*)(NetConnect* connection, void* context);
using NetConnectFailedCallback = void (*)(NetConnect* connection, void* context);

class NetConnect {
public:
    // How long a started connect may take before the poll gives it up.
    static constexpr int kDefaultConnectTimeoutMs = 3000;
    // What a connection in progress keeps of the messages sent before it is made.
    static constexpr size_t kMaxPendingBytes = 4096;

    NetConnect() = default;
    virtual ~NetConnect();
    NetConnect(const NetConnect&) = delete;
    NetConnect& operator=(const NetConnect&) = delete;

    // Closes first, then starts connecting to `address`. True when connected at once (connected
    // callback called) or when the connect goes on (state connecting; the poll finishes it); false,
    // state closed and no callback, when no socket could be made or the connect failed at once.
    bool connect(const NETADDR& address, NetPacketDispatch* dispatcher, int tag);
    // Nothing while closed. Otherwise closes the socket, drops what the dispatcher still holds of it,
    // sets state closed and calls the lost callback (which sees state closed) when the connection had
    // been made; an attempt still in progress is abandoned silently. Forgets the dispatcher, buffered
    // bytes and pending sends.
    void close();
    // The bytes sent, all of them (short writes are continued); -1, nothing sent, when not connected
    // or on a failed send, and -1 (logged) for a payload over 512 bytes. While connecting the frame
    // is kept and goes out once connected (-1 past kMaxPendingBytes).
    int send(const NetPacket& packet);
    // Once per frame, waiting 0 ms: finishes a connect in progress, or receives what has arrived and
    // delivers every whole frame. Returns 0.
    int poll();

    void setConnectedCallback(NetConnectedCallback callback, void* context);
    void setLostCallback(NetLostCallback callback, void* context);
    // Called by the poll when a started connect fails or times out (state closed again).
    void setConnectFailedCallback(NetConnectFailedCallback callback, void* context);
    void setConnectTimeoutMs(int timeoutMs) { m_connectTimeoutMs = timeoutMs; }

    NetConnectState getState() const { return m_state; }
    const NETADDR& getPeerAddress() const { return m_peer; }
    const NETHANDLE& getSocket() const { return m_socket; }
    int getTag() const { return m_tag; }
    size_t getBufferedCount() const { return m_buffered; }

private:
    void finishConnect();
    void markConnected();
    void failConnect();
    void receive();
    // Cuts and delivers whole frames; false (state error) at a header that fails its check.
    bool parseFrames();
    void lose(NetConnectState state);
    int sendAll(const uint8_t* bytes, size_t size);
    void closeSocket();

    NETHANDLE m_socket{0, -1, -1};
    NETADDR m_peer{};
    NetConnectState m_state = NET_STATE_CLOSED;
    uint8_t m_buffer[NET_RECEIVE_BUFFER_SIZE] = {};
    size_t m_buffered = 0;
    NetPacketDispatch* m_dispatcher = nullptr;
    int m_tag = -1;
    int m_connectTimeoutMs = kDefaultConnectTimeoutMs;
    std::chrono::steady_clock::time_point m_connectDeadline;
    std::vector<uint8_t> m_pending;
    NetConnectedCallback m_connected = nullptr;
    void* m_connectedContext = nullptr;
    NetLostCallback m_lost = nullptr;
    void* m_lostContext = nullptr;
    NetConnectFailedCallback m_failed = nullptr;
    void* m_failedContext = nullptr;
};

} // namespace GK
