// Service server replies through a real socket into the service client: the first byte picks a date
// reply (odd) or a redeem reply to a request just made (even), the rest is the reply's payload (cut
// to what a frame holds), sent twice, then the server closes. A redeem request has exactly one
// outcome (its reply, or the failure of the connection), a second reply changes nothing, a refused
// date leaves the record's date alone, and every reward tree handed over is freed.
#include "NetClient.h"
#include "ObjectCD.h"
#include "data/PlayerInfo.h"
#include "online/Network.h"
#include "online/RedeemReplyListener.h"

#include "FuzzSupport.h"
#include "LoopbackPeer.h"
#include "RecordArrangement.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class CountingListener : public IRedeemReplyListener {
public:
    void onRedeemSucceeded(GK::ObjectCD* rewards) override {
        ++answers;
        GK::freeCD(rewards);
    }
    void onRedeemFailed(int kind) override {
        ++answers;
        if (kind != 1 && kind != 2 && kind != 4) {
            std::abort();
        }
    }
    int answers = 0;
};

std::vector<uint8_t> frameOf(uint16_t id, const uint8_t* payload, size_t size) {
    const uint16_t length = static_cast<uint16_t>(size > 504 ? 504 : size);
    std::vector<uint8_t> frame = {0x47, 0x85, static_cast<uint8_t>(id & 0xFF),     static_cast<uint8_t>(id >> 8),
                                  0,    0,    static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
    frame.insert(frame.end(), payload, payload + length);
    return frame;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    static const std::string home = fuzzsupport::scratchFolder() + "home/";
    setenv("VEXHOLD_HOME", home.c_str(), 1);
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setSlot(1);
    PlayerRecord record = player->record();
    std::strcpy(record.date, "2013-9-25");
    testsupport::restoreRecord(record, player);
    const std::string before = player->record().date;

    Network::Holder* holder = Network::getServiceClient();
    Network::initServiceClient(holder);
    CountingListener listener;
    Network::setRedeemListener(&listener);
    fuzzsupport::LoopbackPeer& server = fuzzsupport::LoopbackPeer::shared();
    const bool redeem = data[0] % 2 == 0;
    const bool asked = redeem ? Network::requestRedeemCode(holder, server.address(), 12345678)
                              : Network::requestServerDate(holder, server.address());
    const int peer = asked ? server.accept() : -1;
    if (peer >= 0) {
        for (int i = 0; i < 1000 && (*holder)->isConnecting(); ++i) {
            Network::updateService(holder);
        }
        std::vector<uint8_t> reply = frameOf(redeem ? 0x200 : 0x300, data + 1, size - 1);
        const std::vector<uint8_t> again = reply;
        reply.insert(reply.end(), again.begin(), again.end());
        fuzzsupport::LoopbackPeer::writeAll(peer, reply.data(), reply.size());
        ::close(peer);
        for (int i = 0; i < 10000 && (*holder)->isConnected(); ++i) {
            Network::updateService(holder);
        }
    }
    // The server closed its end: every request has had its one outcome, a reply or the failure.
    if (listener.answers > 1 || Network::isRedeemPending() || Network::isDatePending() ||
        (redeem && asked && listener.answers != 1)) {
        std::abort();
    }
    if (!redeem && player->record().date != before &&
        (!PlayerInfo::getServerDate().isCalendarDay() ||
         PlayerInfo::getServerDate().daysAfter(GameDate::today()) > PlayerInfo::kDaysAheadAllowed)) {
        std::abort();
    }
    Network::setRedeemListener(nullptr);
    Network::initServiceClient(holder);
    fuzzsupport::emptyFolder(home);
    return 0;
}
