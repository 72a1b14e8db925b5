#include "online/ServerBase.h"

#include "online/NetworkLog.h"

#include "Log.h"
#include "NetClient.h"
#include "StringUtils.h"

#include <algorithm>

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
    return connectLogged(*m_client, address, this);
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
