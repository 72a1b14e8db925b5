// The build menus of level 1-1 under the player's finger, in the real game through SDL's event queue:
// a tap on the empty site by the top edge opens its menu clear of the heads-up bars with each price on
// its own button, the help button opens its sub-menu beside it, and a tap on the field closes them; the
// barracks' Train is grey with a red price while the gold is short, offered once it suffices, and the
// step it starts shows its clock over the barracks.
#include "GameRunFixture.h"

#include "UIWidget.h"
#include "app/GameSettings.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
#include "buildings/Build.h"
#include "buildings/BuildClock.h"
#include "buildings/BuildMgr.h"
#include "data/UnitUpgradeCost.h"
#include "hud/ArcMenu.h"
#include "hud/BuildMenuState.h"
#include "text/GELabelAtlas.h"
#include "text/GEMenuItem.h"

#include <algorithm>
#include <cmath>

namespace menutouch {

using namespace gamerun;

// The empty site on the north bank, by the top edge of the screen.
const ge::GEPoint kSite(380.0f, 420.0f);
// Open ground south of the river, far from every site and building.
const ge::GEPoint kField(650.0f, 150.0f);
constexpr int kPriceTag = 100;

class ArcMenuTouchContentTest : public GameRunFixture {
protected:
    // Level 1-1, its opening dialog read and closed.
    Battlefield* enterFirstLevel() {
        NextLevelInfo::instance().levelPath = "gate/campaign/1-1.level";
        game->changeState(Game::kStateBattle);
        EXPECT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 10 * kFramesPerSecond));
        Battlefield* field = Battlefield::current();
        if (field == nullptr) {
            return nullptr;
        }
        EXPECT_TRUE(runUntil([&] { return field->getMissionEnd().isPaused(); }, 3 * kFramesPerSecond));
        for (int i = 0; i < 6 && field->getMissionEnd().isPaused(); ++i) {
            tap(400, 240);
        }
        EXPECT_FALSE(field->getMissionEnd().isPaused());
        return field;
    }
};

TEST_F(ArcMenuTouchContentTest, TheSiteMenuOpensClearOfTheBarsItsHelpOpensItsSubMenuAndAFieldTapClosesThem) {
    Battlefield* field = enterFirstLevel();
    ASSERT_NE(field, nullptr);
    tap(kSite);
    ASSERT_TRUE(BuildMenuState::instance().isMenuOpen());
    ArcMenu* menu = ArcMenu::getMenu("ui/arcmenu/build_site.gk");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());

    // Every button inside the screen and clear of the parts kept out, each price on its own disc.
    const Rect screen{0, 0, Game::kDesignWidth, Game::kDesignHeight};
    for (int id : menu->getButtonIds()) {
        auto* button = dynamic_cast<GK::UIWidget*>(GK::Object::getObjectById(id));
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(button->getName());
        const Rect disc = worldRect(button->getMenuItem());
        EXPECT_TRUE(screen.contains(disc)) << disc;
        for (const GameSettings::ScreenRect& bar : gameSettings().build_menu_keep_out) {
            const bool apart = disc.right <= bar.x + 0.5f || disc.left >= bar.x + bar.width - 0.5f ||
                               disc.top <= bar.y + 0.5f || disc.bottom >= bar.y + bar.height - 0.5f;
            EXPECT_TRUE(apart) << disc << " under the bar at " << bar.x << "," << bar.y;
        }
        auto* price = dynamic_cast<ge::GELabelAtlas*>(button->getMenuItem()->getChildByTag(kPriceTag));
        if (button->getName().rfind("build_", 0) == 0) {
            ASSERT_NE(price, nullptr) << "a building's button shows its price";
            EXPECT_TRUE(disc.contains(worldRect(price))) << worldRect(price) << " on " << disc;
        }
    }

    // The help button, a tap away, opens its sub-menu by its side; the site menu stays.
    GK::UIWidget* help = menu->findButton("help");
    ASSERT_NE(help, nullptr);
    ASSERT_EQ(menu->getSubMenuIds().size(), 1u);
    auto* helpMenu = dynamic_cast<ArcMenu*>(GK::Object::getObjectById(menu->getSubMenuIds()[0]));
    ASSERT_NE(helpMenu, nullptr);
    EXPECT_FALSE(helpMenu->isVisible());
    tap(worldCentre(help->getMenuItem()));
    ASSERT_TRUE(helpMenu->isVisible()) << "the help button opens its sub-menu";
    EXPECT_TRUE(menu->isVisible());
    const Rect helpDisc = worldRect(help->getMenuItem());
    for (int id : helpMenu->getButtonIds()) {
        auto* button = dynamic_cast<GK::UIWidget*>(GK::Object::getObjectById(id));
        ASSERT_NE(button, nullptr);
        const Rect disc = worldRect(button->getMenuItem());
        EXPECT_TRUE(screen.contains(disc)) << button->getName() << " " << disc;
        EXPECT_LT(disc.right, helpDisc.left + 1.0f) << button->getName() << " stands beyond the help button";
    }

    // A tap on a help button opens its page over the menus, which stay; once the page is closed, a
    // tap on the field closes every menu and moves nothing else.
    auto* units = dynamic_cast<GK::UIWidget*>(GK::Object::getObjectById(helpMenu->getButtonIds()[0]));
    ASSERT_NE(units, nullptr);
    tap(worldCentre(units->getMenuItem()));
    EXPECT_TRUE(helpMenu->isVisible());
    EXPECT_TRUE(menu->isVisible());
    GK::Object* close = findNamed(runningScene(), "ID_CLOSE");
    ASSERT_NE(close, nullptr) << "the Units page shows";
    runFor(kFramesPerSecond);
    tapNamed("ID_CLOSE");
    runFor(kFramesPerSecond / 2);
    EXPECT_EQ(findNamed(runningScene(), "site_help_page"), nullptr);
    tap(kField);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(helpMenu->isVisible());
    EXPECT_FALSE(BuildMenuState::instance().isMenuOpen());
}

TEST_F(ArcMenuTouchContentTest, TrainIsOfferedWhenItCanActSaysWhyWhenNotAndItsClockShowsOverTheBarracks) {
    Battlefield* field = enterFirstLevel();
    ASSERT_NE(field, nullptr);
    Build* barracks = nullptr;
    for (Build* building : BuildMgr::getInstance()->getBuilds()) {
        barracks = building->getBuildType() == "build_warrior" ? building : barracks;
    }
    ASSERT_NE(barracks, nullptr);
    ASSERT_LT(barracks->getPopulation(), barracks->getMaxPopulation());
    const ge::GEPoint at(barracks->getPositionX(), barracks->getPositionY());
    ArcMenu* menu = ArcMenu::getMenu(barracks->getMenuFile());
    ASSERT_NE(menu, nullptr);
    GK::UIWidget* train = menu->findButton("upgrade_population");
    ASSERT_NE(train, nullptr);
    const int price = UnitUpgradeCost::getInstance()->getCost("build_warrior", barracks->getPopulation() + 1);
    ASSERT_GT(price, 0);

    // Short of gold: grey, its price in red on it says why.
    field->addMoney(price - 1 - field->getPurse().getMoney());
    tap(at);
    ASSERT_TRUE(menu->isVisible());
    ASSERT_TRUE(train->isVisible());
    auto* label = dynamic_cast<ge::GELabelAtlas*>(train->getMenuItem()->getChildByTag(kPriceTag));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), std::to_string(price));
    EXPECT_TRUE(worldRect(train->getMenuItem()).contains(worldRect(label))) << "the price on its own button";
    EXPECT_FALSE(train->getMenuItem()->isEnabled());
    EXPECT_EQ(label->getColor().r, 255);
    EXPECT_EQ(label->getColor().g, 0) << "a red price";
    tap(kField);
    ASSERT_FALSE(menu->isVisible());

    // With the gold: offered, and two taps start the step, whose clock shows over the barracks.
    field->addMoney(price + 50 - field->getPurse().getMoney());
    tap(at);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(train->getMenuItem()->isEnabled());
    EXPECT_EQ(label->getColor().g, 255) << "a white price";
    tap(worldCentre(train->getMenuItem()));
    tap(worldCentre(train->getMenuItem()));
    EXPECT_FALSE(menu->isVisible());
    BuildUpgradePopulationClock* clock = barracks->getPopulationClock();
    ASSERT_NE(clock, nullptr) << "the step runs";
    const Rect face = worldRect(clock->getItem());
    EXPECT_TRUE((Rect{0, 0, Game::kDesignWidth, Game::kDesignHeight}).contains(face)) << face;
    EXPECT_LT(std::abs((face.left + face.right) / 2 - at.x), 1.0f) << "over the barracks";
}

} // namespace menutouch
