// The buildings as built: every building description loads through the game's loader with its bar,
// its damage overlays hidden, its menu path and a price for each population step; the level-up table
// names files whose level matches their place; the clocks and finish effects load.
#include "BattleFixture.h"

#include "Object.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "app/GameSettings.h"
#include "battle/Battlefield.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildClock.h"
#include "buildings/BuildMgr.h"
#include "data/UnitUpgradeCost.h"
#include "hud/SkillButton.h"
#include "nodes/GEScene.h"
#include "text/GEMenuItemSprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the building data by loading it through the game's own classes on a battlefield fixture.
// One test compares each building description with a table of expected roles, then walks the
// level-up table; another compares the body pictures pairwise. The clock test loads the campaign
// levels in turn and tries clocks at the places their sites and buildings stand. BuildMgr is a
// shared instance, so its level-up table is loaded before a test asks it for entries, and its
// sites and buildings are read only after a level is loaded.
class BuildContentTest : public contenttest::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        gameSettings().image_paths[BUILD_PRODUCE_FARMER_POINT] = "ui/build/farmer_point.png";
        gameSettings().image_paths[BUILD_PRODUCE_FARMER_GRAY_POINT] = "ui/build/farmer_gray_point.png";
        gameSettings().image_paths[BATTLEFIELD_BLUE_BALL] = "ui/battlefield/blue_ball.png";
    }
};

TEST_F(BuildContentTest, EveryBuildingLoadsWithItsBarOverlaysAndRole) {
    Battlefield* field = addBattlefield(harness::BattleStage::kLaidOut);
    // The cost table has to be in place before the loop below, which asks it for the price of each
    // population step.
    ASSERT_TRUE(UnitUpgradeCost::getInstance()->init("build/build_uint_upgrade_cost.cfg"));
    // The four flags are the expected role: whether the file loads as a Stronghold, trains units,
    // yields gold, and has a door object. A barracks is false, true, false, true.
    struct Case {
        const char* file;
        bool stronghold;
        bool produces;
        bool gold;
        bool door;
    } cases[] = {
        {"build/stronghold.cfg", true, false, false, false},  {"build/barracks_0.cfg", false, true, false, true},
        {"build/barracks_1.cfg", false, true, false, true},   {"build/barracks_2.cfg", false, true, false, true},
        {"build/barracks_3.cfg", false, true, false, true},   {"build/barracks_3_s.cfg", false, true, false, true},
        {"build/gold_mine.cfg", false, false, true, false},   {"build/stone_quarry.cfg", false, false, false, false},
        {"build/archery_0.cfg", false, true, false, true},    {"build/archery_1.cfg", false, true, false, true},
        {"build/archery_2.cfg", false, true, false, true},    {"build/archery_3.cfg", false, true, false, true},
        {"build/mage_tower_0.cfg", false, true, false, true}, {"build/mage_tower_1.cfg", false, true, false, true},
        {"build/mage_tower_2.cfg", false, true, false, true}, {"build/mage_tower_3.cfg", false, true, false, true},
        {"build/chapel_0.cfg", false, true, false, true},     {"build/chapel_1.cfg", false, true, false, true},
        {"build/chapel_2.cfg", false, true, false, true},     {"build/chapel_3.cfg", false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<Build> building(c.stronghold ? new Stronghold() : new Build());
        ASSERT_TRUE(building->init(c.file));
        EXPECT_EQ(building->isProduceBuild(), c.produces);
        EXPECT_EQ(building->isGoldBuild(), c.gold);
        // An id of -1 stands for no door, so a row with door set to false expects exactly -1.
        EXPECT_EQ(building->getDoorObjectId() != -1, c.door);
        EXPECT_GT(building->getLifeMax(), 0);
        EXPECT_FALSE(building->getMenuFile().empty());
        // The overlays are indexed from 0 while the failure message counts from 1: index 2 is
        // reported as broken_3.
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(building->getBrokenOverlay(i)->isVisible()) << "broken_" << i + 1 << " waits for damage";
        }
        EXPECT_FALSE(building->getWaveSmoke()->isVisible());
        EXPECT_FALSE(building->getExplodeSmoke()->isVisible());
        if (c.produces) {
            EXPECT_GT(building->getMaxPopulation(), 0);
            EXPECT_LE(building->getDefaultPopulation(), building->getMaxPopulation());
            EXPECT_NE(building->getBloodBar().getPips(), nullptr);
            // An upgrade keeps the population it finds, so every step up to the top has its price.
            for (int population = 2; population <= building->getMaxPopulation(); ++population) {
                // Prices are asked from a population of 2 up to and including the maximum: a
                // maximum of 4 checks 2, 3 and 4, and a maximum of 1 checks none.
                EXPECT_GT(UnitUpgradeCost::getInstance()->getCost(building->getBuildType(), population), 0)
                    << "the price of a population of " << population;
            }
        }
    }
    // The quarry's row above is false in every column, which only says what it is not. Its red
    // stone and its type are therefore checked here on a separate instance.
    const std::unique_ptr<Build> quarry(new Build());
    ASSERT_TRUE(quarry->init("build/stone_quarry.cfg"));
    EXPECT_GT(quarry->getRedStoneAmount(), 0) << "the quarry pays red stone";
    EXPECT_EQ(quarry->getBuildType(), "build_red") << "the type its site menu button is named after";
    const std::unique_ptr<Build> archery(new Build());
    ASSERT_TRUE(archery->init("build/archery_0.cfg"));
    EXPECT_EQ(archery->getBuildType(), "build_arrow");
    EXPECT_EQ(archery->getUnitFile(), "farmer/militia_archer.tmd");
    const std::unique_ptr<Build> mine(new Build());
    ASSERT_TRUE(mine->init("build/gold_mine.cfg"));
    EXPECT_GT(mine->getGoldAmount(), 0);

    // Each file of the level-up table loads as a building of its row's kind at the level its key gives it,
    // up to level 3 for each of the four unit buildings.
    ASSERT_TRUE(BuildMgr::getInstance()->loadcfg("build/levelup.build"));
    for (const char* type : {"build_warrior", "build_arrow", "build_magic", "build_priest"}) {
        SCOPED_TRACE(type);
        const BuildMgr::LevelupEntry* row = BuildMgr::getInstance()->findEntry(type);
        ASSERT_NE(row, nullptr);
        // Normal and special levels together must make three steps, which also bounds the loop
        // below to levels 0, 1 and 2.
        EXPECT_EQ(row->normalLevelCount + row->specialLevelCount, 3);
        for (int level = 0; level < row->normalLevelCount + row->specialLevelCount; ++level) {
            for (bool special : {false, true}) {
                // The level passed in is the one the building has now, and the file returned is
                // for the next: level 0 must give a file of level 1, level 2 one of level 3. Both
                // values of the special flag are tried at each level, so either choice has to name
                // a file that loads.
                const std::string next = BuildMgr::getInstance()->getNextLevelFile(type, level, special);
                const std::unique_ptr<Build> upgraded(new Build());
                ASSERT_TRUE(upgraded->init(next)) << next;
                EXPECT_EQ(upgraded->getLevel(), level + 1) << next;
                EXPECT_EQ(upgraded->getBuildType(), type) << next;
            }
        }
    }
    scene->removeChild(field, true);
}

// The pixels of the picture a building description shows: its display's "body" sprite.
contenttest::Picture bodyPictureOf(const std::string& buildingFile) {
    // The picture is reached in two hops: the building description names a display file, and that
    // file's direct child called "body" names the picture. A broken hop records a failure and
    // returns the picture unread, so the caller goes on to the remaining files.
    contenttest::Picture picture;
    // The loaded description is released through freeCD on every way out, early returns included.
    std::unique_ptr<GK::ObjectCD, void (*)(GK::ObjectCD*)> building(GK::loadCDFile(buildingFile.c_str(), 0),
                                                                    GK::freeCD);
    std::string display;
    if (building == nullptr || !building->getString("displayfile", display)) {
        ADD_FAILURE() << buildingFile << " names no picture";
        return picture;
    }
    std::string displayPath;
    // The display path is resolved against the description that names it, and the picture path
    // further down against the view, so each is read relative to its own file.
    GK::ObjectCD::resolvePath(displayPath, building.get(), display);
    std::unique_ptr<GK::ObjectCD, void (*)(GK::ObjectCD*)> view(GK::loadCDFile(displayPath.c_str(), 0), GK::freeCD);
    if (view == nullptr) {
        ADD_FAILURE() << displayPath;
        return picture;
    }
    for (const auto& child : view->children) {
        std::string name;
        std::string path;
        if (child->getString("name", name) && name == "body" && child->getString("path", path)) {
            std::string picturePath;
            GK::ObjectCD::resolvePath(picturePath, view.get(), path);
            EXPECT_TRUE(contenttest::readPicture(contenttest::plainPath(picturePath), picture)) << picturePath;
        }
    }
    // A view without a body child reads nothing in the loop and would pass unnoticed; this check
    // reports it.
    EXPECT_GT(picture.width, 0) << buildingFile << ": no body picture";
    return picture;
}

TEST_F(BuildContentTest, EachBuildingKindAndLevelLooksItsOwn) {
    std::vector<std::string> files;
    // The listed names are relative to the build folder, so the prefix is put back both for
    // loading and for the stored path.
    for (const std::string& file : contenttest::filesUnder(contenttest::dataPath("build/"))) {
        std::unique_ptr<GK::ObjectCD, void (*)(GK::ObjectCD*)> root(GK::loadCDFile(("build/" + file).c_str(), 0),
                                                                    GK::freeCD);
        std::string type;
        // Only a .cfg file that loads and has a "buildtype" counts as a building; other files in
        // the folder are passed over without a failure.
        if (contenttest::endsWith(file, ".cfg") && root != nullptr && root->getString("buildtype", type)) {
            files.push_back("build/" + file);
        }
    }
    // Without this lower bound an empty or short list would let the comparison below pass with
    // little or nothing compared.
    ASSERT_GE(files.size(), 20u) << "every kind, every level of the unit buildings and the keep";
    std::vector<contenttest::Picture> pictures;
    for (const std::string& file : files) {
        pictures.push_back(bodyPictureOf(file));
        // Each new picture is compared with those before it, so every pair is met once: the third
        // is checked against indexes 0 and 1, and the first against none. Both lists grow in the
        // same order, which lets files[i] name the earlier look-alike.
        for (size_t i = 0; i + 1 < pictures.size(); ++i) {
            EXPECT_FALSE(pictures[i].width == pictures.back().width && pictures[i].height == pictures.back().height &&
                         pictures[i].rgba == pictures.back().rgba)
                << file << " looks like " << files[i];
        }
    }
}

TEST_F(BuildContentTest, EveryClockShowsOnScreenWhereTheLevelsPutBuildingsAndSites) {
    ASSERT_TRUE(loadGameTables());
    ASSERT_TRUE(BuildMgr::getInstance()->loadcfg("build/levelup.build"));
    const std::vector<std::string> files = {
        "build/barracks_0.cfg",   "build/barracks_1.cfg",   "build/barracks_2.cfg",   "build/barracks_3.cfg",
        "build/barracks_3_s.cfg", "build/archery_0.cfg",    "build/archery_1.cfg",    "build/archery_2.cfg",
        "build/archery_3.cfg",    "build/mage_tower_0.cfg", "build/mage_tower_1.cfg", "build/mage_tower_2.cfg",
        "build/mage_tower_3.cfg", "build/chapel_0.cfg",     "build/chapel_1.cfg",     "build/chapel_2.cfg",
        "build/chapel_3.cfg",     "build/gold_mine.cfg",    "build/stone_quarry.cfg", "build/stronghold.cfg"};
    // The clock's picture inside the screen.
    auto onScreen = [](ge::GENode* clock) {
        // A node that is not a SkillButton, or one without an item, counts as off the screen, so a
        // clock that failed to build fails the test instead of being skipped.
        auto* button = dynamic_cast<SkillButton*>(clock);
        ge::GENode* face = button != nullptr ? button->getItem() : nullptr;
        if (face == nullptr) {
            return false;
        }
        const ge::GESize& size = face->getContentSize();
        const ge::GEPoint a = face->convertToWorldSpace(ge::GEPoint(0, 0));
        const ge::GEPoint b = face->convertToWorldSpace(ge::GEPoint(size.width, size.height));
        // Two opposite corners are taken to world space and sorted by min and max, so a flipped
        // picture is measured correctly. The whole picture must fit in 800 by 480: corners at x
        // 790 and 830 fail because 830 is past the edge.
        return std::min(a.x, b.x) >= 0 && std::max(a.x, b.x) <= 800 && std::min(a.y, b.y) >= 0 &&
               std::max(a.y, b.y) <= 480;
    };
    for (const std::string& file : contenttest::filesUnder(contenttest::dataPath("gate/campaign/"))) {
        if (!contenttest::endsWith(file, ".level")) {
            continue;
        }
        Battlefield* field = addBattlefield();
        ASSERT_TRUE(field->loadLevel("gate/campaign/" + file)) << file;
        std::vector<ge::GEPoint> places;
        for (BuildBase* site : BuildMgr::getInstance()->getSites()) {
            // The place is stored before the clock is made, so places.back() in the message is
            // this very site.
            places.emplace_back(site->getPositionX(), site->getPositionY());
            ge::GENode* clock = BuildCreateClock::create(site, 5.0f, "build/barracks_0.cfg", 0);
            EXPECT_TRUE(onScreen(clock)) << file << ": the construction clock of the site at " << places.back().x << ","
                                         << places.back().y;
        }
        for (Build* building : BuildMgr::getInstance()->getBuilds()) {
            places.emplace_back(building->getPositionX(), building->getPositionY());
        }
        // Every kind is tried at every place, whatever the level really puts there: 6 sites and 2
        // buildings would give 8 places and 160 repair clocks.
        for (const ge::GEPoint& place : places) {
            for (const std::string& kind : files) {
                std::unique_ptr<Build> building(new Build());
                ASSERT_TRUE(building->init(kind)) << kind;
                // The building is moved to the place before its clock is created, since the clock
                // is made from the building and its position is what is being tested.
                building->setPosition(place.x, place.y);
                ge::GENode* clock = RepairBuildClock::create(building.get(), 5.0f, 1.0f, 0.0f);
                EXPECT_TRUE(onScreen(clock))
                    << file << ": the clock of " << kind << " at " << place.x << "," << place.y;
                // The clock is not on a layer: it goes with the frame, before the building.
                clock->unscheduleAllSelectors();
            }
        }
        // The field is removed and the asset caches emptied before the next level, so each level
        // starts on a new battlefield.
        scene->removeChild(field, true);
        harness::emptyAssetCaches();
    }
}

// This checks only that the pictures and effects named by the classes' own constants can be
// created; none of them is drawn or run.
TEST_F(BuildContentTest, TheClocksAndFinishEffectsLoad) {
    for (const char* picture : {BuildUpgradeClock::kStencil, BuildUpgradePopulationClock::kStencil,
                                RepairBuildClock::kStencil, BuildClock::kClockPicture}) {
        EXPECT_NE(GK::createCoreSprite(picture), nullptr) << picture;
    }
    for (const char* effect : {Build::kUpgradeFinishedEffect, Build::kRepairFinishedEffect}) {
        EXPECT_NE(GK::createObjectFromFile(effect, 0), nullptr) << effect;
    }
}

} // namespace
