// The build menus of level 1-1 under the player's finger, in the real game through SDL's event queue:
// a tap on the empty site by the top edge opens its menu clear of the heads-up bars with each price on
// its own button, the help button opens its sub-menu beside it, and a tap on the field closes them.
#include "GameRunFixture.h"

#include "UIWidget.h"
#include "hud/ArcMenu.h"
#include "hud/BuildMenuState.h"
#include "text/GELabelAtlas.h"
#include "text/GEMenuItem.h"

#include <algorithm>

namespace menutouch {

using namespace gamerun;

// The empty site on the north bank, by the top edge of the screen.
const ge::GEPoint kSite(380.0f, 420.0f);
// Open ground south of the river, far from every site and building.
const ge::GEPoint kField(650.0f, 150.0f);
constexpr int kPriceTag = 100;

struct Box {
    float left, bottom, right, top;
    bool inside(const Box& o) const {
        return left >= o.left - 0.5f && right <= o.right + 0.5f && bottom >= o.bottom - 0.5f && top <= o.top + 0.5f;
    }
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.left << ", " << b.bottom << " .. " << b.right << ", " << b.top << "]";
}
Box worldBox(ge::GENode* node) {
    const ge::GESize& size = node->getContentSize();
    const ge::GEPoint a = node->convertToWorldSpace(ge::GEPoint(0, 0));
    const ge::GEPoint b = node->convertToWorldSpace(ge::GEPoint(size.width, size.height));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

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
        EXPECT_TRUE(runUntil([&] { return field->isPaused(); }, 3 * kFramesPerSecond));
        for (int i = 0; i < 6 && field->isPaused(); ++i) {
            tap(400, 240);
        }
        EXPECT_FALSE(field->isPaused());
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
    const Box screen{0, 0, Game::kDesignWidth, Game::kDesignHeight};
    for (int id : menu->getButtonIds()) {
        auto* button = dynamic_cast<GK::UIWidget*>(GK::Object::getObjectById(id));
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(button->getName());
        const Box disc = worldBox(button->getMenuItem());
        EXPECT_TRUE(disc.inside(screen)) << disc;
        for (const GameSettings::ScreenRect& bar : gameSettings().build_menu_keep_out) {
            const bool apart = disc.right <= bar.x + 0.5f || disc.left >= bar.x + bar.width - 0.5f ||
                               disc.top <= bar.y + 0.5f || disc.bottom >= bar.y + bar.height - 0.5f;
            EXPECT_TRUE(apart) << disc << " under the bar at " << bar.x << "," << bar.y;
        }
        auto* price = dynamic_cast<ge::GELabelAtlas*>(button->getMenuItem()->getChildByTag(kPriceTag));
        if (button->getName().rfind("build_", 0) == 0) {
            ASSERT_NE(price, nullptr) << "a building's button shows its price";
            EXPECT_TRUE(worldBox(price).inside(disc)) << worldBox(price) << " on " << disc;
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
    const Box helpDisc = worldBox(help->getMenuItem());
    for (int id : helpMenu->getButtonIds()) {
        auto* button = dynamic_cast<GK::UIWidget*>(GK::Object::getObjectById(id));
        ASSERT_NE(button, nullptr);
        const Box disc = worldBox(button->getMenuItem());
        EXPECT_TRUE(disc.inside(screen)) << button->getName() << " " << disc;
        EXPECT_LT(disc.right, helpDisc.left + 1.0f) << button->getName() << " stands beyond the help button";
    }

    // A tap on a help button only shows; a tap on the field closes every menu and moves nothing else.
    auto* units = dynamic_cast<GK::UIWidget*>(GK::Object::getObjectById(helpMenu->getButtonIds()[0]));
    ASSERT_NE(units, nullptr);
    tap(worldCentre(units->getMenuItem()));
    EXPECT_TRUE(helpMenu->isVisible());
    EXPECT_TRUE(menu->isVisible());
    tap(kField);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(helpMenu->isVisible());
    EXPECT_FALSE(BuildMenuState::instance().isMenuOpen());
}

} // namespace menutouch
