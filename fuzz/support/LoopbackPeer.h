#pragma once
// The server end for the fuzz targets that push their input through a real socket into a network
// client: one listening socket on 127.0.0.1 for the process, and the peer accepted from it per input.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport {

class LoopbackPeer {
public:
    // The process's listener, made on first use.
    static LoopbackPeer& shared() {
        static LoopbackPeer peer;
        return peer;
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }
    // The next connection, waiting at most a second; -1 when none came.
    int accept() {
        pollfd watch{m_listener, POLLIN, 0};
        if (::poll(&watch, 1, 1000) <= 0) {
            return -1;
        }
        return ::accept(m_listener, nullptr, nullptr);
    }
    static bool writeAll(int socket, const uint8_t* bytes, size_t size) {
        size_t sent = 0;
        while (sent < size) {
            const ssize_t result = ::send(socket, bytes + sent, size - sent, MSG_NOSIGNAL);
            if (result <= 0) {
                return false;
            }
            sent += static_cast<size_t>(result);
        }
        return true;
    }

private:
    LoopbackPeer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_listener, 4);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackPeer() { ::close(m_listener); }

    int m_listener = -1;
    int m_port = 0;
};

} // namespace fuzzsupport
