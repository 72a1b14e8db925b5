/*
 * The constructor binds, listens and reads back the port the system chose, so a client can connect
 * to address() before the test calls accept().
 */
#pragma once
// A listening TCP socket on a free loopback port: the peer the network-client tests connect to.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace nettest {

class LoopbackListener {
public:
    LoopbackListener() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing leaves sin_port at 0, which makes bind pick a free port.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_socket, 1);
        socklen_t length = sizeof(address);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackListener() { ::close(m_socket); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }
    // Blocks until a connection is pending; the caller must close the returned descriptor, since
    // the destructor closes only the listening socket.
    int accept() { return ::accept(m_socket, nullptr, nullptr); }

private:
    int m_socket = -1;
    int m_port = 0;
};

} // namespace nettest
