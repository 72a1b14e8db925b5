// The battle layer under the player's finger: towers dragged out of the cabinet, rally points dragged
// out of a barracks, taps that open build menus, cancel a crystal conversion or send the hero, the
// prices on an open menu following the gold, a level switch and a quake, all on a small real battle.
#include "scene/GameScene.h"

#include "BattleLayerTestData.h"
#include "LogCapture.h"
#include "UIWidget.h"
#include "app/SystemEventIds.h"
#include "battle/FieldIndex.h"
#include "battle/LevelLoader.h"
#include "battle/Purse.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "text/GELabelAtlas.h"
#include "text/GEMenuItem.h"
#include "units/Hero.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using layertest::kBarracksPoint;
using layertest::kBlockedPoint;
using layertest::kButtonPoint;
using layertest::kSitePoint;

// Adds a reading of the hero's guard point to the battle fixture. The tests compare that point
// right after a tap, which tells whether the tap sent the hero without waiting for him to walk.
class GameLayerTest : public layertest::BattleLayerFixture {
protected:
    ge::GEPoint heroGuardPoint() const {
        ge::GEPoint point;
        // The position comes back through the two pointers. The field must have a hero, as it is
        // used without a check.
        field->getHero()->getGuardPoint(&point.x, &point.y);
        return point;
    }
};

TEST_F(GameLayerTest, TowersArePlacedOnlyByAValidDropAndPaidInRedStone) {
    // A tower standing where a drop may overlap it.
    const ge::GEPoint standing(500.0f, 300.0f);
    auto* existing = new Trap();
    ASSERT_TRUE(existing->loadFile(layertest::kTowerFile));
    existing->setPosition(standing.x, standing.y);
    // Added before the loop counts the towers, so it is part of every `towersBefore`. The search
    // for the placed tower further down leaves it out by its pointer.
    field->addObject(existing);

    // The valid drop must stay last: it starts the button's cooldown, and while that runs a touch
    // on the button picks up no tower. The third drop is 31 points from the start, just inside the
    // limit of 32.
    const struct Case {
        const char* label;
        ge::GEPoint drop;
        bool cancel;
        bool placed;
    } cases[] = {
        {"a tap without drag", kButtonPoint, false, false},
        {"a drop on a blocked cell", kBlockedPoint, false, false},
        {"a drop within 32 of the start", ge::GEPoint(kButtonPoint.x, kButtonPoint.y + 31.0f), false, false},
        {"a drop overlapping a tower", ge::GEPoint(standing.x + 30.0f, standing.y), false, false},
        {"a cancel mid-drag", ge::GEPoint(400.0f, 300.0f), true, false},
        {"a valid drop", ge::GEPoint(400.0f, 300.0f), false, true},
    };
    for (const Case& c : cases) {
        // Adding the difference sets the red stone to exactly 100, whatever the case before left.
        field->addRedStone(100 - field->getPurse().getRedStone());
        const int towersBefore = towerCount();
        const int counterBefore = Achievement::getCounter(kCounterTowersPlaced);
        touch(Phase::kBegan, kButtonPoint);
        ASSERT_NE(layer->getTrapBeingPlaced(), nullptr) << c.label << ": the tower follows the finger";
        // The dragged tower already belongs to the field from the first touch. A refused or
        // cancelled drop has to take it out again, which the count after the drop checks.
        EXPECT_EQ(towerCount(), towersBefore + 1) << c.label;
        touch(Phase::kMoved, c.drop);
        if (c.cancel) {
            touch(Phase::kCancelled, c.drop);
        } else {
            touch(Phase::kEnded, c.drop);
        }
        EXPECT_EQ(layer->getTrapBeingPlaced(), nullptr) << c.label;
        EXPECT_EQ(towerCount(), towersBefore + (c.placed ? 1 : 0)) << c.label;
        // Picking the tower up is free in the end: the price is missing from the purse only after
        // a valid drop.
        EXPECT_EQ(field->getPurse().getRedStone(), c.placed ? 100 - layertest::kTowerCost : 100) << c.label;
        EXPECT_EQ(towerButton()->isCoolingDown(), c.placed) << c.label;
        EXPECT_EQ(Achievement::getCounter(kCounterTowersPlaced), counterBefore + (c.placed ? 1 : 0)) << c.label;
        ASSERT_NE(layer->getTrapErrorIcon(), nullptr);
        EXPECT_FALSE(layer->getTrapErrorIcon()->isVisible()) << c.label << ": the error icon hides at the end";
    }
    // The placed tower is armed where it was dropped.
    Trap* placed = nullptr;
    // The layer no longer holds the tower once the drag ends, so it is looked up among the field's
    // objects as the trap that is not `existing`.
    for (GameObj* object : field->getFieldIndex().getObjects()) {
        auto* trap = dynamic_cast<Trap*>(object);
        if (trap != nullptr && trap != existing) {
            placed = trap;
        }
    }
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->isActive());
    EXPECT_FLOAT_EQ(placed->getPositionX(), 400.0f);

    // While the button cools down, and with too little red stone, touching it places nothing.
    touch(Phase::kBegan, kButtonPoint);
    EXPECT_EQ(layer->getTrapBeingPlaced(), nullptr) << "cooling down";
    touch(Phase::kEnded, kButtonPoint);
    // Ends the cooldown so that the price is the one reason left for the next refusal.
    towerButton()->endCooldown();
    // Sets the red stone to one less than the tower costs.
    field->addRedStone(layertest::kTowerCost - 1 - field->getPurse().getRedStone());
    touch(Phase::kBegan, kButtonPoint);
    EXPECT_EQ(layer->getTrapBeingPlaced(), nullptr) << "too little red stone";
    touch(Phase::kEnded, kButtonPoint);
}

TEST_F(GameLayerTest, DraggingOutOfTheErrorShowsTheIconWhileThePlacementIsInvalid) {
    field->addRedStone(100);
    touch(Phase::kBegan, kButtonPoint);
    touch(Phase::kMoved, kBlockedPoint);
    EXPECT_TRUE(layer->isPlacementInvalid());
    EXPECT_TRUE(layer->getTrapErrorIcon()->isVisible());
    // The icon stands where the finger is, not at the button the drag began on.
    EXPECT_FLOAT_EQ(layer->getTrapErrorIcon()->getPositionX(), kBlockedPoint.x);
    // The state follows the finger within one drag, so moving on to a free place clears the error
    // without a new touch.
    touch(Phase::kMoved, ge::GEPoint(400.0f, 300.0f));
    EXPECT_FALSE(layer->isPlacementInvalid());
    EXPECT_FALSE(layer->getTrapErrorIcon()->isVisible());
    // Cancels the drag, so the test ends without placing a tower.
    touch(Phase::kCancelled, ge::GEPoint(400.0f, 300.0f));
}

TEST_F(GameLayerTest, TapsOpenMenusSetRallyPointsAndSendTheHero) {
    Build* building = barracks();
    ASSERT_NE(building, nullptr);
    BuildMenuState& menus = BuildMenuState::instance();

    // A drag of 20 points from the barracks is a tap: its menu opens, no rally point.
    drag(kBarracksPoint, ge::GEPoint(kBarracksPoint.x + 20.0f, kBarracksPoint.y));
    EXPECT_TRUE(building->getWaypoints().empty()) << "20 points: no rally point";
    EXPECT_TRUE(menus.isMenuOpen());
    EXPECT_TRUE(barracksMenuObject()->isVisible());
    EXPECT_EQ(BuildMgr::getInstance()->getSelectedBuildId(), building->getId());

    // A tap outside the open menu only closes it: the hero stays.
    const ge::GEPoint heroBefore = heroGuardPoint();
    // While a menu is open, a tap elsewhere is used up by closing it. Later steps rely on this to
    // close a menu before they tap something new.
    tap(ge::GEPoint(200.0f, 300.0f));
    EXPECT_FALSE(menus.isMenuOpen());
    EXPECT_FALSE(barracksMenuObject()->isVisible());
    EXPECT_FLOAT_EQ(heroGuardPoint().x, heroBefore.x) << "the hero stays";

    // 21 points set the rally point and show its marker.
    const ge::GEPoint rally(kBarracksPoint.x + 21.0f, kBarracksPoint.y);
    // One point more than the drag above: 20 points still count as a tap, 21 set a rally point.
    drag(kBarracksPoint, rally);
    ASSERT_FALSE(building->getWaypoints().empty());
    EXPECT_FLOAT_EQ(building->getWaypoints().back().x, rally.x);
    // The marker is looked up by its id, which shows that the object still exists and not just
    // that the layer noted a number.
    EXPECT_NE(GK::Object::getObjectById(layer->getLastRallyMarkerId()), nullptr);
    EXPECT_FALSE(menus.isMenuOpen()) << "a rally drag opens no menu";

    // A cancelled rally drag sets no rally point.
    building->clearWaypoints();
    // The move goes 60 points, far beyond a tap, so the cancel alone keeps the rally point from
    // being set. The waypoints were cleared first, or the one from the drag before would hide the
    // result.
    touch(Phase::kBegan, kBarracksPoint);
    touch(Phase::kMoved, ge::GEPoint(kBarracksPoint.x + 60.0f, kBarracksPoint.y));
    touch(Phase::kCancelled, ge::GEPoint(kBarracksPoint.x + 60.0f, kBarracksPoint.y));
    EXPECT_TRUE(building->getWaypoints().empty());

    // A tap while a conversion is armed cancels it, never moves the hero, and still opens a menu.
    field->onCrystalsConvert(Purse::kConvertMoney);
    ASSERT_TRUE(field->isConvertPending());
    tap(ge::GEPoint(200.0f, 300.0f));
    EXPECT_FALSE(field->isConvertPending());
    EXPECT_FLOAT_EQ(heroGuardPoint().x, heroBefore.x) << "the cancelling tap does not send the hero";
    // The tap above used up the conversion, so it is armed again for the tap on the site.
    field->onCrystalsConvert(Purse::kConvertMoney);
    tap(kSitePoint);
    EXPECT_FALSE(field->isConvertPending());
    EXPECT_TRUE(menus.isMenuOpen()) << "the cancelling tap opens the site's menu";
    EXPECT_TRUE(siteMenuObject()->isVisible());
    EXPECT_EQ(BuildMgr::getInstance()->getSelectedSiteId(), siteId);
    // Closes the site's menu. Left open, it would use up the tap on the barracks below, and that
    // check would say nothing about a busy building.
    tap(ge::GEPoint(200.0f, 300.0f));

    // A busy building opens nothing and does not send the hero.
    ASSERT_TRUE(BuildMgr::getInstance()->upgradePopulation(building));
    ASSERT_FALSE(building->isIdle());
    tap(kBarracksPoint);
    EXPECT_FALSE(menus.isMenuOpen());
    EXPECT_FLOAT_EQ(heroGuardPoint().x, heroBefore.x);

    // The hero walks to a free cell and refuses a cell of byte 1.
    const ge::GEPoint free(150.0f, 320.0f);
    tap(free);
    const float raise = field->getHero()->getCenterOffsetY();
    EXPECT_FLOAT_EQ(heroGuardPoint().x, free.x);
    // The guard point is the tapped cell raised by the hero's centre offset, so a tap at y 320
    // gives 320 + `raise`. The x has no such offset.
    EXPECT_FLOAT_EQ(heroGuardPoint().y, free.y + raise);
    tap(kBlockedPoint);
    EXPECT_FLOAT_EQ(heroGuardPoint().x, free.x) << "byte 1: the hero does not go";
    // The marker has no id to ask for here, so it is recognised by its place: an object in the
    // objects layer whose x is that of the blocked point.
    bool refusedMarker = false;
    const ge::GEArray* objects = field->getLayer(Battlefield::kLayerObjects)->getChildren();
    for (unsigned int i = 0; objects != nullptr && i < objects->count(); ++i) {
        auto* marker = dynamic_cast<GK::Object*>(static_cast<ge::GENode*>(objects->objectAtIndex(i)));
        refusedMarker |= marker != nullptr && std::fabs(marker->getPositionX() - kBlockedPoint.x) < 0.01f;
    }
    EXPECT_TRUE(refusedMarker) << "the can-not-move marker shows where the hero was sent";

    // With battle input off, or while paused, no touch reaches the battle.
    Battlefield::setOperationsAllowed(false);
    // The same tap opened the site's menu earlier, so the switched-off input is what stops it now.
    tap(kSitePoint);
    EXPECT_FALSE(menus.isMenuOpen());
    // The switch is static and would outlast this test, leaving later ones without touch input.
    Battlefield::setOperationsAllowed(true);
}

TEST_F(GameLayerTest, PricesTurnRedAndDisableUntilTheGoldReachesThem) {
    // Sets the gold to exactly the warrior's price. A price counts as reached when the gold equals
    // it, while the dearer arrow tower stays out of reach.
    field->addMoney(layertest::kBuildWarriorCost - field->getPurse().getMoney());
    tap(kSitePoint);
    ArcMenu* menu = siteMenuObject();
    ASSERT_TRUE(menu->isVisible());
    GK::UIWidget* warrior = menu->findButton("build_warrior");
    GK::UIWidget* arrow = menu->findButton("build_arrow");
    ASSERT_NE(warrior, nullptr);
    ASSERT_NE(arrow, nullptr);
    auto* warriorLabel = dynamic_cast<ge::GELabelAtlas*>(warrior->getMenuItem()->getChildByTag(100));
    auto* arrowLabel = dynamic_cast<ge::GELabelAtlas*>(arrow->getMenuItem()->getChildByTag(100));
    ASSERT_NE(warriorLabel, nullptr);
    ASSERT_NE(arrowLabel, nullptr);
    EXPECT_STREQ(arrowLabel->getString(), "70");
    EXPECT_EQ(warriorLabel->getColor(), (ge::geColor3B{255, 255, 255})) << "exactly enough";
    EXPECT_TRUE(warrior->getMenuItem()->isEnabled());
    EXPECT_EQ(arrowLabel->getColor(), (ge::geColor3B{255, 0, 0}));
    EXPECT_FALSE(arrow->getMenuItem()->isEnabled());

    // Drawn: the arrow button's price label (centred on the item's corner) in red, then white once the
    // gold has grown.
    const ge::GEPoint arrowAt = arrow->getMenuItem()->convertToWorldSpace(ge::GEPoint(4.0f, 3.0f));
    frameAt(1.0);
    EXPECT_TRUE(testsupport::pixelNear(readPixel(int(arrowAt.x), int(arrowAt.y)), {255, 0, 0, 255}, 3))
        << "red while gold is short";
    // Adds just the gold that is missing for the arrow tower, again landing exactly on the price.
    // The menu stays open, so its prices must follow without being opened anew.
    field->addMoney(layertest::kBuildArrowCost - field->getPurse().getMoney());
    frameAt(1.1);
    EXPECT_EQ(arrowLabel->getColor(), (ge::geColor3B{255, 255, 255}));
    EXPECT_TRUE(arrow->getMenuItem()->isEnabled());
    frameAt(1.2);
    EXPECT_TRUE(testsupport::pixelNear(readPixel(int(arrowAt.x), int(arrowAt.y)), {255, 255, 255, 255}, 3))
        << "white once the gold reaches it";
    // Closes the site's menu, so that the tap on the barracks opens the other menu and is not used
    // up by closing this one.
    tap(ge::GEPoint(200.0f, 300.0f));

    // The repair button of a building at full life stays disabled, whatever the gold.
    field->addMoney(1000);
    tap(kBarracksPoint);
    GK::UIWidget* repair = barracksMenuObject()->findButton("repair");
    ASSERT_NE(repair, nullptr);
    EXPECT_FALSE(repair->getMenuItem()->isEnabled());
    // The gold changes again while the menu is open, so a refresh of the prices has a reason to
    // run and must still leave the repair button disabled.
    field->addMoney(10);
    frameAt(1.3);
    EXPECT_FALSE(repair->getMenuItem()->isEnabled()) << "still at full life";
}

TEST_F(GameLayerTest, AQuakeMovesTheFieldAndPutsItBack) {
    auto* quake = new QuakeEffect();
    quake->init(0.5f, 2000.0f);
    GlobalEffect::add(quake);
    bool moved = false;
    // The loop stops at the first frame that shifts the field on either axis, and gives the quake
    // up to 6/30 = 0.2 seconds to do so.
    for (int frame = 1; frame <= 6 && !moved; ++frame) {
        frameAt(frame / 30.0);
        moved = field->getPositionX() != 0.0f || field->getPositionY() != 0.0f;
    }
    EXPECT_TRUE(moved);
    // Runs on to 30/30 = 1 second, by which time the effect must have ended and left the list of
    // effects.
    for (int frame = 7; frame <= 30; ++frame) {
        frameAt(frame / 30.0);
    }
    EXPECT_EQ(GlobalEffect::count(), 0);
    EXPECT_FLOAT_EQ(field->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(field->getPositionY(), 0.0f);
    frameAt(1.1);
    // A pixel close to the corner would show the background if the field were still shifted, so it
    // confirms on the drawn frame what the position says.
    EXPECT_TRUE(testsupport::pixelNear(readPixel(2, 2), {20, 40, 200, 255}, 3)) << "the field is back in place";
}

TEST_F(GameLayerTest, ARequestedLevelThatDoesNotLoadIsLoggedAndTheBattleStaysWithoutAMap) {
    SystemEvent* system = SystemEvent::getInstance();
    // The system event object is a single shared one and may already be registered, so it is
    // registered here only if needed.
    if (!system->isRegistered()) {
        system->registerReceiver("system");
    }
    // The capture starts before the event is sent, so the messages of the failed load fall within
    // it.
    gktest::LogCapture log;
    // The request itself is accepted even though the level does not exist; the failure shows in
    // the log after the following frames.
    ASSERT_TRUE(
        GK::dispatchEvent(-1, gametest::systemEvent(SETID_SELECT_LEVEL, {{"level", "gate/campaign/none.level"}})));
    frameAt(1.0 / 30.0);
    frameAt(2.0 / 30.0);
    EXPECT_EQ(log.countContaining("ERR", "the requested level gate/campaign/none.level does not load"), 1u)
        << log.all();
    EXPECT_EQ(log.countContaining("ERR", "the map screen is not available"), 1u) << log.all();
    // The failed request must not block later ones: the same event with a level that exists is
    // taken and loaded on the next frame.
    ASSERT_TRUE(GK::dispatchEvent(-1, gametest::systemEvent(SETID_SELECT_LEVEL, {{"level", "gate/campaign/t.level"}})));
    frameAt(3.0 / 30.0);
    EXPECT_EQ(field->getLevelLoader().getKeys().name, "t") << "a level that loads replaces the running one";
}

} // namespace
