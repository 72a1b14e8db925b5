// Arena login server replies through a real socket into the login client: the first byte picks a
// registration reply (even) or a leaderboard reply (odd) to a request just made, the rest is the
// reply's payload (cut to what a frame holds), sent twice. A refused reply changes no stored value and
// accepts nothing; a stored rank or score only ever comes from an accepting reply and lies in the
// wire's range. No scene runs, so the dialogs have nowhere to show.
#include "NetClient.h"
#include "data/PlayerInfo.h"
#include "online/LoginServer.h"
#include "online/ServerBase.h"

#include "FuzzSupport.h"
#include "LoopbackPeer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> frameOf(uint16_t id, const uint8_t* payload, size_t size) {
    const uint16_t length = static_cast<uint16_t>(size > 504 ? 504 : size);
    std::vector<uint8_t> frame = {0x47, 0x85, static_cast<uint8_t>(id & 0xFF),     static_cast<uint8_t>(id >> 8),
                                  0,    0,    static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
    frame.insert(frame.end(), payload, payload + length);
    return frame;
}

void stats(int out[3]) {
    PlayerInfo::getArenaStats(&out[0], &out[1], &out[2]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    static const std::string home = fuzzsupport::scratchFolder() + "home/";
    setenv("VEXHOLD_HOME", home.c_str(), 1);
    PlayerInfo::resetArena();
    PlayerInfo::setArenaRank(5);
    PlayerInfo::setArenaScore(50);
    int before[3];
    stats(before);

    LoginServer* login = LoginServer::getInstance();
    login->init();
    int accepted = 0;
    LoginServer::registrationAccepted().subscribe(&accepted, [&accepted] { ++accepted; });
    fuzzsupport::LoopbackPeer& server = fuzzsupport::LoopbackPeer::shared();
    const bool leaderboard = data[0] % 2 == 1;
    const bool asked = leaderboard ? login->submitArenaScore(server.address(), "Rook", 40)
                                   : login->registerNickname(server.address(), "Rook", "device");
    const int peer = asked ? server.accept() : -1;
    if (peer >= 0) {
        for (int i = 0; i < 1000 && login->getClient()->isConnecting(); ++i) {
            login->update();
        }
        std::vector<uint8_t> reply = frameOf(leaderboard ? 0x403 : 0x401, data + 1, size - 1);
        const std::vector<uint8_t> again = reply;
        reply.insert(reply.end(), again.begin(), again.end());
        fuzzsupport::LoopbackPeer::writeAll(peer, reply.data(), reply.size());
        ::close(peer);
        for (int i = 0; i < 10000 && login->getClient()->isConnected(); ++i) {
            login->update();
        }
    }
    const bool acceptedStatus = size >= 3 && data[1] == 0 && data[2] == 0;
    int after[3];
    stats(after);
    if (!acceptedStatus && (after[0] != before[0] || after[1] != before[1] || after[2] != before[2])) {
        std::abort();
    }
    if (!acceptedStatus && accepted != 0) {
        std::abort();
    }
    if (!leaderboard && (after[0] != before[0] || after[1] != before[1])) {
        std::abort();
    }
    // What is kept could be true: a rank from 1, a score as the request sends it.
    if ((after[1] != before[1] && after[1] < LoginServer::kFirstRank) ||
        (after[0] != before[0] && (after[0] < 0 || after[0] > LoginServer::kMaxArenaScore))) {
        std::abort();
    }
    LoginServer::registrationAccepted().unsubscribe(&accepted);
    login->getClient()->close();
    IServerBase::resetRequestMemory();
    fuzzsupport::emptyFolder(home);
    return 0;
}
