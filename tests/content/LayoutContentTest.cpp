// The first level's layout as built: loading 1-1 places its stronghold, barracks on its own site, free
// sites, watchtower, militiaman, oaks and boar summon point, the sites' build menu and the buildings'
// menus build as radial menus, and the stronghold shows on the screen.
#include "BattleFixture.h"

#include "UIWidget.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "buildings/Trap.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "hud/ArcMenu.h"
#include "units/Farmer.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using LayoutContentTest = contenttest::BattleFixture;

TEST_F(LayoutContentTest, TheFirstLevelStandsAsItsLayoutSaysAndShowsItsStronghold) {
    Battlefield* field = loadFirstLevel();
    ASSERT_NE(field, nullptr);

    // The stronghold, then the barracks: the barracks takes number 1, then its own site's 2; the free
    // sites follow with 3 and 4.
    const std::vector<Build*> builds(BuildMgr::getInstance()->getBuilds().begin(),
                                     BuildMgr::getInstance()->getBuilds().end());
    ASSERT_EQ(builds.size(), 2u);
    auto* stronghold = dynamic_cast<Stronghold*>(builds[0]);
    ASSERT_NE(stronghold, nullptr);
    EXPECT_EQ(stronghold->getBuildType(), "build_stronghold");
    EXPECT_EQ(stronghold->getLife(), stronghold->getLifeMax());
    Build* barracks = builds[1];
    EXPECT_EQ(barracks->getBuildType(), "build_warrior");
    EXPECT_EQ(barracks->getProduceLevel(), 2);
    const std::vector<BuildBase*> sites(BuildMgr::getInstance()->getSites().begin(),
                                        BuildMgr::getInstance()->getSites().end());
    ASSERT_EQ(sites.size(), 3u);
    EXPECT_EQ(barracks->getSiteId(), sites[0]->getId());
    EXPECT_FALSE(sites[0]->isFree()) << "the barracks' site waits hidden under it";
    for (size_t i = 1; i < sites.size(); ++i) {
        EXPECT_TRUE(sites[i]->isFree());
        EXPECT_EQ(sites[i]->getSiteNumber(), int(i) + 2);
        EXPECT_EQ(sites[i]->getMenuFile(), "ui/arcmenu/build_site.gk");
    }

    int towers = 0;
    int militia = 0;
    for (GameObj* object : field->getFieldIndex().getObjects()) {
        if (auto* tower = dynamic_cast<Trap*>(object)) {
            ++towers;
            EXPECT_TRUE(tower->isActive());
        }
        auto* unit = dynamic_cast<Farmer*>(object);
        if (unit != nullptr && unit->getId() != field->getHeroId()) {
            ++militia;
            EXPECT_EQ(unit->getTypeName(), "militia_warrior.tmd");
            EXPECT_EQ(unit->getCamp(), kCampPlayer);
            EXPECT_EQ(unit->getLife(), int(unit->getLifeMax() * 0.8f));
        }
    }
    EXPECT_EQ(towers, 1);
    EXPECT_EQ(militia, 1);
    ASSERT_EQ(field->getSummonPoints().size(), 1u);
    EXPECT_EQ(field->getSummonPoints()[0].getUnitFile(), "farmer/boar.tmd");

    // The sites' menu was built at load; every building's menu builds as a radial menu of buttons.
    ASSERT_NE(ArcMenu::lookupMenuId("ui/arcmenu/build_site.gk"), -1);
    const struct {
        const char* path;
        size_t buttons;
    } menus[] = {{"ui/arcmenu/build_site.gk", 7}, {"ui/arcmenu/barracks.gk", 4},  {"ui/arcmenu/archery.gk", 4},
                 {"ui/arcmenu/stronghold.gk", 1}, {"ui/arcmenu/gold_mine.gk", 2}, {"ui/arcmenu/stone_quarry.gk", 2},
                 {"ui/arcmenu/mage_tower.gk", 4}, {"ui/arcmenu/chapel.gk", 4}};
    for (const auto& menu : menus) {
        ArcMenu* built = ArcMenu::getMenu(menu.path);
        ASSERT_NE(built, nullptr) << menu.path;
        EXPECT_EQ(built->getButtonIds().size(), menu.buttons) << menu.path;
        EXPECT_GT(built->getRadius(), 0.0f) << menu.path;
    }
    // The names the battle layer prices, and the site menu's help sub-menu.
    ArcMenu* siteMenu = ArcMenu::getMenu("ui/arcmenu/build_site.gk");
    for (const char* name :
         {"build_warrior", "build_arrow", "build_magic", "build_priest", "build_gold", "build_red"}) {
        EXPECT_NE(siteMenu->findButton(name), nullptr) << name;
    }
    for (const char* menu :
         {"ui/arcmenu/barracks.gk", "ui/arcmenu/archery.gk", "ui/arcmenu/mage_tower.gk", "ui/arcmenu/chapel.gk"}) {
        for (const char* button : {"upgrade", "upgrade_population"}) {
            EXPECT_NE(ArcMenu::getMenu(menu)->findButton(button), nullptr) << menu << ": " << button;
        }
    }
    ASSERT_EQ(siteMenu->getSubMenuIds().size(), 1u);
    auto* help = dynamic_cast<ArcMenu*>(GK::Object::getObjectById(siteMenu->getSubMenuIds()[0]));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getParentMenuIndex(), 6) << "it opens from the help button";

    // The keep's left tower, at the stronghold's place north of the river; gone when its view is hidden.
    drawFrame();
    EXPECT_TRUE(testsupport::pixelNear(readPixel(75, 400), {150, 140, 125, 255}, 4));
    stronghold->getNode()->setVisible(false);
    drawFrame();
    EXPECT_FALSE(testsupport::pixelNear(readPixel(75, 400), {150, 140, 125, 255}, 8)) << "the ground shows instead";
}

} // namespace
