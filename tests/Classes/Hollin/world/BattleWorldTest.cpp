// A level owns its state: a second battle in the same process, and the next level of the same
// battlefield, start with nothing of the first, with no reset call between them; an object id of one
// never resolves in another; outside every battle nothing is kept; a world's parts go in their own world.
#include "world/BattleWorld.h"

#include "BattlefieldTestSupport.h"
#include "DirectorFixture.h"
#include "ImageFixtures.h"
#include "ObjectMaker.h"
#include "UIWidget.h"
#include "GameTestData.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "RecordArrangement.h"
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
#include "battle/FieldIndex.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "hud/ArcMenu.h"
#include "hud/BuildMenuState.h"
#include "hud/GameTips.h"
#include "hud/WidgetSelection.h"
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
        root.write("menu/dot.png", imagefixtures::encodeSolidPng(8, 8, 200, 160, 40));
        root.write("menu/mark.gk", "<begin=UIButton>\nname=mark\nbutton_normal=./dot.png\n"
                                   "button_selected=./dot.png\nbutton_disable=./dot.png\n<end>\n");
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

// What one battle or level may leave behind, each read from the current battle: empty in a battle or
// level that has just begun (the objects and units it holds are those on its field).
struct Leftover {
    const char* what;
    std::function<bool()> empty;
};

constexpr const char* kOtherBattlesId = "an object id of the other battle";

size_t unitsOnField(int camp) {
    size_t count = 0;
    for (GameObj* object : Battlefield::current()->getFieldIndex().getObjects()) {
        Farmer* unit = object->asFarmer();
        count += unit != nullptr && unit->getCamp() == camp ? 1 : 0;
    }
    return count;
}

std::vector<Leftover> leftovers(int strayId) {
    return {
        {kOtherBattlesId, [strayId] { return GameObjManager::getInstance()->find(strayId) == nullptr; }},
        {"objects in the registry",
         [] {
             return GameObjManager::getInstance()->size() ==
                    Battlefield::current()->getFieldIndex().getObjects().size();
         }},
        {"player units counted",
         [] { return Farmer::getCampCount(kCampPlayer) == static_cast<int>(unitsOnField(kCampPlayer)); }},
        {"enemy units counted",
         [] { return Farmer::getCampCount(kCampEnemy) == static_cast<int>(unitsOnField(kCampEnemy)); }},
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
        {"a marked menu button", [] { return getSelectedWidget() == nullptr; }},
        {"tips held back", [] { return GameTips::request(GameTips::kBuildAttacked); }},
    };
}

// Made in a battle and never put on its field, they outlive the level they were made in.
struct Strays {
    ~Strays() { ge::releaseSlot(button); }
    Strays() = default;
    Strays(Strays&& other) = delete;
    // A menu button that is no level's: the test holds it.
    GK::UIWidget* button = nullptr;
    std::unique_ptr<Farmer> unit;
    std::unique_ptr<Farmer> playerUnit;
    std::unique_ptr<Build> building;
    std::unique_ptr<BuildBase> site;
};

// Leaves something of every kind in the current battle, and checks that each is there.
void fill(Battlefield* field, Strays& strays) {
    strays.unit = std::make_unique<Farmer>(kCampEnemy);
    strays.playerUnit = std::make_unique<Farmer>(kCampPlayer);
    strays.building = std::make_unique<Build>();
    strays.site = std::make_unique<BuildBase>();
    field->addObject(new Farmer(kCampPlayer));
    BuildMgr::getInstance()->addBuild(strays.building.get());
    BuildMgr::getInstance()->addSite(strays.site.get());
    BuildMgr::getInstance()->setSelectedSiteId(strays.site->getId());
    BuildMgr::getInstance()->setSelectedBuildId(strays.building->getId());
    BattleHud::moneyCounter().setTarget(250);
    BattleHud::redStoneCounter().setValue(7);
    BattleHud::crystalsCounter().setValue(30);
    BattleHud::arenaScoreCounter().setTarget(70);
    ASSERT_NE(ArcMenu::getMenu("menu/site.gk"), nullptr);
    // A tip on show (shown before the menu opens: tips wait while a build menu is open).
    GameTips* tips = GameTips::create();
    ASSERT_NE(tips, nullptr);
    GameTips::request(GameTips::kBuildAttacked);
    tips->update(0.0f);
    BuildMenuState::instance().setMenuOpen(true);
    BuildMenuState::instance().pricedButtons().push_back({12, 100, false});
    field->setPaused(true, true, false);
    PlotDialogText::start(field, "Hold the ford", 2.0f, "", 200, 60, {255, 255, 255});
    ASSERT_TRUE(Teach::getInstance()->beginTeach(-1, {{"teach_type", "8"}}));
    GlobalEffect::add(new QuakeEffect());
    Battlefield::setOperationsAllowed(false);
    // A button marked by a first tap; tips held back: a tip whose description does not load refuses
    // its kind for the rest of the level.
    auto* button = dynamic_cast<GK::UIWidget*>(GK::createObjectFromFile("menu/mark.gk", 1));
    ASSERT_NE(button, nullptr);
    ge::retainInto(strays.button, button);
    EXPECT_FALSE(selectWidget(strays.button));
    for (const Leftover& leftover : leftovers(-1)) {
        if (std::string(leftover.what) != kOtherBattlesId) {
            EXPECT_FALSE(leftover.empty()) << "the battle holds " << leftover.what;
        }
    }
    ASSERT_EQ(GameObjManager::getInstance()->find(strays.unit->getId()), strays.unit.get());
}

// The pause panel's delayed call and the field's timers hold the battlefield: stopped, the battle ends
// with the frame.
void stopHolding(Battlefield* field) {
    ge::GEArray* children = field->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        static_cast<ge::GENode*>(children->objectAtIndex(i))->stopAllActions();
    }
    field->unscheduleAllSelectors();
}

TEST_F(BattleWorldTest, ASecondBattleStartsWithNothingOfTheFirst) {
    Strays strays;
    int onFieldId = -1;
    {
        HeldBattlefield first;
        ASSERT_NO_FATAL_FAILURE(fill(first.get(), strays));
        onFieldId = first->getFieldIndex().getObjects().front()->getId();
        stopHolding(first.get());
    }
    ge::GEPoolManager::sharedPoolManager()->pop(); // the frame ends: the pool lets the delayed call go
    ASSERT_EQ(BattleWorld::ofId(onFieldId), nullptr) << "the first battle has gone";

    HeldBattlefield second;
    for (const Leftover& leftover : leftovers(strays.unit->getId())) {
        EXPECT_TRUE(leftover.empty()) << "the second battle starts with " << leftover.what << " of the first";
    }
    auto* unit = new Farmer(kCampEnemy);
    second->addObject(unit);
    EXPECT_EQ(GameObjManager::getInstance()->find(unit->getId()), unit);
    strays.unit.reset();
    strays.playerUnit.reset();
    strays.building.reset();
    strays.site.reset();
    EXPECT_EQ(Farmer::getCampCount(kCampEnemy), 1) << "a unit of the first battle counts off in no other";
    EXPECT_EQ(GameObjManager::getInstance()->find(unit->getId()), unit);
}

TEST_F(BattleWorldTest, ALevelLoadStartsANewWorldWithNothingOfTheLevelBefore) {
    const auto write = [this](const std::string& path, const std::string& bytes) { root.write(path, bytes); };
    leveltest::writeLevelParts(write, "t");
    write("gate/campaign/t.level", leveltest::levelFile("t").str());
    root.write("cfg/game.data", gametest::defaultGameData().str());
    ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
    testsupport::arrange()->selectedHero = 0;

    HeldBattlefield field;
    ASSERT_TRUE(field->loadLevel("gate/campaign/t.level"));
    BattleWorld* const first = &field->getWorld();
    const int firstGeneration = first->getGeneration();
    const int firstHeroId = field->getHeroId();
    ASSERT_NE(field->getHero(), nullptr);
    Strays strays;
    ASSERT_NO_FATAL_FAILURE(fill(field.get(), strays));

    // The restart's load, with nothing asked to forget anything.
    ASSERT_TRUE(field->loadLevel("gate/campaign/t.level"));
    EXPECT_NE(field->getWorld().getGeneration(), firstGeneration) << "a world of its own";
    EXPECT_EQ(&BattleWorld::current(), &field->getWorld());
    EXPECT_EQ(BattleWorld::ofId(firstHeroId), nullptr) << "the last level's world has gone";
    EXPECT_EQ(GameObjManager::getInstance()->find(firstHeroId), nullptr);
    ASSERT_NE(field->getHero(), nullptr) << "the level's own hero";
    EXPECT_NE(field->getHeroId(), firstHeroId);
    for (const Leftover& leftover : leftovers(strays.unit->getId())) {
        EXPECT_TRUE(leftover.empty()) << "the level starts with " << leftover.what << " of the last";
    }
    EXPECT_EQ(field->getNeutralCount(), 0);
    EXPECT_FLOAT_EQ(field->getBattleTime(), 0.0f);
    strays.unit.reset();
    strays.playerUnit.reset();
    strays.building.reset();
    strays.site.reset();
    EXPECT_EQ(Farmer::getCampCount(kCampEnemy), 0) << "a unit of the last level counts off in no other";
    EXPECT_EQ(Farmer::getCampCount(kCampPlayer), 1) << "the hero";
    stopHolding(field.get());
}

// A part that notes, as it goes, the world that is current then.
struct WitnessPart {
    static std::vector<BattleWorld*>& seen() {
        static std::vector<BattleWorld*> worlds;
        return worlds;
    }
    ~WitnessPart() { seen().push_back(&BattleWorld::current()); }
    int value = 0;
};

TEST_F(BattleWorldTest, AWorldsPartsGoInTheirOwnWorldWhicheverIsCurrent) {
    WitnessPart::seen().clear();
    auto older = std::make_unique<BattleWorld>();
    older->part<WitnessPart>();
    auto newer = std::make_unique<BattleWorld>();
    newer->part<WitnessPart>();
    ASSERT_EQ(&BattleWorld::current(), newer.get());
    // The addresses are listed before the worlds go: only compared, never used.
    const std::vector<BattleWorld*> olderOnly{older.get()};
    const std::vector<BattleWorld*> both{older.get(), newer.get()};
    older.reset();
    EXPECT_EQ(WitnessPart::seen(), olderOnly) << "the older world, not the newer";
    EXPECT_EQ(&BattleWorld::current(), newer.get()) << "the newer world stays current";
    newer.reset();
    EXPECT_EQ(WitnessPart::seen(), both);
    EXPECT_TRUE(BattleWorld::current().isLoose()) << "no battle: the loose world stands in";
}

TEST_F(BattleWorldTest, OutsideEveryBattleNothingIsKept) {
    ASSERT_EQ(Battlefield::current(), nullptr);
    ASSERT_TRUE(BattleWorld::current().isLoose());
    // An object made outside a battle gets no id and enters no registry.
    {
        gktest::LogCapture log;
        Farmer stray(kCampEnemy);
        EXPECT_EQ(stray.getId(), -1);
        EXPECT_EQ(GameObjManager::getInstance()->size(), 0u);
        EXPECT_EQ(Farmer::getCampCount(kCampEnemy), 0);
        EXPECT_EQ(log.countContaining("ERR", "An object made outside a battle gets no id"), 1u) << log.all();
    }
    // What is written between battles is gone once a battle starts: neither that battle nor the time
    // after it sees it.
    BattleWorld::current().part<WitnessPart>().value = 5;
    BuildMenuState::instance().setMenuOpen(true);
    ASSERT_TRUE(Teach::getInstance()->beginTeach(-1, {{"teach_type", "8"}}));
    {
        HeldBattlefield battle;
        EXPECT_EQ(BattleWorld::current().part<WitnessPart>().value, 0);
        EXPECT_FALSE(BuildMenuState::instance().isMenuOpen());
        EXPECT_FALSE(Teach::getInstance()->isTeaching());
    }
    ASSERT_TRUE(BattleWorld::current().isLoose());
    EXPECT_EQ(BattleWorld::current().part<WitnessPart>().value, 0);
    EXPECT_FALSE(BuildMenuState::instance().isMenuOpen());
    EXPECT_FALSE(Teach::getInstance()->isTeaching());
}

} // namespace
