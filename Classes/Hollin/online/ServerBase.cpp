#include "online/ServerBase.h"

#include "Log.h"
#include "NetClient.h"
#include "StringUtils.h"

#include <algorithm>

namespace {

constexpr const char* kTag = "Network";

void logNetwork(const std::string& message) {
    GK::logInfo(message, kTag, __FILE__, "printInfo", __LINE__);
}

void onConnected(GK::NetConnect* connection, void*) {
    char text[256];
    GK::sys_netaddr_format(connection->getPeerAddress(), text, sizeof(text));
    logNetwork(GK::stringFormat("Connect address %s made!", text));
}

void onLost(GK::NetConnect* connection, void*) {
    const GK::NetConnectState state = connection->getState();
    logNetwork(state == GK::NET_STATE_CONNECTED || state == GK::NET_STATE_ERROR ? "Connect lost, may be has error!"
                                                                                : "Connect disconnect");
}

void onConnectFailed(GK::NetConnect*, void*) {
    logNetwork("Server connect failed!");
}

} // namespace

IServerBase::~IServerBase() {
    delete m_client;
}

bool IServerBase::init() {
    GK::sys_net_init();
    if (m_client == nullptr) {
        m_client = new GK::NetClient();
    }
    return true;
}

void IServerBase::update() {
    if (m_client != nullptr) {
        m_client->update();
    }
}

bool IServerBase::connect(const std::string& address) {
    if (m_client == nullptr) {
        return false;
    }
    m_client->close();
    GK::NetConnect& connection = m_client->getConnection();
    connection.setConnectedCallback(&onConnected, this);
    connection.setLostCallback(&onLost, this);
    connection.setConnectFailedCallback(&onConnectFailed, this);
    GK::NETADDR server{};
    if (GK::sys_netaddr_resolve(address.c_str(), &server, GK::NETTYPE_IPV4) != 0 || server.port == 0 ||
        !m_client->connect(server)) {
        logNetwork("Server connect failed!");
        return false;
    }
    return true;
}

LoginServer* LoginServer::getInstance() {
    static LoginServer server;
    return &server;
}

void LoginServer::onMessage(GK::NetAction* action, void*) {
    logNetwork(GK::stringFormat("Login server message 0x%x is not handled", action->packet.getMessageId()));
}

bool LoginServer::submitArenaScore(const std::string& address, const std::string& account, int score) {
    GK::NetPacket message(kArenaScoreMessage);
    if (!message.writeString(account) || !message.writeU16(static_cast<uint16_t>(std::clamp(score, 0, 0xFFFF)))) {
        logNetwork(GK::stringFormat("Arena account of %zu bytes does not fit a message", account.size()));
        return false;
    }
    m_submitted.push_back(SentMessage{
        kArenaScoreMessage, std::vector<uint8_t>(message.getPayload(), message.getPayload() + message.getLength())});
    if (m_client != nullptr) {
        m_client->getDispatcher().handler = &LoginServer::onMessage;
        m_client->getDispatcher().context = this;
    }
    if (!connect(address)) {
        return false;
    }
    return m_client->getConnection().send(message) >= 0;
}
