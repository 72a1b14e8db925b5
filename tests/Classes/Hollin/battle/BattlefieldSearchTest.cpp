// The searches over the field: the per-camp lists against plain walks of the object list, first on a
// small field whose camps change and whose objects leave, then over a whole seeded battle.
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"

#include "DirectorFixture.h"
#include "BattleHarness.h"
#include "BattlefieldTestSupport.h"
#include "SeededBattle.h"
#include "SeededBattleFixture.h"
#include "app/GameSettings.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScheduler.h"
#include "units/Farmer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using battletest::FakeLife;
using battletest::HeldBattlefield;

// The ids forEachOfCamp visits for each camp 0 to 3, with the searches indexed or plain.
std::vector<std::vector<int>> campIds(const Battlefield& field, bool indexed) {
    // The switch is static and so shared by every battlefield. The walk below runs in the mode
    // asked for, and indexed mode is put back before returning, whatever mode was set when the
    // call came.
    FieldIndex::setIndexedSearches(indexed);
    std::vector<std::vector<int>> ids(4);
    for (int camp = 0; camp < 4; ++camp) {
        field.getFieldIndex().forEachOfCamp(
            camp, [&](LifeObj* life) { ids[static_cast<size_t>(camp)].push_back(life->getId()); });
    }
    FieldIndex::setIndexedSearches(true);
    return ids;
}

class BattlefieldSearchTest : public testing::Test {
protected:
    void TearDown() override {
        // The enmity test ends its last pass in plain mode, and the switch would carry that into
        // whichever test runs next.
        FieldIndex::setIndexedSearches(true);
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    battletest::ResourceRoot root;
};

// After each step the indexed lists must equal a plain walk, which reads camps from the objects
// themselves and so serves as the reference. The steps build on one another, so their order
// matters.
TEST_F(BattlefieldSearchTest, CampListsFollowTheObjectListThroughCampChangesAndRemovals) {
    HeldBattlefield field;
    std::vector<FakeLife*> lives;
    const int camps[] = {0, 1, 0, 2, 1, 0, 3, 1};
    for (int camp : camps) {
        auto* life = new FakeLife();
        life->setCamp(camp);
        field->addObject(life);
        lives.push_back(life);
    }
    field->addObject(new battletest::PlainObj()); // no life: in no camp

    struct Step {
        const char* what;
        std::function<void()> apply;
    } steps[] = {
        {"as added", [] {}},
        {"a camp-0 object turns to camp 1 between two of them", [&] { lives[2]->setCamp(1); }},
        {"the first object turns to camp 1", [&] { lives[0]->setCamp(1); }},
        {"the last camp-1 object turns to camp 0", [&] { lives[7]->setCamp(0); }},
        {"an object of no listed camp turns to camp 2", [&] { lives[6]->setCamp(2); }},
        {"an object of camp 2 leaves every list", [&] { lives[3]->setCamp(-1); }},
        {"objects leave the field",
         [&] {
             // Both pointers are dead after this step. The checks that follow use only units 1, 2,
             // 5, 6 and 7.
             field->removeObject(lives[0], true, true);
             field->removeObject(lives[4], true, true);
         }},
        {"a newcomer goes last",
         [&] {
             auto* life = new FakeLife();
             life->setCamp(1);
             field->addObject(life);
         }},
    };
    for (const Step& step : steps) {
        step.apply();
        SCOPED_TRACE(step.what);
        const std::vector<std::vector<int>> indexed = campIds(*field.get(), true);
        EXPECT_EQ(indexed, campIds(*field.get(), false));
    }
    // The final order, spelled out: the camp lists keep the object list's order.
    const std::vector<std::vector<int>> last = campIds(*field.get(), true);
    // Place follows the order of adding, not of joining a camp. Unit 7 joined camp 0 late and
    // stands after 5; unit 2 joined camp 1 late and stands after 1, ahead of the newcomer. Unit 3,
    // with camp -1, appears nowhere.
    EXPECT_EQ(last[0], (std::vector<int>{lives[5]->getId(), lives[7]->getId()}));
    EXPECT_EQ(last[1].size(), 3u);
    EXPECT_EQ(last[1][0], lives[1]->getId());
    EXPECT_EQ(last[1][1], lives[2]->getId());
    EXPECT_EQ(last[2], (std::vector<int>{lives[6]->getId()}));
}

// The victim is units[0] of the player's camp. It and units[2] must take the threat, while the
// enemy, the neutral unit and the dead units[4] must not, in both search modes.
TEST_F(BattlefieldSearchTest, EnmitySpreadsToTheVictimsCampAlone) {
    gameSettings().extend_enmity = 1.0f;
    HeldBattlefield field;
    auto* attacker = new FakeLife();
    attacker->setCamp(kCampEnemy);
    field->addObject(attacker);
    std::vector<Farmer*> units;
    for (int camp : {kCampPlayer, kCampEnemy, kCampPlayer, kCampNeutral, kCampPlayer}) {
        auto* unit = new Farmer(camp);
        unit->setAI(std::make_unique<AI>(unit->getAIDelegate()));
        field->addObject(unit);
        units.push_back(unit);
    }
    units[4]->markDead();
    for (bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "indexed" : "plain");
        FieldIndex::setIndexedSearches(indexed);
        for (Farmer* unit : units) {
            // Clearing gives the second pass an empty start; otherwise threats left from the first
            // could hide a plain search that reaches nobody.
            unit->getAI()->clearEnmity();
        }
        field->spreadEnmity(units[0]->getId(), 7.4f, attacker->getId());
        // The 7.4 arrives as a whole 7, and -1 is the answer for an attacker the unit holds no
        // enmity against.
        const int threats[] = {7, -1, 7, -1, -1}; // the living units of camp 0 only
        for (size_t i = 0; i < units.size(); ++i) {
            EXPECT_EQ(units[i]->getAI()->getThreat(attacker->getId()), threats[i]) << "unit " << i;
        }
    }
}

// The AI's list is compared with a simple model after each of 400 pseudo-random additions, so a
// failure names the first step at which the two orders part.
TEST_F(BattlefieldSearchTest, ThreatKeepsTheOrderOfAStableSortAfterEveryAddition) {
    HeldBattlefield field;
    std::vector<std::unique_ptr<FakeLife>> enemies;
    for (int i = 0; i < 12; ++i) {
        // These enemies never join the field; only their ids are used, as keys of the enmity list.
        enemies.push_back(std::make_unique<FakeLife>());
        enemies.back()->setCamp(kCampEnemy);
    }
    Farmer unit(kCampPlayer);
    unit.setAI(std::make_unique<AI>(unit.getAIDelegate()));
    AI* ai = unit.getAI();
    // The model: append or add, then sort stably by threat, highest first.
    std::vector<AI::Enmity> model;
    // A fixed seed makes a failure repeat at the same step. The generator relies on unsigned
    // wraparound, and the draws below take higher bits because the lowest bits of such a generator
    // repeat quickly.
    uint32_t state = 7;
    for (int step = 0; step < 400; ++step) {
        state = state * 1664525u + 1013904223u;
        const int id = enemies[(state >> 8) % enemies.size()]->getId();
        // Small threats, many ties, some negative.
        const int threat = static_cast<int>((state >> 16) % 9) - 2;
        // The threat lies between -2 and 6, as the remainder runs from 0 to 8. An id already
        // listed has it added to its total.
        ai->addEnmity(id, threat);
        auto it = std::find_if(model.begin(), model.end(), [id](const AI::Enmity& e) { return e.id == id; });
        // A new entry starts at 0 at the end of the list, so it lands behind older entries of
        // equal threat. The iterator is taken afresh because push_back may move the storage.
        if (it == model.end()) {
            model.push_back({id, 0});
            it = model.end() - 1;
        }
        it->threat += threat;
        // Sorting after each addition matters, since ties keep the order of the step before. From
        // A 3, B 3, adding 1 to B gives B 4, A 3; adding 1 to A then gives B 4, A 4, with B still
        // first.
        std::stable_sort(model.begin(), model.end(),
                         [](const AI::Enmity& a, const AI::Enmity& b) { return a.threat > b.threat; });
        const std::vector<AI::Enmity>& list = ai->getEnmity();
        // The sizes must agree before the loop indexes both lists, hence an assertion that stops
        // the test.
        ASSERT_EQ(list.size(), model.size()) << "step " << step;
        for (size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(list[i].id, model[i].id) << "step " << step << " entry " << i << " threat " << threat;
            ASSERT_EQ(list[i].threat, model[i].threat) << "step " << step << " entry " << i;
        }
        // Steps 96, 193, 290 and 387 drop the middle entry from both lists. Its id may be drawn
        // again later and then starts over as a new entry.
        if (step % 97 == 96) {
            ai->removeEnmity(model[model.size() / 2].id);
            model.erase(model.begin() + static_cast<long>(model.size() / 2));
        }
    }
}

// What an enemy with nothing in sight picks from (the camp's objects and its living warriors, kept by the
// index) against a walk of the camp, through deaths, camp changes, departures and arrivals.
class CampPicksTest : public battletest::SeededBattleFixture {};

// Each step changes one unit, and both lists of the index are then compared with ones rebuilt from
// a plain walk. Order counts as well as membership, since the vectors are compared whole.
TEST_F(CampPicksTest, FollowAWalkOfTheCampThroughDeathsCampChangesAndRemovals) {
    HeldBattlefield field;
    seededbattle::Roster roster;
    ASSERT_TRUE(roster.load());
    // Sword warriors (kind 0) and bowmen (kind 1) of both camps, interleaved.
    const struct {
        int kind;
        int camp;
    } deployed[] = {{0, 0}, {1, 0}, {0, 1}, {0, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}};
    std::vector<Farmer*> units;
    for (size_t i = 0; i < std::size(deployed); ++i) {
        units.push_back(roster.spawn(field.get(), deployed[i].kind, deployed[i].camp, 100.0f + 40.0f * i, 200.0f));
        ASSERT_NE(units.back(), nullptr);
    }
    struct Step {
        const char* what;
        std::function<void()> apply;
    } steps[] = {
        {"as deployed", [] {}},
        {"a warrior's life runs out", [&] { units[0]->setLife(0); }},
        {"a warrior is marked dead", [&] { units[5]->markDead(); }},
        {"a warrior turns to the other camp", [&] { units[2]->setCamp(kCampPlayer); }},
        {"a dead warrior turns to the other camp", [&] { units[0]->setCamp(kCampEnemy); }},
        {"the first warrior of a camp turns to the other", [&] { units[3]->setCamp(kCampEnemy); }},
        {"a warrior leaves the field", [&] { field->removeObject(units[6], true, true); }},
        {"a newcomer warrior goes last", [&] { roster.spawn(field.get(), 0, kCampPlayer, 500.0f, 300.0f); }},
    };
    for (const Step& step : steps) {
        step.apply();
        SCOPED_TRACE(step.what);
        // campIds leaves the searches indexed when it returns, which getCampPicks below needs: in
        // plain mode it hands out no lists.
        const std::vector<std::vector<int>> walked = campIds(*field.get(), false);
        // No unit is ever in camp 2, so it covers the empty camp: the call must still succeed and
        // give two empty lists.
        for (int camp = 0; camp < 3; ++camp) {
            const std::vector<LifeObj*>* all = nullptr;
            const std::vector<Farmer*>* warriors = nullptr;
            ASSERT_TRUE(field->getFieldIndex().getCampPicks(camp, &all, &warriors));
            std::vector<int> allIds;
            for (LifeObj* life : *all) {
                allIds.push_back(life->getId());
            }
            std::vector<int> warriorIds;
            for (Farmer* unit : *warriors) {
                warriorIds.push_back(unit->getId());
            }
            std::vector<int> walkedWarriors;
            for (int id : walked[static_cast<size_t>(camp)]) {
                Farmer* unit = GameObjManager::getInstance()->findFarmer(id);
                // The dead are filtered out here, so a unit that dies must leave the index's
                // warrior list without having left the field.
                if (unit != nullptr && unit->isWarrior() && !unit->isDead()) {
                    walkedWarriors.push_back(id);
                }
            }
            EXPECT_EQ(allIds, walked[static_cast<size_t>(camp)]) << "camp " << camp;
            EXPECT_EQ(warriorIds, walkedWarriors) << "camp " << camp;
        }
    }
    // The plain searches pick by walking.
    FieldIndex::setIndexedSearches(false);
    const std::vector<LifeObj*>* all = nullptr;
    const std::vector<Farmer*>* warriors = nullptr;
    EXPECT_FALSE(field->getFieldIndex().getCampPicks(kCampPlayer, &all, &warriors));
}

// The seeded battle of 200 units, played twice from the same seed.
class SeededBattleTest : public battletest::SeededBattleFixture {
protected:
    // Half of them stand on each side, which is what the death count in play relies on.
    static constexpr int kUnits = 200;
    static constexpr int kFrames = 600; // 20 s at 30 frames per second
    static constexpr float kDt = 1.0f / 30.0f;

    // One checksum for each frame played, and the deaths indexed by camp, 0 and 1.
    struct Outcome {
        std::vector<uint64_t> checksums;
        int deaths[2] = {0, 0};
    };

    // Ids carry their battle's generation, so the checksum takes them relative to the battle's first one.
    Outcome play(bool indexed) {
        Outcome outcome;
        FieldIndex::setIndexedSearches(indexed);
        // Reseeding before each battle gives both the same sequence of draws, so the search mode
        // is the only intended difference.
        seededbattle::Random::seed(20261214u);
        HeldBattlefield field;
        field->start();
        seededbattle::Roster roster;
        EXPECT_TRUE(roster.load());
        // This is read before the deployment uses up ids, so it marks where this battle's units
        // begin.
        const int firstId = GameObjManager::getInstance()->peekNextId();
        EXPECT_TRUE(roster.deploy(field.get(), kUnits));
        for (int frame = 0; frame < kFrames; ++frame) {
            // The scheduler drives the battle started above, so the field's frames come through
            // the director and not from direct calls.
            director->getScheduler()->update(kDt);
            outcome.checksums.push_back(seededbattle::checksum(*field.get(), firstId));
        }
        for (int camp = 0; camp < 2; ++camp) {
            int living = 0;
            // Units that have left the list count as dead too, because deaths are what is missing
            // from 100: with 88 living, the camp lost 12.
            for (GameObj* object : field->getFieldIndex().getObjects()) {
                auto* unit = dynamic_cast<Farmer*>(object);
                living += unit != nullptr && unit->getCamp() == camp && !unit->isDead() ? 1 : 0;
            }
            outcome.deaths[camp] = kUnits / 2 - living;
        }
        return outcome;
    }
};

TEST_F(SeededBattleTest, IndexedSearchesAndPlainScansPlayTheSameBattle) {
    const Outcome indexed = play(true);
    const Outcome plain = play(false);
    ASSERT_EQ(indexed.checksums.size(), plain.checksums.size());
    for (size_t frame = 0; frame < indexed.checksums.size(); ++frame) {
        // Stopping at the first difference names the frame where the battles part; later frames
        // would mostly differ as a consequence.
        ASSERT_EQ(indexed.checksums[frame], plain.checksums[frame]) << "the battles part at frame " << frame;
    }
    // A real battle: both camps fight and lose units.
    EXPECT_GE(indexed.deaths[kCampPlayer], 10);
    EXPECT_GE(indexed.deaths[kCampEnemy], 10);
    EXPECT_LT(indexed.deaths[kCampPlayer] + indexed.deaths[kCampEnemy], kUnits) << "nobody left to compare";
}

} // namespace
