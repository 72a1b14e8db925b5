// Network address texts from configuration: splitting, resolving address literals and formatting.
// A literal that splits must resolve, and its formatted text must resolve to the same address.
#include "Network.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool sameAddress(const GK::NETADDR& a, const GK::NETADDR& b) {
    return a.type == b.type && a.port == b.port && std::memcmp(a.ip, b.ip, sizeof(a.ip)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= sizeof(GK::NETADDR)) {
        GK::NETADDR raw;
        std::memcpy(&raw, data, sizeof(raw));
        char text[64];
        GK::sys_netaddr_format(raw, text, static_cast<size_t>(data[0] % sizeof(text)) + 1);
    }

    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string host;
    uint16_t port = 0;
    if (!GK::sys_netaddr_split(text.c_str(), &host, &port)) {
        return 0;
    }
    // Only address literals go on to the resolver: a fuzzer must not send name lookups out.
    unsigned char probe[16];
    int type = inet_pton(AF_INET, host.c_str(), probe) == 1    ? GK::NETTYPE_IPV4
               : inet_pton(AF_INET6, host.c_str(), probe) == 1 ? GK::NETTYPE_IPV6
                                                               : 0;
    if (type == 0) {
        return 0;
    }
    GK::NETADDR address{};
    if (GK::sys_netaddr_resolve(text.c_str(), &address, type) != 0 || address.port != port) {
        std::abort();
    }
    char formatted[64];
    GK::sys_netaddr_format(address, formatted, sizeof(formatted));
    GK::NETADDR again{};
    if (GK::sys_netaddr_resolve(formatted, &again, type) != 0 || !sameAddress(address, again)) {
        std::abort();
    }
    return 0;
}
