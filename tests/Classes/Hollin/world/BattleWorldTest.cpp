// A battle owns its state: a second battle in the same process starts with nothing of the first, with
// no reset call between them, and an object id of one battle never resolves in another.
#include "world/BattleWorld.h"

#include "BattlefieldTestSupport.h"
#include "DirectorFixture.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "base/GEArray.h"
#include "base/GEAutoreleasePool.h"
#include "battle/BattleHud.h"
#include "battle/Battlefield.h"
#include "battle/GlobalEffect.h"
#include "battle/MissionEnd.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "hud/ArcMenu.h"
#include "hud/BuildMenuState.h"
#include "script/PlotDialog.h"
#include "script/Teach.h"
#include "units/Farmer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using battletest::HeldBattlefield;

class BattleWorldTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        ArcMenu::registerMaker(); // as the game does at start-up
        root.write("menu/site.gk", "<begin=ArcMenu>\nname=site\n<end>\n");
        root.write("logo/pause.gk", "<begin=Root>\nname=pause\n<end>\n");
    }
    void TearDown() override {
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    battletest::ResourceRoot root;
};

// What one battle may leave behind, each read from the current battle: empty in a battle that has just
// begun.
struct Leftover {
    const char* what;
    std::function<bool()> empty;
};

constexpr const char* kOtherBattlesId = "an object id of the other battle";

std::vector<Leftover> leftovers(int strayId) {
    return {
        {kOtherBattlesId, [strayId] { return GameObjManager::getInstance()->find(strayId) == nullptr; }},
        {"objects in the registry", [] { return GameObjManager::getInstance()->size() == 0; }},
        {"player units counted", [] { return Farmer::getCampCount(kCampPlayer) == 0; }},
        {"enemy units counted", [] { return Farmer::getCampCount(kCampEnemy) == 0; }},
        {"buildings listed", [] { return BuildMgr::getInstance()->getBuilds().empty(); }},
        {"build sites listed", [] { return BuildMgr::getInstance()->getSites().empty(); }},
        {"a chosen site", [] { return BuildMgr::getInstance()->getSelectedSiteId() == -1; }},
        {"a chosen building", [] { return BuildMgr::getInstance()->getSelectedBuildId() == -1; }},
        {"the money counter", [] { return BattleHud::moneyCounter().getTarget() == 0; }},
        {"the red stone counter", [] { return BattleHud::redStoneCounter().getShown() == 0; }},
        {"the crystals counter", [] { return BattleHud::crystalsCounter().getShown() == 0; }},
        {"the arena score counter", [] { return BattleHud::arenaScoreCounter().getTarget() == 0; }},
        {"cached build menus",
         [] { return ArcMenu::cachedMenuCount() == 0 && ArcMenu::lookupMenuId("menu/site.gk") == -1; }},
        {"an open build menu", [] { return !BuildMenuState::instance().isMenuOpen(); }},
        {"priced menu buttons", [] { return BuildMenuState::instance().pricedButtons().empty(); }},
        {"the pause of a panel", [] { return !MissionEnd::isPausedByPanel(); }},
        {"a plot dialog's text", [] { return PlotDialogText::isIdle() && !PlotDialogText::hasLabel(); }},
        {"a tutorial step", [] { return !Teach::getInstance()->isTeaching(); }},
        {"screen effects", [] { return GlobalEffect::count() == 0; }},
        {"a stop of the player's orders", [] { return Battlefield::isOperationsAllowed(); }},
    };
}

TEST_F(BattleWorldTest, ASecondBattleStartsWithNothingOfTheFirst) {
    // Made in the first battle and never put on its field, they outlive that battle.
    std::unique_ptr<Farmer> stray;
    std::unique_ptr<Build> strayBuilding;
    std::unique_ptr<BuildBase> straySite;
    int onFieldId = -1;
    {
        HeldBattlefield first;
        stray = std::make_unique<Farmer>(kCampEnemy);
        strayBuilding = std::make_unique<Build>();
        straySite = std::make_unique<BuildBase>();
        auto* onField = new Farmer(kCampPlayer);
        first->addObject(onField);
        onFieldId = onField->getId();
        BuildMgr::getInstance()->addBuild(strayBuilding.get());
        BuildMgr::getInstance()->addSite(straySite.get());
        BuildMgr::getInstance()->setSelectedSiteId(straySite->getId());
        BuildMgr::getInstance()->setSelectedBuildId(strayBuilding->getId());
        BattleHud::moneyCounter().setTarget(250);
        BattleHud::redStoneCounter().setValue(7);
        BattleHud::crystalsCounter().setValue(30);
        BattleHud::arenaScoreCounter().setTarget(70);
        ASSERT_NE(ArcMenu::getMenu("menu/site.gk"), nullptr);
        BuildMenuState::instance().setMenuOpen(true);
        BuildMenuState::instance().pricedButtons().push_back({12, 100, false});
        first->setPaused(true, true, false);
        PlotDialogText::start(first.get(), "Hold the ford", 2.0f, "", 200, 60, {255, 255, 255});
        ASSERT_TRUE(Teach::getInstance()->beginTeach(-1, {{"teach_type", "8"}}));
        GlobalEffect::add(new QuakeEffect());
        Battlefield::setOperationsAllowed(false);
        for (const Leftover& leftover : leftovers(-1)) {
            if (std::string(leftover.what) != kOtherBattlesId) {
                EXPECT_FALSE(leftover.empty()) << "the first battle holds " << leftover.what;
            }
        }
        ASSERT_EQ(GameObjManager::getInstance()->find(stray->getId()), stray.get());
        // The pause panel's delayed call and the field's timers hold the battlefield: stopped, the battle
        // ends with the frame.
        ge::GEArray* children = first->getChildren();
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            static_cast<ge::GENode*>(children->objectAtIndex(i))->stopAllActions();
        }
        first->unscheduleAllSelectors();
    }
    ge::GEPoolManager::sharedPoolManager()->pop(); // the frame ends: the pool lets the delayed call go
    ASSERT_EQ(BattleWorld::ofId(onFieldId), nullptr) << "the first battle has gone";

    HeldBattlefield second;
    for (const Leftover& leftover : leftovers(stray->getId())) {
        EXPECT_TRUE(leftover.empty()) << "the second battle starts with " << leftover.what << " of the first";
    }
    auto* unit = new Farmer(kCampEnemy);
    second->addObject(unit);
    EXPECT_EQ(GameObjManager::getInstance()->find(unit->getId()), unit);
    stray.reset();
    strayBuilding.reset();
    straySite.reset();
    EXPECT_EQ(Farmer::getCampCount(kCampEnemy), 1) << "a unit of the first battle counts off in no other";
    EXPECT_EQ(GameObjManager::getInstance()->find(unit->getId()), unit);
}

TEST_F(BattleWorldTest, EachLiveBattleResolvesOnlyItsOwnIds) {
    HeldBattlefield older;
    auto* elder = new Farmer(kCampPlayer);
    older->addObject(elder);
    const int elderId = elder->getId();
    HeldBattlefield newer; // the current battle from now on
    auto* younger = new Farmer(kCampPlayer);
    newer->addObject(younger);
    EXPECT_EQ(GameObjManager::getInstance()->find(elderId), nullptr) << "the older battle's unit, in the newer";
    EXPECT_EQ(GameObjManager::getInstance()->find(younger->getId()), younger);
    EXPECT_EQ(older->getWorld().objects().find(elderId), elder) << "the older battle still finds its own";
    EXPECT_EQ(older->getWorld().objects().find(younger->getId()), nullptr);
    EXPECT_EQ(BattleWorld::ofId(elderId), &older->getWorld());
    EXPECT_EQ(BattleWorld::ofId(younger->getId()), &newer->getWorld());
    EXPECT_EQ(BattleWorld::ofId(-1), nullptr);
}

} // namespace
