// Level 1-1 played by building, through SDL's event queue only: after the opening dialog the player
// taps an empty site, marks the barracks in its menu and confirms it with a second tap, then drags the
// arrow tower out of the cabinet onto the bank; the barracks rises on the site and the armed tower is
// paid in red stone. The level is then played to its end, the hero's shield bash answering the ram.
#include "GameRunFixture.h"

#include "UIWidget.h"
#include "battle/FieldIndex.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "buildings/Trap.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "data/PlayerInfo.h"
#include "hud/ArcMenu.h"
#include "hud/BuildMenuState.h"
#include "hud/TrapButton.h"
#include "text/GEMenuItem.h"
#include "RecordArrangement.h"

#include <cmath>

using testsupport::arrange;

namespace {

using namespace gamerun;

// The empty site on the north bank and where the tower is dropped, on open ground north of the river
// and clear of the layout's own arrow tower.
const ge::GEPoint kSite(380.0f, 420.0f);
const ge::GEPoint kTowerDrop(330.0f, 330.0f);
constexpr int kArrowTowerId = 2;
constexpr int kArrowTowerRedStone = 12;
constexpr int kBarracksGold = 120;

class BuildByTouchContentTest : public GameRunFixture {
protected:
    static Build* buildingOn(Battlefield* field, int siteId) {
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            auto* building = dynamic_cast<Build*>(object);
            if (building != nullptr && building->getSiteId() == siteId) {
                return building;
            }
        }
        return nullptr;
    }
    static int armedTowers(Battlefield* field) {
        int count = 0;
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            auto* tower = dynamic_cast<Trap*>(object);
            count += tower != nullptr && tower->isActive() ? 1 : 0;
        }
        return count;
    }
};

TEST_F(BuildByTouchContentTest, ABarracksAndAnArrowTowerPlacedByTouchHoldTheFirstLevel) {
    PlayerInfo* player = PlayerInfo::getInstance();
    const int8_t slots[5] = {kArrowTowerId, 0, 0, 0, 0};
    std::copy(slots, slots + 5, arrange(player)->towerSlots);
    NextLevelInfo::instance().levelPath = "gate/campaign/1-1.level";
    game->changeState(Game::kStateBattle);
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 10 * kFramesPerSecond));
    Battlefield* field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->getLevelLoader().getKeys().name, "1-1");

    // The opening dialog: the first tap shows its whole text, the second closes it.
    ASSERT_TRUE(runUntil([&] { return field->getMissionEnd().isPaused(); }, 3 * kFramesPerSecond));
    tap(400, 240);
    tap(400, 240);
    ASSERT_TRUE(runUntil([&] { return !field->getMissionEnd().isPaused(); }, 2));

    // The site's menu, its barracks button marked by the first tap and confirmed by the second.
    BuildBase* site = field->findBuildBaseAt(kSite.x, kSite.y);
    ASSERT_NE(site, nullptr);
    const int siteId = site->getId();
    const int goldBefore = field->getPurse().getMoney();
    tap(kSite);
    ASSERT_TRUE(BuildMenuState::instance().isMenuOpen());
    ArcMenu* menu = ArcMenu::getMenu("ui/arcmenu/build_site.gk");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    GK::UIWidget* barracksButton = menu->findButton("build_warrior");
    ASSERT_NE(barracksButton, nullptr);
    const ge::GEPoint button = worldCentre(barracksButton->getMenuItem());
    tap(button);
    EXPECT_TRUE(menu->isVisible()) << "the first tap only marks";
    EXPECT_EQ(field->getPurse().getMoney(), goldBefore);
    tap(button);
    EXPECT_FALSE(menu->isVisible()) << "the second tap builds and closes the menu";
    EXPECT_EQ(field->getPurse().getMoney(), goldBefore - kBarracksGold);
    ASSERT_TRUE(runUntil([&] { return buildingOn(field, siteId) != nullptr; }, 12 * kFramesPerSecond));
    EXPECT_EQ(buildingOn(field, siteId)->getBuildType(), "build_warrior");

    // The arrow tower, out of its cabinet button once the button has cooled down.
    ASSERT_EQ(field->getHeadsUp().getTrapButtons().size(), 1u);
    TrapButton* towerButton = field->getHeadsUp().getTrapButtons()[0];
    ASSERT_TRUE(runUntil([&] { return !towerButton->isCoolingDown(); }, 15 * kFramesPerSecond));
    const ge::GEPoint cabinet = towerButton->getParent()->convertToWorldSpace(towerButton->getPosition());
    field->addRedStone(kArrowTowerRedStone);
    const int towersBefore = armedTowers(field);
    // The stone keeps growing while the finger moves: what the drop spent is counted on its own.
    const int spentBefore = Achievement::getCounter(kCounterLevelRedStoneSpent);
    drag(cabinet, kTowerDrop);
    EXPECT_EQ(armedTowers(field), towersBefore + 1);
    EXPECT_EQ(Achievement::getCounter(kCounterLevelRedStoneSpent), spentBefore + kArrowTowerRedStone);
    EXPECT_TRUE(towerButton->isCoolingDown());

    // The level played to its end.
    ASSERT_TRUE(runUntil(
        [&] {
            // The ram's lesson, as the player reads it: the hero at the ram, then its first skill.
            closeShownDialog();
            if (!sendTheHeroAtTheRam()) {
                bashTheRamWhenReady();
            }
            return field->getMissionEnd().isMissionCompleted() || field->getMissionEnd().isMissionFailed();
        },
        240 * kFramesPerSecond));
    EXPECT_TRUE(field->getMissionEnd().isMissionCompleted());
}

} // namespace
