// The knight's third skill as built: at level 5 the rally raises the attack and defence of the knight and
// of every friend within five cells by the level's ratios for 8 s and then gives back exactly what it
// added; a friend further off and an enemy beside the knight are left as they were.
#include "BattleFixture.h"

#include "battle/Battlefield.h"
#include "world/GameObj.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "units/Farmer.h"
#include "units/Hero.h"
#include "units/Weapon.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using KnightRallyContentTest = contenttest::BattleFixture;

struct Stats {
    int damageMin;
    int damageMax;
    float defence;
};

Stats statsOf(Farmer& unit) {
    Weapon* weapon = unit.getWeaponSlot().getWeapon(0);
    return {weapon != nullptr ? weapon->getDamageMin() : -1, weapon != nullptr ? weapon->getDamageMax() : -1,
            unit.getDefence()};
}

TEST_F(KnightRallyContentTest, TheRallyRaisesFriendsInReachForEightSecondsAndGivesItBack) {
    ASSERT_TRUE(loadGameTables());
    arrange()->heroLevelCap = Hero::kMaxLevel;
    Battlefield* field = addBattlefield(harness::BattleStage::kLaidOut);
    Hero* knight = field->placeHero("farmer/hero_knight.tmd", 300.0f, 240.0f);
    ASSERT_NE(knight, nullptr);
    field->addObject(knight);
    knight->levelUp(5);
    Weapon* rally = knight->getWeaponSlot().getWeapon(3);
    ASSERT_NE(rally, nullptr);
    EXPECT_FALSE(rally->isSingleTarget()) << "cast without a target";

    // The level 5 record: attack +28 %, defence +14 %.
    const float attack = 0.28f;
    const float defence = 0.14f;
    struct Placed {
        const char* what;
        const char* file;
        int camp;
        float x, y;
        bool rallied;
    } const units[] = {{"a friend beside the knight", "farmer/militia_warrior.tmd", kCampPlayer, 340.0f, 260.0f, true},
                       {"a friend four cells off", "farmer/militia_warrior.tmd", kCampPlayer, 300.0f, 336.0f, true},
                       {"a friend eight cells off", "farmer/militia_warrior.tmd", kCampPlayer, 520.0f, 240.0f, false},
                       {"an enemy beside the knight", "farmer/goblin.tmd", kCampEnemy, 260.0f, 220.0f, false}};
    std::vector<int> ids;
    std::vector<Stats> before;
    for (const Placed& unit : units) {
        ids.push_back(field->spawnUnit(unit.file, unit.camp, unit.x, unit.y, -1, 1));
        ASSERT_NE(ids.back(), -1) << unit.what;
        before.push_back(statsOf(*dynamic_cast<Farmer*>(GameObjManager::getInstance()->find(ids.back()))));
    }
    const Stats knightBefore = statsOf(*knight);

    rally->attack(-1);
    auto expectRaised = [&](Farmer& unit, const Stats& before, bool rallied, const std::string& what) {
        SCOPED_TRACE(what);
        const Stats now = statsOf(unit);
        if (rallied) {
            EXPECT_EQ(now.damageMin, static_cast<int>(before.damageMin + attack * before.damageMin));
            EXPECT_EQ(now.damageMax, static_cast<int>(before.damageMax + attack * before.damageMax));
            EXPECT_FLOAT_EQ(now.defence, before.defence + before.defence * defence);
        } else {
            EXPECT_EQ(now.damageMin, before.damageMin);
            EXPECT_EQ(now.damageMax, before.damageMax);
            EXPECT_FLOAT_EQ(now.defence, before.defence);
        }
    };
    auto unitOf = [](int id) { return dynamic_cast<Farmer*>(GameObjManager::getInstance()->find(id)); };
    // Half-second steps of the battle: the rally holds through 7.5 s and is gone at 8.5 s.
    for (int half = 0; half <= 17; ++half) {
        if (half == 0 || half == 15 || half == 17) {
            const bool on = half < 16;
            SCOPED_TRACE(half * 0.5f);
            expectRaised(*knight, knightBefore, on, "the knight");
            for (size_t i = 0; i < ids.size(); ++i) {
                // The enemy fights and may fall: it is looked at while the rally is fresh.
                if (units[i].camp != kCampPlayer && half > 0) {
                    continue;
                }
                Farmer* placed = unitOf(ids[i]);
                ASSERT_NE(placed, nullptr) << units[i].what;
                expectRaised(*placed, before[i], on && units[i].rallied, units[i].what);
            }
        }
        field->update(0.5f);
    }
    field->clearObjects();
}

} // namespace
