// The level script with real units: the spawn queue putting units on the field one per frame at their
// points with their march and attack orders, the wave clocks, and the script inside a loaded level (a
// unit's death condition, the plot-load event).
#include "script/Gate.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "LevelTestData.h"
#include "TMDDescribe.h"
#include "UnitTestData.h"
#include "nodes/GEActionManager.h"
#include "app/SystemEvent.h"
#include "base/GEAutoreleasePool.h"
#include "battle/FieldIndex.h"
#include "battle/LevelLoader.h"
#include "data/GameLib.h"
#include "script/Campaign.h"
#include "script/PlotNode.h"
#include "units/AI.h"
#include "units/Farmer.h"
#include "weapons/Bullet.h"
#include "weapons/LoadedBulletCache.h"
#include "weapons/WeaponLauncher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fixture for tests that put real units on a field. Each test builds its own field and gate inside
// its body, so both are already destroyed when TearDown empties the caches they were loaded
// through.
class GateSpawnTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        // The base fixture goes up first and comes down last, so the unit files and caches handled
        // here exist only while the director does.
        DirectorFixture::SetUp();
        unittest::writeUnitResources(root);
        root.write("farmer/raider.gk", leveltest::compileTMD(unittest::unitText("", "")));
        root.write("farmer/guard.gk", leveltest::compileTMD(unittest::unitText("", "")));
    }
    void TearDown() override {
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        // Popping the pool releases what the test left autoreleased. It has to happen before the
        // base teardown, while the director fixture still stands.
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    // Wraps the children in a Root node, compiles the text and returns the path that the tests
    // hand straight to Gate::load.
    std::string writePlot(const std::string& name, const std::string& children) {
        return root.write("gate/" + name + ".plot",
                          leveltest::compileTMD("<begin=Root>\nname=" + name + "\n" + children + "<end>\n"));
    }
    // Each key line in `keys` must end with a newline, because "<end>" is appended directly behind
    // it.
    static std::string group(const std::string& keys) { return "<begin=Group>\nname=g\n" + keys + "<end>\n"; }
    // The units on the field, in the order they were added.
    static std::vector<Farmer*> units(Battlefield* field) {
        std::vector<Farmer*> found;
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            // Objects of other kinds are skipped, so an index into the result counts units alone.
            if (auto* unit = dynamic_cast<Farmer*>(object)) {
                found.push_back(unit);
            }
        }
        return found;
    }
    // The unit's first march job, or null when it has no AI or no such job. The AI's job list owns
    // the job, so the pointer is good only while the job stays in that list.
    static const MoveJobEx* march(const Farmer* unit) {
        if (unit->getAI() == nullptr) {
            return nullptr;
        }
        for (const std::unique_ptr<Job>& job : unit->getAI()->getJobs()) {
            if (auto* move = dynamic_cast<const MoveJobEx*>(job.get())) {
                return move;
            }
        }
        return nullptr;
    }
    // Collects the clocks in child order, which lets a test match clocks[0], clocks[1] and so on
    // with the groups in its plot.
    static std::vector<CampaignClock*> clocksOn(ge::GENode* layer) {
        std::vector<CampaignClock*> clocks;
        for (unsigned i = 0; i < layer->getChildrenCount(); ++i) {
            if (auto* clock = dynamic_cast<CampaignClock*>(layer->getChildren()->objectAtIndex(i))) {
                clocks.push_back(clock);
            }
        }
        return clocks;
    }
    battletest::ResourceRoot root;
};

TEST_F(GateSpawnTest, QueuedUnitsEnterOnePerFrameInOrderAtTheirPointsAndMarchToTheirAssembly) {
    // Declared before the gate, so it is destroyed after it and the gate never outlives the field
    // it spawns on.
    battletest::HeldBattlefield field;
    Gate gate;
    // Duration 0 starts the spawning on the first update. The third group names a file that is
    // never written; its count of 0 means that nothing tries to read it.
    ASSERT_TRUE(gate.load(writePlot(
        "p", "<begin=Campaign>\nname=w\nduration=0\n" +
                 group("farmer_count=3\nfarmer_file=farmer/raider.gk\npos_x=100\npos_y=200\nassemble_x=300\n"
                       "assemble_y=250\n") +
                 group("farmer_count=2\nfarmer_file=farmer/guard.gk\npos_x=50\npos_y=60\nassemble_x=70\nassemble_y=80\n"
                       "camp=0\n") +
                 group("farmer_count=0\nfarmer_file=farmer/none.gk\n") + "<end>\n")));
    EXPECT_TRUE(Gate::isPreloaded("farmer/raider.gk"));
    EXPECT_FALSE(Gate::isPreloaded("farmer/none.gk")) << "a group of no units loads nothing";
    // Loading the plot builds a unit of each needed file to preload it. One left alive would still
    // be counted in its camp and would upset completion checks.
    EXPECT_EQ(Farmer::getCampCount(kCampPlayer), 0) << "the preloading unit is gone";

    // Five units wait in one queue shared by both groups. The first enters on the first frame, the
    // fifth on the fifth, and the sixth frame finds the queue empty.
    std::vector<size_t> counts;
    for (int frame = 0; frame < 6; ++frame) {
        gate.update(0.1f);
        counts.push_back(units(field.get()).size());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 3, 4, 5, 5}));
    const std::vector<Farmer*> spawned = units(field.get());
    ASSERT_EQ(spawned.size(), 5u);
    for (size_t i = 0; i < spawned.size(); ++i) {
        SCOPED_TRACE(i);
        // Groups are queued in file order, so indices 0 to 2 are raiders and 3 to 4 are guards.
        const bool raider = i < 3;
        Farmer* unit = spawned[i];
        EXPECT_EQ(unit->getTypeName(), raider ? "raider.gk" : "guard.gk");
        // The raider group has no camp key and comes out as an enemy; the guards' camp=0 puts them
        // on the player's side.
        EXPECT_EQ(unit->getCamp(), raider ? kCampEnemy : kCampPlayer);
        // Offsets 0: exactly at the spawn point, marching exactly to the assembly point.
        EXPECT_EQ(unit->getPositionX(), raider ? 100.0f : 50.0f);
        EXPECT_EQ(unit->getPositionY(), raider ? 200.0f : 60.0f);
        const MoveJobEx* move = march(unit);
        ASSERT_NE(move, nullptr);
        EXPECT_TRUE(move->isForced());
        EXPECT_EQ(move->getGoalX(), raider ? 300.0f : 70.0f);
        EXPECT_EQ(move->getGoalY(), raider ? 250.0f : 80.0f);
        EXPECT_EQ(unit->getAI()->getJobs().front().get(), move) << "the march runs before the attack";
    }
    float guardX = 0.0f;
    float guardY = 0.0f;
    // Index 3 is the first guard, right behind the three raiders. Its guard point is the assembly
    // point (70, 80), not the spawn point (50, 60).
    spawned[3]->getGuardPoint(&guardX, &guardY);
    EXPECT_EQ(guardX, 70.0f) << "a unit of the player's side guards its assembly point";
    EXPECT_EQ(guardY, 80.0f);
    EXPECT_EQ(Farmer::getCampCount(kCampEnemy), 3);
}

TEST_F(GateSpawnTest, JitterStaysWithinTheOffsetsAndWaveClocksStandAtTheUnjitteredPointUntilTheirTimeIsUp) {
    // The images are 20 pixels wide and high, enough for a clock to be built from real files.
    root.write("ui/clock/face.png", imagefixtures::encodeSolidPng(20, 20, 255, 255, 255));
    root.write("ui/clock/stencil.png", imagefixtures::encodeSolidPng(20, 20, 0, 0, 0));
    battletest::HeldBattlefield field;
    Gate gate;
    // A fixed seed makes draws from std::rand repeat between runs. The bounds checked below do not
    // depend on which seed is used.
    std::srand(11);
    // The second group names a click image and a stencil but no clock_normal, so it must produce
    // no clock. It has no offsets either, which is why its unit is left out of the jitter checks.
    ASSERT_TRUE(gate.load(
        writePlot("p", "<begin=Campaign>\nname=w\nduration=2\n" +
                           group("farmer_count=6\nfarmer_file=farmer/raider.gk\npos_x=400\npos_y=200\nassemble_x=500\n"
                                 "assemble_y=300\noffset_x=10\noffset_y=5\nclock_normal=ui/clock/face.png\n"
                                 "clock_click=ui/clock/face.png\nclock_stencil=ui/clock/stencil.png\n") +
                           group("farmer_count=1\nfarmer_file=farmer/guard.gk\nassemble_x=10\nassemble_y=10\n"
                                 "clock_click=ui/clock/face.png\nclock_stencil=ui/clock/stencil.png\n") +
                           "<end>\n")));
    gate.update(0.5f);
    ge::GENode* ground = field->getLayer(Battlefield::kLayerGround);
    std::vector<CampaignClock*> clocks = clocksOn(ground);
    ASSERT_EQ(clocks.size(), 1u) << "only a group with a face shows a clock";
    // The group's offsets are 10 and 5, yet the clock stands at exactly (500, 300): jitter applies
    // to each unit and not to the clock.
    EXPECT_EQ(clocks[0]->getPositionX(), 500.0f);
    EXPECT_EQ(clocks[0]->getPositionY(), 300.0f);
    EXPECT_FLOAT_EQ(clocks[0]->getCooldown(), 1.5f) << "the countdown left after the first frame";
    EXPECT_TRUE(clocks[0]->isCoolingDown());

    // Three more frames end the 2 s countdown, and the seven units then enter one per frame, so
    // twelve frames leave some to spare. The action manager is stepped by hand with the same time,
    // to keep node actions level with the script.
    for (int frame = 0; frame < 12; ++frame) {
        gate.update(0.5f);
        ge::GEDirector::sharedDirector()->getActionManager()->update(0.5f);
    }
    EXPECT_TRUE(clocksOn(ground).empty()) << "the clock took itself off the ground layer";
    const std::vector<Farmer*> spawned = units(field.get());
    ASSERT_EQ(spawned.size(), 7u);
    // Only the six raiders have offsets. With offset_x=10 around 400 the range is 390 up to but
    // not including 410; with offset_y=5 around 200 it is 195 up to but not including 205.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(spawned[i]->getPositionX(), 390.0f);
        EXPECT_LT(spawned[i]->getPositionX(), 410.0f);
        EXPECT_GE(spawned[i]->getPositionY(), 195.0f);
        EXPECT_LT(spawned[i]->getPositionY(), 205.0f);
        const MoveJobEx* move = march(spawned[i]);
        ASSERT_NE(move, nullptr);
        // The march goal is jittered by the same offsets, here around the assembly point (500,
        // 300).
        EXPECT_GE(move->getGoalX(), 490.0f);
        EXPECT_LT(move->getGoalX(), 510.0f);
        EXPECT_GE(move->getGoalY(), 295.0f);
        EXPECT_LT(move->getGoalY(), 305.0f);
    }
}

TEST_F(GateSpawnTest, WaveClocksOfGroupsAssemblingCloseTogetherStandSideBySide) {
    root.write("ui/clock/face.png", imagefixtures::encodeSolidPng(20, 20, 255, 255, 255));
    root.write("ui/clock/stencil.png", imagefixtures::encodeSolidPng(20, 20, 0, 0, 0));
    battletest::HeldBattlefield field;
    Gate gate;
    // All three groups share these images, so the clocks are equally wide and differ only in where
    // they stand.
    const std::string clock = "clock_normal=ui/clock/face.png\nclock_click=ui/clock/face.png\n"
                              "clock_stencil=ui/clock/stencil.png\n";
    // Three groups: two assemble 10 apart, one far from both.
    ASSERT_TRUE(gate.load(writePlot(
        "p", "<begin=Campaign>\nname=w\nduration=2\n" +
                 group("farmer_count=1\nfarmer_file=farmer/raider.gk\nassemble_x=300\nassemble_y=200\n" + clock) +
                 group("farmer_count=1\nfarmer_file=farmer/guard.gk\nassemble_x=300\nassemble_y=190\n" + clock) +
                 group("farmer_count=1\nfarmer_file=farmer/raider.gk\nassemble_x=600\nassemble_y=100\n" + clock) +
                 "<end>\n")));
    gate.update(0.5f);
    const std::vector<CampaignClock*> clocks = clocksOn(field->getLayer(Battlefield::kLayerGround));
    ASSERT_EQ(clocks.size(), 3u);
    EXPECT_EQ(clocks[0]->getPositionX(), 300.0f);
    // Both groups assemble at x 300, with y only 10 apart, so two 20-pixel clocks would overlap.
    // The second moves right by one width, 300 + 20 = 320, and keeps its own y of 190.
    EXPECT_EQ(clocks[1]->getPositionX(), 320.0f) << "beside the first clock, a clock's width on";
    EXPECT_EQ(clocks[1]->getPositionY(), 190.0f);
    EXPECT_EQ(clocks[2]->getPositionX(), 600.0f) << "a clock on its own stays at its point";
    // The waves still have 1.5 s to count down, so the clocks are ended by hand. The loop walks
    // the copied vector and not the layer's children, so a clock that leaves the layer cannot
    // disturb it.
    for (CampaignClock* shown : clocks) {
        shown->endCooldown();
    }
}

// A unit of two weapons whose bullets differ only in "multi_hurt" (`first` for the first weapon's).
std::string twoWeaponUnit(bool first) {
    const std::string slot = unittest::kSlot;
    const std::string head = "<begin=WeaponSlot>\nname=slot\n";
    // Cuts the slot's opening lines and its closing "<end>" away, leaving the single weapon item.
    // This relies on kSlot starting with exactly `head` and ending with "<end>\n".
    const std::string item = slot.substr(head.size(), slot.size() - head.size() - std::string("<end>\n").size());
    std::string second = item;
    // 16 is the length of "multi_hurt=false". The text must occur in the item: a failed find gives
    // npos, and replace then throws.
    second.replace(second.find("multi_hurt=false"), 16, "multi_hurt=true");
    std::string firstItem = item;
    // With `first` false the text is replaced by itself, so the two variants of the file differ in
    // this one value.
    firstItem.replace(firstItem.find("multi_hurt=false"), 16, first ? "multi_hurt=true" : "multi_hurt=false");
    std::string text = unittest::unitText("", "");
    // The whole slot is exchanged for one that holds both items, and the rest of the unit text
    // stays as it was.
    text.replace(text.find(slot), slot.size(), head + firstItem + second + "<end>\n");
    return text;
}

// The bullet each weapon of a unit copies for its shots (held, to outlive the level).
using Loaded = std::vector<std::shared_ptr<const Bullet>>;
Loaded loadedBullets(Farmer* unit) {
    Loaded bullets;
    for (const WeaponSlot::SlotEntry& entry : unit->getWeaponSlot().getEntries()) {
        // A weapon that is not a launcher gives null here and takes the empty vector below, so it
        // adds no bullet and does not stop the walk.
        auto* launcher = dynamic_cast<WeaponLauncher*>(entry.weapon);
        for (const WeaponLauncher::BulletConfig& config :
             launcher != nullptr ? launcher->getBullets() : std::vector<WeaponLauncher::BulletConfig>()) {
            bullets.push_back(config.loaded);
        }
    }
    return bullets;
}

// The weapons read their bullets while the level loads (one unit of each file is preloaded); units of
// later waves share those and read none. The next level reads its files anew, and outside a level
// every unit reads its own.
TEST_F(GateSpawnTest, WeaponsReadTheirBulletsAtLevelLoadAndUnitsOfLaterWavesShareThem) {
    root.write("farmer/raider.gk", leveltest::compileTMD(twoWeaponUnit(false)));
    // The raider file appears in both waves, which is what shows whether the second wave reads it
    // again. The 3 s countdown keeps the second wave's units well apart from the load.
    const std::string plot =
        writePlot("p", "<begin=Campaign>\nname=w1\nduration=0\n" +
                           group("farmer_count=2\nfarmer_file=farmer/raider.gk\npos_x=100\npos_y=200\n") +
                           group("farmer_count=1\nfarmer_file=farmer/guard.gk\ncamp=0\npos_x=50\npos_y=60\n") +
                           "<end>\n<begin=Campaign>\nname=w2\nduration=3\n" +
                           group("farmer_count=3\nfarmer_file=farmer/raider.gk\npos_x=120\npos_y=220\n") + "<end>\n");
    // The raider's two weapons, each wave's raiders and the guard.
    auto playLevel = [&](int expectedLoadsAtLoad) {
        // Field and gate are local to the lambda, so each call plays one level and tears it down
        // on return. The returned shared pointers keep the bullets alive for comparison
        // afterwards.
        battletest::HeldBattlefield field;
        Gate gate;
        // The counter keeps running across levels, so differences are compared and never its
        // absolute value.
        const int before = weaponDescriptionLoads();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a lambda that returns one.
        EXPECT_TRUE(gate.load(plot));
        EXPECT_EQ(weaponDescriptionLoads() - before, expectedLoadsAtLoad) << "one read per bullet of each file";
        const int loaded = weaponDescriptionLoads();
        // Twenty frames of 0.5 s cover 10 s: enough for the first wave, the 3 s countdown and six
        // units entering one per frame.
        for (int frame = 0; frame < 20; ++frame) {
            gate.update(0.5f);
        }
        EXPECT_EQ(weaponDescriptionLoads(), loaded) << "no unit placed in the battle read a bullet";
        std::vector<Loaded> bullets;
        for (Farmer* unit : units(field.get())) {
            bullets.push_back(loadedBullets(unit));
        }
        return bullets;
    };

    // Three reads: two for the raider's weapons and one for the guard's. The second wave's raider
    // group names a file already read and adds none.
    const std::vector<Loaded> first = playLevel(3);
    ASSERT_EQ(first.size(), 6u) << "two raiders and a guard, then three raiders";
    const Loaded raider = first[0];
    ASSERT_EQ(raider.size(), 2u);
    EXPECT_NE(raider[0], raider[1]) << "each weapon of a file keeps its own bullet";
    EXPECT_FALSE(raider[0]->isMultiHurt());
    EXPECT_TRUE(raider[1]->isMultiHurt());
    // Index 2 is the guard. Comparing vectors of shared pointers compares addresses, so equality
    // means the very same bullets and not merely equal ones.
    for (size_t i : {1u, 3u, 4u, 5u}) {
        EXPECT_EQ(first[i], raider) << "raider " << i << " shares the bullets read at level load";
    }
    ASSERT_EQ(first[2].size(), 1u);
    EXPECT_NE(first[2][0], raider[0]) << "another file's bullet is its own";

    // The next level reads the files again: a changed file is seen.
    root.write("farmer/raider.gk", leveltest::compileTMD(twoWeaponUnit(true)));
    // Again three reads. Bullets kept over from the level before would have made it fewer.
    const std::vector<Loaded> second = playLevel(3);
    ASSERT_EQ(second.size(), 6u);
    ASSERT_EQ(second[5].size(), 2u);
    // Index 5 is the last raider of the second wave, so the changed file is seen to reach later
    // waves as well.
    EXPECT_TRUE(second[5][0]->isMultiHurt()) << "the changed description, not the last level's bullet";
    EXPECT_EQ(LoadedBulletCache::current(), nullptr) << "no level, no shared bullets";

    // A field alone is not enough for sharing, as no plot has been loaded here. Two units with two
    // weapons each make four reads.
    battletest::HeldBattlefield field;
    const int outside = weaponDescriptionLoads();
    for (int i = 0; i < 2; ++i) {
        Farmer unit(kCampEnemy);
        ASSERT_TRUE(unit.loadFile("farmer/raider.gk"));
    }
    EXPECT_EQ(weaponDescriptionLoads() - outside, 4) << "outside a level every unit reads its own";
}

// A level whose script is loaded by the level load: a unit's death raises its condition on it, and the
// plot-load event adds a file to it.
TEST_F(GateSpawnTest, ALevelsScriptTakesADeathConditionAndPlotsLoadedByTheSystemEvent) {
    // The level's parts are written through a callback, so the helper needs no knowledge of this
    // fixture's root. The name "t" has to agree with the level and plot files below.
    leveltest::writeLevelParts([this](const std::string& path, const std::string& bytes) { root.write(path, bytes); },
                               "t");
    root.write("cfg/game.data", gametest::defaultGameData().str());
    // The game data has to be initialised before the level load further down.
    ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
    root.write("gate/campaign/t.level", leveltest::levelFile("t").str());
    // Left alone, the script would sit in "wait" for 100 s. Only the condition chief_down, spelled
    // the same in the label and in the chief's unit file, can reach "after" within this test.
    root.write("gate/campaign/t.plot",
               leveltest::compileTMD("<begin=Root>\n<begin=Empty>\nname=wait\nduration=100\n<end>\n"
                                     "<begin=Condition>\nname=c\ncondition=chief_down\n<end>\n"
                                     "<begin=Empty>\nname=after\nduration=100\n<end>\n<end>\n"));
    writePlot("extra", "<begin=Empty>\nname=extra\nduration=7\n<end>\n");
    root.write("farmer/chief.gk",
               leveltest::compileTMD(unittest::unitText("dead_gate_condition", "dead_gate_condition=chief_down\n")));

    battletest::HeldBattlefield field;
    ASSERT_TRUE(field->loadLevel("gate/campaign/t.level"));
    // The level loader owns the gate, so this pointer lasts only as long as the loaded level.
    Gate* gate = field->getLevelLoader().getGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->getNodeCount(), 3);

    auto* chief = new Farmer(kCampEnemy);
    ASSERT_TRUE(chief->loadFile("farmer/chief.gk"));
    field->addObject(chief);
    // The death is played by hand, with no fight. The unit was added to the field first, because
    // its condition has to reach that field's script.
    chief->setLife(0);
    chief->onDead();
    // The death only stores the condition; the script acts on it in its next update.
    EXPECT_EQ(gate->getCondition(), "chief_down");
    // This frame drops "wait" and passes the label. "after" has not run yet, so its duration is
    // still 100 and not 99.75.
    field->update(0.25f);
    ASSERT_NE(gate->currentNode(), nullptr);
    EXPECT_FLOAT_EQ(gate->currentNode()->getDuration(), 100.0f) << "the jump passed the label; \"after\" waits";
    EXPECT_EQ(gate->getNodeCount(), 1);

    GK::EventData event;
    event.eventId = SETID_LOAD_PLOT;
    // The event carries the plot's path under this key. The file holds one node, so the count goes
    // from 1 to 2.
    event.properties["gate_file"] = "gate/extra.plot";
    EXPECT_TRUE(SystemEvent::getInstance()->onEvent(-1, event));
    EXPECT_EQ(gate->getNodeCount(), 2);
    EXPECT_FLOAT_EQ(gate->getNodes().back()->getDuration(), 7.0f) << "the loaded node follows the head";

    field->missionCompleted();
    // This is the call an ordinary resume would make, and after the mission has ended it must have
    // no effect.
    gate->setStopped(false);
    EXPECT_TRUE(gate->isStopped()) << "the mission's end stops the script for good";
}

} // namespace
