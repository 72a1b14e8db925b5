/*
 * Checks how UnitUpgradeCost reads upgrade costs per build type and level, and how it reports what
 * it cannot find. Each test writes encoded configs into a GameDataFolder, loads them through
 * init() on the shared instance, and compares both the results and the captured error log. The log
 * matters because a failed lookup returns cost 0, and the error line gives its reason.
 */
#include "data/UnitUpgradeCost.h"

#include "GameTestData.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

using gametest::CDText;

// Levels are read in sequence from 1, so the gap at level 3 also hides the cost of 40 given for
// level 4. A repeated type is logged but does not fail the load, and its first entry stands: level
// 1 costs 10, not 99.
TEST(UnitUpgradeCost, CostsRunUpToTheFirstMissingLevelAndRepeatedTypesAreDropped) {
    gametest::GameDataFolder data;
    data.install();
    data.writeEncoded("build/costs.cfg",
                      CDText{"Config",
                             {},
                             {CDText{"R",
                                     {{"build_type", "build_magic"},
                                      {"unit_upgrade_cost_1", "10"},
                                      {"unit_upgrade_cost_2", "20"},
                                      {"unit_upgrade_cost_4", "40"}},
                                     {}},
                              CDText{"R", {{"build_type", "build_magic"}, {"unit_upgrade_cost_1", "99"}}, {}},
                              CDText{"R", {{"build_type", "build_priest"}, {"unit_upgrade_cost_1", "5"}}, {}}}}
                          .str());
    gktest::LogCapture log;
    UnitUpgradeCost* costs = UnitUpgradeCost::getInstance();
    ASSERT_TRUE(costs->init("build/costs.cfg"));
    EXPECT_EQ(log.countContaining("ERR", "Repeat build type build_magic!"), 1u) << log.all();
    struct Case {
        const char* type;
        int level;
        int cost;
        const char* logged;
    } cases[] = {
        {"build_magic", 1, 10, nullptr},
        {"build_magic", 2, 20, nullptr},
        {"build_magic", 3, 0, "UnitUpgradeCost::getCost level 3 not found!"},
        {"build_magic", 4, 0, "UnitUpgradeCost::getCost level 4 not found!"},
        {"build_priest", 1, 5, nullptr},
        {"build_arrow", 1, 0, "UnitUpgradeCost::getCost type build_arrow not found!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.level);
        // Drops the lines of the load and of earlier lookups, so the counts below belong to this
        // lookup alone.
        log.clear();
        EXPECT_EQ(costs->getCost(c.type, c.level), c.cost);
        EXPECT_EQ(log.count("ERR"), c.logged ? 1u : 0u) << log.all();
        if (c.logged) {
            EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
        }
    }
}

// Three ways for init() to return false, each with its own error line: a type it does not accept,
// a record without build_type, and a file that does not exist.
TEST(UnitUpgradeCost, AnUnknownOrMissingTypeFailsTheLoad) {
    gametest::GameDataFolder data;
    data.install();
    data.writeEncoded("build/gold.cfg", CDText{"Config", {}, {CDText{"R", {{"build_type", "build_gold"}}, {}}}}.str());
    data.writeEncoded("build/untyped.cfg",
                      CDText{"Config", {}, {CDText{"R", {{"unit_upgrade_cost_1", "1"}}, {}}}}.str());
    struct Case {
        const char* path;
        const char* logged;
    } cases[] = {
        {"build/gold.cfg", "UnitUpgradeCost config [build/gold.cfg] has error type [build_gold]"},
        {"build/untyped.cfg", "Cannot Find The Value:[build_type]"},
        {"build/none.cfg", "Load cd build/none.cfg failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        gktest::LogCapture log;
        EXPECT_FALSE(UnitUpgradeCost::getInstance()->init(c.path));
        EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
    }
}

} // namespace
