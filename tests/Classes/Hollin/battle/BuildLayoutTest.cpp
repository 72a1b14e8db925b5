// The level layout: every entry type placed on the battlefield with its keys, site numbers handed out in
// layout order, the failures that stop the layout with what stays on the field, and the summon points a
// level load starts afresh.
#include "battle/BuildLayout.h"

#include "DirectorFixture.h"
#include "BuildTestData.h"
#include "LogCapture.h"
#include "Object.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "world/SummonNeutralPoint.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "buildings/Trap.h"
#include "data/GameLib.h"
#include "hud/ArcMenu.h"
#include "units/Farmer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using battletest::HeldBattlefield;
using gametest::CDText;

constexpr const char* kSiteFile = "build/test/site.gk";
constexpr const char* kMenuFile = "ui/arcmenu/site.gk";
constexpr const char* kLayoutFile = "gate/campaign/test.layout";

// Positions go through std::to_string, so they reach the layout as text with six decimals, and NAN
// arrives as a word instead of a number. The extra keys are set last, on top of the four that
// every entry carries.
CDText entry(int type, float x, float y, const std::string& file,
             const std::vector<std::pair<std::string, std::string>>& keys = {}) {
    CDText text{
        "Entry",
        {{"type", std::to_string(type)}, {"pos_x", std::to_string(x)}, {"pos_y", std::to_string(y)}, {"file", file}},
        {}};
    for (const auto& key : keys) {
        text.set(key.first, key.second);
    }
    return text;
}

// The four put_farmer keys around (x, y).
std::vector<std::pair<std::string, std::string>> putKeys(float x, float y) {
    return {{"put_farmer_x", std::to_string(x)},
            {"put_farmer_y", std::to_string(y - 20.0f)},
            {"put_farmer_target_x", std::to_string(x + 60.0f)},
            {"put_farmer_target_y", std::to_string(y - 30.0f)}};
}

// A bare site names its menu under "clickmenu", whereas a building with its own site names it
// under "base_menu". Types 0 and 1 are both used with this shape.
CDText site(int type, float x, float y) {
    CDText text = entry(type, x, y, kSiteFile, putKeys(x, y));
    text.set("clickmenu", kMenuFile);
    return text;
}

// With withSite false the entry has neither "build_base" nor "base_menu", and the building then
// stands without a site. The two keys belong together: the failure test removes only "base_menu"
// and expects the layout to stop.
CDText building(const std::string& file, float x, float y, bool withSite) {
    CDText text = entry(3, x, y, file, putKeys(x, y));
    if (withSite) {
        text.set("build_base", kSiteFile);
        text.set("base_menu", kMenuFile);
    }
    return text;
}

// Writes the small set of description files that the layouts refer to, then gives the tests a way
// to load a list of entries and to read back what landed in BuildMgr and in the field index.
// Settings, caches and autoreleased objects outlive a single test, so TearDown puts them back.
class BuildLayoutTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        ArcMenu::registerMaker(); // as the game does at start-up
        // The copy has to be taken before the factors below are overwritten, because TearDown
        // restores the settings from it.
        m_saved = gameSettings();
        // Enemies keep the life their description gives.
        gameSettings().difficult_blood_factory_easy = 1.0f;
        gameSettings().difficult_blood_factory_normal = 1.0f;
        gameSettings().difficult_blood_factory_hard = 1.0f;
        buildtest::writeBuildFiles(root);
        root.write(kSiteFile, "<begin=Root>\nname=site\n" + buildtest::sprite("ground", "bar/slot.png") + "<end>\n");
        root.write(kMenuFile, "<begin=ArcMenu>\nname=site_menu\nradius=50\nangle=180\n<end>\n");
        root.write("deco/stone.gk", "<begin=Root>\nname=stone\n<end>\n");
        // Three kinds of building: the default text, which takes a produce number from the layout,
        // the gold one, which stays at -1, and the stronghold.
        buildtest::writeBuild(root, "barracks", buildtest::buildText());
        buildtest::writeBuild(root, "mine", buildtest::buildText("build_gold"));
        gametest::CDText keep = buildtest::buildText("build_stronghold");
        // An odd maximum makes truncation visible: half of 301 is 150.5, and the layout test
        // expects 150.
        keep.set("lifemax", "301");
        buildtest::writeBuild(root, "keep", keep);
    }
    void TearDown() override {
        gameSettings() = m_saved;
        // Both caches are emptied so that the next test reads its own files and not descriptions
        // parsed from this one's.
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        // Popping the pool releases what the test left to autorelease, and it is done before the
        // base fixture takes down its own part.
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    // Writes the entries as one layout file and runs it through init, returning init's result. A
    // caller that needs to look at the layout object afterwards passes its own; otherwise a local
    // one is used and dropped.
    bool load(const std::vector<CDText>& entries, BuildLayout* layout = nullptr) {
        root.write(kLayoutFile, CDText{"Layout", {}, entries}.str());
        // Each call writes to the same path, so a cached parse of an earlier layout could
        // otherwise be read in place of the new text.
        GK::clearCDCache();
        BuildLayout local;
        return (layout != nullptr ? layout : &local)->init(kLayoutFile);
    }
    // Copied into a vector so that the tests can index the sites; the order is that of BuildMgr's
    // list, which the numbering test compares with the layout order. The pointers are borrowed.
    static std::vector<BuildBase*> sites() {
        const auto& list = BuildMgr::getInstance()->getSites();
        return {list.begin(), list.end()};
    }
    static std::vector<Build*> builds() {
        const auto& list = BuildMgr::getInstance()->getBuilds();
        return {list.begin(), list.end()};
    }
    // Matches by dynamic_cast, so objects of classes derived from T are found too. The result
    // keeps the order of the field index, and the unit checks rely on that to tell the entries
    // apart.
    template <class T> static std::vector<T*> onField(Battlefield* field) {
        std::vector<T*> found;
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            if (auto* typed = dynamic_cast<T*>(object)) {
                found.push_back(typed);
            }
        }
        return found;
    }
    battletest::ResourceRoot root;
    GameSettings m_saved;
};

TEST_F(BuildLayoutTest, SitesAndBuildingsAreNumberedInLayoutOrderAndPlacedWithTheirPoints) {
    HeldBattlefield field;
    BuildLayout layout;
    // Leaves out "put_farmer_y" on purpose while giving the other three keys, so the put point and
    // the rally point can be checked separately at the end of the test.
    CDText keep =
        entry(2, 60.0f, 400.0f, "build/test/keep.cfg",
              {{"life", "0.5"}, {"put_farmer_x", "70"}, {"put_farmer_target_x", "90"}, {"put_farmer_target_y", "350"}});
    ASSERT_TRUE(load(
        {site(0, 100.0f, 100.0f), site(1, 200.0f, 100.0f), building("build/test/barracks.cfg", 300, 100, false),
         building("build/test/barracks.cfg", 400, 300, true), building("build/test/mine.cfg", 500, 300, true), keep},
        &layout));

    // Site, site, producing building: 1, 2, 3; the barracks on its own site takes 4 and then its site's
    // 5; the mine produces nothing, so only its site is numbered (6).
    const std::vector<BuildBase*> placedSites = sites();
    ASSERT_EQ(placedSites.size(), 4u);
    const struct {
        int number;
        int type;
        float x;
        bool visible;
    } expectedSites[] = {{1, 0, 100.0f, true}, {2, 1, 200.0f, true}, {5, 3, 400.0f, false}, {6, 3, 500.0f, false}};
    // The bare sites and the ones under buildings go through the same checks. A site that carries
    // a building keeps type 3 from its entry and has its picture hidden, but it is still in the
    // field index.
    for (size_t i = 0; i < placedSites.size(); ++i) {
        SCOPED_TRACE("site " + std::to_string(i));
        BuildBase* placed = placedSites[i];
        EXPECT_EQ(placed->getSiteNumber(), expectedSites[i].number);
        EXPECT_EQ(placed->getLayoutType(), expectedSites[i].type);
        EXPECT_FLOAT_EQ(placed->getPositionX(), expectedSites[i].x);
        EXPECT_FLOAT_EQ(placed->getPutPointX(), expectedSites[i].x);
        // putKeys sets the rally point 60 to the right of the entry, so the site at 400 expects
        // 460.
        EXPECT_FLOAT_EQ(placed->getRallyPoint().x, expectedSites[i].x + 60.0f);
        EXPECT_EQ(placed->getMenuFile(), kMenuFile);
        EXPECT_EQ(placed->getDisplay()->isVisible(), expectedSites[i].visible);
        EXPECT_TRUE(field->getFieldIndex().contains(placed));
    }
    // From y = 100, putKeys gives 100 - 20 = 80 for the put point and 100 - 30 = 70 for the rally
    // point.
    EXPECT_FLOAT_EQ(placedSites[0]->getPutPointY(), 80.0f);
    EXPECT_FLOAT_EQ(placedSites[0]->getRallyPoint().y, 70.0f);
    // The counter stands one past the last number given out, which was 6 for the mine's site. The
    // stronghold that follows takes none.
    EXPECT_EQ(layout.getNextSiteNumber(), 7);
    ASSERT_NE(ArcMenu::lookupMenuId(kMenuFile), -1) << "the sites' menu is built once, at load";
    // Four sites name the same menu file, yet one cached menu serves them all.
    EXPECT_EQ(ArcMenu::cachedMenuCount(), 1u);
    EXPECT_FLOAT_EQ(ArcMenu::getMenu(kMenuFile)->getRadius(), 50.0f);

    const std::vector<Build*> placedBuilds = builds();
    ASSERT_EQ(placedBuilds.size(), 4u);
    Build* freeBarracks = placedBuilds[0];
    Build* sitedBarracks = placedBuilds[1];
    Build* mine = placedBuilds[2];
    // The produce level holds the number from the layout, so it is 3 for the third numbered thing.
    // Without a site of its own the building reports site id -1.
    EXPECT_EQ(freeBarracks->getProduceLevel(), 3);
    EXPECT_EQ(freeBarracks->getSiteId(), -1);
    EXPECT_EQ(sitedBarracks->getProduceLevel(), 5);
    // The link from building to site is the site's object id, not its site number: the number here
    // is 5, and the id is whatever the site was given.
    EXPECT_EQ(sitedBarracks->getSiteId(), placedSites[2]->getId());
    EXPECT_EQ(mine->getProduceLevel(), -1);
    EXPECT_EQ(mine->getSiteId(), placedSites[3]->getId());
    for (Build* placed : {freeBarracks, sitedBarracks, mine}) {
        EXPECT_EQ(placed->getValue(), 0);
        EXPECT_EQ(placed->getLife(), placed->getLifeMax());
        EXPECT_TRUE(field->getFieldIndex().contains(placed));
    }
    // The building stands on its site and takes the same points: 300 - 20 = 280 for the put
    // point's y and 400 + 60 = 460 for the rally point's x.
    EXPECT_FLOAT_EQ(sitedBarracks->getPositionX(), 400.0f);
    EXPECT_FLOAT_EQ(sitedBarracks->getPutPointY(), 280.0f);
    EXPECT_FLOAT_EQ(sitedBarracks->getRallyPoint().x, 460.0f);
    EXPECT_EQ(freeBarracks->getPopulation(), freeBarracks->getDefaultPopulation());

    // The stronghold at half of 301 (truncated), damaged look refreshed; its spawn point needs both keys.
    auto* stronghold = dynamic_cast<Stronghold*>(placedBuilds[3]);
    ASSERT_NE(stronghold, nullptr);
    EXPECT_EQ(stronghold->getLife(), 150);
    EXPECT_EQ(stronghold->getDamageState(), 0) << "half its life is above the first broken look";
    EXPECT_FLOAT_EQ(stronghold->getPositionY(), 400.0f);
    // The entry does give 70 for x, but one key without the other leaves the whole point at its
    // default of 0.
    EXPECT_FLOAT_EQ(stronghold->getPutPointX(), 0.0f) << "put_farmer_y is missing";
    EXPECT_FLOAT_EQ(stronghold->getRallyPoint().y, 350.0f);
}

TEST_F(BuildLayoutTest, UnitsDecorationsTowersAndSummonPointsTakeTheirKeys) {
    HeldBattlefield field;
    ASSERT_TRUE(
        load({entry(4, 100.0f, 100.0f, buildtest::kUnitFile, {{"camp", "1"}, {"life", "0.555"}}),
              entry(4, 150.0f, 100.0f, buildtest::kUnitFile, {{"camp", "0"}, {"life", "0"}}),
              entry(4, 200.0f, 100.0f, buildtest::kUnitFile, {{"camp", "2"}}),
              entry(4, 250.0f, 100.0f, "farmer/none.tmd", {{"camp", "1"}}),
              entry(5, 300.0f, 120.0f, "deco/stone.gk", {{"z_order", "0"}}),
              entry(5, 320.0f, 130.0f, "deco/stone.gk", {{"z_order", "3"}}),
              entry(7, 400.9f, 200.2f, buildtest::kUnitFile, {{"radius", "100"}, {"delay", "5"}, {"random", "1"}})}));

    // Max life 100: 0.555 gives 55; 0 gives a unit that dies at once; no "life" is full life. A unit
    // file that does not load places nothing and does not stop the layout.
    const std::vector<Farmer*> units = onField<Farmer>(field.get());
    // Four unit entries but three units, because the one naming farmer/none.tmd is skipped. The
    // entries after it still load, as the stones and the summon point below show.
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0]->getCamp(), kCampEnemy);
    // 0.555 of 100 is 55.5, and the fraction is cut off, not rounded.
    EXPECT_EQ(units[0]->getLife(), 55);
    EXPECT_FLOAT_EQ(units[0]->getPositionX(), 100.0f);
    EXPECT_TRUE(units[1]->isDead());
    EXPECT_EQ(units[1]->getLife(), 0);
    EXPECT_EQ(units[2]->getCamp(), kCampNeutral);
    EXPECT_EQ(units[2]->getLife(), 100);

    // The decorations: on top (z 8000) for z_order 0, else sorted by their depth.
    ge::GENode* objects = field->getLayer(Battlefield::kLayerObjects);
    std::vector<GK::Object*> stones;
    // The object layer also holds the units, so children are filtered first by class and then by
    // the name given in deco/stone.gk.
    for (unsigned int i = 0; i < objects->getChildrenCount(); ++i) {
        auto* child = dynamic_cast<GK::Object*>(static_cast<ge::GENode*>(objects->getChildren()->objectAtIndex(i)));
        if (child != nullptr && child->getName() == "stone") {
            stones.push_back(child);
        }
    }
    ASSERT_EQ(stones.size(), 2u);
    EXPECT_EQ(stones[0]->getZOrder(), Battlefield::kOnTopZ);
    EXPECT_FLOAT_EQ(stones[0]->getPositionX(), 300.0f);
    // The second stone stands at y = 130, so its depth is the base less 130: the higher up the
    // field an object stands, the further back it is drawn. Its z_order of 3 does not show up in
    // the result.
    EXPECT_EQ(stones[1]->getZOrder(), Battlefield::kDepthBase - 130);

    const std::vector<SummonNeutralPoint>& points = field->getSummonPoints();
    ASSERT_EQ(points.size(), 1u);
    // 400.9 and 200.2 are stored as whole numbers with the fraction dropped, giving 400 and 200.
    EXPECT_EQ(points[0].getX(), 400);
    EXPECT_EQ(points[0].getY(), 200);
    EXPECT_EQ(points[0].getRadius(), 100);
    EXPECT_FLOAT_EQ(points[0].getPeriod(), 5.0f);
    // The key "random" is a fraction of 1 and the point keeps a percentage, so 1 becomes 100.
    EXPECT_EQ(points[0].getChance(), 100);
    EXPECT_EQ(points[0].getUnitFile(), buildtest::kUnitFile);
}

TEST_F(BuildLayoutTest, AFailingEntryStopsTheLayoutWithItsMessageAndKeepsWhatCameBefore) {
    // These four start from entries that would load and then lose or change one key, so the
    // expected message can only come from that key.
    CDText noBaseMenu = building("build/test/barracks.cfg", 300, 100, true);
    noBaseMenu.remove("base_menu");
    CDText missingBasePicture = building("build/test/barracks.cfg", 300, 100, true);
    missingBasePicture.set("build_base", "build/test/gone.gk");
    CDText noFile = site(0, 100.0f, 100.0f);
    noFile.remove("file");
    CDText noTarget = site(0, 100.0f, 100.0f);
    noTarget.remove("put_farmer_target_y");
    // Each case pairs one broken entry with a piece of the error it must log. The last two cover
    // positions that parse but cannot be used: NAN, and -3e9, which is below the lowest 32-bit
    // integer.
    const struct Case {
        const char* name;
        CDText failing;
        const char* message;
    } cases[] = {
        {"no file", noFile, "Cannot Find The Value:[file]"},
        {"site without its rally point", noTarget, "Cannot Find The Value:[put_farmer_target_y]"},
        {"type 8", entry(8, 1.0f, 1.0f, "odd/thing.gk"), "load build unknow type odd/thing.gk"},
        {"site picture missing", entry(1, 1.0f, 1.0f, "build/test/gone.gk", putKeys(1.0f, 1.0f)),
         "load build base failed! build/test/gone.gk"},
        {"build_base without base_menu", noBaseMenu, "Cannot Find The Value:[base_menu]"},
        {"build_base picture missing", missingBasePicture, "load build base failed! build/test/gone.gk"},
        {"tower that does not load", entry(6, 1.0f, 1.0f, "tower/gone.trap"), "trap load failed! tower/gone.trap"},
        {"summon radius 0", entry(7, 1.0f, 1.0f, "farmer/boar.tmd", {{"radius", "0"}, {"delay", "5"}, {"random", "1"}}),
         "radius 0 is below 1"},
        {"summon without delay", entry(7, 1.0f, 1.0f, "farmer/boar.tmd", {{"radius", "10"}, {"random", "1"}}),
         "Cannot Find The Value:[delay]"},
        {"unit of camp 3", entry(4, 1.0f, 1.0f, buildtest::kUnitFile, {{"camp", "3"}}), "the camp 3"},
        {"decoration that cannot be made", entry(5, 1.0f, 1.0f, "deco/gone.gk", {{"z_order", "1"}}),
         "the decoration deco/gone.gk cannot be made"},
        {"position not a number", entry(0, NAN, 1.0f, kSiteFile, putKeys(1.0f, 1.0f)), "lies off any field"},
        {"position far off", entry(0, 1.0f, -3e9f, kSiteFile, putKeys(1.0f, 1.0f)), "lies off any field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new field and a new log capture for every case, since the checks below count exactly
        // one site and one message and must not see those of the case before.
        HeldBattlefield field;
        gktest::LogCapture log;
        // The broken entry sits between two good sites, so the number of sites afterwards tells
        // whether the layout stopped there: 0 would mean a rollback, 2 would mean it carried on.
        EXPECT_FALSE(load({site(0, 10.0f, 10.0f), c.failing, site(0, 50.0f, 50.0f)}));
        EXPECT_EQ(log.countContaining("ERR", c.message), 1u) << log.all();
        EXPECT_EQ(sites().size(), 1u) << "the site before the failing entry stays, the one after is not made";
        EXPECT_TRUE(builds().empty()) << "a building whose entry failed is not added";
        EXPECT_TRUE(field->getSummonPoints().empty());
    }

    gktest::LogCapture log;
    HeldBattlefield field;
    // A layout file that does not exist fails in init itself, before any entry is reached, and
    // logs its own message with the path.
    EXPECT_FALSE(BuildLayout().init("gate/campaign/none.layout"));
    EXPECT_EQ(log.countContaining("ERR", "init build layout failed! gate/campaign/none.layout"), 1u) << log.all();
}

TEST_F(BuildLayoutTest, ALevelLoadStartsWithOnlyItsOwnSummonPoints) {
    // The helper hands each part of the level to this callback as a path and its bytes, which
    // places them under the test's resource root. The layout written below then holds a single
    // summon point.
    leveltest::writeLevelParts([this](const std::string& path, const std::string& bytes) { root.write(path, bytes); },
                               "t");
    root.write("cfg/game.data", gametest::defaultGameData().str());
    ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
    root.write("gate/campaign/t.layout", CDText{"Layout",
                                                {},
                                                {entry(7, 300.0f, 200.0f, buildtest::kUnitFile,
                                                       {{"radius", "40"}, {"delay", "2"}, {"random", "1"}})}}
                                             .str());
    const std::string level = root.write("gate/campaign/t.level", leveltest::levelFile("t").str());
    HeldBattlefield field;
    // A point added by hand stands for one left over from earlier play. If loading did not clear
    // the list first, the count after the load would be 2.
    field->addSummonPoint(SummonNeutralPoint());
    ASSERT_TRUE(field->loadLevel(level));
    EXPECT_EQ(field->getSummonPoints().size(), 1u) << "the point placed before the load is gone";
    // Loading the same level again on the same field checks that clearing also happens between two
    // loads, not just on a field's first one.
    ASSERT_TRUE(field->loadLevel(level));
    EXPECT_EQ(field->getSummonPoints().size(), 1u) << "a second load does not add to the first";
}

// The fraction may come from a hand-written layout, so the result has to stay within 0 and the
// maximum whatever is given: -2 ends at 0, 3 ends at 100 and NAN counts as 0.
TEST(BuildLayoutLife, AFractionOfTheMaximumIsTruncatedAndKeptInRange) {
    const struct {
        int lifeMax;
        float fraction;
        // 0.999 of 100 is 99.9 and gives 99, so a unit just short of full life does not become
        // whole. 1e30 has to be limited before it is turned into an int, because converting a
        // float that large is undefined in C++. A maximum of 0 gives 0.
        int life;
    } cases[] = {{100, 0.5f, 50}, {301, 0.5f, 150}, {100, 0.999f, 99}, {100, 1.0f, 100}, {100, 0.0f, 0},
                 {100, -2.0f, 0}, {100, 3.0f, 100}, {100, 1e30f, 100}, {100, NAN, 0},    {0, 0.5f, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(BuildLayout::lifeFromFraction(c.lifeMax, c.fraction), c.life)
            << "max " << c.lifeMax << ", fraction " << c.fraction;
    }
}

} // namespace
