/*
 * Loads upgrade tables into the shared building manager and checks which file it names as the next
 * level of a building. Each test writes its table into a temporary game data folder, loads it by
 * path, and then reads either the manager's answers or the captured log. Tables with missing keys
 * or with level counts that do not fit a byte must fail to load.
 */
#include "buildings/BuildMgr.h"

#include "GameTestData.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

using gametest::CDText;

// The level files are added as plain attributes beside the counts, because the manager looks them
// up by names built from the type, the word level and a number. A special level has the filter,
// here _s, at the end of its name.
CDText levelupRow(const std::string& type, const std::string& normal, const std::string& special,
                  std::vector<std::pair<std::string, std::string>> levels) {
    std::vector<std::pair<std::string, std::string>> attributes = {{"build_type", type},
                                                                   {"normal_level_max", normal},
                                                                   {"special_level_max", special},
                                                                   {"special_level_filter", "_s"}};
    attributes.insert(attributes.end(), levels.begin(), levels.end());
    return CDText{"Row", attributes, {}};
}

// With 2 normal levels and 1 upper level, levels 0 and 1 lead to files 1 and 2, and the special
// flag makes no difference. From level 2 the flag chooses between arrow3 and arrow3s. Level 3 is
// the top, so nothing follows. A negative level, a type with no levels and a type absent from the
// table also give an empty name instead of an error.
TEST(BuildMgr, TheNextLevelFollowsTheNormalThenThePlainOrSpecialUpperLevels) {
    gametest::GameDataFolder data;
    data.install();
    data.writeEncoded("build/levelup.build", CDText{"Config",
                                                    {},
                                                    {levelupRow("build_arrow", "2", "1",
                                                                {{"build_arrow_level1", "arrow1.build"},
                                                                 {"build_arrow_level2", "arrow2.build"},
                                                                 {"build_arrow_level3", "arrow3.build"},
                                                                 {"build_arrow_level3_s", "arrow3s.build"}}),
                                                     levelupRow("build_magic", "0", "0", {})}}
                                                 .str());
    gktest::LogCapture log;
    BuildMgr* manager = BuildMgr::getInstance();
    ASSERT_TRUE(manager->loadcfg("build/levelup.build"));
    // The size logged is the number of rows, so the magic row counts although it has no levels.
    EXPECT_EQ(log.countContaining("INF", "cd:size:2"), 1u) << log.all();
    struct Case {
        const char* type;
        int level;
        bool special;
        const char* next;
    } cases[] = {
        {"build_arrow", 0, false, "arrow1.build"},
        {"build_arrow", 1, true, "arrow2.build"},
        {"build_arrow", 2, false, "arrow3.build"},
        {"build_arrow", 2, true, "arrow3s.build"},
        {"build_arrow", 3, false, ""},
        {"build_arrow", -1, false, ""},
        {"build_magic", 0, false, ""},
        {"build_priest", 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.level << " " << c.special);
        EXPECT_EQ(manager->getNextLevelFile(c.type, c.level, c.special), c.next);
    }
}

// In the first case one normal and one upper level call for level1, level2 and level2_s, and the
// last is left out. The counts 256 and -1 lie just outside either end of the allowed range.
TEST(BuildMgr, MissingKeysAndLevelCountsOutsideAByteFailTheLoad) {
    struct Case {
        const char* name;
        CDText row;
        const char* logged;
    } cases[] = {
        {"missing special level",
         levelupRow("build_arrow", "1", "1", {{"build_arrow_level1", "a"}, {"build_arrow_level2", "b"}}),
         "Cannot Find The Value:[build_arrow_level2_s]"},
        {"no filter", CDText{"Row", {{"build_type", "x"}, {"normal_level_max", "0"}, {"special_level_max", "0"}}, {}},
         "Cannot Find The Value:[special_level_filter]"},
        {"256 normal levels", levelupRow("build_arrow", "256", "0", {}), "normal_level_max 256 is outside 0..255"},
        {"negative upper levels", levelupRow("build_arrow", "0", "-1", {}), "special_level_max -1 is outside 0..255"},
    };
    gametest::GameDataFolder data;
    data.install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a path of its own, so no load can meet the text of another case.
        const std::string path = std::string("build/") + c.name + ".build";
        data.writeEncoded(path, CDText{"Config", {}, {c.row}}.str());
        gktest::LogCapture log;
        EXPECT_FALSE(BuildMgr::getInstance()->loadcfg(path));
        EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
    }
    EXPECT_FALSE(BuildMgr::getInstance()->loadcfg("build/none.build"));
}

} // namespace
