// The field index on its own, without a battlefield: what it files and lets go of (never deleting an
// object), the grid before and after its cells exist, the spared unit of the enmity spread, and a
// seeded run of arrivals, departures, moves and camp changes checked against a plain model.
#include "battle/FieldIndex.h"

#include "BattlefieldTestSupport.h"
#include "ImageFixtures.h"
#include "app/GameSettings.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "world/GameObj.h"
#include "world/VisionMask.h"
#include "nodes/GEDirector.h"
#include "units/AI.h"
#include "units/Farmer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using battletest::FakeLife;

class FieldIndexTest : public testing::Test {
protected:
    void TearDown() override {
        FieldIndex::setIndexedSearches(true);
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
};

std::vector<int> campIds(const FieldIndex& index, int camp) {
    std::vector<int> ids;
    index.forEachOfCamp(camp, [&](LifeObj* life) { ids.push_back(life->getId()); });
    return ids;
}

TEST_F(FieldIndexTest, FilesAndLetsGoOfObjectsWithoutEverDeletingOne) {
    ASSERT_EQ(Battlefield::current(), nullptr) << "an index needs no battlefield";
    // Only a world, which hands the objects their ids.
    BattleWorld world;
    int destroyed = 0;
    FieldIndex index;
    auto early = std::make_unique<FakeLife>(10.0f, 10.0f, &destroyed);
    auto late = std::make_unique<FakeLife>(50.0f, 30.0f, &destroyed);
    early->setCamp(kCampEnemy);
    late->setCamp(kCampEnemy);

    EXPECT_FALSE(index.insert(nullptr));
    EXPECT_TRUE(index.insert(early.get()));
    EXPECT_FALSE(index.insert(early.get())) << "filed once";
    EXPECT_EQ(early->getGridCell(), -1) << "no cells yet: filed outside the grid";
    EXPECT_EQ(index.getCell(0), nullptr);

    index.createCells();
    ASSERT_TRUE(index.hasCells());
    EXPECT_TRUE(index.insert(late.get()));
    EXPECT_EQ(late->getGridCell(), 1 + 30 * 1) << "with cells: filed where it stands";
    index.refileGrid();
    EXPECT_EQ(early->getGridCell(), 0) << "the earlier object joins the grid at the next refile";
    EXPECT_EQ(index.getCell(0)->count(early->getId()), 1u);
    EXPECT_EQ(campIds(index, kCampEnemy), (std::vector<int>{early->getId(), late->getId()}));

    index.erase(early.get());
    EXPECT_FALSE(index.contains(early.get()));
    EXPECT_EQ(index.getCell(0)->count(early->getId()), 0u);
    EXPECT_EQ(index.getObjects(), (std::list<GameObj*>{late.get()}));
    EXPECT_EQ(campIds(index, kCampEnemy), (std::vector<int>{late->getId()}));
    index.erase(early.get());
    EXPECT_EQ(index.getObjects().size(), 1u) << "letting go of a stranger changes nothing";

    index.emptyCells();
    ASSERT_NE(index.getCell(31), nullptr) << "emptied cells stay";
    EXPECT_TRUE(index.getCell(31)->empty());
    EXPECT_TRUE(index.contains(late.get())) << "the objects stay filed";
    index.dropCells();
    EXPECT_FALSE(index.hasCells());
    EXPECT_EQ(index.getCell(31), nullptr);
    EXPECT_EQ(destroyed, 0) << "the index never deletes";

    FieldIndex other;
    EXPECT_TRUE(other.insert(late.get())) << "two indexes share nothing";
    EXPECT_EQ(other.getObjects().size(), 1u);
}

TEST_F(FieldIndexTest, EnmitySparesTheUnitItIsTold) {
    battletest::HeldBattlefield battle(harness::BattleStage::kBare);
    gameSettings().extend_enmity = 1.0f;
    FieldIndex index;
    FakeLife attacker;
    attacker.setCamp(kCampEnemy);
    index.insert(&attacker);
    std::vector<std::unique_ptr<Farmer>> units;
    for (int i = 0; i < 3; ++i) {
        units.push_back(std::make_unique<Farmer>(kCampPlayer));
        units.back()->setAI(std::make_unique<AI>(units.back()->getAIDelegate()));
        index.insert(units.back().get());
    }
    struct Case {
        const char* name;
        int spared; // index into units, -1 for none
        std::vector<int> threats;
    } cases[] = {
        {"none spared", -1, {3, 3, 3}},
        {"the first spared", 0, {-1, 3, 3}},
        {"the last spared", 2, {3, 3, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& unit : units) {
            unit->getAI()->clearEnmity();
        }
        index.spreadEnmity(units[1]->getId(), 3.0f, attacker.getId(), c.spared < 0 ? -1 : units[c.spared]->getId());
        std::vector<int> threats;
        for (auto& unit : units) {
            threats.push_back(unit->getAI()->getThreat(attacker.getId()));
        }
        EXPECT_EQ(threats, c.threats);
    }
}

// An index outside the grid is no cell: the query of an object standing outside the field (-1) or of
// an index past the last row finds nothing, though objects stand in the cells the index would reach if
// it were split into a column and a row (-1: column -1 of the first row; 600: row 20).
TEST_F(FieldIndexTest, AQueryFromAnIndexOutsideTheGridFindsNothing) {
    battletest::ResourceRoot root;
    std::vector<uint8_t> black(3 * 3 * 4, 0);
    root.write("mask/3.png", imagefixtures::encodeRgbaPng(3, 3, black));
    VisionMask three;
    ASSERT_TRUE(three.loadFromImage("mask/3.png"));
    BattleWorld world;
    FieldIndex index;
    index.createCells();
    FakeLife bottomLeft(1.0f, 1.0f);
    FakeLife topLeft(1.0f, 479.0f);
    ASSERT_TRUE(index.insert(&bottomLeft));
    ASSERT_TRUE(index.insert(&topLeft));
    ASSERT_EQ(bottomLeft.getGridCell(), 0);
    ASSERT_EQ(topLeft.getGridCell(), 30 * 19);

    struct Case {
        int cell;
        int near; // the id the split index would reach
    } cases[] = {{-1, bottomLeft.getId()}, {-31, bottomLeft.getId()}, {Battlefield::kCellCount, topLeft.getId()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell);
        ASSERT_TRUE(index.queryGrid(0, &three, 1, -1, -1)) << "a collecting query fills the list";
        EXPECT_FALSE(index.queryGrid(c.cell, &three, 1, -1, -1));
        EXPECT_TRUE(three.getResults()->empty());
        EXPECT_FALSE(index.queryGrid(c.cell, &three, 0, -1, -1)) << "any occupant";
        EXPECT_FALSE(index.queryGrid(c.cell, &three, 0, -1, c.near)) << "contains";
        EXPECT_TRUE(index.idsInSight(c.cell, &three, -1)->empty());
    }
}

// A seeded run: objects arrive (new or again), leave, move (also off the field) and change camps (also
// to camps without a list); every few steps the object list, the camp searches both ways and every
// cell of the grid must match a plain model: the filed objects in arrival order.
TEST_F(FieldIndexTest, ASeededRunKeepsListCampsAndCellsInStepWithAPlainModel) {
    battletest::HeldBattlefield battle(harness::BattleStage::kBare);
    FieldIndex index;
    index.createCells();
    std::vector<std::unique_ptr<FakeLife>> made;
    std::vector<FakeLife*> filed;
    uint32_t state = 11;
    auto roll = [&state](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % n);
    };
    auto place = [&](FakeLife* life) {
        life->setPosition(static_cast<float>(roll(880)) - 40.0f, static_cast<float>(roll(560)) - 40.0f);
    };
    auto check = [&](int step) {
        SCOPED_TRACE(testing::Message() << "after step " << step);
        index.refileGrid();
        const std::list<GameObj*> expected(filed.begin(), filed.end());
        ASSERT_EQ(index.getObjects(), expected);
        for (int camp = -1; camp <= 3; ++camp) {
            std::vector<int> ids;
            for (FakeLife* life : filed) {
                if (life->getCamp() == camp) {
                    ids.push_back(life->getId());
                }
            }
            FieldIndex::setIndexedSearches(true);
            EXPECT_EQ(campIds(index, camp), ids) << "camp " << camp << ", indexed";
            FieldIndex::setIndexedSearches(false);
            EXPECT_EQ(campIds(index, camp), ids) << "camp " << camp << ", plain";
            FieldIndex::setIndexedSearches(true);
        }
        std::map<int, std::set<int>> cells;
        for (FakeLife* life : filed) {
            const int cell = FieldIndex::fieldCellOf(life->getPositionX(), life->getPositionY());
            EXPECT_EQ(life->getGridCell(), cell);
            if (cell >= 0) {
                cells[cell].insert(life->getId());
            }
        }
        for (int cell = 0; cell < Battlefield::kCellCount; ++cell) {
            const GridCell* filedHere = index.getCell(cell);
            ASSERT_EQ(std::vector<int>(filedHere->begin(), filedHere->end()),
                      std::vector<int>(cells[cell].begin(), cells[cell].end()))
                << "cell " << cell;
        }
    };
    for (int step = 1; step <= 500; ++step) {
        const int action = filed.empty() ? 0 : roll(5);
        if (action == 0) {
            // A newcomer, or one that left earlier coming back.
            std::vector<FakeLife*> away;
            for (auto& life : made) {
                if (std::find(filed.begin(), filed.end(), life.get()) == filed.end()) {
                    away.push_back(life.get());
                }
            }
            FakeLife* life = nullptr;
            if (away.empty() || roll(2) == 0) {
                made.push_back(std::make_unique<FakeLife>());
                life = made.back().get();
                life->setCamp(roll(5) - 1);
                place(life);
            } else {
                life = away[static_cast<size_t>(roll(static_cast<uint32_t>(away.size())))];
            }
            ASSERT_TRUE(index.insert(life));
            filed.push_back(life);
        } else {
            const size_t at = static_cast<size_t>(roll(static_cast<uint32_t>(filed.size())));
            FakeLife* life = filed[at];
            if (action == 1) {
                index.erase(life);
                filed.erase(filed.begin() + static_cast<long>(at));
            } else if (action == 2) {
                place(life);
            } else {
                life->setCamp(roll(5) - 1);
                index.refileCamp(life);
            }
        }
        if (step % 25 == 0) {
            check(step);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

} // namespace
