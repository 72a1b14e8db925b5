// Every way a player leaves a battle, played through SDL's event queue on the whole game while one buff
// of every kind runs on a goblin, on the hero and on a militiaman the hexer charmed: the victory panel's
// Continue, the defeat panel's Restart and Map, the pause panel's Restart, Map and Quit, and the game
// leaving while the battle's closing transition runs. Nothing reaches what the battle already let go,
// and the next battle holds only what it made.
#include "BattleTeardownSupport.h"
#include "GameRunFixture.h"

#include "app/SystemEventIds.h"
#include "battle/MissionEnd.h"

#include <string>

namespace {

using namespace gamerun;
using contenttest::expectNothingLeft;
using contenttest::expectOnlyItsOwn;

class LeaveBattleContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        ASSERT_NO_FATAL_FAILURE(playSlot(1));
        ASSERT_NO_FATAL_FAILURE(enterBattle());
        ASSERT_TRUE(buffs.load()) << "every buff kind is described by a shipped unit or tower";
    }

    // Waits for the battle to show (a new one, or the level started again) and closes the opening dialog
    // of a level that has one: one tap shows its whole text, the second closes it.
    void enterBattle() {
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond))
            << "state " << game->getCurrentState();
        field = Battlefield::current();
        ASSERT_NE(field, nullptr);
        // A dialog opening under the player's taps (a restart's) is read a moment before it is tapped.
        ASSERT_NO_FATAL_FAILURE(readOpeningDialog(field, 2));
    }
    // From the map, the battle of its selection, as the gate dialog's start button raises it.
    void startFromMap() {
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 3 * kFramesPerSecond))
            << "state " << game->getCurrentState();
        ASSERT_TRUE(raiseSystem(SETID_START_GATE));
        ASSERT_NO_FATAL_FAILURE(enterBattle());
    }

    Farmer* spawn(const char* file, int camp, float x, float y) {
        Farmer* unit = GameObjManager::getInstance()->findFarmer(field->spawnUnit(file, camp, x, y, -1, 1));
        EXPECT_NE(unit, nullptr) << file;
        return unit;
    }
    // A goblin, the hero and a militiaman the hexer charmed each get one buff of every kind; the battle
    // must be paused, so that none of them runs out before the battle ends.
    void buffEveryone() {
        ASSERT_TRUE(field->getMissionEnd().isPaused());
        Farmer* hexer = spawn("farmer/goblin_hexer.tmd", kCampEnemy, 500.0f, 200.0f);
        Farmer* archer = spawn("farmer/militia_archer.tmd", kCampPlayer, 300.0f, 200.0f);
        Farmer* goblin = spawn("farmer/goblin.tmd", kCampEnemy, 420.0f, 220.0f);
        Farmer* charmed = spawn("farmer/militia_warrior.tmd", kCampPlayer, 440.0f, 180.0f);
        Hero* hero = field->getHero();
        ASSERT_TRUE(hexer != nullptr && archer != nullptr && goblin != nullptr && charmed != nullptr);
        ASSERT_NE(hero, nullptr);
        ASSERT_TRUE(buffs.charm(charmed, hexer));
        buffs.giveEvery(goblin, archer);
        buffs.giveEvery(hero, hexer);
        buffs.giveEvery(charmed, archer);
        for (Farmer* holder : {goblin, static_cast<Farmer*>(hero), charmed}) {
            EXPECT_EQ(holder->getBuffs().size(), contenttest::ShippedBuffs::kinds().size()) << holder->getTypeName();
            EXPECT_NE(contenttest::animalFormOf(holder), nullptr) << holder->getTypeName();
        }
        frame();
    }

    // The result panel of a mission ended by the "system" event `id`, once it shows.
    GK::Object* endMission(int id) {
        EXPECT_TRUE(raiseSystem(id));
        GK::Object* panel = id == SETID_MISSION_COMPLETED ? field->getMissionEnd().getCompletionPanel()
                                                          : field->getMissionEnd().getFailurePanel();
        EXPECT_NE(panel, nullptr);
        if (panel != nullptr) {
            EXPECT_TRUE(runUntil([&] { return panel->isVisible() && field->getMissionEnd().isPaused(); },
                                 4 * kFramesPerSecond));
        }
        return panel;
    }
    void press(GK::Object* panel, const char* name) {
        GK::Object* button = panel != nullptr ? findNamed(panel, name) : nullptr;
        ASSERT_NE(button, nullptr) << name;
        tap(worldCentre(button));
    }

    contenttest::ShippedBuffs buffs;
    Battlefield* field = nullptr;
};

TEST_F(LeaveBattleContentTest, EveryWayOutLeavesNothingOfTheBattleBehind) {
    enum class Next { kSameLevel, kMap, kMainMenu };
    const struct Case {
        const char* name;
        int missionEnd; // the "system" event that ends the mission first, 0 for a pause
        const char* button;
        Next next;
    } cases[] = {
        {"the pause panel's Restart", 0, "restart", Next::kSameLevel},
        {"the defeat panel's Restart", SETID_MISSION_FAILED, "over_restart", Next::kSameLevel},
        {"the pause panel's Map", 0, "map", Next::kMap},
        {"the defeat panel's Map", SETID_MISSION_FAILED, "over_map", Next::kMap},
        {"the victory panel's Continue", SETID_MISSION_COMPLETED, "completed_continue", Next::kMap},
        {"the pause panel's Quit", 0, "quit", Next::kMainMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GK::Object* panel = c.missionEnd != 0 ? endMission(c.missionEnd) : openPausePanel(field);
        ASSERT_NE(panel, nullptr);
        ASSERT_NO_FATAL_FAILURE(buffEveryone());
        ASSERT_NO_FATAL_FAILURE(press(panel, c.button));
        if (c.next == Next::kSameLevel) {
            ASSERT_NO_FATAL_FAILURE(enterBattle());
        } else {
            if (c.next == Next::kMainMenu) {
                ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 3 * kFramesPerSecond));
                // The slot was entered before: it leads to the map.
                ASSERT_NO_FATAL_FAILURE(playSlot(1));
            }
            ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 3 * kFramesPerSecond));
            expectNothingLeft();
            ASSERT_NO_FATAL_FAILURE(startFromMap());
        }
        expectOnlyItsOwn(field);
    }

    // The game leaves while the battle's closing transition runs: its director ends as the host ends it
    // when the window closes, and lets the transition go with the battle it still shows.
    SCOPED_TRACE("the game leaving during a transition");
    GK::Object* panel = openPausePanel(field);
    ASSERT_NE(panel, nullptr);
    ASSERT_NO_FATAL_FAILURE(buffEveryone());
    ASSERT_NO_FATAL_FAILURE(press(panel, "map"));
    runFor(kFramesPerSecond / 2);
    ASSERT_EQ(game->getCurrentState(), Game::kStateMap);
    ASSERT_FALSE(showing(Game::kStateMap)) << "the transition runs";
    ge::GEDirector::sharedDirector()->end();
    ge::GEDirector::sharedDirector()->mainLoop();
    EXPECT_EQ(Battlefield::current(), nullptr);
    expectNothingLeft();
}

} // namespace
