/*
 * Small experience tables are written into a temporary game data folder, loaded through the
 * Experience singleton and checked by looking up kills by type and level. The folder must be
 * installed and the file written before init reads it. Log capture starts before init, because a
 * duplicate type or a missing key shows up as an error line as well as in the lookups. The
 * singleton is shared by both tests, so each loads its own table before it asks for values.
 */
#include "data/Experience.h"

#include "GameTestData.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

using gametest::CDText;

TEST(Experience, RecordsGiveTheExperienceOfAKillByTypeAndLevel) {
    gametest::GameDataFolder data;
    data.install();
    // Archer appears twice, with 7 and then 9: the repeat is logged as an error, yet its value
    // wins and the load still succeeds. Ghost has max_level 0 and so needs no level keys.
    data.writeEncoded("farmer/experience.cfg",
                      CDText{"Config",
                             {},
                             {CDText{"R", {{"type", "archer"}, {"max_level", "1"}, {"exp_level_1", "7"}}, {}},
                              CDText{"R", {{"type", "ghost"}, {"max_level", "0"}}, {}},
                              CDText{"R",
                                     {{"type", "knight"},
                                      {"max_level", "3"},
                                      {"exp_level_1", "10"},
                                      {"exp_level_2", "20"},
                                      {"exp_level_3", "30"},
                                      {"exp_levelup_1", "100"},
                                      {"exp_levelup_2", "200"}},
                                     {}},
                              CDText{"R", {{"type", "archer"}, {"max_level", "1"}, {"exp_level_1", "9"}}, {}}}}
                          .str());
    gktest::LogCapture log;
    Experience* table = Experience::getInstance();
    ASSERT_TRUE(table->init("farmer/experience.cfg"));
    EXPECT_EQ(log.countContaining("ERR", "archer already exists!"), 1u) << log.all();
    // Levels count from 1 to max_level. Knight has 3, so 4, 0 and -1 all give 0, as does an
    // unknown type; the type's case matters, so "Knight" is unknown.
    struct Case {
        const char* type;
        int level;
        int exp;
    } cases[] = {{"knight", 1, 10}, {"knight", 3, 30}, {"knight", 4, 0}, {"knight", 0, 0}, {"knight", -1, 0},
                 {"archer", 1, 9},  {"ghost", 0, 0},   {"ghost", 1, 0},  {"Knight", 1, 0}, {"orc", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.level);
        EXPECT_EQ(table->getExp(c.type, c.level), c.exp);
    }
    ASSERT_NE(table->findRecord("knight"), nullptr);
    // Entry 0 is a filler so that the index equals the level. Three levels have only two steps
    // between them, hence no exp_levelup_3.
    EXPECT_EQ(table->findRecord("knight")->expLevelup, (std::vector<int>{0, 100, 200}));
}

TEST(Experience, AMissingLevelKeyStopsTheLoadKeepingEarlierRecords) {
    gametest::GameDataFolder data;
    data.install();
    // Troll has two levels and so needs exp_levelup_1, which is left out; imp has one level and
    // needs no such key. The load stops at troll: imp stays, troll is not added and late is never
    // reached.
    data.writeEncoded(
        "farmer/experience.cfg",
        CDText{"Config",
               {},
               {CDText{"R", {{"type", "imp"}, {"max_level", "1"}, {"exp_level_1", "3"}}, {}},
                CDText{"R", {{"type", "troll"}, {"max_level", "2"}, {"exp_level_1", "3"}, {"exp_level_2", "4"}}, {}},
                CDText{"R", {{"type", "late"}, {"max_level", "1"}, {"exp_level_1", "5"}}, {}}}}
            .str());
    gktest::LogCapture log;
    Experience* table = Experience::getInstance();
    EXPECT_FALSE(table->init("farmer/experience.cfg"));
    EXPECT_EQ(log.countContaining("ERR", "Cannot Find The Value:[exp_levelup_1]"), 1u) << log.all();
    EXPECT_EQ(table->getExp("imp", 1), 3);
    EXPECT_EQ(table->getExp("troll", 1), 0);
    EXPECT_EQ(table->getExp("late", 1), 0);

    log.clear();
    EXPECT_FALSE(table->init("farmer/none.cfg"));
    EXPECT_EQ(log.countContaining("ERR", "Load cd farmer/none.cfg failed!"), 1u) << log.all();
}

} // namespace
