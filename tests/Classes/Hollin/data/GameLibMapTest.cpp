// The campaign half of GameLib: the gate table of "cfg/map.data" and its faults, the level of the
// selection, the progress a win makes, the star table and the unlock tests.
#include "data/GameLib.h"

#include "GameTestData.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "app/LanguageText.h"
#include "data/PlayerInfo.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

using testsupport::arrange;

namespace {

using gametest::CDText;
using gametest::gateRecord;

// GameLib and PlayerInfo are singletons that outlive a test, so SetUp resets the player record and
// the selection. The home folder is set first, so that what the player record saves goes into this
// test's folder.
class GameLibMap : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        data.install();
        player->setSlot(1);
        player->reset();
        lib->resetSelection();
    }

    // Every table is written to the same path, so the cached copy of the previous one has to be
    // dropped between writing and initMap.
    bool load(const CDText& map) {
        data.writeEncoded("cfg/map.data", map.str());
        GK::clearCDCache();
        return lib->initMap("cfg/map.data");
    }

    // What the mission end and the next opening of the map screen do after a win at the selection.
    void win() {
        // flagNewProgress marks the record only when the selected level is the frontier. On a
        // replay nothing is pending and the selection stays put. Otherwise the flagged level
        // becomes the selection, advanceProgress moves on from it, and the mark is cleared so that
        // the same win is not counted twice.
        lib->flagNewProgress();
        if (player->record().newProgressPending) {
            lib->currentGate = player->record().newProgressGate;
            lib->currentSubGate = player->record().newProgressSubGate;
            lib->advanceProgress();
            arrange(player)->newProgressPending = 0;
        }
    }

    testsupport::TempDir home;
    gametest::GameDataFolder data;
    GameLib* lib = GameLib::getInstance();
    PlayerInfo* player = PlayerInfo::getInstance();
};

TEST_F(GameLibMap, GateTablesAndTheirFaults) {
    // The one table that loads has to stay last, because the checks after the loop read what it
    // left in the singleton.
    const struct Case {
        const char* name;
        CDText map;
        bool loads;
        const char* logged;
    } cases[] = {
        {"gates 1, 2, 4", CDText{"Map", {}, {gateRecord(1, 1), gateRecord(2, 1), gateRecord(4, 1)}}, false,
         "Gate index [4] failed"},
        {"count 5 over four levels",
         [] {
             CDText gate = gateRecord(1, 4);
             gate.set("sub_gate_cnt", "5");
             return CDText{"Map", {}, {gate}};
         }(),
         false, "Gate index [1] sub gate cnt error!"},
        {"a level without hard",
         [] {
             CDText gate = gateRecord(1, 2);
             gate.children[1].remove("hard");
             return CDText{"Map", {}, {gate}};
         }(),
         false, "Cannot Find The Value:[hard]"},
        {"a gate without is_optional_gate",
         [] {
             CDText gate = gateRecord(1, 2);
             gate.remove("is_optional_gate");
             return CDText{"Map", {}, {gate}};
         }(),
         false, "Cannot Find The Value:[is_optional_gate]"},
        {"optional gates anywhere",
         CDText{"Map", {}, {gateRecord(72, 1, true), gateRecord(1, 2), gateRecord(50, 3, true), gateRecord(2, 1)}},
         true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gktest::LogCapture log;
        EXPECT_EQ(load(c.map), c.loads) << log.all();
        // An empty text means that no particular error is expected, so the log is not looked at.
        if (*c.logged) {
            EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
        }
    }
    // Only the regular gates 1 and 2 are counted; the optional 72 and 50 are not, and their place
    // in the file does not matter.
    EXPECT_EQ(lib->getGateCount(), 2);
    EXPECT_TRUE(lib->isOptionalGate(71)) << "gate_index 72 is found at 71";
    ASSERT_NE(lib->getSubGateList(71), nullptr);
    EXPECT_EQ(lib->getGateName(71), "Gate 72");
    EXPECT_EQ(lib->getSubGate(71, 0)->levelFiles[0], "gate/72-1.level");

    gktest::LogCapture log;
    // The table does hold an optional gate with gate_index 50, which would be index 49, but a
    // lookup in the regular range does not find it. Index 70 is past that range and has no gate,
    // so it is also logged as invalid.
    EXPECT_FALSE(lib->isOptionalGate(49)) << "indexes up to 69 are regular gates only";
    EXPECT_EQ(lib->getSubGateList(49), nullptr);
    EXPECT_FALSE(lib->isOptionalGate(70));
    EXPECT_EQ(log.countContaining("ERR", "isOptionalGate function has invalid gate index [70]"), 1u) << log.all();
    // Gate 1 has two levels, at 0 and 1, so 2 is the first index past its end.
    EXPECT_EQ(lib->getSubGate(0, 2), nullptr);
    EXPECT_EQ(log.countContaining("ERR", "getSubGate function has error sub gate index [2]"), 1u) << log.all();

    GK::clearCDCache();
    EXPECT_FALSE(lib->initMap("cfg/none.data"));
}

TEST_F(GameLibMap, TheSelectionNamesALevelFileUntilItRunsOffTheTable) {
    ASSERT_TRUE(load(gametest::defaultMapData()));
    const struct {
        int gate, sub, difficulty;
        const char* file;
    } cases[] = {{0, 0, 1, "gate/1-1.level"},
                 {0, 1, 2, "gate/1-2.level"},
                 {1, 0, 0, "gate/2-1.level"},
                 {2, 0, 1, ""},
                 {0, 2, 1, ""},
                 {0, 0, 3, ""},
                 {-1, 0, 1, ""}};
    // The last four cases each put one value out of range: a gate past the end, a level past the
    // end, difficulty 3 and a negative gate. Each must give an empty name together with an error,
    // and a valid selection must log none.
    for (const auto& c : cases) {
        lib->currentGate = c.gate;
        lib->currentSubGate = c.sub;
        lib->difficulty = c.difficulty;
        gktest::LogCapture log;
        EXPECT_EQ(lib->getCurrentLevelFile(), c.file) << c.gate << "," << c.sub << "," << c.difficulty;
        EXPECT_EQ(log.count("ERR") > 0, *c.file == '\0') << log.all();
    }
    EXPECT_EQ(lib->getGateName(1), "Gate 2");
    EXPECT_EQ(lib->getGateName(5), "");
    // Set by hand so that the zero checked below comes from resetSelection and not from a flag
    // that was never raised.
    lib->newGateOpened = 1;
    lib->resetSelection();
    EXPECT_EQ(lib->currentGate + lib->currentSubGate + lib->newGateOpened, 0);
    EXPECT_EQ(lib->difficulty, 1);
}

TEST_F(GameLibMap, WinsMoveTheFrontierLevelByLevelAndGateByGate) {
    ASSERT_TRUE(load(gametest::defaultMapData()));
    // The steps build on one another, each starting from the frontier the one before left. Winning
    // (0, 1) ends gate 0, so frontier and selection go to (1, 0) and newGateOpened rises. Winning
    // (1, 0) moves both to (2, 0), one past the two gates of the table. The last step is a replay:
    // the selection stays at (1, 0), and newGateOpened is still 1 because nothing has lowered it.
    struct Step {
        const char* what;
        int gate, sub;                 // the selection that wins
        int frontierGate, frontierSub; // afterwards
        int selectedGate, selectedSub; // afterwards
        unsigned char newGateOpened;
    } steps[] = {
        {"win (0, 0)", 0, 0, 0, 1, 0, 1, 0},           {"win (0, 0) again", 0, 0, 0, 1, 0, 0, 0},
        {"win (0, 1)", 0, 1, 1, 0, 1, 0, 1},           {"win (1, 0), the last level", 1, 0, 2, 0, 2, 0, 1},
        {"win (1, 0) once more", 1, 0, 2, 0, 1, 0, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        lib->currentGate = s.gate;
        lib->currentSubGate = s.sub;
        win();
        EXPECT_EQ(player->record().progressGate, s.frontierGate);
        EXPECT_EQ(player->record().progressSubGate, s.frontierSub);
        EXPECT_EQ(lib->currentGate, s.selectedGate);
        EXPECT_EQ(lib->currentSubGate, s.selectedSub);
        EXPECT_EQ(lib->newGateOpened, s.newGateOpened);
    }
    // Reads the record back from storage, so the 2 below cannot be just the value left in memory.
    ASSERT_TRUE(player->loadPlayerInfo());
    EXPECT_EQ(player->record().progressGate, 2) << "progress is saved";

    // A replay of an earlier level of the frontier gate moves only the selection.
    arrange(player)->progressGate = 0;
    // With the frontier at (0, 1) and (0, 0) selected, advanceProgress moves the selection to (0,
    // 1) and must leave the frontier there, not push it to (0, 2).
    arrange(player)->progressSubGate = 1;
    lib->currentGate = 0;
    lib->currentSubGate = 0;
    lib->advanceProgress();
    EXPECT_EQ(lib->currentSubGate, 1);
    EXPECT_EQ(player->record().progressSubGate, 1);
}

TEST_F(GameLibMap, StarsAndUnlockTests) {
    ASSERT_TRUE(load(CDText{"Map", {}, {gateRecord(1, 2), gateRecord(2, 1, false, 2), gateRecord(72, 1, true, 3)}}));
    // The arguments are gate, level, difficulty and stars, all counted from 0. Stars are held
    // within 0 to 5, so 9 is stored as 5 and -2 as 0. Gate 80 and level 5 of gate 0 are not in the
    // table.
    lib->setStars(0, 1, 1, 9);
    lib->setStars(0, 1, 2, -2);
    lib->setStars(0, 1, 3, 4);
    lib->setStars(80, 0, 0, 3);
    lib->setStars(0, 5, 0, 3);
    EXPECT_EQ(lib->getStars(0, 1, 1), 5);
    EXPECT_EQ(lib->getStars(0, 1, 2), 0);
    EXPECT_EQ(lib->getStars(0, 1, 0), 4) << "difficulty 3 uses the easy slot";
    // The star table is flat: 15 entries a gate and 3 a level, one for each difficulty. Gate 0,
    // level 1, difficulty 1 is 0*15 + 1*3 + 1 = 4, the entry read again after the reload below.
    EXPECT_EQ(player->record().stars[0 * 15 + 1 * 3 + 1], 5);
    EXPECT_EQ(lib->getStars(80, 0, 0), 0);
    arrange(player)->stars[1 * 15] = 0;
    ASSERT_TRUE(player->loadPlayerInfo());
    EXPECT_EQ(player->record().stars[4], 5) << "saved";

    // Each row sets a frontier and lists what it opens. Level (0, 1) opens once the frontier
    // reaches it. At (0, 2) it counts as cleared on easy but not on hard, which follows only when
    // the frontier enters gate 1. The optional gate at 71 opens at (2, 0), with both regular gates
    // behind.
    struct Frontier {
        int gate, sub;
        bool gate1Unlocked, optionalUnlocked;
        bool sub01Unlocked, sub01ClearedEasy, sub01ClearedHard;
    } frontiers[] = {
        {0, 0, false, false, false, false, false}, {0, 1, false, false, true, false, false},
        {0, 2, false, false, true, true, false},   {1, 0, true, false, true, true, true},
        {2, 0, true, true, true, true, true},
    };
    for (const Frontier& f : frontiers) {
        SCOPED_TRACE(std::to_string(f.gate) + "," + std::to_string(f.sub));
        arrange(player)->progressGate = f.gate;
        arrange(player)->progressSubGate = f.sub;
        EXPECT_TRUE(lib->isGateUnlocked(0));
        EXPECT_EQ(lib->isGateUnlocked(1), f.gate1Unlocked);
        EXPECT_EQ(lib->isGateUnlocked(71), f.optionalUnlocked);
        EXPECT_EQ(lib->isSubGateUnlocked(71, 0), f.optionalUnlocked);
        // The table has no gate at index 2, so it stays locked even when the frontier itself
        // stands at (2, 0).
        EXPECT_FALSE(lib->isGateUnlocked(2));
        EXPECT_EQ(lib->isSubGateUnlocked(0, 1), f.sub01Unlocked);
        EXPECT_EQ(lib->isSubGateCleared(0, 1, 0), f.sub01ClearedEasy);
        EXPECT_EQ(lib->isSubGateCleared(0, 1, 2), f.sub01ClearedHard);
    }
}

// Until a save has won level 1-2, a loading tip speaks only of what levels 1-1 and 1-2 show (gold, the
// buildings and their menus, the hero and his skills, the keep, the pause); never of the guard slots,
// the cabinet's towers, the card lottery or the enemies of later levels.
TEST_F(GameLibMap, ASaveThatHasNotWonTheSecondLevelGetsTipsOfTheFirstLevels) {
    ASSERT_TRUE(load(gametest::defaultMapData()));
    LanguageText* texts = LanguageText::getInstance();
    // Each tip's text is its own id, so a drawn tip can be turned back into a number and compared
    // with the set.
    for (unsigned id = 10050; id <= 10100; ++id) {
        texts->setText(id, std::to_string(id));
    }
    const std::set<int> firstTips = {10050, 10051, 10052, 10053, 10057, 10061, 10063,
                                     10065, 10068, 10074, 10094, 10096, 10100};
    // A pending win counts as already made: (0, 0) with a win pending is like a frontier of (0,
    // 1), still among the first levels, while (0, 1) with a win pending means that level 1-2 is
    // won.
    const struct Case {
        const char* what;
        int frontierGate, frontierSub;
        bool pendingWin; // a win on the frontier the map has not turned into progress yet
        bool firstLevels;
    } cases[] = {
        {"a new save", 0, 0, false, true},
        {"1-1 won", 0, 1, false, true},
        {"1-1 won, the map not opened since", 0, 0, true, true},
        {"1-2 won, the map not opened since", 0, 1, true, false},
        {"1-3 the frontier", 0, 2, false, false},
        {"gate 2 the frontier", 1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The inner block ends the life of what arrange returns before GameLib reads the
            // record.
            auto record = arrange(player);
            record->progressGate = c.frontierGate;
            record->progressSubGate = c.frontierSub;
            record->newProgressPending = c.pendingWin ? 1 : 0;
            record->newProgressGate = c.frontierGate;
            record->newProgressSubGate = c.frontierSub;
        }
        EXPECT_EQ(lib->playsFirstLevels(), c.firstLevels);
        std::set<int> drawn;
        // Enough draws to make the exact comparison below dependable: if the 13 first tips are
        // equally likely, the chance of missing a given one is (12/13)^400, about 1 in 10^14.
        for (int i = 0; i < 400; ++i) {
            const int tip = std::stoi(lib->randomLoadingTip());
            ASSERT_GE(tip, 10050);
            ASSERT_LE(tip, 10100);
            drawn.insert(tip);
        }
        std::set<int> others;
        for (int tip : drawn) {
            if (firstTips.count(tip) == 0) {
                others.insert(tip);
            }
        }
        if (c.firstLevels) {
            // The message is evaluated only when the check fails, so begin() is not dereferenced
            // on an empty set.
            EXPECT_TRUE(others.empty()) << "a tip of a later level: " << *others.begin();
            EXPECT_EQ(drawn, firstTips) << "every first tip comes up";
        } else {
            // Of the 51 ids, 13 are first tips, which leaves 38 others; asking for more than 20
            // leaves room for chance.
            EXPECT_GT(others.size(), 20u) << "the later tips come up too";
        }
    }
}

} // namespace
