// A battle of the content's units on the first level: the knight hero and two militia warriors
// against goblins (swords), orc archers (arrows) and a troll slinger (volleys). The camps find each
// other, close in and fight until one side is gone; the kills pay gold, red stone and experience and
// the hero rises a level.
#include "BattleFixture.h"

#include "LogCapture.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "app/RandomHelper.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "battle/LevelLoader.h"
#include "world/GameObj.h"
#include "battle/Purse.h"
#include "world/VisionMask.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "script/Gate.h"
#include "units/Farmer.h"
#include "units/Hero.h"
#include "units/Weapon.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

class UnitBattleContentTest : public contenttest::SteppedBattleFixture {};

// The sum of the amounts in the log lines that start with `prefix` ("drop money:").
int loggedAmounts(const gktest::LogCapture& log, const std::string& prefix) {
    int sum = 0;
    for (const auto& entry : log.entries()) {
        const size_t at = entry.line.find(prefix);
        if (at != std::string::npos) {
            sum += std::atoi(entry.line.c_str() + at + prefix.size());
        }
    }
    return sum;
}

TEST_F(UnitBattleContentTest, TwoCampsFightUntilOneIsGoneAndTheKillsPayTheHero) {
    ASSERT_TRUE(loadGameTables());
    GameLib::getInstance()->resetSelection();
    arrange()->selectedHero = 0;
    arrange()->heroLevelCap = Hero::kMaxLevel;
    // The fight is between the units placed below and the hero: what the level's layout put on the
    // field (buildings, the tower, the militiaman) leaves it first, and the level's script (its dialog
    // would hold the battle and its waves join it) stays stopped.
    Battlefield* field = openEmptiedFirstLevel(true);
    ASSERT_NE(field, nullptr);
    const int heroId = field->getHeroId();
    auto heroAlive = [heroId] {
        auto* hero = dynamic_cast<Hero*>(GameObjManager::getInstance()->find(heroId));
        return hero != nullptr && !hero->isDead() ? hero : nullptr;
    };
    Hero* hero = heroAlive();
    ASSERT_NE(hero, nullptr);
    const int heroLifeAtLevel1 = hero->getLifeMax();

    // The south bank of the river is open ground: the player's side in the west, the enemy's in the east.
    struct Spawn {
        const char* file;
        int camp;
        float x, y;
    } spawns[] = {{"farmer/militia_warrior.tmd", kCampPlayer, 200.0f, 90.0f},
                  {"farmer/militia_warrior.tmd", kCampPlayer, 220.0f, 170.0f},
                  {"farmer/goblin.tmd", kCampEnemy, 620.0f, 80.0f},
                  {"farmer/goblin.tmd", kCampEnemy, 640.0f, 130.0f},
                  {"farmer/goblin.tmd", kCampEnemy, 620.0f, 180.0f},
                  {"farmer/orc_archer.tmd", kCampEnemy, 700.0f, 100.0f},
                  {"farmer/orc_archer.tmd", kCampEnemy, 700.0f, 160.0f},
                  {"farmer/troll_slinger.tmd", kCampEnemy, 740.0f, 130.0f}};
    std::map<int, std::string> types;
    for (const Spawn& spawn : spawns) {
        const int id = field->spawnUnit(spawn.file, spawn.camp, spawn.x, spawn.y, -1, 1);
        ASSERT_NE(id, -1) << spawn.file;
        types[id] = spawn.file;
    }
    hero->setPosition(180.0f, 130.0f);
    const int money = field->getPurse().getMoney();
    const int redStone = field->getPurse().getRedStone();

    gktest::LogCapture log;
    std::set<std::string> fired;  // the unit files whose weapon went off
    std::set<std::string> closed; // the enemy files that crossed into the west half
    std::set<std::string> hurt;   // the player files that took a hit
    int frame = 0;
    const int lastFrame = 30 * 120;
    auto alive = [&](int camp) {
        int count = 0;
        for (const auto& entry : types) {
            auto* unit = dynamic_cast<Farmer*>(GameObjManager::getInstance()->find(entry.first));
            count += unit != nullptr && unit->getCamp() == camp && !unit->isDead() ? 1 : 0;
        }
        return count;
    };
    for (; frame < lastFrame && alive(kCampEnemy) > 0 && (alive(kCampPlayer) > 0 || heroAlive() != nullptr); ++frame) {
        step();
        for (const auto& entry : types) {
            auto* unit = dynamic_cast<Farmer*>(GameObjManager::getInstance()->find(entry.first));
            if (unit == nullptr || unit->isDead()) {
                continue;
            }
            if (Weapon* weapon = unit->getCurrentWeapon(); weapon != nullptr && weapon->getReadyTime() > 0.0f) {
                fired.insert(entry.second);
            }
            if (unit->getCamp() == kCampEnemy && unit->getPositionX() < 400.0f) {
                closed.insert(entry.second);
            }
            if (unit->getCamp() == kCampPlayer && unit->getLife() < unit->getLifeMax()) {
                hurt.insert(entry.second);
            }
        }
    }
    ASSERT_LT(frame, lastFrame) << "the battle was still on after two minutes: " << alive(kCampEnemy) << " enemies, "
                                << alive(kCampPlayer) << " militia";
    EXPECT_EQ(alive(kCampEnemy), 0) << "the hero's side wins";
    EXPECT_EQ(Farmer::getCampCount(kCampEnemy), 0);
    ASSERT_EQ(heroAlive(), hero) << "the hero stands at the end";
    for (const char* file :
         {"farmer/goblin.tmd", "farmer/orc_archer.tmd", "farmer/troll_slinger.tmd", "farmer/militia_warrior.tmd"}) {
        EXPECT_EQ(fired.count(file), 1u) << file << " never fought";
    }
    EXPECT_EQ(closed.count("farmer/goblin.tmd"), 1u) << "the swordsmen walk up to their foes";
    EXPECT_EQ(hurt.count("farmer/militia_warrior.tmd"), 1u) << "the enemies' blows land";

    // The level's passive growth adds to both purses on top of the drops.
    const int droppedGold = loggedAmounts(log, "drop money:");
    const int droppedRedStone = loggedAmounts(log, "drop red stone:");
    EXPECT_GT(droppedGold, 0);
    EXPECT_GT(droppedRedStone, 0) << "the troll always carries red stone";
    EXPECT_GE(field->getPurse().getMoney() - money, droppedGold);
    EXPECT_GE(field->getPurse().getRedStone() - redStone, droppedRedStone);
    EXPECT_GE(field->getHeroLevel(), 2) << "the kills' experience raised the hero";
    EXPECT_EQ(hero->getLevel(), field->getHeroLevel());
    EXPECT_GT(hero->getLifeMax(), heroLifeAtLevel1);

    // The corpses leave the field a few seconds later.
    for (int i = 0; i < 30 * 5; ++i) {
        step();
    }
    for (const auto& entry : types) {
        auto* unit = dynamic_cast<Farmer*>(GameObjManager::getInstance()->find(entry.first));
        EXPECT_TRUE(unit == nullptr || !unit->isDead()) << entry.second << " " << entry.first << " lies on";
    }
}

} // namespace
