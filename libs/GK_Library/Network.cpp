/*
 * Wraps the POSIX socket calls behind plain address and handle values, choosing descriptors by the
 * type bits that addresses and handles share. Text becomes an address by splitting off the port,
 * trying the host as a literal and then asking the resolver; a sockaddr is built just before a
 * bind or connect. A handle is opened first, then connected either in one bounded wait or by a
 * start followed by repeated finish calls, and then serves send, receive and wait until it is
 * closed. No state is kept here between calls, so the caller carries the handle and any connect in
 * progress.
 */
#include "Network.h"

#include "System.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace GK {

namespace {

constexpr size_t kMaxHostLength = 255;

// Reads decimal digits up to the end of the text and writes the port only on success. Empty text
// fails, and so does a sign, a space or any other non-digit. "8303" builds 8, 83, 830, 8303.
bool parsePort(const char* text, uint16_t* port) {
    uint32_t value = 0;
    size_t digits = 0;
    for (; text[digits] != '\0'; ++digits) {
        // A sixth character arrives while digits is 5 and ends the parse, so the value is at most
        // 99999 and cannot overflow; the range test below then refuses 65536 to 99999. Leading
        // zeros count as digits: 00080 is 80, 000080 fails.
        if (text[digits] < '0' || text[digits] > '9' || digits == 5) {
            return false;
        }
        value = value * 10 + static_cast<uint32_t>(text[digits] - '0');
    }
    if (digits == 0 || value > 65535) {
        return false;
    }
    *port = static_cast<uint16_t>(value);
    return true;
}

// Needs the type to be exactly NETTYPE_IPV4, so a caller with both type bits set must narrow it
// first, as sys_tcp_open does with its copy of the address. On failure the output is left zeroed.
bool toSockaddrIPv4(const NETADDR& address, sockaddr_in* out) {
    std::memset(out, 0, sizeof(*out));
    if (address.type != NETTYPE_IPV4) {
        sys_log("system", "couldn't convert NETADDR of type %d to ipv4", static_cast<int>(address.type));
        return false;
    }
    out->sin_family = AF_INET;
    out->sin_port = htons(address.port);
    std::memcpy(&out->sin_addr.s_addr, address.ip, 4);
    return true;
}

bool toSockaddrIPv6(const NETADDR& address, sockaddr_in6* out) {
    std::memset(out, 0, sizeof(*out));
    if (address.type != NETTYPE_IPV6) {
        sys_log("system", "couldn't not convert NETADDR of type %d to ipv6", static_cast<int>(address.type));
        return false;
    }
    out->sin6_family = AF_INET6;
    out->sin6_port = htons(address.port);
    std::memcpy(out->sin6_addr.s6_addr, address.ip, 16);
    return true;
}

NETADDR fromSockaddr(const sockaddr* address) {
    NETADDR result{};
    if (address->sa_family == AF_INET) {
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
        result.type = NETTYPE_IPV4;
        std::memcpy(result.ip, &ipv4->sin_addr.s_addr, 4);
        result.port = ntohs(ipv4->sin_port);
    } else if (address->sa_family == AF_INET6) {
        const auto* ipv6 = reinterpret_cast<const sockaddr_in6*>(address);
        result.type = NETTYPE_IPV6;
        std::memcpy(result.ip, ipv6->sin6_addr.s6_addr, 16);
        result.port = ntohs(ipv6->sin6_port);
    } else {
        sys_log("system", "couldn't convert sockaddr of family %d", address->sa_family);
    }
    return result;
}

// A stream socket of `domain` bound to `address`, or -1 (logged). Descriptors select cannot watch
// are refused here, so every open handle can be waited on.
int createBoundSocket(int domain, const sockaddr* address, socklen_t length) {
    int fd = socket(domain, SOCK_STREAM, 0);
    if (fd < 0) {
        int error = errno;
        sys_log("net", "failed to create socket with domain %d and type %d (%d '%s')", domain, SOCK_STREAM, error,
                std::strerror(error));
        return -1;
    }
    if (fd >= FD_SETSIZE) {
        sys_log("net", "socket %d with domain %d is beyond the select limit %d", fd, domain, FD_SETSIZE);
        close(fd);
        return -1;
    }
    // Without IPV6_V6ONLY a wildcard IPv6 socket may also claim the IPv4 side of its port, and
    // binding both sockets of one handle to the same port could then fail.
    if (domain == AF_INET6) {
        int on = 1;
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof(on));
    }
    if (bind(fd, address, length) != 0) {
        int error = errno;
        sys_log("net", "failed to bind socket with domain %d and type %d (%d '%s')", domain, SOCK_STREAM, error,
                std::strerror(error));
        close(fd);
        return -1;
    }
    return fd;
}

// connect() that gives up after `timeoutMs`: the socket connects in non-blocking mode and is put
// back in blocking mode afterwards, whatever the outcome.
int connectWithTimeout(int fd, const sockaddr* address, socklen_t length, int timeoutMs) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        return -1;
    }
    int result = connect(fd, address, length);
    int error = result == 0 ? 0 : errno;
    // EINPROGRESS is the normal answer of a non-blocking connect, and a connect interrupted by a
    // signal also goes on in the background, so both are waited for. Any other error skips the
    // wait and is reported below.
    if (result != 0 && (error == EINPROGRESS || error == EINTR)) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        // Stays in place when the deadline passes or poll returns 0; the other ways out of the
        // loop overwrite it.
        error = ETIMEDOUT;
        for (;;) {
            // Recomputed on each pass, so signals that interrupt poll do not extend the total
            // wait: with 10000 ms allowed and a signal after 4000, the next poll gets about 6000.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                break;
            }
            pollfd watch{fd, POLLOUT, 0};
            int ready = poll(&watch, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready < 0) {
                error = errno;
            } else if (ready > 0) {
                socklen_t size = sizeof(error);
                // Being writable means only that the attempt has ended. SO_ERROR tells how: 0 for
                // a connection, otherwise the error code of the failure.
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
                    error = errno;
                }
            }
            break;
        }
        result = error == 0 ? 0 : -1;
    }
    fcntl(fd, F_SETFL, flags);
    if (result != 0) {
        sys_log("net", "failed to connect (%d '%s')", error, std::strerror(error));
        // Set last, since the fcntl and the logging above may have changed errno, and a caller
        // reads the reason for the failure from it.
        errno = error;
    }
    return result;
}

// The one descriptor of the handle that a connect of `address` uses, or -1, and its socket address.
int connectTarget(NETHANDLE handle, const NETADDR& address, sockaddr_storage* target, socklen_t* length) {
    if (address.type & NETTYPE_IPV4) {
        sockaddr_in* ipv4 = reinterpret_cast<sockaddr_in*>(target);
        if (!(handle.type & NETTYPE_IPV4) || !toSockaddrIPv4(address, ipv4)) {
            return -1;
        }
        *length = sizeof(*ipv4);
        return handle.ipv4sock;
    }
    if (address.type & NETTYPE_IPV6) {
        sockaddr_in6* ipv6 = reinterpret_cast<sockaddr_in6*>(target);
        if (!(handle.type & NETTYPE_IPV6) || !toSockaddrIPv6(address, ipv6)) {
            return -1;
        }
        *length = sizeof(*ipv6);
        return handle.ipv6sock;
    }
    return -1;
}

// The descriptor a started connect runs on: the IPv4 one when open, else the IPv6 one.
int connectingDescriptor(NETHANDLE handle) {
    if (handle.type & NETTYPE_IPV4) {
        return handle.ipv4sock;
    }
    return (handle.type & NETTYPE_IPV6) ? handle.ipv6sock : -1;
}

bool setBlocking(int fd, bool blocking) {
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) {
        return false;
    }
    return fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

// FD_SET is defined only for 0 to FD_SETSIZE - 1, hence the range test. The highest value ends as
// the largest descriptor added, from which sys_socket_wait derives select's first argument.
bool fillWaitSet(int fd, fd_set* set, int* highest) {
    if (fd < 0 || fd >= FD_SETSIZE) {
        sys_log("net", "cannot wait on socket %d (select limit %d)", fd, FD_SETSIZE);
        return false;
    }
    FD_SET(fd, set);
    *highest = fd > *highest ? fd : *highest;
    return true;
}

} // namespace

int sys_net_init() {
    return 0;
}

void sys_netaddr_format(const NETADDR& address, char* buffer, size_t size) {
    if (address.type == NETTYPE_IPV4) {
        if (address.port != 0) {
            sys_format(buffer, size, "%d.%d.%d.%d:%d", address.ip[0], address.ip[1], address.ip[2], address.ip[3],
                       address.port);
        } else {
            sys_format(buffer, size, "%d.%d.%d.%d", address.ip[0], address.ip[1], address.ip[2], address.ip[3]);
        }
    } else if (address.type == NETTYPE_IPV6) {
        unsigned groups[8];
        for (int i = 0; i < 8; ++i) {
            // Two network-order bytes make one group, high byte first: 0x20 and 0x01 give 0x2001,
            // printed as 2001. Leading zeros are not printed, so 0x00 and 0x01 give 1.
            groups[i] = (static_cast<unsigned>(address.ip[i * 2]) << 8) | address.ip[i * 2 + 1];
        }
        // The longest text is 8 groups of 4 digits, 7 colons and 2 brackets: 41 characters plus
        // the terminator, which fits in 48.
        char hostText[48];
        sys_format(hostText, sizeof(hostText), "[%x:%x:%x:%x:%x:%x:%x:%x]", groups[0], groups[1], groups[2], groups[3],
                   groups[4], groups[5], groups[6], groups[7]);
        if (address.port != 0) {
            sys_format(buffer, size, "%s:%d", hostText, address.port);
        } else {
            sys_format(buffer, size, "%s", hostText);
        }
    } else {
        sys_format(buffer, size, "unknown type %d", static_cast<int>(address.type));
    }
}

// The outputs are written only after every check has passed. For "[::1]:8303" the host starts
// after the bracket and rest points at ":8303", which gives host "::1" and port 8303.
bool sys_netaddr_split(const char* text, std::string* host, uint16_t* port) {
    if (text == nullptr) {
        return false;
    }
    const char* hostStart = text;
    const char* hostEnd;
    const char* rest;
    if (text[0] == '[') {
        hostStart = text + 1;
        hostEnd = std::strchr(hostStart, ']');
        if (hostEnd == nullptr) {
            return false;
        }
        rest = hostEnd + 1;
        if (*rest != '\0' && *rest != ':') {
            return false;
        }
    } else {
        // An unbracketed host ends at the first colon, so an IPv6 literal needs its brackets:
        // "::1" leaves an empty host, and "fe80::1" leaves ":1" as the port text, which parsePort
        // refuses.
        hostEnd = std::strchr(text, ':');
        if (hostEnd == nullptr) {
            hostEnd = text + std::strlen(text);
        }
        rest = hostEnd;
    }
    size_t hostLength = static_cast<size_t>(hostEnd - hostStart);
    if (hostLength == 0 || hostLength > kMaxHostLength) {
        return false;
    }
    uint16_t parsedPort = 0;
    if (*rest == ':' && !parsePort(rest + 1, &parsedPort)) {
        return false;
    }
    host->assign(hostStart, hostLength);
    *port = parsedPort;
    return true;
}

int sys_netaddr_resolve(const char* text, NETADDR* out, int type) {
    std::string host;
    uint16_t port = 0;
    if (out == nullptr || !sys_netaddr_split(text, &host, &port)) {
        sys_log("net", "couldn't parse network address '%s'", text ? text : "(null)");
        return -1;
    }
    const int family = type == NETTYPE_IPV6 ? AF_INET6 : type == NETTYPE_IPV4 ? AF_INET : AF_UNSPEC;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    // An address literal is read without the resolver; one of the other family fails here rather
    // than after a pointless name lookup.
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* answer = nullptr;
    int error = getaddrinfo(host.c_str(), nullptr, &hints, &answer);
    if (error == 0 && answer != nullptr && family != AF_UNSPEC && answer->ai_family != family) {
        sys_log("net", "couldn't resolve '%s' as an ipv%d address", host.c_str(), family == AF_INET ? 4 : 6);
        freeaddrinfo(answer);
        return -1;
    }
    // The host could not be read as a literal, so it goes to the resolver as a name, now limited
    // to the wanted family. The answer pointer is reset because a failed getaddrinfo need not
    // leave it null.
    if (error != 0) {
        hints.ai_family = family;
        hints.ai_flags = 0;
        answer = nullptr;
        error = getaddrinfo(host.c_str(), nullptr, &hints, &answer);
    }
    if (error != 0 || answer == nullptr) {
        sys_log("net", "couldn't resolve '%s' (%s)", host.c_str(), error != 0 ? gai_strerror(error) : "no answer");
        if (answer != nullptr) {
            freeaddrinfo(answer);
        }
        return -1;
    }
    NETADDR result = fromSockaddr(answer->ai_addr);
    freeaddrinfo(answer);
    // getaddrinfo was given no service name, so its answer carries no port; the one split from the
    // text is put in here.
    result.port = port;
    *out = result;
    return 0;
}

NETHANDLE sys_tcp_open(const NETADDR& bindAddress) {
    NETHANDLE handle{0, -1, -1};
    if (bindAddress.type & NETTYPE_IPV4) {
        NETADDR address = bindAddress;
        address.type = NETTYPE_IPV4;
        sockaddr_in socketAddress;
        toSockaddrIPv4(address, &socketAddress);
        handle.ipv4sock =
            createBoundSocket(AF_INET, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof(socketAddress));
        // The type bit is set only for a socket that was created and bound, because the other
        // calls go by these bits to choose descriptors. A handle of type 0 means that nothing was
        // opened, and the caller has to test for it.
        if (handle.ipv4sock >= 0) {
            handle.type |= NETTYPE_IPV4;
        }
    }
    if (bindAddress.type & NETTYPE_IPV6) {
        NETADDR address = bindAddress;
        address.type = NETTYPE_IPV6;
        sockaddr_in6 socketAddress;
        toSockaddrIPv6(address, &socketAddress);
        handle.ipv6sock =
            createBoundSocket(AF_INET6, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof(socketAddress));
        if (handle.ipv6sock >= 0) {
            handle.type |= NETTYPE_IPV6;
        }
    }
    return handle;
}

int sys_tcp_connect(NETHANDLE handle, const NETADDR& address, int timeoutMs) {
    if (timeoutMs <= 0) {
        timeoutMs = kSysConnectTimeoutMs;
    }
    if (address.type & NETTYPE_IPV4) {
        sockaddr_in socketAddress;
        if (!(handle.type & NETTYPE_IPV4) || !toSockaddrIPv4(address, &socketAddress)) {
            return -1;
        }
        return connectWithTimeout(handle.ipv4sock, reinterpret_cast<const sockaddr*>(&socketAddress),
                                  sizeof(socketAddress), timeoutMs);
    }
    if (address.type & NETTYPE_IPV6) {
        sockaddr_in6 socketAddress;
        if (!(handle.type & NETTYPE_IPV6) || !toSockaddrIPv6(address, &socketAddress)) {
            return -1;
        }
        return connectWithTimeout(handle.ipv6sock, reinterpret_cast<const sockaddr*>(&socketAddress),
                                  sizeof(socketAddress), timeoutMs);
    }
    return -1;
}

int sys_tcp_connect_start(NETHANDLE handle, const NETADDR& address) {
    sockaddr_storage target;
    socklen_t length = 0;
    const int fd = connectTarget(handle, address, &target, &length);
    if (fd < 0 || !setBlocking(fd, false)) {
        return -1;
    }
    // A connect can succeed at once even in non-blocking mode. Blocking mode is then restored
    // here, because a result of 0 tells the caller that no finish call is needed.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&target), length) == 0) {
        setBlocking(fd, true);
        return 0;
    }
    const int error = errno;
    if (error == EINPROGRESS || error == EINTR) {
        return 1;
    }
    sys_log("net", "failed to connect (%d '%s')", error, std::strerror(error));
    errno = error;
    return -1;
}

int sys_tcp_connect_finish(NETHANDLE handle) {
    const int fd = connectingDescriptor(handle);
    if (fd < 0) {
        return -1;
    }
    pollfd watch{fd, POLLOUT, 0};
    // The zero time-out makes poll return at once. An interrupted poll is reported as still going
    // on, so the caller simply asks again later.
    const int ready = poll(&watch, 1, 0);
    if (ready == 0 || (ready < 0 && errno == EINTR)) {
        return 1;
    }
    int error = 0;
    if (ready < 0) {
        error = errno;
    } else {
        socklen_t size = sizeof(error);
        // Reading SO_ERROR also clears it, so the reason for a failure can be fetched once. After
        // a -1 the caller must close the handle and not ask again.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
            error = errno;
        }
    }
    if (error != 0) {
        sys_log("net", "failed to connect (%d '%s')", error, std::strerror(error));
        errno = error;
        return -1;
    }
    setBlocking(fd, true);
    return 0;
}

int sys_tcp_send(NETHANDLE handle, const void* data, int size) {
    if (size < 0 || (data == nullptr && size > 0)) {
        return -1;
    }
    int result = -1;
    if (handle.type & NETTYPE_IPV4) {
        result = static_cast<int>(send(handle.ipv4sock, data, static_cast<size_t>(size), MSG_NOSIGNAL));
    }
    if (handle.type & NETTYPE_IPV6) {
        result = static_cast<int>(send(handle.ipv6sock, data, static_cast<size_t>(size), MSG_NOSIGNAL));
    }
    return result;
}

int sys_tcp_recv(NETHANDLE handle, void* buffer, int size) {
    if (size < 0 || (buffer == nullptr && size > 0)) {
        return -1;
    }
    int result = -1;
    if (handle.type & NETTYPE_IPV4) {
        // Returns whatever has arrived, up to size bytes, without regard to message borders, so
        // one frame may take several calls and the caller has to join the pieces.
        result = static_cast<int>(recv(handle.ipv4sock, buffer, static_cast<size_t>(size), 0));
    }
    if (handle.type & NETTYPE_IPV6) {
        result = static_cast<int>(recv(handle.ipv6sock, buffer, static_cast<size_t>(size), 0));
    }
    return result;
}

int sys_socket_wait(NETHANDLE handle, int mode, int timeoutMs) {
    if (mode < 0 || mode > 2) {
        return -1;
    }
    fd_set set;
    FD_ZERO(&set);
    // Starts at -1 so that a handle without descriptors calls select with 0: nothing is watched,
    // and the call sleeps for the time-out and returns 0.
    int highest = -1;
    if ((handle.type & NETTYPE_IPV4) && !fillWaitSet(handle.ipv4sock, &set, &highest)) {
        return -1;
    }
    if ((handle.type & NETTYPE_IPV6) && !fillWaitSet(handle.ipv6sock, &set, &highest)) {
        return -1;
    }
    // select takes seconds and microseconds: 1500 ms becomes 1 second and 500 * 1000 = 500000
    // microseconds.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return select(highest + 1, mode == 0 ? &set : nullptr, mode == 1 ? &set : nullptr, mode == 2 ? &set : nullptr,
                  &timeout);
}

// The handle is passed by value, so the caller's copy keeps its type bits and descriptor numbers.
// That copy must not be used or closed again, as the system may give the same numbers to newly
// opened files.
int sys_tcp_close(NETHANDLE handle) {
    if (handle.type & NETTYPE_IPV4) {
        close(handle.ipv4sock);
    }
    if (handle.type & NETTYPE_IPV6) {
        close(handle.ipv6sock);
    }
    return 0;
}

} // namespace GK
