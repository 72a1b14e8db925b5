// What a level file says: the required keys in their order (a missing one fails the read, the keys
// before it kept) and the optional flags, which a read without them puts back to their defaults.
#include "world/LevelSettings.h"

#include "BattlefieldTestSupport.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "ObjectCD.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gametest::CDText;

// Writes level texts into a resource root and parses them, so that the tests give LevelKeys the
// same kind of tree that a level file yields.
class LevelSettingsTest : public testing::Test {
protected:
    // The level text parsed; null when it does not parse.
    GK::OwnedCD parse(const CDText& level) {
        // Each call writes over the same file, so the load must see the new text; a copy kept from
        // an earlier call would hide the key just removed or added.
        root.write("level.cd", level.str());
        return GK::OwnedCD(GK::loadCDFile("level.cd", 0));
    }
    battletest::ResourceRoot root;
};

TEST_F(LevelSettingsTest, AMissingRequiredKeyFailsTheReadAndKeepsTheKeysBeforeIt) {
    // The three flags show where a read stopped. Without "background" the name is there but
    // next_map_y is not; without "hero_pos_x" next_map_y is there but gold_grow_unit is not;
    // without "gold_grow_delay" all three are.
    struct Case {
        const char* missing;
        bool nameKept;
        bool nextMapYKept; // "next_map_y" comes before the settings
        bool goldKept;     // "gold_grow_unit" comes before the scores
    } cases[] = {
        {"background", true, false, false}, {"weather", true, false, false},
        {"hero_pos_x", true, true, false},  {"gold_grow_delay", true, true, true},
        {"star_level_2", true, true, true}, {"get_gold_speed_factory", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        CDText text = leveltest::levelFile("t");
        text.remove(c.missing);
        GK::OwnedCD level = parse(text);
        ASSERT_NE(level, nullptr);
        // Fresh keys for each case, so that a value found afterwards was put there by this read
        // and not by the one before.
        LevelKeys keys;
        gktest::LogCapture log;
        EXPECT_FALSE(keys.read(*level));
        EXPECT_EQ(log.countContaining("ERR", std::string("Cannot Find The Value:[") + c.missing + "]"), 1u)
            << log.all();
        // Compared with the values that the level text carries: a key the read never came to still
        // has its default, which differs from them.
        EXPECT_EQ(keys.name == "t", c.nameKept);
        EXPECT_EQ(keys.nextMapY == 100.0f, c.nextMapYKept);
        EXPECT_EQ(keys.settings.goldGrowUnit == 10, c.goldKept);
    }
}

TEST_F(LevelSettingsTest, TheOptionalFlagsAreReadAndAReadWithoutThemPutsThemBack) {
    // The base text has none of these keys, so every optional value checked below comes from the
    // entries added here, each different from its default.
    CDText flagged = leveltest::levelFile("t");
    for (auto entry : std::vector<std::pair<const char*, const char*>>{{"loot_crystals_ratio", "50"},
                                                                       {"loot_crystals_min", "1"},
                                                                       {"loot_crystals_max", "9"},
                                                                       {"hide_ui", "true"},
                                                                       {"unallow_operate", "true"},
                                                                       {"arena_model", "true"}}) {
        flagged.set(entry.first, entry.second);
    }
    LevelKeys keys;
    GK::OwnedCD first = parse(flagged);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(keys.read(*first));
    // A reference into keys and not a copy, so the checks after the second read see the new values
    // through it.
    const LevelSettings& s = keys.settings;
    EXPECT_EQ(s.lootCrystalsRatio, 50);
    EXPECT_EQ(s.lootCrystalsMin, 1);
    EXPECT_EQ(s.lootCrystalsMax, 9);
    EXPECT_TRUE(s.hideUi);
    EXPECT_TRUE(s.unallowOperate);
    EXPECT_TRUE(s.arenaModel);
    EXPECT_FLOAT_EQ(s.heroPosY, 200.0f);
    EXPECT_EQ(keys.next, "next.level") << "as written: the load resolves it";

    GK::OwnedCD plain = parse(leveltest::levelFile("u"));
    ASSERT_NE(plain, nullptr);
    // Read into the same keys on purpose. The ratio of 50 and the true flags are still in there,
    // and a read that merely skipped absent keys would leave them standing.
    ASSERT_TRUE(keys.read(*plain));
    EXPECT_EQ(keys.name, "u");
    EXPECT_EQ(s.lootCrystalsRatio, 0);
    EXPECT_EQ(s.lootCrystalsMin, 0);
    EXPECT_EQ(s.lootCrystalsMax, 0);
    EXPECT_FALSE(s.hideUi);
    EXPECT_FALSE(s.unallowOperate);
    EXPECT_FALSE(s.arenaModel);
}

} // namespace
