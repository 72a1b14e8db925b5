// The achievement counters keep their indices: save files hold the counters by index.
#include "data/AchievementCounters.h"

#include "VocabularyPins.h"
#include "data/PlayerInfo.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// The list gives each name a different number, so names that hold their pinned values cannot share
// an index. The numbers are not contiguous: 12, 13 and 17 have no name here, and a name added to
// the header needs its own line in this list to be held in place.
TEST(AchievementCounters, EveryNameKeepsItsIndexInsideTheRecordAndNoTwoShareOne) {
    const std::initializer_list<gametest::VocabularyPin> pins = {
        VOCABULARY_PIN(kCounterHeroKills, 0),
        VOCABULARY_PIN(kCounterUnitKills, 1),
        VOCABULARY_PIN(kCounterTowerKills, 2),
        VOCABULARY_PIN(kCounterHeroDeaths, 3),
        VOCABULARY_PIN(kCounterUnitDeaths, 4),
        VOCABULARY_PIN(kCounterTowersPlaced, 5),
        VOCABULARY_PIN(kCounterBuildingsLost, 6),
        VOCABULARY_PIN(kCounterHeroesOwned, 7),
        VOCABULARY_PIN(kCounterScripted, 8),
        VOCABULARY_PIN(kCounterCrystalsBought, 9),
        VOCABULARY_PIN(kCounterTowersBought, 10),
        VOCABULARY_PIN(kCounterStarsAllTime, 11),
        VOCABULARY_PIN(kCounterScoreAllTime, 14),
        VOCABULARY_PIN(kCounterPlaythroughs, 15),
        VOCABULARY_PIN(kCounterArenaScore, 16),
        VOCABULARY_PIN(kCounterLevelHeroKills, 18),
        VOCABULARY_PIN(kCounterLevelUnitKills, 19),
        VOCABULARY_PIN(kCounterLevelTowerKills, 20),
        VOCABULARY_PIN(kCounterLevelHeroDeaths, 21),
        VOCABULARY_PIN(kCounterLevelUnitDeaths, 22),
        VOCABULARY_PIN(kCounterLevelRedStoneSpent, 23),
        VOCABULARY_PIN(kCounterHeroKillScore, 24),
        VOCABULARY_PIN(kCounterUnitKillScore, 25),
        VOCABULARY_PIN(kCounterTowerKillScore, 26),
        VOCABULARY_PIN(kCounterHeroSurvivalScore, 27),
        VOCABULARY_PIN(kCounterUnitSurvivalScore, 28),
        VOCABULARY_PIN(kCounterTowerScore, 29),
        VOCABULARY_PIN(kCounterLevelScore, 30),
        VOCABULARY_PIN(kCounterLevelStars, 31),
    };
    gametest::expectPinned(pins);
    // An index is used directly as a slot of the record's counter array, so each one must be at
    // least 0 and below kCounterCount. The failure message carries the name because the number
    // alone would not say which counter moved.
    for (const gametest::VocabularyPin& pin : pins) {
        EXPECT_TRUE(pin.value >= 0 && pin.value < PlayerInfo::kCounterCount) << pin.name;
    }
}

// The level's statistics are cleared as one range at a level load, and its first five are copies of the
// all-time kills and deaths in the same order.
TEST(AchievementCounters, TheLevelRangeHoldsTheLevelCountersWithTheCopiesInTheAllTimeOrder) {
    // Both ends belong to the range: 18 to 31 is 31 - 18 + 1 = 14 counters.
    EXPECT_EQ(kCounterLevelFirst, kCounterLevelHeroKills);
    EXPECT_EQ(kCounterLevelLast, kCounterLevelStars);
    const struct {
        int allTime;
        int level;
    } copies[] = {{kCounterHeroKills, kCounterLevelHeroKills},
                  {kCounterUnitKills, kCounterLevelUnitKills},
                  {kCounterTowerKills, kCounterLevelTowerKills},
                  {kCounterHeroDeaths, kCounterLevelHeroDeaths},
                  {kCounterUnitDeaths, kCounterLevelUnitDeaths}};
    for (const auto& copy : copies) {
        // The all-time block starts at index 0, so the offset inside the level range must equal
        // the all-time index itself. For hero deaths that is 21 - 18 = 3.
        EXPECT_EQ(copy.level - kCounterLevelFirst, copy.allTime) << copy.level;
    }
}

} // namespace
