#pragma once
// Rewards: what a reward does to the save record, whatever gave it: a redeem code, a card, an
// achievement, the rating, a share, a "system" event or the tutorial. Each grant saves the record; what
// it returns tells the caller what was given, which the caller puts in words for the player.

#include <vector>

struct HeroInfo;
struct TrapInfo;

class Rewards {
public:
    // The upgrade levels a reward raises, in this order (a reward's values follow it), and their caps.
    enum Level { kHeroLevel, kWarriorLevel, kArcherLevel, kMagicLevel, kPriestLevel, kLevelCount };
    static constexpr int kHeroLevelCap = 10;
    static constexpr int kUnitLevelCap = 3;

    // Adds `count` crystals (the count saturates, PlayerInfo::addCrystals) and saves; the save's result.
    static bool grantCrystals(int count);
    // The hero or tower of the tables with that id becomes owned (PlayerInfo::ownHero, ownTower) and
    // the record is saved; its table entry. Null, nothing granted (logged under "RedeemCode"), for an
    // id the tables do not know.
    static const HeroInfo* grantHero(int id);
    static const TrapInfo* grantTower(int id);
    // The progress moves on to gate `gate`, sub gate `subGate` (both counted from 1; the sub gate at
    // least 1, both bounded by the tables) when that lies further on: a gate further on starts at the
    // named sub gate, the same gate moves on to it; a progress further on stays. Saved when the gate
    // is not behind the progress. False, nothing changed, for a gate below 1.
    static bool unlockGate(int gate, int subGate);
    // Each level of `values` (in the order of Level; below 0 or missing: not given) is raised up to its
    // cap; a level is never lowered. Saved.
    static void raiseLevels(const std::vector<int>& values);
    // The tutorial's free tower: put into the last tower slot (PlayerInfo::placeTowerLast), owned,
    // saved. False, nothing changed, for an id that is no tower.
    static bool giveFreeTower(int id);
    // The cap of a level of Level.
    static int levelCap(int level) { return level == kHeroLevel ? kHeroLevelCap : kUnitLevelCap; }

    // The first-purchase bonus: a factor on the crystals of the next bought pack, once per slot
    // (PlayerInfo::isPurchaseBonusAvailable), which a redeem code switches on for the running game.
    // Neither the switch nor the factor is saved.
    static constexpr float kDefaultBonusRatio = 2.0f;
    // The smallest factor taken: a smaller one would take crystals away.
    static constexpr float kMinBonusRatio = 1.0f;
    // Switched on; its factor. A factor that is not finite or below kMinBonusRatio is refused (logged,
    // false) and the factor stays.
    static void enableFirstPurchaseBonus();
    static bool setFirstPurchaseBonusRatio(float ratio);
    static bool isFirstPurchaseBonusEnabled();
    static float getFirstPurchaseBonusRatio();
    // Off, factor kDefaultBonusRatio: the process's start state.
    static void resetFirstPurchaseBonus();
    // The redeem reward of the bonus: `enable` switches it on, `resetSlot` lets the slot use it again
    // (saved), a `ratio` of 0 or above (or not a number) is offered as the factor. The factor in force.
    static float grantFirstPurchaseBonus(bool enable, bool resetSlot, double ratio);
    // The crystals a bought pack of `crystals` gives: times the factor (truncated, at most the int
    // limit) when the bonus is on, the pack gives crystals and the slot's bonus is unused, which it then
    // spends (`applied` true, not saved); the pack's crystals otherwise.
    static int applyFirstPurchaseBonus(int crystals, bool& applied);
};
