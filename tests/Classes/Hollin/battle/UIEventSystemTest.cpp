// The battle's "ui" events: the two-tap selection of the build menus' buttons and the commands it
// confirms (build, sell, upgrade, repair, population), on a small real battle whose menus are opened
// by tapping the site or the barracks; the events that take no second tap; ids nobody handles.
#include "battle/UIEventSystem.h"

#include "BattleLayerTestData.h"
#include "LogCapture.h"
#include "ObjectMaker.h"
#include "UIWidget.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "data/UnitUpgradeCost.h"
#include "hud/AttrGroupControl.h"
#include "nodes/GESprite.h"
#include "text/GELabelTTF.h"
#include "text/GEMenuItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

namespace {

using layertest::kBarracksPoint;
using layertest::kSitePoint;

class UIEventSystemTest : public layertest::BattleLayerFixture {
protected:
    // The button's click, as the menu raises it when the button is touched.
    bool press(ArcMenu* menu, const std::string& name) {
        GK::UIWidget* button = menu->findButton(name);
        EXPECT_NE(button, nullptr) << name;
        if (button == nullptr) {
            return false;
        }
        const GK::EventData* click = button->getEvent("click");
        return click != nullptr && GK::dispatchEvent(button->getObjectId(), *click);
    }
    bool raise(int id, int sender = -1, std::map<std::string, std::string> properties = {}) {
        GK::EventData event;
        event.eventId = id;
        event.eventTarget = "ui";
        event.properties = std::move(properties);
        return GK::dispatchEvent(sender, event);
    }
    bool checkMarked(ArcMenu* menu, const std::string& name) {
        GK::UIWidget* button = menu->findButton(name);
        return button != nullptr && getSelectedWidget() == button && button->getMenuItem()->getChildrenCount() > 0 &&
               dynamic_cast<ge::GESprite*>(button->getMenuItem()->getChildren()->objectAtIndex(
                   button->getMenuItem()->getChildrenCount() - 1)) != nullptr;
    }
};

TEST_F(UIEventSystemTest, TheFirstTapMarksAndTheSecondTapOnTheSameButtonBuilds) {
    const struct Case {
        const char* label;
        int gold;
        std::vector<const char*> taps; // null: a touch on the battlefield between two taps
        const char* marked;            // the button left marked, or null
        float buildSeconds;            // 0: nothing built
        int goldLeft;
    } cases[] = {
        {"A marks", 200, {"build_warrior"}, "build_warrior", 0.0f, 200},
        {"A A builds, build_cd 0 lasts 10 s", 200, {"build_warrior", "build_warrior"}, nullptr, 10.0f, 150},
        {"A B B builds B", 200, {"build_warrior", "build_arrow", "build_arrow"}, nullptr, 3.0f, 130},
        {"A, a touch, A marks again", 200, {"build_warrior", nullptr, "build_warrior"}, "build_warrior", 0.0f, 200},
        {"short gold drops the command", 60, {"build_arrow", "build_arrow"}, nullptr, 0.0f, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        field->addMoney(c.gold - field->getPurse().getMoney());
        tap(kSitePoint);
        ArcMenu* menu = siteMenuObject();
        ASSERT_TRUE(menu->isVisible());
        for (const char* name : c.taps) {
            if (name == nullptr) {
                // A finger on the field (a drag, so that nothing is tapped) undoes the confirming wait.
                drag(ge::GEPoint(150.0f, 320.0f), ge::GEPoint(150.0f, 360.0f));
                continue;
            }
            EXPECT_TRUE(press(menu, name));
        }
        BuildBase* base = site();
        ASSERT_NE(base, nullptr);
        if (c.buildSeconds > 0.0f) {
            ASSERT_NE(base->getClock(), nullptr);
            EXPECT_FLOAT_EQ(base->getClock()->getCooldown(), c.buildSeconds);
        } else {
            EXPECT_EQ(base->getClock(), nullptr);
        }
        EXPECT_EQ(field->getPurse().getMoney(), c.goldLeft);
        if (c.marked != nullptr) {
            EXPECT_TRUE(checkMarked(menu, c.marked));
            EXPECT_TRUE(BuildMenuState::instance().isMenuOpen()) << "a mark keeps the menu open";
        } else {
            EXPECT_EQ(getSelectedWidget(), nullptr);
            EXPECT_FALSE(BuildMenuState::instance().isMenuOpen()) << "a confirmed command closes the menus";
            EXPECT_FALSE(menu->isVisible());
        }
        // Back to a free site and no menu for the next case.
        BuildMenuState::instance().closeMenus();
        if (base->getClock() != nullptr) {
            field->removeObject(base, true, true);
            addSite();
        }
    }
}

TEST_F(UIEventSystemTest, TheBuildingCommandsSellRepairAndRaisePopulationOnTheSecondTap) {
    Build* building = barracks();
    ASSERT_NE(building, nullptr);

    // Repair at full life only closes the menu.
    field->addMoney(500 - field->getPurse().getMoney());
    tap(kBarracksPoint);
    EXPECT_TRUE(press(barracksMenuObject(), "repair"));
    EXPECT_TRUE(press(barracksMenuObject(), "repair"));
    EXPECT_TRUE(building->isIdle());
    EXPECT_EQ(field->getPurse().getMoney(), 500);
    EXPECT_FALSE(BuildMenuState::instance().isMenuOpen());

    // The population grows for its price.
    const int populationPrice = UnitUpgradeCost::getInstance()->getCost("build_warrior", building->getPopulation() + 1);
    tap(kBarracksPoint);
    EXPECT_TRUE(press(barracksMenuObject(), "upgrade_population"));
    EXPECT_TRUE(press(barracksMenuObject(), "upgrade_population"));
    EXPECT_FALSE(building->isIdle()) << "the population clock runs";
    EXPECT_EQ(field->getPurse().getMoney(), 500 - populationPrice);

    // Selling at an invested value of 75 returns 37; the building goes, and counts among the buildings
    // the player lost or sold (an achievement's counter, whose words say so).
    building->invest(75);
    BuildMgr::getInstance()->setSelectedBuildId(building->getId());
    const int gold = field->getPurse().getMoney();
    const int lostBefore = Achievement::getCounter(kCounterBuildingsLost);
    EXPECT_TRUE(press(barracksMenuObject(), "sell"));
    EXPECT_TRUE(press(barracksMenuObject(), "sell"));
    EXPECT_EQ(field->getPurse().getMoney(), gold + 37);
    EXPECT_EQ(Achievement::getCounter(kCounterBuildingsLost), lostBefore + 1);
    const std::list<Build*>& builds = BuildMgr::getInstance()->getBuilds();
    EXPECT_EQ(std::find(builds.begin(), builds.end(), building), builds.end()) << "sold: the building goes";
}

// A sale gives back half the building's value, which grows by half at every new level, and never more
// than the gold paid for the building and its upgrades.
TEST_F(UIEventSystemTest, ASaleGivesHalfTheValueAndNeverMoreThanWasPaid) {
    const struct Case {
        const char* name;
        int paid;  // the price and the upgrades' prices
        int value; // what the levels made of it
        int refund;
    } cases[] = {
        {"as built", 80, 80, 40},
        {"one upgrade of 150, raised by half", 230, 345, 172},
        {"two upgrades, the value past twice what was paid", 570, 1392, 570},
        {"placed by the level, nothing paid", 0, 0, 0},
    };
    Build* building = barracks();
    ASSERT_NE(building, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        building->invest(-building->getPaid());
        building->invest(c.paid);
        building->setValue(c.value);
        EXPECT_EQ(UIEventSystem::sellRefund(*building), c.refund);
    }
}

TEST_F(UIEventSystemTest, EventsWithoutASecondTapAndIdsNobodyHandles) {
    const struct Case {
        int id;
        bool handled;
    } cases[] = {{9, false}, {17, false}, {5, true}, {15, true}, {14, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(raise(c.id), c.handled) << "id " << c.id;
    }
    raise(UIEVENT_INPUT_OFF);
    EXPECT_FALSE(Battlefield::isOperationsAllowed());
    tap(kSitePoint);
    EXPECT_FALSE(BuildMenuState::instance().isMenuOpen()) << "battle input off: the layer takes no touch";
    raise(UIEVENT_INPUT_ON);
    EXPECT_TRUE(Battlefield::isOperationsAllowed());

    raise(UIEVENT_PAUSE);
    EXPECT_TRUE(field->getMissionEnd().isPaused());
    raise(UIEVENT_RESUME);
    EXPECT_FALSE(field->getMissionEnd().isPaused());

    // A description shown on the sky layer, or on the object layer by depth.
    root.write("picture/shown.gk", "<begin=Root>\nname=shown\n<end>\n");
    ge::GENode* sky = field->getLayer(Battlefield::kLayerSky);
    const unsigned skyBefore = sky->getChildrenCount();
    EXPECT_TRUE(raise(UIEVENT_SHOW_DESCRIPTION, -1, {{"file", "picture/shown.gk"}, {"zorder", "0"}}));
    EXPECT_EQ(sky->getChildrenCount(), skyBefore + 1);
    EXPECT_FALSE(raise(UIEVENT_SHOW_DESCRIPTION, -1, {{"file", "picture/none.gk"}})) << "nothing to show";
}

TEST_F(UIEventSystemTest, AnAttributeGroupShowsTheGalleryRecordsNthSetStatOnTheNamedObject) {
    // The sender and its target share a namespace: a panel holding a "holder" group.
    root.write("picture/attr.gk", "<begin=Root>\nname=attr_panel\n<begin=Group>\nname=holder\n<end>\n<end>\n");
    GK::Object* panel = GK::createObjectFromFile("picture/attr.gk", 1);
    ASSERT_NE(panel, nullptr);
    field->getLayer(Battlefield::kLayerSky)->addChild(panel);
    GK::Object* holder = panel->findObjectByName("holder", 1);
    ASSERT_NE(holder, nullptr);
    // Gallery 1's stats: life 80, defense 2, attack unset, range 20, speed 1.0, move 80.
    const struct Case {
        const char* target;
        int gallery;
        int index;
        bool handled;
        const char* shown; // the text of the control added, or null
        const char* logged;
    } cases[] = {
        {"holder", 1, 2, true, "20", nullptr}, // the unset attack is not counted
        {"holder", 1, 0, true, "80", nullptr},
        {"holder", 1, 4, true, nullptr, nullptr}, // only the first four can be shown
        {"holder", 1, -1, true, nullptr, nullptr},
        {"missing", 1, 0, false, nullptr, "target object invalid!"},
        {"holder", 99, 0, false, nullptr, "Gallery id invalid!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " gallery " + std::to_string(c.gallery) + " index " +
                     std::to_string(c.index));
        holder->removeAllChildrenWithCleanup(true);
        gktest::LogCapture log;
        EXPECT_EQ(raise(UIEVENT_ATTRIBUTE_GROUP, panel->getObjectId(),
                        {{"attr_target", c.target},
                         {"gallery_id", std::to_string(c.gallery)},
                         {"attr_index", std::to_string(c.index)}}),
                  c.handled);
        if (c.logged != nullptr) {
            EXPECT_NE(log.all().find(c.logged), std::string::npos) << log.all();
        }
        if (c.shown == nullptr) {
            EXPECT_EQ(holder->getChildrenCount(), 0u);
            continue;
        }
        ASSERT_EQ(holder->getChildrenCount(), 1u);
        auto* control = dynamic_cast<AttrGroupControl*>(holder->getChildren()->objectAtIndex(0));
        ASSERT_NE(control, nullptr);
        ge::GELabelTTF* label = nullptr;
        for (unsigned i = 0; i < control->getChildrenCount(); ++i) {
            label = label != nullptr ? label : dynamic_cast<ge::GELabelTTF*>(control->getChildren()->objectAtIndex(i));
        }
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(label->getString(), c.shown);
    }
}

TEST_F(UIEventSystemTest, AButtonMarkedBeforeTheBattleIsLeftIsForgottenByTheNextBattle) {
    field->addMoney(200);
    tap(kSitePoint);
    EXPECT_TRUE(press(siteMenuObject(), "build_warrior"));
    ASSERT_NE(getSelectedWidget(), nullptr);

    // The battle is left: its layer goes with its menus.
    scene->removeChild(layer, true);
    layer = nullptr;
    frameAt(0.5);
    EXPECT_EQ(getSelectedWidget(), nullptr);

    // Another battle: its first tap on the new menu only marks.
    layer = GameLayer::create();
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer);
    field = layer->getBattlefield();
    addSite();
    field->addMoney(200);
    tap(kSitePoint);
    ASSERT_TRUE(siteMenuObject()->isVisible());
    EXPECT_TRUE(press(siteMenuObject(), "build_warrior"));
    EXPECT_EQ(site()->getClock(), nullptr) << "the first tap of the new battle marks";
    EXPECT_TRUE(checkMarked(siteMenuObject(), "build_warrior"));
}

} // namespace
