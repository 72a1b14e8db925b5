// Server bytes, cut into pieces of the size the first byte gives, through a real socket into a
// connection: every frame delivered carries the magic and fits the receive buffer, a rejected frame
// ends the connection with one lost callback, and nothing is delivered after it.
#include "NetClient.h"

#include "LoopbackPeer.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Observed {
    size_t delivered = 0;
    int lost = 0;
    bool deliveredAfterLoss = false;
};

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const size_t piece = 1 + data[0] % 64;
    fuzzsupport::LoopbackPeer& server = fuzzsupport::LoopbackPeer::shared();
    GK::NETADDR address{};
    if (GK::sys_netaddr_resolve(server.address().c_str(), &address, GK::NETTYPE_IPV4) != 0) {
        return 0;
    }
    Observed seen;
    GK::NetClient client;
    client.getDispatcher().context = &seen;
    client.getDispatcher().handler = [](GK::NetAction* action, void* context) {
        auto* observed = static_cast<Observed*>(context);
        check(action->packet.getMagic() == GK::NET_MAGIC);
        check(action->packet.getLength() <= GK::NET_MAX_RECEIVED_PAYLOAD);
        observed->deliveredAfterLoss |= observed->lost > 0;
        ++observed->delivered;
    };
    client.getConnection().setLostCallback(
        [](GK::NetConnect*, void* context) { ++static_cast<Observed*>(context)->lost; }, &seen);
    if (!client.connect(address)) {
        return 0;
    }
    const int peer = server.accept();
    if (peer < 0) {
        return 0;
    }
    for (int i = 0; i < 1000 && client.isConnecting(); ++i) {
        client.update();
    }
    for (size_t at = 1; at < size && client.isConnected(); at += piece) {
        const size_t n = size - at < piece ? size - at : piece;
        if (!fuzzsupport::LoopbackPeer::writeAll(peer, data + at, n)) {
            break;
        }
        client.update();
        check(client.getConnection().getBufferedCount() <= GK::NET_RECEIVE_BUFFER_SIZE);
    }
    ::close(peer);
    for (int i = 0; i < 10000 && client.isConnected(); ++i) {
        client.update();
    }
    client.update();
    check(seen.lost <= 1);
    check(!seen.deliveredAfterLoss);
    client.getConnection().setLostCallback(nullptr, nullptr);
    return 0;
}
