/*
 * Joins one connection to one receive queue; update polls before it drains, so packets that arrive
 * in a frame reach the handler within it.
 */
#include "NetClient.h"

namespace GK {

NetClient::~NetClient() {
    m_connection.close();
}

bool NetClient::connect(const NETADDR& address) {
    m_dispatcher.clear();
    if (!m_connection.connect(address, &m_dispatcher, 0)) {
        return false;
    }
    m_serverAddress = address;
    return true;
}

void NetClient::close() {
    m_connection.close();
}

void NetClient::update() {
    m_connection.poll();
    m_dispatcher.drain();
}

} // namespace GK
