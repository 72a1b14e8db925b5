#include "data/Rewards.h"

#include "Log.h"
#include "StringUtils.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

constexpr const char* kLogTag = "RedeemCode";

// The record's level of each Level.
int32_t PlayerRecord::*const kLevels[Rewards::kLevelCount] = {
    &PlayerRecord::heroLevelCap, &PlayerRecord::warriorLevel, &PlayerRecord::arrowLevel,
    &PlayerRecord::magicLevel,   &PlayerRecord::priestLevel,
};

bool gFirstPurchaseBonusEnabled = false;
float gFirstPurchaseBonusRatio = Rewards::kDefaultBonusRatio;

} // namespace

bool Rewards::grantCrystals(int count) {
    PlayerInfo* player = PlayerInfo::getInstance();
    player->addCrystals(count);
    return player->save();
}

const HeroInfo* Rewards::grantHero(int id) {
    const HeroInfo* hero = id >= 0 && id < PlayerInfo::kHeroIdCount ? GameLib::getInstance()->findHero(id) : nullptr;
    if (hero == nullptr) {
        GK_LOG_WARNING(GK::stringFormat("A redeem reward names hero %d, which the game does not know", id), kLogTag);
        return nullptr;
    }
    PlayerInfo* player = PlayerInfo::getInstance();
    player->ownHero(id);
    player->save();
    return hero;
}

const TrapInfo* Rewards::grantTower(int id) {
    const TrapInfo* tower = id >= 0 && id < PlayerInfo::kTowerIdCount ? GameLib::getInstance()->findTrap(id) : nullptr;
    if (tower == nullptr) {
        GK_LOG_WARNING(GK::stringFormat("A redeem reward names tower %d, which the game does not know", id), kLogTag);
        return nullptr;
    }
    PlayerInfo* player = PlayerInfo::getInstance();
    player->ownTower(id);
    player->save();
    return tower;
}

bool Rewards::unlockGate(int gate, int subGate) {
    if (gate < 1) {
        return false;
    }
    PlayerInfo* player = PlayerInfo::getInstance();
    GameLib* lib = GameLib::getInstance();
    subGate = std::max(1, subGate);
    gate = std::min(gate, lib->getGateCount());
    if (gate - 1 >= player->record().progressGate) {
        const GateInfo* subGates = lib->getSubGateList(gate - 1);
        if (subGates != nullptr) {
            subGate = std::min(subGate, static_cast<int>(subGates->subGates.size()));
        }
        if (gate - 1 > player->record().progressGate) {
            // A gate further on starts at the sub gate the reward names, whatever sub gate the earlier
            // gate had reached.
            player->setProgress(gate - 1, subGates != nullptr ? std::max(0, subGate - 1) : 0);
        } else if (subGates != nullptr && subGate - 1 >= player->record().progressSubGate) {
            player->setProgress(player->record().progressGate, subGate - 1);
        }
        player->save();
    }
    return true;
}

void Rewards::raiseLevels(const std::vector<int>& values) {
    PlayerInfo* player = PlayerInfo::getInstance();
    for (int i = 0; i < kLevelCount && i < static_cast<int>(values.size()); ++i) {
        const int value = values[static_cast<size_t>(i)];
        if (value < 0) {
            continue;
        }
        const int32_t level = player->record().*kLevels[i];
        // A reward raises a level up to its cap; it never lowers one.
        player->setLevel(kLevels[i], std::max(level, std::min(value, levelCap(i))));
    }
    player->save();
}

bool Rewards::giveFreeTower(int id) {
    PlayerInfo* player = PlayerInfo::getInstance();
    if (!player->placeTowerLast(id)) {
        return false;
    }
    player->ownTower(id);
    player->save();
    return true;
}

void Rewards::enableFirstPurchaseBonus() {
    gFirstPurchaseBonusEnabled = true;
}

bool Rewards::setFirstPurchaseBonusRatio(float ratio) {
    if (!std::isfinite(ratio) || ratio < kMinBonusRatio) {
        GK_LOG_ERROR(GK::stringFormat("A first-purchase bonus factor of %g is refused", static_cast<double>(ratio)),
                     "store.gk");
        return false;
    }
    gFirstPurchaseBonusRatio = ratio;
    return true;
}

bool Rewards::isFirstPurchaseBonusEnabled() {
    return gFirstPurchaseBonusEnabled;
}

float Rewards::getFirstPurchaseBonusRatio() {
    return gFirstPurchaseBonusRatio;
}

void Rewards::resetFirstPurchaseBonus() {
    gFirstPurchaseBonusEnabled = false;
    gFirstPurchaseBonusRatio = kDefaultBonusRatio;
}

float Rewards::grantFirstPurchaseBonus(bool enable, bool resetSlot, double ratio) {
    if (enable) {
        enableFirstPurchaseBonus();
    }
    if (resetSlot) {
        PlayerInfo* player = PlayerInfo::getInstance();
        player->resetPurchaseBonus();
        player->save();
    }
    // Below 0 means the reward gives no factor; any other factor is checked by setFirstPurchaseBonusRatio.
    if (ratio >= 0.0 || std::isnan(ratio)) {
        setFirstPurchaseBonusRatio(static_cast<float>(ratio));
    }
    return gFirstPurchaseBonusRatio;
}

int Rewards::applyFirstPurchaseBonus(int crystals, bool& applied) {
    applied = false;
    PlayerInfo* player = PlayerInfo::getInstance();
    // A pack of no crystals does not spend the slot's bonus.
    if (crystals <= 0 || !gFirstPurchaseBonusEnabled || !player->isPurchaseBonusAvailable()) {
        return crystals;
    }
    applied = true;
    player->usePurchaseBonus();
    const double boosted = static_cast<double>(crystals) * gFirstPurchaseBonusRatio;
    return static_cast<int>(std::min<double>(boosted, INT_MAX));
}
