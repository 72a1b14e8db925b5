#pragma once
// The game's "Network" log and the one way its clients reach a server: every client hands its
// connection the same callbacks, so connects, losses and failed connects read alike in the log
// whichever server they concern.

#include <string>

namespace GK {
class NetClient;
}

// One line of the "Network" log.
void logNetwork(const std::string& message);

// Starts `client`'s connect to `address` ("host:port") with the logging callbacks, their context
// `owner`. False (logged "Server connect failed!") when the address names no server (no port
// included) or the connect cannot start.
bool connectLogged(GK::NetClient& client, const std::string& address, void* owner);
