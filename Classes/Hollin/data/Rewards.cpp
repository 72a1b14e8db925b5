/*
 * Turns rewards into changes of the save record and tells the granted() listeners what was gained.
 * Victories and packs first work out a count and then go through grantCrystals, which reports what
 * the record really took; unlockGate likewise ends in openLevel. Where several changes belong
 * together, a PlayerInfo::Batch spans them. The first-purchase bonus has two halves: a switch and
 * a factor held here for the process, and a use-once mark per slot asked of PlayerInfo. Both must
 * allow it before a pack is raised.
 */
#include "data/Rewards.h"

#include "Log.h"
#include "StringUtils.h"
#include "app/GameSettings.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

constexpr const char* kLogTag = "game.data";

// The record's level of each Level.
int32_t PlayerRecord::*const kLevels[Rewards::kLevelCount] = {
    &PlayerRecord::heroLevelCap, &PlayerRecord::warriorLevel, &PlayerRecord::arrowLevel,
    &PlayerRecord::magicLevel,   &PlayerRecord::priestLevel,
};

bool gFirstPurchaseBonusEnabled = false;
float gFirstPurchaseBonusRatio = Rewards::kDefaultBonusRatio;

// Called after the record has changed, so a listener that reads the record finds the gain already
// in it.
void announce(Rewards::Source source, Rewards::Gain gain, int value, int subGate = 0) {
    Rewards::granted().publish(Rewards::Grant{source, gain, value, subGate});
}

} // namespace

Broadcast<const Rewards::Grant&>& Rewards::granted() {
    // Allocated once and not deleted, so publishing cannot meet a destroyed object while other
    // statics are torn down at exit.
    static auto* news = new Broadcast<const Grant&>();
    return *news;
}

int Rewards::victoryCrystals(int gate, int subGate, int difficulty, int stars) {
    if (difficulty < 0 || difficulty > 2) {
        GK_LOG_ERROR(GK::stringFormat("Level %d-%d has no difficulty %d: its victory gives no crystals", gate + 1,
                                      subGate + 1, difficulty),
                     kLogTag);
        return 0;
    }
    const SubGateInfo* sub = GameLib::getInstance()->getSubGate(gate, subGate);
    if (sub == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("There is no level %d-%d: its victory gives no crystals", gate + 1, subGate + 1),
                     kLogTag);
        return 0;
    }
    double base = sub->rewardCrystals[difficulty];
    const GameSettings& settings = gameSettings();
    if (settings.gate_reward_crystal_ratio_is_valid) {
        // Truncated before the stars are applied, which can change the result: 25 crystals at a
        // ratio of 1.5 become 37, and four stars give 29.6, so 29. Without this step 37.5 would
        // give 30.
        base = std::trunc(base * static_cast<double>(settings.gate_reward_crystal_ratio));
    }
    // Not a number or nothing: the level gives no crystals.
    if (!(base >= 1.0)) {
        return 0;
    }
    // The cap comes before the star factor because an infinite base times 0 stars would be not a
    // number, which cannot be converted to an int.
    const double reward = std::min(base, static_cast<double>(INT_MAX)) * (std::clamp(stars, 0, 5) / 5.0);
    // A base of 3 at one star is 0.6, which truncates to 0 and is raised to 1. Zero stars end at 1
    // in the same way.
    return std::max(static_cast<int>(std::min(reward, static_cast<double>(INT_MAX))), 1);
}

int Rewards::grantVictory(int gate, int subGate, int difficulty, int stars) {
    return grantCrystals(victoryCrystals(gate, subGate, difficulty, stars), Source::kVictory);
}

int Rewards::grantCrystals(int count, Source source) {
    if (count <= 0) {
        return 0;
    }
    PlayerInfo* player = PlayerInfo::getInstance();
    // The gain is measured as a difference because the count saturates: 10 below the limit, a
    // grant of 50 adds and announces 10. At the limit it adds 0 and nobody is told.
    const int before = player->getCrystals();
    player->addCrystals(count);
    const int added = player->getCrystals() - before;
    if (added > 0) {
        announce(source, Gain::kCrystals, added);
    }
    return added;
}

int Rewards::grantPack(int crystals, bool& bonusApplied) {
    // The bonus spent and the crystals added in one write.
    PlayerInfo::Batch purchase;
    // This call already marks the slot's bonus as spent, so it has to run inside the batch. A
    // write between the two steps could save a spent bonus without its crystals.
    const int total = applyFirstPurchaseBonus(crystals, bonusApplied);
    grantCrystals(total, Source::kPurchase);
    // The pack's size with its bonus, not grantCrystals' result: near the limit the listeners hear
    // the smaller number that was added.
    return total;
}

const HeroInfo* Rewards::grantHero(int id, Source source) {
    // The id has to pass the record's range first and the tables second. One outside the range is
    // refused without asking the tables.
    const HeroInfo* hero = id >= 0 && id < PlayerInfo::kHeroIdCount ? GameLib::getInstance()->findHero(id) : nullptr;
    if (hero == nullptr) {
        GK_LOG_WARNING(GK::stringFormat("A reward names hero %d, which the game does not know", id), kLogTag);
        return nullptr;
    }
    // Owned and counted, and the achievements it completes granted, in one write.
    PlayerInfo::Batch grant;
    PlayerInfo::getInstance()->ownHero(id);
    // The batch is still open here, so changes that listeners make to the record during this call
    // join the same write.
    announce(source, Gain::kHero, id);
    return hero;
}

const TrapInfo* Rewards::grantTower(int id, Source source) {
    const TrapInfo* tower = id >= 0 && id < PlayerInfo::kTowerIdCount ? GameLib::getInstance()->findTrap(id) : nullptr;
    if (tower == nullptr) {
        GK_LOG_WARNING(GK::stringFormat("A reward names tower %d, which the game does not know", id), kLogTag);
        return nullptr;
    }
    PlayerInfo::Batch grant;
    PlayerInfo::getInstance()->ownTower(id);
    announce(source, Gain::kTower, id);
    return tower;
}

bool Rewards::offerHero(int id, Source source) {
    // Unlike grantHero, this does not consult the game's tables: unlockHero's answer alone decides
    // whether anything is announced.
    if (!PlayerInfo::getInstance()->unlockHero(id)) {
        return false;
    }
    announce(source, Gain::kHeroForSale, id);
    return true;
}

bool Rewards::offerTower(int id, Source source) {
    if (!PlayerInfo::getInstance()->unlockTower(id)) {
        return false;
    }
    announce(source, Gain::kTowerForSale, id);
    return true;
}

bool Rewards::openLevel(int gate, int subGate, Source source) {
    PlayerInfo* player = PlayerInfo::getInstance();
    const PlayerRecord& record = player->record();
    // Gate first, sub gate only within the same gate: from (2, 5), both (3, 0) and (2, 6) lie
    // further on, (1, 9) does not.
    const bool further =
        gate > record.progressGate || (gate == record.progressGate && subGate > record.progressSubGate);
    if (!further) {
        return false;
    }
    player->setProgress(gate, subGate);
    // Taken from the record and not from the arguments, since the record may have limited them.
    announce(source, Gain::kLevel, record.progressGate, record.progressSubGate);
    return true;
}

bool Rewards::unlockGate(int gate, int subGate, Source source) {
    if (gate < 1) {
        return false;
    }
    const PlayerRecord& record = PlayerInfo::getInstance()->record();
    GameLib* lib = GameLib::getInstance();
    subGate = std::max(1, subGate);
    gate = std::min(gate, lib->getGateCount());
    // The record counts from 0, the reward from 1, hence gate - 1. An equal gate goes on, as its
    // sub gate may still move. With the frontier at (1, 2), a reward of gate 3, sub gate 4 opens
    // (2, 3).
    if (gate - 1 < record.progressGate) {
        return true;
    }
    const GateInfo* subGates = lib->getSubGateList(gate - 1);
    if (subGates != nullptr) {
        // An empty list brings subGate down to 0, so the index below would be -1. A gate further
        // on raises that to 0; in the same gate openLevel finds it no further on and changes
        // nothing.
        subGate = std::min(subGate, static_cast<int>(subGates->subGates.size()));
    }
    if (gate - 1 > record.progressGate) {
        // A gate further on starts at the sub gate the reward names, whatever sub gate the earlier
        // gate had reached.
        openLevel(gate - 1, subGates != nullptr ? std::max(0, subGate - 1) : 0, source);
    } else if (subGates != nullptr) {
        openLevel(record.progressGate, subGate - 1, source);
    }
    // Also true when openLevel moved nothing: the result says that the reward was valid, not that
    // progress changed.
    return true;
}

void Rewards::raiseLevels(const std::vector<int>& values) {
    PlayerInfo* player = PlayerInfo::getInstance();
    PlayerInfo::Batch raise;
    // Stops at the shorter of the two lists, so surplus values are ignored. Values of {-1, 5} skip
    // the hero level and take a warrior level of 2 to its cap of 3. The listeners of granted() are
    // not told of levels.
    for (int i = 0; i < kLevelCount && i < static_cast<int>(values.size()); ++i) {
        const int value = values[static_cast<size_t>(i)];
        if (value < 0) {
            continue;
        }
        const int32_t level = player->record().*kLevels[i];
        // A reward raises a level up to its cap, free; it never lowers one.
        if (value > level) {
            player->grantLevel(kLevels[i], std::min(value, levelCap(i)));
        }
    }
}

bool Rewards::giveFreeTower(int id) {
    // Placed and owned in one write; a refused id changes nothing and writes nothing.
    PlayerInfo::Batch grant;
    // Placing comes first because its answer decides whether the id is taken; owning first could
    // leave a refused tower owned.
    if (!PlayerInfo::getInstance()->placeTowerLast(id)) {
        return false;
    }
    PlayerInfo::getInstance()->ownTower(id);
    announce(Source::kTutorial, Gain::kTower, id);
    return true;
}

void Rewards::enableFirstPurchaseBonus() {
    gFirstPurchaseBonusEnabled = true;
}

bool Rewards::setFirstPurchaseBonusRatio(float ratio) {
    // The comparison alone is false for both NaN and infinity, so isfinite has to catch them.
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
        PlayerInfo::getInstance()->resetPurchaseBonus();
    }
    // Below 0 means the reward gives no factor; any other factor is checked by setFirstPurchaseBonusRatio.
    if (ratio >= 0.0 || std::isnan(ratio)) {
        setFirstPurchaseBonusRatio(static_cast<float>(ratio));
    }
    // Lets the caller see a refusal: if 0.5 is offered while the factor is 2, the result is still
    // 2.
    return gFirstPurchaseBonusRatio;
}

int Rewards::applyFirstPurchaseBonus(int crystals, bool& applied) {
    applied = false;
    PlayerInfo* player = PlayerInfo::getInstance();
    // A pack of no crystals does not spend the slot's bonus.
    if (crystals <= 0 || !gFirstPurchaseBonusEnabled || !player->isPurchaseBonusAvailable()) {
        return crystals;
    }
    // Set, and the slot's bonus spent, even at a factor of 1, where the count stays the same.
    applied = true;
    player->usePurchaseBonus();
    // Worked out as a double so that a large pack cannot overflow before the cap; 7 crystals at
    // 1.5 give 10.5, so 10.
    const double boosted = static_cast<double>(crystals) * gFirstPurchaseBonusRatio;
    return static_cast<int>(std::min<double>(boosted, INT_MAX));
}
