// The tower shop played through the built content from a fresh writable folder, headless, with taps
// and drags pushed into SDL's event queue: from the map's tower button a new game buys the stone
// thrower with its crystals, drags it into the first guard slot and goes back to the map; the next
// battle's cabinet offers it and a drag out of the cabinet places it on the field; the slot file on
// disk, read as a restarted game reads it, keeps the purchase and the slot.
#include "GameRunFixture.h"

#include "app/SystemEventIds.h"
#include "battle/BattleHud.h"
#include "battle/FieldIndex.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "buildings/Trap.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "hud/TrapButton.h"
#include "nodes/GESprite.h"
#include "scene/GuardTowerScene.h"
#include "RecordArrangement.h"

#include <cmath>
#include <string>

using testsupport::arrange;

namespace {

using namespace gamerun;

// The stone thrower: for sale in a new game at a price its crystals pay; the fifth tower of the list.
constexpr int kStoneThrowerId = 5;
// Open ground of level 1-1 north of the river, clear of the layout's own arrow tower.
const ge::GEPoint kTowerDrop(330.0f, 330.0f);

class TowerShopContentTest : public GameRunFixture {
protected:
    static int armedTowers(Battlefield* field) {
        int count = 0;
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            auto* tower = dynamic_cast<Trap*>(object);
            count += tower != nullptr && tower->isActive() ? 1 : 0;
        }
        return count;
    }
};

TEST_F(TowerShopContentTest, ATowerBoughtAndSlottedOnTheMapIsPlacedInTheNextBattle) {
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
    ASSERT_TRUE(raiseSystem(SETID_GOTO_MAP));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 6 * kFramesPerSecond));

    // The map's tower button opens the shop.
    GK::Object* towerButton = findNamed(runningScene(), "btn_guardtower");
    ASSERT_NE(towerButton, nullptr);
    tap(worldCentre(towerButton));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateGuardTower); }, 4 * kFramesPerSecond));
    GuardTowerLayer* shop = GuardTowerLayer::getLive();
    ASSERT_NE(shop, nullptr);
    PlayerInfo* player = PlayerInfo::getInstance();
    const TrapInfo* tower = GameLib::getInstance()->findTrap(kStoneThrowerId);
    ASSERT_NE(tower, nullptr);
    ASSERT_EQ(player->record().towerState[kStoneThrowerId], GuardTowerLayer::kStateForSale);
    const int crystals = player->getCrystals();
    ASSERT_GE(crystals, tower->cost) << "a new game's crystals buy the stone thrower";

    // Its cell selects it; the buy button buys it.
    const int index = 4;
    ASSERT_EQ(GameLib::getInstance()->getTraps()[index].id, kStoneThrowerId);
    ge::GESprite* picture = shop->getCellPicture(index + 1);
    ASSERT_NE(picture, nullptr);
    const ge::GEPoint cell = worldCentre(picture);
    tap(cell);
    ASSERT_EQ(shop->getSelectedIndex(), index);
    GK::Object* buy = findNamed(runningScene(), "buy_button");
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(buy->isVisible());
    const PlayerRecord beforeBuy = player->record();
    tap(worldCentre(buy));
    const int granted = achievementRewardsSince(beforeBuy);
    EXPECT_EQ(player->record().towerState[kStoneThrowerId], GuardTowerLayer::kStateBought);
    EXPECT_EQ(player->getCrystals(), crystals - tower->cost + granted);
    EXPECT_TRUE(findNamed(runningScene(), "already_unlock_button")->isVisible());

    // Dragged into the first guard slot.
    GK::Object* slot = shop->getSlot(1);
    ASSERT_NE(slot, nullptr);
    drag(cell, worldCentre(slot->getChildByTag(GuardTowerLayer::kSlotFrameTag)));
    EXPECT_EQ(player->record().towerSlots[0], kStoneThrowerId);
    runFor(kFramesPerSecond);
    EXPECT_FALSE(shop->isDragging());
    EXPECT_NE(shop->getSlotPicture(1), nullptr);

    // Back to the map: the shop's exit keeps the slot.
    tap(worldCentre(findNamed(runningScene(), "btn_back")));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 4 * kFramesPerSecond));
    EXPECT_EQ(readSlotFile().towerSlots[0], kStoneThrowerId);

    // The next battle's cabinet offers the tower; a drag out of it places it.
    ASSERT_TRUE(raiseSystem(SETID_START_GATE));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
    Battlefield* field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->getLevelLoader().getKeys().name, "1-1");
    ASSERT_TRUE(runUntil([&] { return field->getMissionEnd().isPaused(); }, 3 * kFramesPerSecond));
    tap(400, 240);
    tap(400, 240);
    ASSERT_TRUE(runUntil([&] { return !field->getMissionEnd().isPaused(); }, 2));
    ASSERT_EQ(field->getHeadsUp().getTrapButtons().size(), 1u);
    TrapButton* button = field->getHeadsUp().getTrapButtons()[0];
    ASSERT_TRUE(runUntil([&] { return !button->isCoolingDown(); }, 15 * kFramesPerSecond));
    field->addRedStone(tower->redStoneCost);
    const int towersBefore = armedTowers(field);
    drag(button->getParent()->convertToWorldSpace(button->getPosition()), kTowerDrop);
    EXPECT_EQ(armedTowers(field), towersBefore + 1);
    EXPECT_TRUE(button->isCoolingDown());

    // A restarted game reads the purchase and the slot from the slot file.
    const PlayerRecord saved = readSlotFile();
    EXPECT_EQ(saved.towerState[kStoneThrowerId], 1);
    EXPECT_EQ(saved.towerSlots[0], kStoneThrowerId);
    arrange(player)->towerState[kStoneThrowerId] = 0;
    arrange(player)->towerSlots[0] = 0;
    ASSERT_TRUE(player->loadPlayerInfo());
    EXPECT_EQ(player->record().towerState[kStoneThrowerId], 1);
    EXPECT_EQ(player->record().towerSlots[0], kStoneThrowerId);
}

} // namespace
