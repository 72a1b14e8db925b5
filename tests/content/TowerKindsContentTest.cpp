// The towers of the shop beyond the first four do in battle what their names, shop pictures and
// descriptions promise. Each is placed as the battle's tower cabinet places it, on the open ground of the
// first level with goblins in reach, and the battle is stepped until the promise shows: stones hurt a
// crowd, the watch post outreaches the arrow tower, the oil pit holds and burns, the twin bows loose two
// arrows, the bell stuns, the brazier outreaches the cauldron. Each also draws a picture of its own, not
// the picture of the tower it was first made from.
#include "BattleFixture.h"

#include "base/GEArray.h"
#include "battle/BattleHud.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "buildings/Trap.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "hud/TrapButton.h"
#include "units/AI.h"
#include "units/Farmer.h"
#include "units/Weapon.h"
#include "weapons/Arrow.h"
#include "weapons/MagicBall.h"
#include "world/GameObj.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using testsupport::arrange;

namespace towerkinds {

// Where every tower stands: open ground on the south bank of level 1-1's river.
constexpr float kTowerX = 300.0f;
constexpr float kTowerY = 110.0f;
constexpr int kFramesPerSecond = 30;

// The arrows in flight, and with them the thrown balls (a stone, dragon fire), anywhere below `node`.
size_t arrowsBelow(ge::GENode* node) {
    return contenttest::collect<Arrow>(node).size();
}
size_t shotsBelow(ge::GENode* node) {
    return arrowsBelow(node) + contenttest::collect<MagicBall>(node).size();
}

Farmer* unitOf(int id) {
    return GameObjManager::getInstance()->findFarmer(id);
}

bool isHurt(int id) {
    Farmer* unit = unitOf(id);
    return unit == nullptr || unit->getLife() < unit->getLifeMax();
}

int hurtCount(const std::vector<int>& ids) {
    int count = 0;
    for (int id : ids) {
        count += isHurt(id) ? 1 : 0;
    }
    return count;
}

bool isStunned(int id) {
    Farmer* unit = unitOf(id);
    return unit != nullptr && unit->getAI() != nullptr && unit->getAI()->isFrozen();
}

float distanceFromTower(int id) {
    Farmer* unit = unitOf(id);
    return unit != nullptr ? std::hypot(unit->getPositionX() - kTowerX, unit->getPositionY() - kTowerY) : -1.0f;
}

class TowerKindsContentTest : public contenttest::SteppedBattleFixture {
protected:
    // The trap file the battle's cabinet places for the tower, its button found by the tower's name; ""
    // (the failure added) when the cabinet offers no such button.
    std::string cabinetFile(Battlefield* field, int towerId) {
        const TrapInfo* tower = GameLib::getInstance()->findTrap(towerId);
        if (tower == nullptr) {
            ADD_FAILURE() << "no tower " << towerId;
            return "";
        }
        {
            // The cabinet holds this tower alone.
            testsupport::RecordArrangement record = arrange();
            for (int8_t& slot : record->towerSlots) {
                slot = 0;
            }
            record->towerSlots[0] = static_cast<int8_t>(towerId);
        }
        if (!field->getHeadsUp().loadCabinet() || field->getHeadsUp().getTrapButtons().size() != 1u) {
            ADD_FAILURE() << "the cabinet offers no button for tower " << towerId;
            return "";
        }
        TrapButton* button = field->getHeadsUp().getTrapButtons().front();
        EXPECT_EQ(button->getTowerName(), tower->name);
        return button->getTowerFile();
    }

    // The tower dropped out of the cabinet at (x, y): loaded, of the player's camp, on the field, armed.
    Trap* placeTower(Battlefield* field, int towerId, float x, float y) {
        const std::string file = cabinetFile(field, towerId);
        auto* tower = new Trap();
        if (file.empty() || !tower->loadFile(file)) {
            delete tower;
            ADD_FAILURE() << "tower " << towerId << " does not load from \"" << file << "\"";
            return nullptr;
        }
        tower->setPosition(x, y);
        tower->setCamp(kCampPlayer);
        field->addObject(tower);
        tower->setActive(true);
        return tower;
    }

    int spawnGoblin(Battlefield* field, float dx, float dy) {
        const int id = field->spawnUnit("farmer/goblin.tmd", kCampEnemy, kTowerX + dx, kTowerY + dy, -1, 1);
        EXPECT_NE(unitOf(id), nullptr) << "a goblin at " << dx << ", " << dy << " from the tower";
        return id;
    }

    // Steps the battle until `done` holds, for at most `seconds`; whether it held.
    bool stepUntil(const std::function<bool()>& done, float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * kFramesPerSecond); ++frame) {
            step();
            if (done()) {
                return true;
            }
        }
        return false;
    }

    // Steps the battle until the tower's first shot is in the air, for at most `seconds`: how near the
    // tower the nearest of the units stands then, or -1 when nothing was shot.
    float reachOfFirstShot(Battlefield* field, const std::vector<int>& ids, float seconds) {
        if (!stepUntil([&] { return shotsBelow(field) > 0; }, seconds)) {
            return -1.0f;
        }
        float nearest = -1.0f;
        for (int id : ids) {
            const float distance = distanceFromTower(id);
            nearest = nearest < 0.0f ? distance : std::min(nearest, distance);
        }
        return nearest;
    }

    void stepFor(float seconds) {
        stepUntil([] { return false; }, seconds);
    }

    // Everything off the field, and a second for what was still flying to land and leave: the next case
    // starts on empty ground.
    void emptyField(Battlefield* field) {
        clearField(field);
        stepFor(1.0f);
    }
};

// Each tower's promise, kept against goblins placed around it; the tower it was first made from (a
// copy of the arrow tower, spike pit, frost rune or fire cauldron) keeps none of them.
TEST_F(TowerKindsContentTest, EachTowerDoesWhatItsWordsPromise) {
    ASSERT_TRUE(loadGameTables());
    registerGameEventSystems();
    GameLib::getInstance()->resetSelection(); // the normal difficulty: a goblin keeps its file's life
    std::srand(7);                            // the same hits and damage rolls on every run
    Battlefield* field = openEmptiedFirstLevel(false);
    ASSERT_NE(field, nullptr);
    const float arrowTowerReach = [&] {
        Trap* arrowTower = placeTower(field, 2, kTowerX, kTowerY);
        const float reach = arrowTower != nullptr ? arrowTower->getCurrentWeapon()->getAttackRadius() : 0.0f;
        emptyField(field);
        return reach;
    }();
    const float cauldronReach = [&] {
        Trap* cauldron = placeTower(field, 4, kTowerX, kTowerY);
        const float reach = cauldron != nullptr ? cauldron->getCurrentWeapon()->getAttackRadius() : 0.0f;
        emptyField(field);
        return reach;
    }();
    ASSERT_GT(arrowTowerReach, 0.0f);
    ASSERT_GT(cauldronReach, 0.0f);

    struct Case {
        int id;
        const char* promise;
        std::function<void()> keep;
    };
    const Case cases[] = {
        {5, "Stone Thrower: a stone hurts every goblin where it lands",
         [&] {
             const std::vector<int> crowd = {spawnGoblin(field, 70.0f, 0.0f), spawnGoblin(field, 72.0f, 8.0f),
                                             spawnGoblin(field, 74.0f, -6.0f)};
             ASSERT_TRUE(stepUntil([&] { return hurtCount(crowd) > 0; }, 5.0f)) << "no stone landed";
             EXPECT_GE(hurtCount(crowd), 2) << "the first stone hurt one goblin of a crowd";
         }},
        {6, "Thorn Hedge: it scratches a goblin two cells along its row, again and again",
         [&] {
             const int goblin = spawnGoblin(field, 52.0f, 0.0f);
             ASSERT_TRUE(stepUntil([&] { return isHurt(goblin); }, 2.0f)) << "not scratched";
             ASSERT_NE(unitOf(goblin), nullptr);
             const int scratched = unitOf(goblin)->getLife();
             stepFor(1.0f);
             EXPECT_TRUE(unitOf(goblin) == nullptr || unitOf(goblin)->getLife() < scratched)
                 << "the thorns stopped after one scratch";
         }},
        {7, "Watch Post: it shoots a goblin beyond the arrow tower's reach",
         [&] {
             const int goblin = spawnGoblin(field, arrowTowerReach + 40.0f, 0.0f);
             const float reach = reachOfFirstShot(field, {goblin}, 3.0f);
             ASSERT_GE(reach, 0.0f) << "never shot";
             EXPECT_GT(reach, arrowTowerReach) << "shot only once the goblin came within the arrow tower's reach";
             EXPECT_TRUE(stepUntil([&] { return isHurt(goblin); }, 2.0f)) << "the arrow missed";
         }},
        {8, "Ice Spire: a goblin three cells off walks at a chilled pace, not frozen",
         [&] {
             const int goblin = spawnGoblin(field, 70.0f, 0.0f);
             ASSERT_NE(unitOf(goblin), nullptr);
             const float speed = unitOf(goblin)->getMoveSpeed();
             ASSERT_GT(speed, 0.0f);
             ASSERT_TRUE(
                 stepUntil([&] { return unitOf(goblin) != nullptr && unitOf(goblin)->getMoveSpeed() < speed; }, 3.0f))
                 << "never chilled";
             EXPECT_LE(unitOf(goblin)->getMoveSpeed(), speed * 0.6f) << "barely slower";
             EXPECT_FALSE(isStunned(goblin)) << "chilled, not frozen: it still walks";
         }},
        {9, "Oil Pit: a goblin in the pit is slowed and keeps burning",
         [&] {
             const int goblin = spawnGoblin(field, 20.0f, 0.0f);
             ASSERT_NE(unitOf(goblin), nullptr);
             const float speed = unitOf(goblin)->getMoveSpeed();
             ASSERT_TRUE(stepUntil([&] { return isHurt(goblin); }, 2.0f)) << "never burnt";
             ASSERT_NE(unitOf(goblin), nullptr);
             EXPECT_LT(unitOf(goblin)->getMoveSpeed(), speed * 0.6f) << "the pitch does not hold it";
             // The burning goes on: the goblin's life drops again and again over the next two seconds.
             int drops = 0;
             int life = unitOf(goblin)->getLife();
             stepUntil(
                 [&] {
                     Farmer* unit = unitOf(goblin);
                     const int now = unit != nullptr && !unit->isDead() ? unit->getLife() : 0;
                     drops += now < life ? 1 : 0;
                     life = now;
                     return now == 0;
                 },
                 2.0f);
             EXPECT_GE(drops, 3) << "burnt once, not over time";
         }},
        {10, "Twin Bows: one shot looses two arrows",
         [&] {
             spawnGoblin(field, 80.0f, 0.0f);
             ASSERT_TRUE(stepUntil([&] { return arrowsBelow(field) > 0; }, 3.0f)) << "never shot";
             EXPECT_EQ(arrowsBelow(field), 2u);
         }},
        {11, "Bell Tower: its toll stuns every goblin within earshot for a while",
         [&] {
             const std::vector<int> goblins = {spawnGoblin(field, 70.0f, 0.0f), spawnGoblin(field, -50.0f, 30.0f)};
             ASSERT_TRUE(stepUntil([&] { return isStunned(goblins[0]) || isStunned(goblins[1]); }, 3.0f))
                 << "the bell never stunned";
             std::vector<ge::GEPoint> at;
             for (int id : goblins) {
                 ASSERT_NE(unitOf(id), nullptr);
                 EXPECT_TRUE(isStunned(id)) << "goblin " << id << " within earshot was not stunned";
                 at.emplace_back(unitOf(id)->getPositionX(), unitOf(id)->getPositionY());
             }
             stepFor(1.0f);
             for (size_t i = 0; i < goblins.size(); ++i) {
                 EXPECT_TRUE(isStunned(goblins[i])) << "the stun was over within a second";
                 Farmer* unit = unitOf(goblins[i]);
                 ASSERT_NE(unit, nullptr);
                 EXPECT_FLOAT_EQ(unit->getPositionX(), at[i].x) << "a stunned goblin walked";
                 EXPECT_FLOAT_EQ(unit->getPositionY(), at[i].y) << "a stunned goblin walked";
             }
         }},
        {126, "Dragon Brazier: it scorches goblins beyond the cauldron's reach",
         [&] {
             const std::vector<int> crowd = {spawnGoblin(field, cauldronReach + 40.0f, 0.0f),
                                             spawnGoblin(field, cauldronReach + 46.0f, 10.0f)};
             const float reach = reachOfFirstShot(field, crowd, 3.0f);
             ASSERT_GE(reach, 0.0f) << "never threw";
             EXPECT_GT(reach, cauldronReach) << "threw only once the goblins came within the cauldron's reach";
             ASSERT_TRUE(stepUntil([&] { return hurtCount(crowd) > 0; }, 3.0f)) << "the fire missed";
             EXPECT_EQ(hurtCount(crowd), 2) << "the fire burst on one goblin of a crowd";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.promise);
        Trap* tower = placeTower(field, c.id, kTowerX, kTowerY);
        ASSERT_NE(tower, nullptr);
        c.keep();
        emptyField(field);
    }
}

// Each tower draws its own picture in battle, not the picture of the tower it was first made from.
TEST_F(TowerKindsContentTest, EachTowerDrawsAPictureOfItsOwn) {
    ASSERT_TRUE(loadGameTables());
    Battlefield* field = addBattlefield(harness::BattleStage::kLaidOut);
    // The towers and the first tower each was a copy of: the arrow tower (2), the spike pit (1), the
    // frost rune (3) or the fire cauldron (4).
    const struct Case {
        int id;
        int firstMadeFrom;
    } cases[] = {{5, 2}, {6, 1}, {7, 2}, {8, 3}, {9, 4}, {10, 2}, {11, 1}, {126, 4}};
    // The square around the tower's foot that the pictures stand in.
    const int left = 360;
    const int bottom = 180;
    const int width = 80;
    const int height = 110;
    auto drawn = [&](int towerId) {
        Trap* tower = placeTower(field, towerId, 400.0f, 200.0f);
        step();
        std::vector<testsupport::RGBA> pixels = readRect(left, bottom, width, height);
        if (tower != nullptr) {
            field->removeObject(tower, true, true);
        }
        step();
        return pixels;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tower " + std::to_string(c.id) + " against tower " + std::to_string(c.firstMadeFrom));
        const std::vector<testsupport::RGBA> own = drawn(c.id);
        const std::vector<testsupport::RGBA> first = drawn(c.firstMadeFrom);
        ASSERT_EQ(own.size(), first.size());
        int lit = 0;
        int differing = 0;
        for (size_t i = 0; i < own.size(); ++i) {
            const testsupport::RGBA& pixel = own[i];
            const bool litHere = pixel.r > 24 || pixel.g > 24 || pixel.b > 24;
            lit += litHere ? 1 : 0;
            differing += litHere && !testsupport::pixelWithin(pixel, first[i], 24) ? 1 : 0;
        }
        EXPECT_GT(lit, 300) << "the tower draws next to nothing";
        EXPECT_GT(differing, lit / 2) << "the tower looks like the one it was made from";
    }
}

} // namespace towerkinds
