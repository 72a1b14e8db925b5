// The proving ground played to its end over the built data, headless and seeded: the player's towers,
// mage, priests and militia against three waves of goblin-kin casters. Every bullet kind and every buff
// kind of the game goes off in it, and the level ends in victory.
#include "BattleFixture.h"
#include "BattleHarness.h"
#include "KindCounters.h"

#include "app/RandomHelper.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "world/GameObj.h"
#include "battle/MissionEnd.h"
#include "battle/UIEventSystem.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "nodes/GEDirector.h"
#include "units/Farmer.h"
#include "weapons/Bullet.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

using testsupport::arrange;

namespace {

class ProvingGroundContentTest : public contenttest::SteppedBattleFixture {};

// The enemies still standing, with their places, for a battle that did not end.
std::string standing(Battlefield* field) {
    std::string text;
    for (GameObj* object : field->getFieldIndex().getObjects()) {
        auto* unit = dynamic_cast<Farmer*>(object);
        if (unit != nullptr && unit->getCamp() == kCampEnemy && !unit->isDead()) {
            text += " " + unit->getTypeName() + " at (" + std::to_string(int(unit->getPositionX())) + ", " +
                    std::to_string(int(unit->getPositionY())) + ")";
        }
    }
    return text;
}

// What the game's clock says during a battle.
std::time_t clockSeconds = 0;

// Whether every counted kind has gone off.
bool allWentOff(const contenttest::KindCounters& counters) {
    for (const auto* kinds : {&counters.bullets(), &counters.buffs()}) {
        for (const contenttest::KindCounters::Counted& kind : *kinds) {
            if (kind.count() == 0) {
                return false;
            }
        }
    }
    return true;
}

// Which unit a caster aims at, and so which kinds go off, turns on the seed and on the order objects come
// out of memory; the ground is played with up to three seeds until every kind has gone off, and every
// battle played is won.
TEST_F(ProvingGroundContentTest, EveryBulletAndBuffKindGoesOffBeforeTheLevelIsWon) {
    ASSERT_TRUE(loadGameTables());
    registerGameEventSystems();
    contenttest::KindCounters counters;
    std::set<std::string> enemyTypes;
    for (const unsigned seed : {29u, 31u, 33u}) {
        if (allWentOff(counters)) {
            break;
        }
        SCOPED_TRACE(seed);
        GameLib::getInstance()->resetSelection();
        arrange()->selectedHero = 0;
        clockSeconds = seed;
        RandomHelper::setClock([] { return clockSeconds; });
        std::srand(seed);

        Battlefield* field = addBattlefield();
        ASSERT_TRUE(field->loadLevel("gate/proving/ground.level"));
        field->start();
        const int loadsAtStart = weaponDescriptionLoads();
        const int lastFrame = 30 * 300;
        int frame = 0;
        for (; frame < lastFrame && !field->getMissionEnd().isMissionCompleted() &&
               !field->getMissionEnd().isMissionFailed();
             ++frame) {
            step();
            if (frame % 30 == 0) {
                for (GameObj* object : field->getFieldIndex().getObjects()) {
                    if (auto* unit = dynamic_cast<Farmer*>(object); unit != nullptr && unit->getCamp() == kCampEnemy) {
                        enemyTypes.insert(unit->getTypeName());
                    }
                }
            }
        }
        ASSERT_LT(frame, lastFrame) << "the proving ground was still on after five minutes:" << standing(field);
        EXPECT_TRUE(field->getMissionEnd().isMissionCompleted()) << "the player's side holds the ground";
        EXPECT_EQ(weaponDescriptionLoads(), loadsAtStart) << "descriptions are read at level load only";
        field->clearObjects();
        scene->removeChild(field, true);
        harness::emptyAssetCaches();
    }
    for (const char* type : {"orc_shaman.tmd", "goblin_warlock.tmd", "goblin_hexer.tmd", "goblin_drummer.tmd",
                             "bone_caller.tmd", "troll_brute.tmd"}) {
        EXPECT_EQ(enemyTypes.count(type), 1u) << type << " never came";
    }
    for (const auto* kinds : {&counters.bullets(), &counters.buffs()}) {
        for (const contenttest::KindCounters::Counted& kind : *kinds) {
            EXPECT_GT(kind.count(), 0) << kind.name << " never went off";
        }
    }
    EXPECT_EQ(counters.bullets().size(), 11u);
    EXPECT_EQ(counters.buffs().size(), 11u);
}

} // namespace
