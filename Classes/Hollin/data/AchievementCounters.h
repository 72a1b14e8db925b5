#pragma once
// The indices of the achievement counters in the save record (PlayerInfo::achievementCounters, read and
// changed through Achievement). Save files hold the counters by index, so an index never changes;
// indices not named here are unused.

enum AchievementCounter : int {
    // All time, in the slot's record.
    kCounterHeroKills = 0,  // enemies the hero killed
    kCounterUnitKills = 1,  // enemies the player's units killed
    kCounterTowerKills = 2, // enemies killed by anything else (towers, buildings)
    kCounterHeroDeaths = 3,
    kCounterUnitDeaths = 4,   // the player's units that died, the hero included
    kCounterTowersPlaced = 5, // towers the player dragged onto the field
    kCounterBuildingsLost = 6,
    // Heroes the slot owns: 1 (the first hero) when a new game begins, one more for every hero that
    // becomes owned (PlayerInfo::ownHero: shop, card, redeem code, reward).
    kCounterHeroesOwned = 7,
    kCounterScripted = 8,       // what descriptions add through SETID_ADD_COUNTER ("count")
    kCounterCrystalsBought = 9, // crystals of the packs bought in the store, without bonus
    // Guard towers gained in play (PlayerInfo::ownTower: shop, card, redeem code, reward, tutorial); the
    // towers a new game starts with do not count.
    kCounterTowersBought = 10,
    kCounterStarsAllTime = 11, // stars gained over the best of each level
    kCounterScoreAllTime = 14,
    kCounterPlaythroughs = 15, // 1 when a slot begins a new game, one more at each end of the game
    // The running arena battle's score: each unit outside the player's camp that dies adds a hundredth
    // of its maximum life (at least 1). Cleared when an arena level loads.
    kCounterArenaScore = 16,

    // The running level's statistics, all cleared when a level loads (kCounterLevelFirst to
    // kCounterLevelLast). The five below start as copies of the all-time kills and deaths and, at the
    // mission's completion, become what the level added to them.
    kCounterLevelHeroKills = 18,
    kCounterLevelUnitKills = 19,
    kCounterLevelTowerKills = 20,
    kCounterLevelHeroDeaths = 21,
    kCounterLevelUnitDeaths = 22,
    kCounterLevelRedStoneSpent = 23,
    // The completed level's scores, its total and its stars.
    kCounterHeroKillScore = 24,
    kCounterUnitKillScore = 25,
    kCounterTowerKillScore = 26,
    kCounterHeroSurvivalScore = 27,
    kCounterUnitSurvivalScore = 28,
    kCounterTowerScore = 29, // the red stone the level spent
    kCounterLevelScore = 30,
    kCounterLevelStars = 31,
    kCounterLevelFirst = kCounterLevelHeroKills,
    kCounterLevelLast = kCounterLevelStars,
};

// What Achievement::addCounter does with a sum below zero.
enum AchievementCounterMode : int {
    kCounterKeepNegative = 0, // the sum stays as it is
    kCounterAbsolute = 1,     // its absolute value
    kCounterNotBelowZero = 2, // 0
};
