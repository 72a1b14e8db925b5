// GameLib's tables over small "cfg/game.data" fixtures: each record type, the records a fault leaves
// out (with the error naming the key or the id), what stops the whole load, and the lookups.
#include "data/GameLib.h"

#include "GameTestData.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using gametest::CDText;

// The tables live in the GameLib singleton, so a test sees only what its own latest load put
// there, and each test loads before it looks anything up.
class GameLibTables : public ::testing::Test {
protected:
    void SetUp() override { data.install(); }

    // Writes `tables` as cfg/game.data and loads it afresh.
    bool load(const CDText& tables) {
        data.writeEncoded("cfg/game.data", tables.str());
        // Fixtures share one path; without this a second load could be answered from the cached
        // parse of the earlier file.
        GK::clearCDCache();
        return GameLib::getInstance()->init("cfg/game.data");
    }

    gametest::GameDataFolder data;
    GameLib* lib = GameLib::getInstance();
};

TEST_F(GameLibTables, EveryRecordTypeIsReadWithItsOwnKeys) {
    ASSERT_TRUE(load(gametest::defaultGameData()));
    ASSERT_EQ(lib->getHeroCount(), 2);
    const HeroInfo* hero = lib->findHero(1);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->farmer, "farmer/hero.gk");
    EXPECT_EQ(hero->life, "300") << "the hero's life is its life_max";
    EXPECT_EQ(hero->speed, "60");
    EXPECT_EQ(hero->starNeed, 100);
    EXPECT_EQ(hero->unlockSubGate, 1);
    EXPECT_TRUE(hero->recommend);
    EXPECT_EQ(hero->skills[2].selectIcon, "ui/skill3s.png");
    EXPECT_EQ(hero->skills[1].cooldown, "2 s");
    EXPECT_EQ(hero->skills[0].attributes, std::vector<std::string>{"First of 1"});
    EXPECT_EQ(lib->getHeroIndex(1), 1);
    // Index and id are separate lookups: getHeroIndex turns an id into a position, or -1 when the
    // table lacks it, and getHeroAt takes a position. With two heroes, position 2 is the first
    // that gives null.
    EXPECT_EQ(lib->getHeroIndex(7), -1);
    EXPECT_EQ(lib->getHeroAt(0)->id, 0);
    EXPECT_EQ(lib->getHeroAt(2), nullptr);

    const TrapInfo* tower = lib->findTrap(2);
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->lock, -1);
    EXPECT_EQ(tower->redStoneCost, 10) << "numbers may be expressions";
    EXPECT_FLOAT_EQ(tower->useCd, 2.5f);
    EXPECT_TRUE(tower->afterCd) << "an empty flag reads true";
    EXPECT_FALSE(tower->recommend);
    EXPECT_EQ(tower->stats.life, "100");
    EXPECT_EQ(tower->stats.defense, "") << "\"null\" is no text";
    EXPECT_EQ(tower->stats.moveSpeed, "");

    const GalleryInfo* gallery = lib->findGallery(1);
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->galleryType, 2);
    EXPECT_EQ(gallery->stats.attack, "");
    EXPECT_EQ(gallery->stats.moveSpeed, "80") << "the gallery keeps move_speed";
    EXPECT_EQ(gallery->lockSubGate, 2);

    ASSERT_NE(lib->findUpgrade("arrow"), nullptr);
    EXPECT_EQ(lib->findUpgrade("arrow")->starNeed, 15);
    EXPECT_EQ(lib->findUpgrade("sword"), nullptr);
    // The icons have indexes 0 to 5; one past the end gives an empty path, not an error value.
    EXPECT_EQ(lib->getAttrIconPath(0), "ui/attr_life.png");
    EXPECT_EQ(lib->getAttrIconPath(5), "ui/attr_move_speed.png");
    EXPECT_EQ(lib->getAttrIconPath(6), "");
    EXPECT_EQ(lib->findTrap(9), nullptr);
    EXPECT_EQ(lib->findGallery(9), nullptr);
}

// The field, the heads-up portrait and the fall's message all take the selected hero from here, so an
// id the table lacks shows hero 0 everywhere instead of hero 0 in the field under no portrait.
TEST_F(GameLibTables, TheSelectedHeroIsTheRecordsOrElseHeroZero) {
    ASSERT_TRUE(load(gametest::defaultGameData()));
    struct Case {
        int selected;
        int shown; // -1: none
        size_t errors;
    };
    // Ids 7 and -1 are both missing from the table: each falls back to hero 0 and logs exactly one
    // error, while ids 1 and 0 are found and log nothing.
    for (const Case c : {Case{1, 1, 0u}, Case{0, 0, 0u}, Case{7, 0, 1u}, Case{-1, 0, 1u}}) {
        SCOPED_TRACE(c.selected);
        testsupport::arrange()->selectedHero = c.selected;
        gktest::LogCapture log;
        const HeroInfo* hero = lib->findSelectedHero();
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(hero->id, c.shown);
        EXPECT_EQ(log.countContaining("ERR", "is not in the hero table"), c.errors) << log.all();
    }

    CDText withoutZero = gametest::defaultGameData();
    // Removes hero 0, the fallback itself. An unknown id then has nothing to fall back on and the
    // result is null, which callers must be ready for.
    withoutZero.children.erase(withoutZero.children.begin());
    ASSERT_TRUE(load(withoutZero));
    ASSERT_EQ(lib->findHero(0), nullptr) << "the fixture's first record is hero 0";
    testsupport::arrange()->selectedHero = 7;
    EXPECT_EQ(lib->findSelectedHero(), nullptr);
    // The player record is shared with other tests, so the selection goes back to 0.
    testsupport::arrange()->selectedHero = 0;
}

TEST_F(GameLibTables, FaultyRecordsAreLeftOutAndNamed) {
    // Each case adds one record to the default tables. Both parts are functions, run only when
    // their case comes up; check has to run after the load. The lambdas capture nothing, which is
    // why they reach the tables through getInstance and not through the fixture's lib.
    struct Case {
        const char* name;
        std::function<CDText()> record;
        std::function<void()> check;
        const char* logged; // part of one error line; "" when nothing is logged
    };
    // A fault costs only the record that has it, and the load still succeeds. Required keys such
    // as skill_icon_2 or lock drop the record with an error, while a missing s2_name only leaves
    // an empty text. Number limits are tested at their edges: tower 126 is taken but 127 and -1
    // are not, hero 100 is refused, and so is counter 64.
    const Case cases[] = {
        {"hero without skill_icon_2",
         [] {
             CDText hero = gametest::heroRecord(5);
             hero.remove("skill_icon_2");
             return hero;
         },
         [] { EXPECT_EQ(GameLib::getInstance()->findHero(5), nullptr); }, "Cannot Find The Value:[skill_icon_2]"},
        {"hero without s2_name",
         [] {
             CDText hero = gametest::heroRecord(5);
             hero.remove("s2_name");
             return hero;
         },
         [] {
             ASSERT_NE(GameLib::getInstance()->findHero(5), nullptr);
             EXPECT_EQ(GameLib::getInstance()->findHero(5)->skills[1].name, "");
         },
         ""},
        {"attributes 1, 2 and 4",
         [] {
             // Attributes are read in sequence until a number is missing. The record already has
             // s1_attr1, so adding 2 and 4 gives two entries: the gap at 3 ends the list and
             // "Fourth" is not read, without an error.
             CDText hero = gametest::heroRecord(5);
             hero.set("s1_attr2", "Second");
             hero.set("s1_attr4", "Fourth");
             return hero;
         },
         [] {
             ASSERT_NE(GameLib::getInstance()->findHero(5), nullptr);
             EXPECT_EQ(GameLib::getInstance()->findHero(5)->skills[0].attributes,
                       (std::vector<std::string>{"First of 1", "Second"}));
         },
         ""},
        {"ten attributes and an eleventh",
         [] {
             CDText hero = gametest::heroRecord(5);
             // Eleven keys without a gap, so it is the limit of ten that ends the list, again
             // without an error.
             for (int a = 1; a <= 11; ++a) {
                 hero.set("s3_attr" + std::to_string(a), "A" + std::to_string(a));
             }
             return hero;
         },
         [] { EXPECT_EQ(GameLib::getInstance()->findHero(5)->skills[2].attributes.size(), 10u); }, ""},
        {"hero id 100", [] { return gametest::heroRecord(100); },
         [] { EXPECT_EQ(GameLib::getInstance()->findHero(100), nullptr); }, "Hero id 100"},
        {"tower id 127", [] { return gametest::towerRecord(127, 0); },
         [] { EXPECT_EQ(GameLib::getInstance()->findTrap(127), nullptr); }, "Tower id 127"},
        {"tower id -1", [] { return gametest::towerRecord(-1, 0); },
         [] { EXPECT_EQ(GameLib::getInstance()->findTrap(-1), nullptr); }, "Tower id -1"},
        {"tower id 126", [] { return gametest::towerRecord(126, 1); },
         [] { EXPECT_NE(GameLib::getInstance()->findTrap(126), nullptr); }, ""},
        {"achievement on counter 64", [] { return gametest::achievementRecord("2", 64, 5); },
         [] { EXPECT_EQ(GameLib::getInstance()->findAchievementByCategory(2), nullptr); }, "counter id 64"},
        {"tower without lock",
         [] {
             CDText tower = gametest::towerRecord(9, 0);
             tower.remove("lock");
             return tower;
         },
         [] { EXPECT_EQ(GameLib::getInstance()->findTrap(9), nullptr); }, "Cannot Find The Value:[lock]"},
        {"type 9",
         [] {
             // A type that GameLib does not know is passed over silently, unlike a record with no
             // type at all, which stops the load.
             return CDText{"Odd", {{"type", "9"}}, {}};
         },
         [] {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from fresh default tables each time, so the faulty record of one case is not
        // carried into the next.
        CDText tables = gametest::defaultGameData();
        tables.children.push_back(c.record());
        gktest::LogCapture log;
        ASSERT_TRUE(load(tables)) << log.all();
        EXPECT_EQ(lib->getHeroCount() >= 2 && lib->findTrap(1) && lib->findTrap(2), true) << "the others stay";
        c.check();
        if (*c.logged) {
            EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
        } else {
            EXPECT_EQ(log.count("ERR"), 0u) << log.all();
        }
    }
}

TEST_F(GameLibTables, AChildWithoutTypeStopsTheLoadAndAMissingFileFails) {
    CDText tables = gametest::defaultGameData();
    // The stray record goes between hero 0 and hero 1. Hero 0 is already read when the load stops,
    // which gives the count of 1 below; hero 1 and the towers after it are missing, and none may
    // remain from an earlier load.
    tables.children.insert(tables.children.begin() + 1, CDText{"Stray", {{"id", "3"}}, {}});
    gktest::LogCapture log;
    EXPECT_FALSE(load(tables));
    EXPECT_EQ(log.countContaining("ERR", "Cannot Find The Value:[type]"), 1u) << log.all();
    EXPECT_EQ(lib->getHeroCount(), 1) << "records after it are not read";
    EXPECT_EQ(lib->findTrap(1), nullptr);

    GK::clearCDCache();
    EXPECT_FALSE(lib->init("cfg/none.data"));
}

TEST_F(GameLibTables, AchievementsAreIndexedInFileOrderAndListedByCategory) {
    CDText tables{"GameData",
                  {},
                  {gametest::achievementRecord("1", 0, 10), gametest::achievementRecord("2", 11, 5),
                   gametest::achievementRecord("1", 0, 50), gametest::upgradeRecord("arrow", 15),
                   gametest::upgradeRecord("arrow", 25)}};
    ASSERT_TRUE(load(tables));
    ASSERT_EQ(lib->getAchievements().size(), 3u);
    // The index is the achievement's position among all achievements, across categories. Category
    // 1 therefore holds indexes 0 and 2, with category 2 taking 1 in between.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lib->getAchievements()[i].index, i);
    }
    const std::vector<AchievementInfo>* first = lib->findAchievementByCategory(1);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->size(), 2u);
    EXPECT_EQ((*first)[0].index, 0);
    EXPECT_EQ((*first)[1].index, 2);
    EXPECT_EQ((*first)[1].request, 50);
    EXPECT_EQ(lib->findAchievementByCategory(3), nullptr);
    EXPECT_EQ(lib->findUpgrade("arrow")->starNeed, 25) << "a later upgrade of the same name replaces it";

    EXPECT_EQ(GameLib::getAchievementId(1), "com.KLV.Vexhold.Kill");
    EXPECT_EQ(GameLib::getAchievementId(6), "com.KLV.Vexhold.HasDefense");
    // Identifiers exist for 1 to 6; the numbers just outside that range give an empty text.
    EXPECT_EQ(GameLib::getAchievementId(0), "");
    EXPECT_EQ(GameLib::getAchievementId(7), "");
}

TEST_F(GameLibTables, TheSaveRecordHoldsAtMost256AchievementLevels) {
    CDText tables{"GameData", {}, {}};
    // The counter runs through i % 64, so it stays within 0 to 63 and no record is refused for its
    // counter. Only the size limit applies: 258 records leave 2 beyond the 256, each logged once,
    // and the load still succeeds.
    for (int i = 0; i < 258; ++i) {
        tables.children.push_back(gametest::achievementRecord("4", i % 64, i));
    }
    gktest::LogCapture log;
    ASSERT_TRUE(load(tables));
    EXPECT_EQ(lib->getAchievements().size(), 256u);
    EXPECT_EQ(log.countContaining("ERR", "beyond the 256"), 2u) << log.all();
}

} // namespace
