/*
 * Starts a client's connect and turns what becomes of it into log lines. connectLogged installs
 * the callbacks, resolves the address and begins connecting; the callbacks report the outcome
 * later through logNetwork.
 */
#include "online/NetworkLog.h"

#include "Log.h"
#include "NetClient.h"
#include "StringUtils.h"

namespace {

void onConnected(GK::NetConnect* connection, void*) {
    char text[256];
    GK::sys_netaddr_format(connection->getPeerAddress(), text, sizeof(text));
    logNetwork(GK::stringFormat("Connect address %s made!", text));
}

void onLost(GK::NetConnect* connection, void*) {
    logConnectionLost(connection);
}

void onConnectFailed(GK::NetConnect*, void*) {
    logNetwork("Server connect failed!");
}

} // namespace

void logNetwork(const std::string& message) {
    GK::logInfo(message, "Network", __FILE__, "printInfo", __LINE__);
}

void logConnectionLost(GK::NetConnect* connection) {
    const GK::NetConnectState state = connection->getState();
    // A state of connected or error means nobody closed the connection on purpose; other states
    // get the plain disconnect line.
    logNetwork(state == GK::NET_STATE_CONNECTED || state == GK::NET_STATE_ERROR ? "Connect lost, may be has error!"
                                                                                : "Connect disconnect");
}

bool connectLogged(GK::NetClient& client, const std::string& address, void* owner) {
    GK::NetConnect& connection = client.getConnection();
    // Installed before the connect starts, so no event can precede them. A caller that replaces
    // one afterwards, as IServerBase::connect does, must log that event itself.
    connection.setConnectedCallback(&onConnected, owner);
    connection.setLostCallback(&onLost, owner);
    connection.setConnectFailedCallback(&onConnectFailed, owner);
    GK::NETADDR server{};
    if (GK::sys_netaddr_resolve(address.c_str(), &server, GK::NETTYPE_IPV4) != 0 || server.port == 0 ||
        !client.connect(server)) {
        logNetwork("Server connect failed!");
        return false;
    }
    return true;
}
