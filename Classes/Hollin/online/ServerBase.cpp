/*
 * Carries one request at a time for each server, from connect to reply, and announces its progress
 * through process-wide broadcasts. After init(), connectAndSend() connects, sends and records the
 * awaited reply id in m_awaited, where 0 means none; update() drives the client, and takeReply()
 * accepts the matching answer once. The last request is also remembered outside the servers, so
 * that resendLast() can repeat it.
 */
#include "online/ServerBase.h"

#include "online/NetworkLog.h"

#include "Log.h"
#include "NetClient.h"
#include "StringUtils.h"

#include <cstdint>

namespace {

// One record shared by all servers: the latest connect overwrites it, whichever server made it.
struct RequestMemory {
    IServerBase* server = nullptr;
    std::string address;
    GK::NetAction action;
};
RequestMemory& memory() {
    static RequestMemory requests;
    return requests;
}

} // namespace

// The request base ------------------------------------------------------------------------------

IServerBase::~IServerBase() {
    delete m_client;
}

bool IServerBase::init() {
    GK::sys_net_init();
    if (m_client == nullptr) {
        m_client = new GK::NetClient();
    }
    return onInit();
}

void IServerBase::update() {
    if (m_client != nullptr) {
        m_client->update();
    }
}

void IServerBase::disconnect() {
    if (m_client != nullptr && (m_client->isConnected() || m_client->isConnecting())) {
        m_client->close();
        return;
    }
    logNetwork("No connected");
}

bool IServerBase::connect(const std::string& address) {
    // A new request replaces the one that waited: what its connection still brings is not its reply.
    m_awaited = 0;
    m_strayReplyLogged = false;
    waitBegun().publish();
    // Remembered before anything can fail, so that a request whose connect fails can still be
    // repeated by resendLast().
    memory().server = this;
    memory().address = address;
    // A missing client or a refusal by onConnecting ends the wait without publishing
    // requestFailed, unlike a failed connect below.
    if (m_client == nullptr || !onConnecting(address)) {
        waitEnded().publish();
        return false;
    }
    if (m_client->isConnected() || m_client->isConnecting()) {
        // m_awaited is already 0 here, so if closing the old connection brings its lost callback,
        // that is only logged and does not fail the new request.
        disconnect();
    }
    if (!connectLogged(*m_client, address, this)) {
        waitEnded().publish();
        requestFailed().publish();
        return false;
    }
    // A connect that fails in a later frame, or a connection that goes before the reply, ends the wait
    // in the frame it is known.
    m_client->getConnection().setConnectFailedCallback(&IServerBase::onConnectFailed, this);
    m_client->getConnection().setLostCallback(&IServerBase::onConnectionLost, this);
    return true;
}

void IServerBase::failRequest() {
    // Cleared before publishing: a listener may start a new request from within, and clearing
    // afterwards would wipe the id that request waits for.
    m_awaited = 0;
    waitEnded().publish();
    requestFailed().publish();
}

void IServerBase::onConnectFailed(GK::NetConnect*, void* context) {
    logNetwork("Server connect failed!");
    static_cast<IServerBase*>(context)->failRequest();
}

void IServerBase::onConnectionLost(GK::NetConnect* connection, void* context) {
    logConnectionLost(connection);
    auto* server = static_cast<IServerBase*>(context);
    // Zero means the reply was taken or the request given up, so the loss of the connection is no
    // failure.
    if (server->m_awaited != 0) {
        logNetwork(GK::stringFormat("The connection went before the reply 0x%x", server->m_awaited));
        server->failRequest();
    }
}

bool IServerBase::takeReply(uint16_t id) {
    // The id is cleared on the first match, so a second reply with the same id counts as stray. Id
    // 0 is excluded because it would match the state of waiting for nothing.
    if (id != 0 && id == m_awaited) {
        m_awaited = 0;
        return true;
    }
    if (!m_strayReplyLogged) {
        m_strayReplyLogged = true;
        logNetwork(GK::stringFormat("A reply 0x%x nobody waits for is dropped (and the like after it)", id));
    }
    return false;
}

void IServerBase::onWaitTimedOut() {
    IServerBase* server = memory().server;
    if (server != nullptr) {
        // Cleared before the close, so that a lost callback cannot fail the request a second time;
        // listeners get the one requestFailed below.
        server->m_awaited = 0;
        if (server->m_client != nullptr && (server->m_client->isConnected() || server->m_client->isConnecting())) {
            server->m_client->close();
        }
    }
    requestFailed().publish();
}

bool IServerBase::connectAndSend(const std::string& address, const GK::NetAction& action) {
    memory().action = action;
    if (!connect(address)) {
        return false;
    }
    m_client->getConnection().send(action.packet);
    // Set after connect(), which zeroes it; set earlier, the id would be lost and the reply
    // dropped.
    m_awaited = action.packet.getMessageId();
    return true;
}

bool IServerBase::resendLast() {
    RequestMemory& requests = memory();
    IServerBase* server = requests.server;
    if (server == nullptr) {
        return false;
    }
    // Copied: the connect rewrites the memory it reads from.
    const std::string address = requests.address;
    if (!server->connect(address)) {
        return false;
    }
    // The remembered action is still intact, since connect() rewrites only the server and the
    // address.
    server->m_client->getConnection().send(requests.action.packet);
    server->m_awaited = requests.action.packet.getMessageId();
    return true;
}

IServerBase* IServerBase::getCurrentServer() {
    return memory().server;
}

const std::string& IServerBase::getLastAddress() {
    return memory().address;
}

const GK::NetAction& IServerBase::getLastAction() {
    return memory().action;
}

void IServerBase::resetRequestMemory() {
    // With no server remembered, resendLast() returns false until the next connect.
    memory() = RequestMemory();
}

Broadcast<>& IServerBase::waitBegun() {
    // Allocated once and not deleted, so the broadcast still exists while other statics are
    // destroyed at exit.
    static auto* news = new Broadcast<>();
    return *news;
}

Broadcast<>& IServerBase::waitEnded() {
    static auto* news = new Broadcast<>();
    return *news;
}

Broadcast<>& IServerBase::requestFailed() {
    static auto* news = new Broadcast<>();
    return *news;
}
