#pragma once
// Network addresses and TCP sockets for the online clients: IPv4/IPv6 addresses with their text forms
// and name resolution, a TCP handle holding an IPv4 and an IPv6 descriptor side by side, and a select
// with a millisecond time-out. Plain values; the caller closes a handle with sys_tcp_close.

#include <cstddef>
#include <cstdint>
#include <string>

namespace GK {

// Address types; a handle's type uses the same bits for the descriptors it holds.
constexpr int NETTYPE_IPV4 = 1;
constexpr int NETTYPE_IPV6 = 2;

struct NETADDR {
    uint32_t type;  // NETTYPE_IPV4 or NETTYPE_IPV6
    uint8_t ip[16]; // IPv4 in the first 4 bytes, network order; IPv6 in all 16
    uint16_t port;  // host order
};

struct NETHANDLE {
    int type;     // NETTYPE_IPV4 when ipv4sock is open, NETTYPE_IPV6 when ipv6sock is open
    int ipv4sock; // -1 when absent
    int ipv6sock; // -1 when absent
};

// How long sys_tcp_connect waits for the server by default.
constexpr int kSysConnectTimeoutMs = 10000;

// Nothing to set up on this platform; returns 0.
int sys_net_init();

// "a.b.c.d" or "[x:x:x:x:x:x:x:x]" (eight hexadecimal groups, none shortened), followed by ":port"
// unless the port is 0; "unknown type N" for another type. Cut to fit the buffer, always terminated.
void sys_netaddr_format(const NETADDR& address, char* buffer, size_t size);

// Splits "host", "host:port", "[host]" or "[host]:port" into its host (1 to 255 characters) and
// port (0 when none is given). False for a missing "]", an empty or longer host, text after "]"
// other than ":port", and a port that is not 0 to 65535 in decimal digits.
bool sys_netaddr_split(const char* text, std::string* host, uint16_t* port);

// Resolves the text (sys_netaddr_split) with the platform's resolver, as IPv4 for type NETTYPE_IPV4,
// IPv6 for NETTYPE_IPV6 and either for any other type, and writes the first answer with the port
// from the text. 0 on success; -1, a system-log line and `out` untouched on failure. An address
// literal of the other family fails at once; a host name is looked up and may block.
int sys_netaddr_resolve(const char* text, NETADDR* out, int type);

// Creates a TCP socket for each type bit of `bindAddress` (the IPv4 one from its first 4 bytes, the
// IPv6 one set IPv6-only) and binds it there. A socket that cannot be created or bound, or whose
// descriptor is too high for select (FD_SETSIZE), is logged under "net" and left out of the handle.
NETHANDLE sys_tcp_open(const NETADDR& bindAddress);

// Connects the handle's descriptor of the address's type (IPv4 first). Returns 0 when connected;
// -1 on failure or when the server has not answered within `timeoutMs` (errno ETIMEDOUT); a
// time-out that is not positive takes kSysConnectTimeoutMs. After a failure the handle should be
// closed.
int sys_tcp_connect(NETHANDLE handle, const NETADDR& address, int timeoutMs = kSysConnectTimeoutMs);

// The non-blocking form of sys_tcp_connect, for a caller that must not wait: starts connecting the
// handle's descriptor of the address's type. 0 when connected at once, 1 while the connect goes on
// (finish it with sys_tcp_connect_finish), -1 on failure (logged; the handle should be closed).
int sys_tcp_connect_start(NETHANDLE handle, const NETADDR& address);
// Without waiting: 0 when the started connect succeeded (the descriptor is blocking again from then
// on), 1 while it goes on, -1 when it failed (logged, errno set).
int sys_tcp_connect_finish(NETHANDLE handle);

// Send and receive on the IPv4 descriptor when open, then on the IPv6 one when open; the result of
// the last call made (bytes moved, 0 from recv when the peer closed, -1 on error), or -1 when none is
// open. Sending never raises SIGPIPE: a closed peer gives -1 (errno EPIPE or ECONNRESET).
int sys_tcp_send(NETHANDLE handle, const void* data, int size);
int sys_tcp_recv(NETHANDLE handle, void* buffer, int size);

// Waits until one of the handle's descriptors is readable (mode 0), writable (1) or has an
// exceptional condition (2), at most `timeoutMs`. Greater than 0 when ready, 0 on time-out, -1 on
// error, for another mode, and for a descriptor that select cannot watch.
int sys_socket_wait(NETHANDLE handle, int mode, int timeoutMs);

// Closes the handle's open descriptors; returns 0.
int sys_tcp_close(NETHANDLE handle);

} // namespace GK
