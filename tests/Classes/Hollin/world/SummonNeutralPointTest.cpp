// Neutral summon points: the spread around the spot, the chance, the "neutral_max" cap across deaths,
// the count that a level load resets and never falls below zero, and the points the battle ticks.
#include "world/SummonNeutralPoint.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "UnitTestData.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "world/GameObj.h"
#include "battle/LevelLoader.h"
#include "units/AVata.h"
#include "units/Farmer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class SummonNeutralPointTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        unittest::writeUnitFiles(
            [this](const std::string& path, const std::string& bytes) { root.write(path, bytes); });
        root.write("farmer/wolf.tmd", leveltest::compileTMD(unittest::unitText("", "")));
    }
    void TearDown() override {
        purgeAnimationCaches();
        GK::clearCDCache();
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    void setNeutralMax(Battlefield* field, int max) {
        LevelSettings settings = field->getLevelLoader().getSettings();
        settings.neutralMax = max;
        field->getLevelLoader().setSettings(settings);
    }
    static std::vector<Farmer*> neutrals(Battlefield* field) {
        std::vector<Farmer*> found;
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            auto* unit = dynamic_cast<Farmer*>(object);
            if (unit != nullptr && unit->getCamp() == kCampNeutral) {
                found.push_back(unit);
            }
        }
        return found;
    }
    battletest::ResourceRoot root;
};

TEST_F(SummonNeutralPointTest, SummonsSpreadAroundTheSpotUpToTheCapWhichHoldsAcrossDeaths) {
    std::srand(7);

    // Spreads centred on the spot, the first with the layout's "random" 1 as a sure chance; a battle of
    // its own for each spread, whose cap lets all 40 summons be placed.
    struct Case {
        int radius;
        int low;  // lowest coordinate offset
        int high; // highest
    } cases[] = {{100, -50, 49}, {20, -10, 9}, {1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("radius " + std::to_string(c.radius));
        battletest::HeldBattlefield field;
        setNeutralMax(field.get(), 40);
        SummonNeutralPoint point;
        ASSERT_TRUE(point.init("farmer/wolf.tmd", 400, 200, c.radius, 5.0f, 1));
        EXPECT_EQ(point.getChance(), 100);
        for (int i = 0; i < 40; ++i) {
            point.summon();
        }
        EXPECT_EQ(SummonNeutralPoint::getNeutralCount(), 40);
        point.summon();
        std::vector<Farmer*> units = neutrals(field.get());
        ASSERT_EQ(units.size(), 40u);
        for (Farmer* unit : units) {
            EXPECT_GE(unit->getPositionX(), 400.0f + c.low);
            EXPECT_LE(unit->getPositionX(), 400.0f + c.high);
            EXPECT_GE(unit->getPositionY(), 200.0f + c.low);
            EXPECT_LE(unit->getPositionY(), 200.0f + c.high);
            field->removeObject(unit, true, true);
        }
    }

    // Ticked by the battle's half-second block: "delay" 5 gives the first summon after 5 s of play, and
    // three living summons stop the point until one dies.
    battletest::HeldBattlefield field;
    setNeutralMax(field.get(), 3);
    SummonNeutralPoint point;
    ASSERT_TRUE(point.init("farmer/wolf.tmd", 400, 200, 100, 5.0f, 1));
    field->addSummonPoint(point);
    for (int block = 1; block <= 9; ++block) {
        field->update(0.5f);
    }
    EXPECT_TRUE(neutrals(field.get()).empty()) << "4.5 s: not yet";
    field->update(0.5f);
    ASSERT_EQ(neutrals(field.get()).size(), 1u) << "5 s";
    EXPECT_EQ(SummonNeutralPoint::getNeutralCount(), 1);
    for (int block = 0; block < 40; ++block) {
        field->update(0.5f);
    }
    std::vector<Farmer*> units = neutrals(field.get());
    ASSERT_EQ(units.size(), 3u) << "the cap of 3 holds";
    units[0]->setLife(0);
    EXPECT_EQ(SummonNeutralPoint::getNeutralCount(), 2) << "a death frees a place";
    for (int block = 0; block < 10; ++block) {
        field->update(0.5f);
    }
    EXPECT_EQ(SummonNeutralPoint::getNeutralCount(), 3);

    // A level load restarts the count and forgets the points with the level's objects.
    field->clearObjects();
    EXPECT_TRUE(field->getSummonPoints().empty());
}

TEST_F(SummonNeutralPointTest, NoChanceNoCapOrNoUnitPlacesNothingAndTheCountStaysAtOrAboveZero) {
    battletest::HeldBattlefield field;
    struct Case {
        const char* name;
        const char* file;
        int chance;
        int neutralMax;
    } cases[] = {
        {"\"random\" 0 never summons", "farmer/wolf.tmd", 0, 5},
        {"\"random\" below 0 never summons", "farmer/wolf.tmd", -3, 5},
        {"\"neutral_max\" 0 (the default) stops every point", "farmer/wolf.tmd", 1, 0},
        {"a unit file that does not load is neither placed nor counted", "farmer/none.tmd", 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setNeutralMax(field.get(), c.neutralMax);
        SummonNeutralPoint point;
        ASSERT_TRUE(point.init(c.file, 400, 200, 100, 0.0f, c.chance));
        for (int i = 0; i < 50; ++i) {
            point.update(0.5f);
        }
        EXPECT_TRUE(neutrals(field.get()).empty());
        EXPECT_EQ(SummonNeutralPoint::getNeutralCount(), 0);
    }

    // Deaths of neutrals that no point summoned do not make room beyond the cap.
    SummonNeutralPoint::decNeutralCount();
    SummonNeutralPoint::decNeutralCount();
    EXPECT_EQ(SummonNeutralPoint::getNeutralCount(), 0);

    // A radius below 1 leaves no spread: refused, logged.
    gktest::LogCapture log;
    SummonNeutralPoint point;
    EXPECT_FALSE(point.init("farmer/wolf.tmd", 400, 200, 0, 5.0f, 1));
    EXPECT_EQ(log.countContaining("ERR", "radius 0 is below 1"), 1u) << log.all();
}

} // namespace
