#pragma once
// Rewards: every gain of the save record, whatever gave it. Crystals, heroes, towers (owned or for
// sale) and the levels that open come only through the grants below (the record's gain operations are
// Rewards' alone), each naming its source; the upgrade levels and the first-purchase bonus a redeem
// code gives are here too. Each grant writes the record (PlayerInfo's operations do) and is told to
// granted() listeners; what it returns tells the caller what was given, which the caller puts in words
// for the player.

#include "app/Broadcast.h"

#include <vector>

struct HeroInfo;
struct TrapInfo;

class Rewards {
public:
    // Where a gain comes from, and who grants it.
    enum class Source {
        kVictory,     // a level won: its crystals (grantVictory, battle/MissionEnd) and the next level,
                      // opened when the map takes the win (openLevel, GameLib::advanceProgress)
        kPickUp,      // a crystal an enemy dropped, picked up on the field (battle/Purse)
        kPurchase,    // a crystal pack bought in the store (grantPack, hud/PayDialog)
        kRefund,      // the crystals the upgrades cost, given back by their reset (scene/UpgradeScene)
        kShop,        // a hero or tower bought with crystals (scene/HeroPayScene, scene/GuardTowerScene)
        kProgress,    // a hero for sale once the progress passed its gate (scene/HeroPayScene)
        kCard,        // a card of the lottery (scene/CardScene)
        kRedeemCode,  // a redeem code (dialogs/RedeemCodeDlg)
        kAchievement, // an achievement reached (Achievement::checkAndNotify)
        kRating,      // the first rating of the game (scene/MapScene)
        kShare,       // a share posted (battle/ShareDelegate)
        kEvent,       // a "system" event of a level's script or a screen (data/RewardEvents)
        kTutorial,    // the tutorial's free tower (script/TeachEvents)
    };
    // What a grant gave.
    enum class Gain { kCrystals, kHero, kTower, kHeroForSale, kTowerForSale, kLevel };
    struct Grant {
        Source source;
        Gain gain;
        // The crystals added (after the count's saturation); the hero's or tower's id; the gate of the
        // new frontier of progress (counted from 0).
        int value;
        // The sub gate of the new frontier (kLevel); 0 otherwise.
        int subGate;
    };
    // Told after every grant that changed the record: crystals added, a hero or tower owned or put up
    // for sale (also one owned already), the frontier moved on. Kept for the process.
    static Broadcast<const Grant&>& granted();

    // The upgrade levels a reward raises, in this order (a reward's values follow it), and their caps.
    enum Level { kHeroLevel, kWarriorLevel, kArcherLevel, kMagicLevel, kPriestLevel, kLevelCount };
    static constexpr int kHeroLevelCap = 10;
    static constexpr int kUnitLevelCap = 3;

    // What a victory of level (gate, subGate) at `difficulty` (0 easy, 1 normal, 2 hard) with `stars`
    // (0..5, outside: the nearest) gives, the one rule that the map's gate dialog (at five stars) and
    // the battle's end both ask: the sub gate's crystals for the difficulty (times the setting
    // gate_reward_crystal_ratio when that is valid) times stars / 5, truncated, and at least 1 for a
    // level that gives any. 0 for a level that gives none (the arena, whose reward is its leaderboard),
    // and for a level or difficulty the tables do not know (logged).
    static int victoryCrystals(int gate, int subGate, int difficulty, int stars);
    // The victory's crystals (victoryCrystals) granted; the crystals added.
    static int grantVictory(int gate, int subGate, int difficulty, int stars);

    // Adds `count` crystals (the count saturates at the int limit); the crystals added. Nothing for a
    // count of 0 or below.
    static int grantCrystals(int count, Source source);
    // A bought pack of `crystals`: with the first-purchase bonus when it applies
    // (applyFirstPurchaseBonus, `bonusApplied`), granted (Source::kPurchase) in one write with the
    // bonus spent; the crystals the pack gives with its bonus (the count saturates all the same).
    static int grantPack(int crystals, bool& bonusApplied);
    // The hero or tower of the tables with that id becomes owned (PlayerInfo::ownHero, ownTower); its
    // table entry. Null, nothing granted (logged), for an id the tables do not know.
    static const HeroInfo* grantHero(int id, Source source);
    static const TrapInfo* grantTower(int id, Source source);
    // The hero or tower with that id becomes available to buy unless it is owned (PlayerInfo::
    // unlockHero, unlockTower). False, nothing changed (logged), for an id outside the record's table.
    static bool offerHero(int id, Source source);
    static bool offerTower(int id, Source source);
    // The frontier of progress (the first level not yet won, counted from 0) moves on to (gate,
    // subGate) when that lies further on; kept in range as the record keeps it. True when it moved.
    static bool openLevel(int gate, int subGate, Source source);
    // The progress moves on to gate `gate`, sub gate `subGate` (both counted from 1; the sub gate at
    // least 1, both bounded by the tables) when that lies further on: a gate further on starts at the
    // named sub gate, the same gate moves on to it; a progress further on stays. False, nothing
    // changed, for a gate below 1.
    static bool unlockGate(int gate, int subGate, Source source);
    // Each level of `values` (in the order of Level; below 0 or missing: not given) is raised up to its
    // cap; a level is never lowered.
    static void raiseLevels(const std::vector<int>& values);
    // The tutorial's free tower: put into the last tower slot (PlayerInfo::placeTowerLast) and owned
    // (Source::kTutorial). False, nothing changed, for an id that is no tower.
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
    // The redeem reward of the bonus: `enable` switches it on, `resetSlot` lets the slot use it again,
    // a `ratio` of 0 or above (or not a number) is offered as the factor. The factor in force.
    static float grantFirstPurchaseBonus(bool enable, bool resetSlot, double ratio);
    // The crystals a bought pack of `crystals` gives: times the factor (truncated, at most the int
    // limit) when the bonus is on, the pack gives crystals and the slot's bonus is unused, which it then
    // spends (`applied` true); the pack's crystals otherwise.
    static int applyFirstPurchaseBonus(int crystals, bool& applied);
};
