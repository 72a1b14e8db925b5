#pragma once
// The game's "Network" log and the one way its clients reach a server: every client hands its
// connection the same callbacks, so connects, losses and failed connects read alike in the log
// whichever server they concern.

#include <string>

namespace GK {
class NetClient;
class NetConnect;
} // namespace GK

// One line of the "Network" log.
void logNetwork(const std::string& message);
// The line of a connection that went: "Connect lost, may be has error!" while it was connected or
// failed, "Connect disconnect" when it was closed (by either end). An owner that sets its own lost
// callback logs through it.
void logConnectionLost(GK::NetConnect* connection);

// Starts `client`'s connect to `address` ("host:port") with the logging callbacks, their context
// `owner`. False (logged "Server connect failed!") when the address names no server (no port
// included) or the connect cannot start.
bool connectLogged(GK::NetClient& client, const std::string& address, void* owner);
