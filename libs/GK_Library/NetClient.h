#pragma once
// One game-server client: the address it last connected to, its connection and its receive queue.
// The owner sets the dispatcher's handler and the connection's callbacks, and calls update once per
// frame, which polls the connection and hands whatever arrived to the handler. Created once per
// server and kept for the process.

#include "NetConnect.h"
#include "NetPacketDispatch.h"
#include "Network.h"

namespace GK {

class NetClient {
public:
    NetClient() = default;
    // Closes the connection while its dispatcher still exists (the close drops what it holds).
    virtual ~NetClient();
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    // Starts connecting to the address (tag 0); true when the connection is made or under way, and
    // the address is then kept. Whatever the previous connection had queued is dropped.
    virtual bool connect(const NETADDR& address);
    virtual void close();
    // Polls the connection, then drains the queue to the handler.
    virtual void update();

    bool isConnected() const { return m_connection.getState() == NET_STATE_CONNECTED; }
    bool isConnecting() const { return m_connection.getState() == NET_STATE_CONNECTING; }
    const NETADDR& getServerAddress() const { return m_serverAddress; }
    NetConnect& getConnection() { return m_connection; }
    NetPacketDispatch& getDispatcher() { return m_dispatcher; }

private:
    NETADDR m_serverAddress{};
    NetConnect m_connection;
    NetPacketDispatch m_dispatcher;
};

} // namespace GK
