// Battles over the built data end while buffs run. Every buff kind on a unit, on the hero and on a
// charmed unit: whichever way the battle ends (its scene lets it go, the level starts again) or a unit
// leaves (replaced at once, taken off at the end of a frame), the buffs end while their unit and its view
// are whole, nothing reaches a node the field has let go, and the battle after it starts with nothing of
// this one. And a played soak: ten battles in one process in which hexers turn the player's units into
// boars and a frost rune freezes the hexers, each left at a random moment.
#include "BattleFixture.h"
#include "BattleTeardownSupport.h"
#include "KindCounters.h"

#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "world/GameObj.h"
#include "battle/UIEventSystem.h"
#include "buildings/Trap.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "nodes/GEScene.h"
#include "units/AVata.h"
#include "units/Farmer.h"
#include "units/Hero.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using contenttest::expectNothingLeft;
using contenttest::expectOnlyItsOwn;
using contenttest::ShippedBuffs;

// A level without an opening dialog: nobody is at the controls to close one.
constexpr const char* kLevel = "gate/campaign/1-3.level";
// The frost rune of the tower table.
constexpr const char* kFrostRune = "trap/tower_3.TMD";

class BattleTeardownContentTest : public contenttest::SteppedBattleFixture {
protected:
    void SetUp() override {
        SteppedBattleFixture::SetUp();
        ASSERT_TRUE(loadGameTables());
        registerGameEventSystems();
        GameLib::getInstance()->resetSelection();
        arrange()->selectedHero = 0;
        RandomHelper::setClock([] { return std::time_t(41); });
        std::srand(41);
    }

    Battlefield* startBattle() {
        Battlefield* field = addBattlefield();
        EXPECT_TRUE(field->loadLevel(kLevel));
        field->start();
        step();
        return field;
    }
    Farmer* spawn(Battlefield* field, const char* file, int camp, float x, float y) {
        const int id = field->spawnUnit(file, camp, x, y, -1, 1);
        Farmer* unit = GameObjManager::getInstance()->findFarmer(id);
        EXPECT_NE(unit, nullptr) << file;
        return unit;
    }
    void steps(int count) {
        for (int i = 0; i < count; ++i) {
            step();
        }
    }
};

class EveryBuffTest : public BattleTeardownContentTest {
protected:
    void SetUp() override {
        BattleTeardownContentTest::SetUp();
        ASSERT_TRUE(buffs.load()) << "every buff kind is described by a shipped unit or tower";
    }
    // A goblin, the hero and a militiaman the hexer charmed, each holding one buff of every kind and
    // showing its animal form. The holders, in that order.
    std::vector<Farmer*> buffEveryone(Battlefield* field) {
        Farmer* hexer = spawn(field, "farmer/goblin_hexer.tmd", kCampEnemy, 500.0f, 200.0f);
        Farmer* archer = spawn(field, "farmer/militia_archer.tmd", kCampPlayer, 300.0f, 200.0f);
        Farmer* goblin = spawn(field, "farmer/goblin.tmd", kCampEnemy, 420.0f, 220.0f);
        Farmer* charmed = spawn(field, "farmer/militia_warrior.tmd", kCampPlayer, 440.0f, 180.0f);
        Hero* hero = field->getHero();
        EXPECT_NE(hero, nullptr);
        if (hexer == nullptr || archer == nullptr || goblin == nullptr || charmed == nullptr || hero == nullptr) {
            return {};
        }
        EXPECT_TRUE(buffs.charm(charmed, hexer)) << "the hexer charms the militiaman";
        buffs.giveEvery(goblin, archer);
        buffs.giveEvery(hero, hexer);
        buffs.giveEvery(charmed, archer);
        const std::vector<Farmer*> holders = {goblin, hero, charmed};
        for (Farmer* holder : holders) {
            EXPECT_EQ(holder->getBuffs().size(), ShippedBuffs::kinds().size()) << holder->getTypeName();
            EXPECT_NE(contenttest::animalFormOf(holder), nullptr) << holder->getTypeName() << " shows its animal form";
        }
        return holders;
    }

    ShippedBuffs buffs;
};

TEST_F(EveryBuffTest, EveryKindEndsWithTheBattleWhicheverWayItEnds) {
    enum class End { kSceneLetsGo, kRestart };
    const struct Case {
        const char* name;
        End end;
    } cases[] = {{"the battle's scene lets it go (victory, the map, quitting, leaving the game)", End::kSceneLetsGo},
                 {"the level starts again", End::kRestart}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Battlefield* field = startBattle();
        ASSERT_FALSE(buffEveryone(field).empty());
        steps(10);
        if (c.end == End::kSceneLetsGo) {
            scene->removeChild(field, true);
            expectNothingLeft();
            field = startBattle();
        } else {
            field->reloadLevel();
            step();
        }
        expectOnlyItsOwn(field);
        steps(10);
        scene->removeChild(field, true);
        expectNothingLeft();
    }
}

TEST_F(EveryBuffTest, EveryKindEndsWithAUnitThatLeavesTheField) {
    const struct Case {
        const char* name;
        bool now;
    } cases[] = {{"at once, as a unit its upgraded building replaces", true},
                 {"at the end of the frame, its view fading out", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Battlefield* field = startBattle();
        const std::vector<Farmer*> holders = buffEveryone(field);
        ASSERT_FALSE(holders.empty());
        steps(5);
        const size_t objects = field->getFieldIndex().getObjects().size();
        for (Farmer* holder : holders) {
            field->removeObject(holder, true, c.now);
        }
        step();
        EXPECT_EQ(field->getFieldIndex().getObjects().size(), objects - holders.size());
        expectOnlyItsOwn(field);
        steps(60);
        scene->removeChild(field, true);
        expectNothingLeft();
    }
}

// Ten battles of level 1-3 in one process, each with three hexers against four militiamen and a frost
// rune: the hexers turn militiamen into boars, the rune freezes the hexers, and the battle is left (its
// scene lets it go, or the level starts again) at a seeded moment once the first boar has shown.
TEST_F(BattleTeardownContentTest, TenBattlesOfBoarsAndFrostLeftAtRandomMoments) {
    constexpr int kBattles = 10;
    // Frames of a tenth of a second, as the game runs played tests: short enough that units meet and
    // fight as they do at the game's frame rate.
    constexpr int kFramesPerSecond = 10;
    auto playFrame = [this] {
        now += 1.0 / kFramesPerSecond;
        drawFrame();
    };
    std::mt19937 moments(41);
    contenttest::KindCounters counters;
    int leftWithBoars = 0;
    int leftWithFrost = 0;
    Battlefield* field = nullptr;
    for (int battle = 0; battle < kBattles; ++battle) {
        SCOPED_TRACE(battle);
        if (field == nullptr) {
            field = startBattle();
        }
        for (int i = 0; i < 3; ++i) {
            spawn(field, "farmer/goblin_hexer.tmd", kCampEnemy, 560.0f, 160.0f + 40.0f * float(i));
        }
        for (int i = 0; i < 4; ++i) {
            spawn(field, "farmer/militia_warrior.tmd", kCampPlayer, 470.0f, 150.0f + 30.0f * float(i));
        }
        auto* rune = new Trap();
        ASSERT_TRUE(rune->loadFile(kFrostRune));
        rune->setPosition(520.0f, 200.0f);
        rune->setCamp(kCampPlayer);
        field->addObject(rune);
        rune->setActive(true);

        auto boars = [&] {
            int count = 0;
            for (GameObj* object : field->getFieldIndex().getObjects()) {
                Farmer* unit = object->asFarmer();
                count += unit != nullptr && contenttest::animalFormOf(unit) != nullptr ? 1 : 0;
            }
            return count;
        };
        auto frozen = [&] {
            int count = 0;
            for (GameObj* object : field->getFieldIndex().getObjects()) {
                Farmer* unit = object->asFarmer();
                count += unit != nullptr && unit->getAI() != nullptr && unit->getAI()->isFrozen() ? 1 : 0;
            }
            return count;
        };
        for (int frame = 0; frame < kFramesPerSecond * 20 && boars() == 0; ++frame) {
            playFrame();
        }
        ASSERT_GT(boars(), 0) << "no hexer cast its boar form within 20 seconds";
        // Up to the three seconds a boar form lasts.
        for (int frame = std::uniform_int_distribution<int>(0, 3 * kFramesPerSecond)(moments); frame > 0; --frame) {
            playFrame();
        }
        leftWithBoars += boars() > 0 ? 1 : 0;
        leftWithFrost += frozen() > 0 ? 1 : 0;
        if (std::uniform_int_distribution<int>(0, 1)(moments) == 0) {
            scene->removeChild(field, true);
            expectNothingLeft();
            field = nullptr;
        } else {
            field->reloadLevel();
            step();
            expectOnlyItsOwn(field);
        }
    }
    if (field != nullptr) {
        scene->removeChild(field, true);
        expectNothingLeft();
    }
    EXPECT_GT(leftWithBoars, 0) << "a battle was left while a boar form ran";
    EXPECT_GT(leftWithFrost, 0) << "a battle was left while a freeze ran";
    EXPECT_GT(counters.count("AnimalBuff"), kBattles - 1);
    EXPECT_GT(counters.count("FreezeBuff"), 0);
}

} // namespace
