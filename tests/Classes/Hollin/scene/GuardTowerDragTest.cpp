// Dragging towers in the tower shop through the engine's touch dispatcher: a table of moves from the
// list and from the slots with the slot bytes and triggers they leave, the release 64 and 65 points
// from a slot, touches during a flight, a cancelled touch, and seeded random drags that keep every
// tower in at most one slot.
#include "GuardTowerTestSupport.h"

#include "nodes/GESprite.h"
#include "RecordArrangement.h"

#include <random>

using testsupport::arrange;

namespace {

using namespace guardtowertest;

// Beside every cell and slot.
const ge::GEPoint kOff(300.0f, 225.0f);

class GuardTowerDragTest : public GuardTowerFixture {
protected:
    // Towers 1, 2, 3 bought, 4 for sale, 5 locked; the slots as given.
    GuardTowerLayer* openWithSlots(const std::vector<int>& held) {
        return openShop(towerTable(5), [&](PlayerRecord& record) {
            const unsigned char states[6] = {0xFF, 1, 1, 1, 0, 0xFF};
            std::copy(states, states + 6, record.towerState);
            for (int i = 0; i < 5; ++i) {
                record.towerSlots[i] = static_cast<int8_t>(held[static_cast<size_t>(i)]);
            }
        });
    }
    void expectOneSlotPerTower() {
        for (int i = 0; i < 5; ++i) {
            for (int j = i + 1; j < 5; ++j) {
                EXPECT_FALSE(player->record().towerSlots[i] > 0 &&
                             player->record().towerSlots[i] == player->record().towerSlots[j])
                    << "slots " << i << " and " << j;
            }
        }
    }
};

TEST_F(GuardTowerDragTest, MovesFromTheListAndFromTheSlots) {
    const ge::GEPoint slot1 = slotCentre(1);
    struct Case {
        const char* what;
        std::vector<int> before;
        ge::GEPoint from;
        ge::GEPoint to;
        std::vector<int> after;
        int selected; // the list index selected afterwards
        int runs[3];  // begin, end, drag-out triggers
    } const cases[] = {
        {"list to an empty slot", {0, 0, 0, 0, 0}, cellCentre(1), slotCentre(2), {0, 1, 0, 0, 0}, 0, {1, 1, 0}},
        {"list onto another tower", {2, 0, 0, 0, 0}, cellCentre(1), slot1, {1, 0, 0, 0, 0}, 0, {1, 1, 0}},
        {"list onto a locked slot", {-1, 0, 0, 0, 0}, cellCentre(1), slot1, {-1, 0, 0, 0, 0}, 0, {1, 1, 0}},
        {"list beside every slot", {0, 0, 0, 0, 0}, cellCentre(3), kOff, {0, 0, 0, 0, 0}, 2, {1, 1, 0}},
        {"list: a tower already in a slot", {0, 0, 0, 0, 3}, cellCentre(3), slot1, {0, 0, 0, 0, 3}, 2, {1, 0, 0}},
        {"list: a tower for sale", {0, 0, 0, 0, 0}, cellCentre(4), slot1, {0, 0, 0, 0, 0}, 3, {1, 0, 0}},
        {"list: a locked tower", {0, 0, 0, 0, 0}, cellCentre(5), slot1, {0, 0, 0, 0, 0}, 4, {1, 0, 0}},
        {"slot onto a filled slot", {1, 0, 0, 2, 0}, slotCentre(4), slot1, {2, 0, 0, 1, 0}, 1, {1, 1, 0}},
        {"slot onto an empty slot", {0, 2, 0, 0, 0}, slotCentre(2), slotCentre(4), {0, 0, 0, 2, 0}, 1, {1, 1, 0}},
        {"slot onto itself", {0, 2, 0, 0, 0}, slotCentre(2), slotCentre(2), {0, 2, 0, 0, 0}, 1, {1, 1, 0}},
        {"slot released 64 points away",
         {3, 0, 0, 0, 0},
         slot1,
         {slot1.x, slot1.y + 64},
         {3, 0, 0, 0, 0},
         2,
         {1, 1, 0}},
        {"slot released 65 points away",
         {3, 0, 0, 0, 0},
         slot1,
         {slot1.x, slot1.y + 65},
         {0, 0, 0, 0, 0},
         2,
         {1, 0, 1}},
        {"slot onto a locked slot, far", {3, -1, 0, 0, 0}, slot1, slotCentre(2), {0, -1, 0, 0, 0}, 2, {1, 0, 1}},
        {"an empty slot", {0, 0, 0, 0, 0}, slot1, slotCentre(2), {0, 0, 0, 0, 0}, 0, {0, 0, 0}},
        {"nothing under the finger", {1, 0, 0, 0, 0}, kOff, slotCentre(2), {1, 0, 0, 0, 0}, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuardTowerLayer* shop = openWithSlots(c.before);
        ASSERT_NE(shop, nullptr);
        const std::vector<int> before(triggers.runs, triggers.runs + 3);
        drag(c.from, c.to);
        EXPECT_EQ(slots(), c.after);
        EXPECT_EQ(shop->getSelectedIndex(), c.selected);
        // The triggers' actions raise their events as the actions run.
        land();
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(triggers.runs[t] - before[static_cast<size_t>(t)], c.runs[t]) << "trigger " << t;
        }
        EXPECT_FALSE(shop->isDragging()) << "the icon has landed";
        EXPECT_EQ(shop->getChildByTag(GuardTowerLayer::kDragIconTag), nullptr);
        expectOneSlotPerTower();
        // What the slots hold shows in them and in the list's marks.
        for (int n = 1; n <= 5; ++n) {
            const int id = c.after[static_cast<size_t>(n - 1)];
            EXPECT_EQ(shop->getSlotPicture(n) != nullptr, id > 0) << "slot " << n;
        }
    }
}

TEST_F(GuardTowerDragTest, TouchesDuringAFlightChangeNothing) {
    GuardTowerLayer* shop = openWithSlots({0, 0, 0, 0, 0});
    ASSERT_NE(shop, nullptr);
    drag(cellCentre(1), slotCentre(1));
    ASSERT_EQ(slots(), (std::vector<int>{1, 0, 0, 0, 0}));
    ASSERT_TRUE(shop->isFlying());
    ge::GESprite* icon = shop->getDragIcon();
    ASSERT_NE(icon, nullptr);
    // A second finger's whole drag, from the filled slot out of it, and a stray end on slot 3.
    drag(slotCentre(1), kOff);
    touch(ge::GETOUCHENDED, slotCentre(3));
    EXPECT_EQ(slots(), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(shop->getDragIcon(), icon) << "no new drag began";
    EXPECT_FALSE(shop->isDragFromSlot());
    land();
    EXPECT_FALSE(shop->isDragging());
    // Once landed, a new drag begins as usual.
    drag(slotCentre(1), slotCentre(3));
    EXPECT_EQ(slots(), (std::vector<int>{0, 0, 1, 0, 0}));
}

TEST_F(GuardTowerDragTest, ACancelledTouchFliesTheIconBack) {
    struct Case {
        const char* what;
        ge::GEPoint from;
        std::vector<int> held;
    } const cases[] = {
        {"from the list", cellCentre(2), {0, 0, 0, 0, 0}},
        {"from a slot", slotCentre(3), {0, 0, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuardTowerLayer* shop = openWithSlots(c.held);
        ASSERT_NE(shop, nullptr);
        touch(ge::GETOUCHBEGAN, c.from);
        touch(ge::GETOUCHMOVED, slotCentre(5));
        ASSERT_TRUE(shop->isDragging());
        touch(ge::GETOUCHCANCELLED, slotCentre(5));
        EXPECT_TRUE(shop->isFlying());
        land();
        EXPECT_FALSE(shop->isDragging());
        EXPECT_EQ(slots(), c.held);
        // The next touch starts a fresh drag rather than continuing the cancelled one.
        touch(ge::GETOUCHENDED, slotCentre(5));
        EXPECT_EQ(slots(), c.held);
    }
}

TEST_F(GuardTowerDragTest, SeededRandomDragsKeepEveryTowerInOneSlot) {
    GuardTowerLayer* shop = openWithSlots({0, -1, 0, 0, 0});
    ASSERT_NE(shop, nullptr);
    std::mt19937 rolls(43);
    std::vector<ge::GEPoint> places;
    for (int n = 1; n <= 5; ++n) {
        places.push_back(cellCentre(n));
        places.push_back(slotCentre(n));
    }
    places.push_back(kOff);
    for (int move = 0; move < 60; ++move) {
        SCOPED_TRACE(testing::Message() << "move " << move);
        const ge::GEPoint& from = places[rolls() % places.size()];
        const ge::GEPoint& to = places[rolls() % places.size()];
        drag(from, to);
        land();
        ASSERT_FALSE(shop->isDragging());
        expectOneSlotPerTower();
        EXPECT_EQ(player->record().towerSlots[1], -1) << "the locked slot stays locked";
        for (int i = 0; i < 5; ++i) {
            const int id = player->record().towerSlots[i];
            EXPECT_TRUE(id <= 0 || player->record().towerState[id] == 1) << "only bought towers go into slots";
        }
    }
}

TEST_F(GuardTowerDragTest, SlotChangesAreSavedWhenTheShopCloses) {
    GuardTowerLayer* shop = openWithSlots({0, 0, 0, 0, 0});
    ASSERT_NE(shop, nullptr);
    drag(cellCentre(2), slotCentre(5));
    land();
    game.changeState(Game::kStateMain);
    settle();
    arrange(player)->towerSlots[4] = 0;
    ASSERT_TRUE(player->loadPlayerInfo());
    EXPECT_EQ(slots(), (std::vector<int>{0, 0, 0, 0, 2}));
}

} // namespace
