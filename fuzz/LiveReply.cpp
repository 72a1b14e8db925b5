// Live server messages through a real socket into the live client during a battle: the first byte
// picks the message (spawn, text, or an id without a handler), the rest is its payload. Whatever
// arrives, every enemy on the field stands on the design screen. No scene runs here, so a text is read
// and checked but has nowhere to show.
#include "NetClient.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "world/GameObj.h"
#include "online/Network.h"
#include "scene/GameStartup.h"

#include "BattleHarness.h"
#include "LoopbackPeer.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    // The live server reaches the battle through what the game wires at start, as in the game.
    registerGameStartup();
    static const uint16_t kIds[] = {0x300, 0x301, 0x302, 0x601};
    const uint16_t id = kIds[data[0] % 4];
    Network::Holder* holder = Network::getGameClient();
    Network::initGameClient(holder);
    fuzzsupport::LoopbackPeer& server = fuzzsupport::LoopbackPeer::shared();
    if (!Network::connectGame(holder, server.address())) {
        return 0;
    }
    const int peer = server.accept();
    if (peer < 0) {
        return 0;
    }
    {
        harness::HeldBattle field(harness::BattleStage::kLaidOut);
        for (int i = 0; i < 1000 && (*holder)->isConnecting(); ++i) {
            Network::updateGame(holder);
        }
        const size_t length = size - 1 > 504 ? 504 : size - 1;
        std::vector<uint8_t> frame = {
            0x47, 0x85, static_cast<uint8_t>(id & 0xFF),     static_cast<uint8_t>(id >> 8),
            0,    0,    static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
        frame.insert(frame.end(), data + 1, data + 1 + length);
        fuzzsupport::LoopbackPeer::writeAll(peer, frame.data(), frame.size());
        ::close(peer);
        for (int i = 0; i < 10000 && (*holder)->isConnected(); ++i) {
            Network::updateGame(holder);
        }
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            const auto* life = dynamic_cast<LifeObj*>(object);
            if (life != nullptr && life->getCamp() == kCampEnemy &&
                (object->getPositionX() < 0.0f || object->getPositionX() > 800.0f || object->getPositionY() < 0.0f ||
                 object->getPositionY() > 480.0f)) {
                std::abort();
            }
        }
    }
    Network::initGameClient(holder);
    harness::emptyAssetCaches();
    return 0;
}
