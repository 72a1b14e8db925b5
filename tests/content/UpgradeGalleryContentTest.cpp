// The upgrades and the gallery played through the built content from a fresh writable folder,
// headless, with taps pushed into SDL's event queue: after the first level is won the map's upgrade
// button opens the upgrade screen, where the warriors' level 2 is bought; the map's gallery button
// leads through the book choice to the enemies' book, whose pictures are touched; in the next battle
// a barracks built by touch can then be raised to level 2 (one level further than a new game allows)
// and its warrior marches out; the save slot, read back from disk, keeps the purchase. Each of the four
// unit buildings (barracks, archery, mage tower, chapel), built by touch, is raised level by level up to
// level 3 as its kind's cap rises, each level sturdier than the one before, its upgrade button hidden
// whenever the building stands at the cap.
#include "GameRunFixture.h"

#include "UIWidget.h"
#include "app/SystemEventIds.h"
#include "battle/FieldIndex.h"
#include "battle/MissionEnd.h"
#include "battle/UIEventSystem.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "hud/ArcMenu.h"
#include "hud/BuildMenuState.h"
#include "hud/LayerMask.h"
#include "scene/GalleryScene.h"
#include "scene/UpgradeScene.h"
#include "RecordArrangement.h"
#include "../Classes/Hollin/support/NoticeTestSupport.h"
#include "app/TextFormat.h"
#include "battle/Purse.h"
#include "buildings/BuildMgr.h"
#include "scene/GameScene.h"

#include <cstdlib>
#include <string>

using testsupport::arrange;

namespace {

using namespace gamerun;

// The empty site on level 1-1's north bank.
const ge::GEPoint kBarracksSite(380.0f, 420.0f);
constexpr const char* kWarriorUnit = "militia_warrior.tmd";

class UpgradeGalleryContentTest : public GameRunFixture {
protected:
    // A new game in slot 1: its first level won, the map on show.
    void winTheFirstLevelAndOpenTheMap() {
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
    ASSERT_TRUE(raiseSystem(SETID_COMPLETE_MISSION));
    runFor(3 * kFramesPerSecond);
    ASSERT_TRUE(raiseSystem(SETID_GOTO_MAP));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 6 * kFramesPerSecond));
    }
    void goTo(const char* button, int state) {
        ASSERT_NO_FATAL_FAILURE(tapNamed(button));
        ASSERT_TRUE(runUntil([&] { return showing(state); }, 4 * kFramesPerSecond))
            << button << " leads to state " << state << ", the game shows " << game->getCurrentState();
    }
    static Build* buildingOn(Battlefield* field, int siteId) {
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            auto* building = dynamic_cast<Build*>(object);
            if (building != nullptr && building->getSiteId() == siteId) {
                return building;
            }
        }
        return nullptr;
    }
    // The building's menu opened by a tap on it; its upgrade button, or null when the menu hides it.
    GK::UIWidget* openUpgradeButton(Build* building) {
        // The level's lesson covers the field with its touch mask after an upgrade; it goes as the
        // lesson's own script takes it away.
        if (!collect<LayerMask>(runningScene()).empty()) {
            EXPECT_TRUE(raiseSystem(SETID_REMOVE_LAYER_MASK));
            frame();
        }
        // A dialog of the level's script that stops the battle is read and closed by two taps first.
        Battlefield* field = Battlefield::current();
        for (int dialog = 0; dialog < 3 && field != nullptr && field->getMissionEnd().isPaused(); ++dialog) {
            tap(400, 240);
            tap(400, 240);
            runUntil([&] { return !field->getMissionEnd().isPaused(); }, 2);
        }
        tap(building->getPositionX(), building->getPositionY());
        if (!BuildMenuState::instance().isMenuOpen()) {
            ADD_FAILURE() << "the menu of " << building->getBuildType() << " did not open";
            return nullptr;
        }
        ArcMenu* menu = ArcMenu::getMenu(building->getMenuFile());
        GK::UIWidget* upgrade = menu != nullptr ? menu->findButton("upgrade") : nullptr;
        return upgrade != nullptr && upgrade->isVisible() ? upgrade : nullptr;
    }
    // The building's upgrade to `level`, which its units' level holds back: the menu shows the button
    // greyed and without a price; a tap on it, read a moment later, tells where that level is bought,
    // and a second tap builds nothing and charges nothing.
    void expectUpgradeHeldBack(Battlefield* field, Build* building, int level) {
        const int buildingLevel = building->getLevel();
        GK::UIWidget* upgrade = openUpgradeButton(building);
        ASSERT_NE(upgrade, nullptr) << "the upgrade to level " << level << " shows, held back";
        auto* look = dynamic_cast<ge::GERGBAProtocol*>(upgrade->getMenuItem());
        ASSERT_NE(look, nullptr);
        EXPECT_LT(look->getColor().r, 200) << "greyed";
        ge::GENode* price = upgrade->getMenuItem()->getChildByTag(GameLayer::kCostLabelTag);
        EXPECT_TRUE(price == nullptr || !price->isVisible()) << "no price for what cannot be bought here";
        const int gold = field->getPurse().getMoney();
        const ge::GEPoint at = worldCentre(upgrade->getMenuItem());
        tap(at);
        runFor(kFramesPerSecond);
        EXPECT_EQ(noticetest::noticeText(runningScene()), formatText(BuildMgr::kUnitLevelFirstText, {level, level}));
        tap(at);
        runFor(kFramesPerSecond);
        Build* standing = buildingOn(field, building->getSiteId());
        ASSERT_NE(standing, nullptr);
        EXPECT_EQ(standing->getLevel(), buildingLevel);
        EXPECT_TRUE(standing->isIdle()) << "no upgrade runs";
        EXPECT_GE(field->getPurse().getMoney(), gold) << "nothing charged";
        noticetest::dropNotice(runningScene());
        tap(20, 20);
    }
    // Level 1-1 started from the map, its opening dialog closed by two taps.
    void enterFirstLevel(Battlefield*& field) {
        NextLevelInfo::instance().levelPath = "gate/campaign/1-1.level";
        game->changeState(Game::kStateBattle);
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 10 * kFramesPerSecond));
        field = Battlefield::current();
        ASSERT_NE(field, nullptr);
        if (runUntil([&] { return field->getMissionEnd().isPaused(); }, 3 * kFramesPerSecond)) {
            tap(400, 240);
            tap(400, 240);
            ASSERT_TRUE(runUntil([&] { return !field->getMissionEnd().isPaused(); }, 2));
        }
    }
    // The gold a menu button's tap pair charges: its click's `key` property; -1 when it has none.
    static int price(GK::UIWidget* button, const char* key) {
        const GK::EventData* click = button->getEvent("click");
        if (click == nullptr || click->properties.count(key) == 0) {
            return -1;
        }
        return std::atoi(click->properties.at(key).c_str());
    }
    // The building of `kind` (the site menu's button, named by its type) raised by touch on the north
    // bank's site, whose id `siteId` gets, and `charged`, when given, the gold the building cost.
    void buildOnTheNorthBank(Battlefield* field, const std::string& kind, int& siteId, int* charged = nullptr) {
        BuildBase* site = field->findBuildBaseAt(kBarracksSite.x, kBarracksSite.y);
        ASSERT_NE(site, nullptr);
        siteId = site->getId();
        field->addMoney(200);
        tap(kBarracksSite);
        ArcMenu* siteMenu = ArcMenu::getMenu("ui/arcmenu/build_site.gk");
        ASSERT_NE(siteMenu, nullptr);
        GK::UIWidget* button = siteMenu->findButton(kind);
        ASSERT_NE(button, nullptr) << kind;
        const ge::GEPoint build = worldCentre(button->getMenuItem());
        tap(build);
        tap(build);
        if (charged != nullptr) {
            *charged = price(button, "build_cost");
        }
        ASSERT_TRUE(runUntil([&] { return buildingOn(field, siteId) != nullptr; }, 12 * kFramesPerSecond)) << kind;
    }
    // Upgrades the building on the site by two taps on its menu's upgrade button, and waits for the
    // building of the next level; `charged`, when given, gets the gold the taps took.
    void upgradeBuilding(Battlefield* field, int siteId, int toLevel, int* charged = nullptr) {
        Build* building = buildingOn(field, siteId);
        ASSERT_NE(building, nullptr);
        const std::string type = building->getBuildType();
        ASSERT_TRUE(runUntil([&] { return buildingOn(field, siteId)->isIdle(); }, 10 * kFramesPerSecond));
        field->addMoney(400);
        GK::UIWidget* upgrade = openUpgradeButton(building);
        ASSERT_NE(upgrade, nullptr) << "the upgrade to level " << toLevel << " is offered";
        const ge::GEPoint at = worldCentre(upgrade->getMenuItem());
        tap(at);
        tap(at);
        if (charged != nullptr) {
            *charged = price(upgrade, "upgrade_cost");
        }
        ASSERT_TRUE(runUntil(
            [&] {
                Build* now = buildingOn(field, siteId);
                return now != nullptr && now->getLevel() == toLevel;
            },
            30 * kFramesPerSecond))
            << type << " reaches level " << toLevel;
    }
};

TEST_F(UpgradeGalleryContentTest, AWarriorLevelBoughtOnTheUpgradeScreenRaisesTheBarracksInBattleAndIsKept) {
    ASSERT_NO_FATAL_FAILURE(winTheFirstLevelAndOpenTheMap());
    PlayerInfo* player = PlayerInfo::getInstance();
    ASSERT_EQ(player->record().warriorLevel, 1);

    // The upgrade screen opens on the warriors' level 2; the buy button pays for it.
    ASSERT_NO_FATAL_FAILURE(goTo("btn_upgrade", Game::kStateUpgrade));
    UpgradeLayer* upgrades = UpgradeLayer::getLive();
    ASSERT_NE(upgrades, nullptr);
    ASSERT_EQ(upgrades->getSelectedName(), "warrior_level_2");
    const UpgradeInfo* price = GameLib::getInstance()->findUpgrade("warrior_level_2");
    ASSERT_NE(price, nullptr);
    const int crystals = player->getCrystals();
    ASSERT_GE(crystals, price->starNeed) << "the first victory pays for it";
    const PlayerRecord beforeBuy = player->record();
    ASSERT_NO_FATAL_FAILURE(tapNamed("button_upgrade"));
    EXPECT_EQ(player->record().warriorLevel, 2);
    EXPECT_EQ(player->getCrystals(), crystals - price->starNeed + achievementRewardsSince(beforeBuy));
    EXPECT_TRUE(findNamed(runningScene(), "button_already_upgrade")->isVisible());
    EXPECT_FALSE(findNamed(runningScene(), "warrior_2_gray")->isVisible());
    EXPECT_EQ(readSlotFile().warriorLevel, 2);

    // Back to the map, then the gallery's enemies' book; a touch on its second picture selects it.
    ASSERT_NO_FATAL_FAILURE(goTo("btn_back", Game::kStateMap));
    ASSERT_NO_FATAL_FAILURE(goTo("btn_gallery", Game::kStateSelectGallery));
    ASSERT_NO_FATAL_FAILURE(goTo("btn_gallery_2", Game::kStateGallery));
    GalleryLayer* gallery = GalleryLayer::getLive();
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(GalleryLayer::getChosenKind(), 2);
    ASSERT_GT(gallery->getItemCount(), GalleryLayer::kEntriesPerPage) << "the enemies fill more than a page";
    ASSERT_NE(gallery->getHolder(1)->getChildByTag(GalleryLayer::kPictureTag), nullptr);
    tap(worldCentre(gallery->getHolder(1)->getChildByTag(GalleryLayer::kPictureTag)));
    EXPECT_EQ(gallery->getSelectedIndex(), 1);
    EXPECT_GT(gallery->getHead()->getChildrenCount(), 0u) << "its big picture";
    ASSERT_NO_FATAL_FAILURE(tapNamed("next_page"));
    EXPECT_EQ(gallery->getPage(), 1);
    ASSERT_NO_FATAL_FAILURE(goTo("btn_back", Game::kStateSelectGallery));
    ASSERT_NO_FATAL_FAILURE(goTo("btn_back", Game::kStateMap));

    // Level 1-1 again, a barracks built on the north bank.
    Battlefield* field = nullptr;
    ASSERT_NO_FATAL_FAILURE(enterFirstLevel(field));
    int siteId = -1;
    ASSERT_NO_FATAL_FAILURE(buildOnTheNorthBank(field, "build_warrior", siteId));

    // Level 1 a new game allows; level 2 only the bought upgrade does; no level 3.
    ASSERT_NO_FATAL_FAILURE(upgradeBuilding(field, siteId, 1));
    ASSERT_NO_FATAL_FAILURE(upgradeBuilding(field, siteId, 2));
    Build* barracks = buildingOn(field, siteId);
    ASSERT_TRUE(runUntil([&] { return buildingOn(field, siteId)->isIdle(); }, 10 * kFramesPerSecond));
    ASSERT_NO_FATAL_FAILURE(expectUpgradeHeldBack(field, barracks, 3));

    // The level-2 barracks' warrior on the field.
    ASSERT_TRUE(
        runUntil([&] { return !buildingOn(field, siteId)->getProducedUnits().empty(); }, 20 * kFramesPerSecond));
    barracks = buildingOn(field, siteId);
    ASSERT_EQ(barracks->getLevel(), 2);
    auto* warrior = dynamic_cast<Farmer*>(GameObjManager::getInstance()->find(barracks->getProducedUnits()[0]));
    ASSERT_NE(warrior, nullptr);
    EXPECT_EQ(warrior->getTypeName(), kWarriorUnit);
    EXPECT_FALSE(warrior->isDead());

    // The slot read again from disk (as a new start of the game does) still holds the purchase.
    ASSERT_TRUE(raiseSystem(SETID_QUIT_BATTLE));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 6 * kFramesPerSecond));
    arrange(player)->warriorLevel = 1; // forgotten in memory, not on disk
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 6 * kFramesPerSecond));
    EXPECT_EQ(player->record().warriorLevel, 2);
    ASSERT_NO_FATAL_FAILURE(goTo("btn_upgrade", Game::kStateUpgrade));
    EXPECT_FALSE(findNamed(runningScene(), "warrior_2_gray")->isVisible());
    EXPECT_TRUE(findNamed(runningScene(), "warrior_3_gray")->isVisible());
}

TEST_F(UpgradeGalleryContentTest, EachUnitBuildingRisesLevelByLevelToThreeWhileItsCapAllowsAndNoFurther) {
    ASSERT_NO_FATAL_FAILURE(winTheFirstLevelAndOpenTheMap());
    PlayerInfo* player = PlayerInfo::getInstance();

    // Each kind's cap is the level the upgrade screen has bought for it; a new game starts at 1.
    const struct {
        const char* kind;
        int32_t PlayerRecord::*cap;
    } kinds[] = {{"build_warrior", &PlayerRecord::warriorLevel},
                 {"build_arrow", &PlayerRecord::arrowLevel},
                 {"build_magic", &PlayerRecord::magicLevel},
                 {"build_priest", &PlayerRecord::priestLevel}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        ASSERT_EQ(player->record().*k.cap, 1) << "a new game's cap";
        Battlefield* field = nullptr;
        ASSERT_NO_FATAL_FAILURE(enterFirstLevel(field));
        int siteId = -1;
        int paid = 0;
        ASSERT_NO_FATAL_FAILURE(buildOnTheNorthBank(field, k.kind, siteId, &paid));
        ASSERT_GT(paid, 0);
        ASSERT_EQ(buildingOn(field, siteId)->getBuildType(), k.kind);
        int lifeMax = buildingOn(field, siteId)->getLifeMax();
        for (int cap = 1; cap <= 3; ++cap) {
            SCOPED_TRACE("cap " + std::to_string(cap));
            ASSERT_TRUE(player->setLevel(k.cap, cap));
            int charged = 0;
            ASSERT_NO_FATAL_FAILURE(upgradeBuilding(field, siteId, cap, &charged));
            ASSERT_GT(charged, 0);
            paid += charged;
            Build* building = buildingOn(field, siteId);
            EXPECT_EQ(building->getBuildType(), k.kind);
            // Each level is worth half as much again, but a sale never gives back more than was paid.
            EXPECT_EQ(building->getPaid(), paid);
            EXPECT_LE(UIEventSystem::sellRefund(*building), paid);
            EXPECT_GT(building->getLifeMax(), lifeMax) << "each level is sturdier";
            lifeMax = building->getLifeMax();
            ASSERT_TRUE(runUntil([&] { return buildingOn(field, siteId)->isIdle(); }, 10 * kFramesPerSecond));
            if (cap < 3) {
                ASSERT_NO_FATAL_FAILURE(expectUpgradeHeldBack(field, buildingOn(field, siteId), cap + 1));
            } else {
                EXPECT_EQ(openUpgradeButton(buildingOn(field, siteId)), nullptr) << "level 3 is the top";
                tap(20, 20);
            }
        }
        // The next kind on a fresh field, the caps of a new game.
        ASSERT_TRUE(player->setLevel(k.cap, 1));
        ASSERT_TRUE(raiseSystem(SETID_QUIT_BATTLE));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 6 * kFramesPerSecond));
        ASSERT_NO_FATAL_FAILURE(playSlot(1));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 6 * kFramesPerSecond));
    }
}

} // namespace
