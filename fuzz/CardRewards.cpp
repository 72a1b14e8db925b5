// Fuzz entry: the bytes as the card lottery's reward table, read the way the lottery reads "cfg/card.cfg",
// then heroes and towers drawn over a spread of rolls and every group walked as the lottery deals it.

#include "base/GEAutoreleasePool.h"
#include "data/CardRewards.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

int s_roll = 0;
int nextRoll() {
    return s_roll;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzsupport::scratchPath("cardrewards", ".cfg");
    if (!fuzzsupport::writeScratch(path, data, size)) {
        return 0;
    }
    CardRewards* rewards = CardRewards::getInstance();
    rewards->clear();
    CardRewards::setRandomSource(nextRoll);
    if (rewards->initCardRewards(path)) {
        for (int roll : {0, 1, 99, 100, 12345, 2147483647, -1, -2147483647 - 1}) {
            s_roll = roll;
            rewards->drawHero();
            rewards->drawTower();
        }
        long long crystals = 0;
        for (int type = CardRewardBase::kCrystals; type <= CardRewardBase::kTower; ++type) {
            if (const CardRewards::Group* group = rewards->findGroup(type)) {
                for (const auto& reward : *group) {
                    crystals += reward.second->type == CardRewardBase::kCrystals ? reward.first : 0;
                }
            }
        }
        static_cast<void>(crystals);
    }
    rewards->clear();
    CardRewards::setRandomSource(nullptr);
    ge::GEPoolManager::sharedPoolManager()->pop();
    return 0;
}
