// The tower shop over a small data folder and a fresh save: paging over tables of every size, the
// purchase at and below the price (kept in the save), the attributes shown, slots holding unknown
// towers, the required parts of its description, and the cells and slots drawn headless.
#include "GuardTowerTestSupport.h"

#include "LogCapture.h"
#include "NoticeTestSupport.h"
#include "UILabel.h"
#include "app/LanguageText.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "hud/AttrGroupControl.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "text/GELabelTTF.h"
#include "RecordArrangement.h"
#include "data/Rewards.h"

using testsupport::arrange;

namespace {

using namespace guardtowertest;

// Cells are numbered from 1 and there are ten to a page, so a full page gives 10 and the last page
// of 25 towers gives 5. A cell counts as filled when it has a picture.
int picturedCells(GuardTowerLayer* shop) {
    int filled = 0;
    for (int n = 1; n <= 10; ++n) {
        filled += shop->getCellPicture(n) != nullptr ? 1 : 0;
    }
    return filled;
}

// A null object, one of another kind and a label without its core label all give "?", which
// matches no text expected here. A broken lookup therefore shows as a failed comparison instead of
// a crash.
std::string shownText(GK::Object* object) {
    auto* text = dynamic_cast<GK::UILabelTTF*>(object);
    return text != nullptr && text->getCoreLabel() != nullptr ? text->getCoreLabel()->getString() : "?";
}

// A missing node and a node that has no child array both count as 0 children. The cast to int lets
// the result be compared with plain int values.
int childrenOf(ge::GENode* node) {
    return node != nullptr && node->getChildren() != nullptr ? static_cast<int>(node->getChildren()->count()) : 0;
}

class GuardTowerSceneTest : public GuardTowerFixture {};

// Each table size is walked forward and back with the page events. A table without towers still
// has one page, with 0 filled cells, and 11 towers spill a single one onto a second page.
TEST_F(GuardTowerSceneTest, PagesFollowTheNumberOfTowers) {
    struct Case {
        int towers;
        std::vector<int> filledPerPage; // the pages the next-page event reaches, in order
    } const cases[] = {
        {0, {0}}, {9, {9}}, {10, {10}}, {11, {10, 1}}, {25, {10, 10, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.towers << " towers");
        GuardTowerLayer* shop = openShop(towerTable(c.towers));
        ASSERT_NE(shop, nullptr);
        GK::Object* previous = shop->getContent()->findObjectByName("pre_page", 1);
        GK::Object* next = shop->getContent()->findObjectByName("next_page", 1);
        const int pages = static_cast<int>(c.filledPerPage.size());
        // Forward past the last page, then back past the first: the arrows and the list follow.
        std::vector<int> walk;
        for (int page = 0; page < pages; ++page) {
            walk.push_back(page);
        }
        // The last page is listed twice because one more next-page event there must change
        // nothing. For three pages the whole walk is 0, 1, 2, 2, 1, 0, 0; for one page it is 0, 0,
        // 0.
        walk.push_back(pages - 1);
        for (int page = pages - 2; page >= 0; --page) {
            walk.push_back(page);
        }
        // The same at the other end: a previous-page event on page 0 has to leave the shop there.
        walk.push_back(0);
        for (size_t step = 0; step < walk.size(); ++step) {
            const int page = walk[step];
            SCOPED_TRACE(testing::Message() << "step " << step << ", page " << page);
            if (step > 0) {
                // Step 0 is the shop as opened, without an event. With three pages, steps 1 to 3
                // raise next-page, the third at the end of the list, and steps 4 to 6 raise
                // previous-page.
                const bool forward = step <= static_cast<size_t>(pages);
                EXPECT_TRUE(raise(forward ? GuardTowerEvent::kEventNextPage : GuardTowerEvent::kEventPreviousPage));
            }
            EXPECT_EQ(shop->getPage(), page);
            EXPECT_EQ(picturedCells(shop), c.filledPerPage[static_cast<size_t>(page)]);
            EXPECT_EQ(previous->isVisible(), page != 0);
            // With one page, page 0 gives 0 < 0, so the next arrow is hidden as well as the
            // previous one.
            EXPECT_EQ(next->isVisible(), page < pages - 1);
            // Tower 0 is selected: its frame shows on its page only, and never without towers.
            EXPECT_EQ(shop->getSelectEffect()->isVisible(), page == 0 && c.towers > 0);
        }
    }
}

// Tower 2 is the subject of every case. Its price is 40 crystals, and the cases vary the balance
// and the state byte: 0 for sale, 1 bought, 0xFF locked.
TEST_F(GuardTowerSceneTest, BuyingChargesOnlyATowerForSaleWithCrystalsEnough) {
    struct Case {
        int crystals;
        unsigned char state;
        bool bought;
        bool prompt;
    } const cases[] = {
        {40, 0, true, false},      // exactly the price: 0 left
        {39, 0, false, true},      // one short: the crystal-shop prompt, nothing changes
        {500, 0xFF, false, false}, // locked: nothing, whatever raised the event
        {500, 1, false, false},    // bought already: not charged again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.crystals << " crystals, state " << int(c.state));
        // The case with 39 crystals ends with its prompt open. It is closed here so that a later
        // case expecting no prompt does not find the old one.
        CommonDialog::close();
        GuardTowerLayer* shop = openShop(towerTable(3), [&](PlayerRecord& record) {
            record.crystals = c.crystals;
            record.towerState[2] = c.state;
        });
        ASSERT_NE(shop, nullptr);
        // The list index counts from 0 while towerState and the cells count from 1, so index 1,
        // towerState[2] and cell 2 all mean the same tower.
        ASSERT_TRUE(shop->selectTower(1));
        EXPECT_EQ(shop->getContent()->findObjectByName("crystals_need", 1)->isVisible(), c.state == 0)
            << "a price shows only on a tower for sale";
        // Read before the event so that the checks below compare differences: purchases made in
        // earlier cases may already be in the counter.
        const int counter = Achievement::getCounter(kCounterTowersBought);
        // The event counts as taken even when nothing is bought, so the outcome has to be read
        // from the crystals, the state byte and the counter.
        EXPECT_TRUE(raise(GuardTowerEvent::kEventBuy));
        EXPECT_EQ(player->getCrystals(), c.bought ? 0 : c.crystals);
        EXPECT_EQ(player->record().towerState[2], c.bought ? 1 : c.state);
        EXPECT_EQ(Achievement::getCounter(kCounterTowersBought), counter + (c.bought ? 1 : 0));
        EXPECT_EQ(CommonDialog::getOpen() != nullptr, c.prompt);
        // The effect must sit on the bought tower's own cell exactly once, and a refused purchase
        // must leave none there.
        EXPECT_EQ(gametest::countNamed(shop->getCellPicture(2), "purchase_effect"), c.bought ? 1u : 0u);
        EXPECT_EQ(shownText(shop->getContent()->findObjectByName("crystals_total_cnt", 1)),
                  std::to_string(player->getCrystals()));
        if (c.bought) {
            EXPECT_TRUE(shop->getContent()->findObjectByName("already_unlock_button", 1)->isVisible());
            EXPECT_FALSE(shop->getContent()->findObjectByName("buy_button", 1)->isVisible());
            // The record in memory is spoiled before loading: tower 2 goes back to unbought and
            // the crystals to 77. The 1 and the 0 expected afterwards can then come only from the
            // save, not from values left in memory.
            arrange(player)->towerState[2] = 0;
            arrange(player)->crystals = 77;
            ASSERT_TRUE(player->loadPlayerInfo());
            EXPECT_EQ(player->record().towerState[2], 1) << "saved";
            EXPECT_EQ(player->getCrystals(), 0);
            EXPECT_EQ(Achievement::getCounter(kCounterTowersBought), counter + 1);
        }
    }
}

TEST_F(GuardTowerSceneTest, TheBuyButtonOfATowerThatCannotBeBoughtSaysWhy) {
    // The "Locked" and "Bought" buttons raise the buy event as well; their taps buy nothing and tell
    // the player why: how a locked tower is won, where a bought one goes, or that it stands in a guard
    // slot already. A tower for sale is bought without a notice, and the hint under the slots (which
    // the touch on the tower had set to "buy it first") then says where it goes.
    struct Case {
        unsigned char state;
        bool inSlot;
        const char* notice; // empty: none
        const char* hint;   // the hint under the slots after the tap
    } const cases[] = {
        {0xFF, false, "no way but a code", "buy it first"},
        {1, false, "Tower 2 is yours", "buy it first"},
        {1, true, "in a slot already", "buy it first"},
        {0, false, "", "Tower 2 is yours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << int(c.state) << (c.inSlot ? ", in a slot" : ""));
        GuardTowerLayer* shop = openShop(towerTable(3), [&](PlayerRecord& record) {
            record.crystals = 500;
            record.towerState[2] = c.state;
            record.towerSlots[0] = static_cast<int8_t>(c.inSlot ? 2 : 0);
        });
        ASSERT_NE(shop, nullptr);
        // Known texts are set after the shop is open, so the notices can be compared word for
        // word. The %s in the bought text takes the tower's name, giving "Tower 2 is yours".
        LanguageText::getInstance()->setText(GuardTowerLayer::kNeverUnlockedHintText, "no way but a code");
        LanguageText::getInstance()->setText(GuardTowerLayer::kBoughtText, "%s is yours");
        LanguageText::getInstance()->setText(GuardTowerLayer::kInSlotHintText, "in a slot already");
        auto* hint = dynamic_cast<GK::UILabelBase*>(shop->getContent()->findObjectByName("drag_hint", 1));
        ASSERT_NE(hint, nullptr);
        // A known starting text makes a change visible. Selecting the tower below must not alter
        // it either, since three cases expect it unchanged after both the selection and the tap.
        hint->setText("buy it first");
        ge::GEScene* running = director->getRunningScene();
        // Any notice still on the scene is dropped before the tap, so the text read below is the
        // tap's own. Otherwise an old notice could spoil the last case, which expects none.
        noticetest::dropNotice(running);
        ASSERT_TRUE(shop->selectTower(1));
        EXPECT_TRUE(raise(GuardTowerEvent::kEventBuy));
        EXPECT_EQ(player->record().towerState[2], c.state == 0 ? 1 : c.state);
        EXPECT_EQ(noticetest::noticeText(running), c.notice);
        EXPECT_EQ(shownText(hint), c.hint);
    }
}

TEST_F(GuardTowerSceneTest, RepeatedPurchasesRefreshTheCrystalsOnOneSchedule) {
    GuardTowerLayer* shop = openShop(towerTable(3), [](PlayerRecord& record) { record.crystals = 200; });
    ASSERT_NE(shop, nullptr);
    // Three different towers are bought, since a second tap on a bought one would charge nothing.
    // At 40 crystals each, 200 - 3 * 40 leaves the 80 checked below.
    for (int index = 0; index < 3; ++index) {
        ASSERT_TRUE(shop->selectTower(index));
        EXPECT_TRUE(raise(GuardTowerEvent::kEventBuy));
    }
    EXPECT_EQ(player->getCrystals(), 80);
    // Crystals given elsewhere show at the next refresh.
    Rewards::grantCrystals(5, Rewards::Source::kEvent);
    // No purchase follows the grant, so the label can reach 80 + 5 = 85 only through the refresh
    // that runs with the frames, not through another tap on the buy button.
    frameAt(now + 0.6);
    frameAt(now + 0.6);
    EXPECT_EQ(shownText(shop->getContent()->findObjectByName("crystals_total_cnt", 1)), "85");
}

// An attribute whose text is "null" is skipped and the rest move up without gaps: "2", "4" and "6"
// fill holders 0 to 2 and leave holder 3 empty. When all six have values, the fifth and sixth are
// dropped.
TEST_F(GuardTowerSceneTest, AtMostFourAttributesShowInTypeOrder) {
    struct Case {
        std::vector<std::string> texts; // life, defense, attack, attack_range, attack_speed, move_speed
        std::vector<std::string> shown;
    } const cases[] = {
        {{"1", "2", "3", "4", "5", "6"}, {"1", "2", "3", "4"}},
        {{"null", "2", "null", "4", "null", "6"}, {"2", "4", "6"}},
        {{"null", "null", "null", "null", "null", "null"}, {}},
        {{"null", "null", "null", "null", "5", "6"}, {"5", "6"}},
    };
    // The keys stand in the same order as the columns of texts, because both are read with the
    // same index k. Reordering one alone would pair values with the wrong attributes.
    const char* keys[6] = {"life", "defense", "attack", "attack_range", "attack_speed", "move_speed"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.texts));
        GuardTowerLayer* shop = openShop(towerTable(1, [&](int, CDText& tower) {
            for (int k = 0; k < 6; ++k) {
                tower.set(keys[k], c.texts[static_cast<size_t>(k)]);
            }
        }));
        ASSERT_NE(shop, nullptr);
        // All four holders are visited, not just those expected to be filled, so an attribute
        // shown in a holder that should be empty is caught too.
        for (int holder = 0; holder < 4; ++holder) {
            SCOPED_TRACE(testing::Message() << "holder " << holder);
            ge::GENode* node = shop->getAttributeHolder(holder);
            ASSERT_NE(node, nullptr);
            const bool used = holder < static_cast<int>(c.shown.size());
            // This stops the test on a wrong count, because the block below takes child 0 without
            // looking again.
            ASSERT_EQ(childrenOf(node), used ? 1 : 0);
            if (used) {
                auto* control =
                    dynamic_cast<AttrGroupControl*>(static_cast<ge::GENode*>(node->getChildren()->objectAtIndex(0)));
                ASSERT_NE(control, nullptr);
                // The value is found by kind, not by position: the text of the last TTF label
                // among the control's children is kept. Without such a label it stays empty and
                // the comparison fails.
                std::string text;
                const ge::GEArray* parts = control->getChildren();
                for (unsigned i = 0; parts != nullptr && i < parts->count(); ++i) {
                    if (auto* ttf = dynamic_cast<ge::GELabelTTF*>(static_cast<ge::GENode*>(parts->objectAtIndex(i)))) {
                        text = ttf->getString();
                    }
                }
                EXPECT_EQ(text, c.shown[static_cast<size_t>(holder)]);
            }
        }
    }
}

// The slots hold, in order, a bought tower, the locked mark -1, the empty mark 0, an id outside
// the three-tower table and tower 3. Just the ids found in the table give a picture.
TEST_F(GuardTowerSceneTest, SlotsShowTheirTowersAndUnknownIdsShowEmpty) {
    GuardTowerLayer* shop = openShop(towerTable(3), [](PlayerRecord& record) {
        record.towerState[1] = 1;
        const int8_t held[5] = {1, -1, 0, 99, 3};
        std::copy(held, held + 5, record.towerSlots);
    });
    ASSERT_NE(shop, nullptr);
    struct Case {
        int slot;
        bool picture;
    } const cases[] = {{1, true}, {2, false}, {3, false}, {4, false}, {5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot);
        EXPECT_EQ(shop->getSlotPicture(c.slot) != nullptr, c.picture);
        // The frame belongs to the slot and not to its tower, so it must be there for locked,
        // empty and unknown contents too.
        EXPECT_NE(shop->getSlot(c.slot)->getChildByTag(GuardTowerLayer::kSlotFrameTag), nullptr);
    }
    EXPECT_EQ(player->record().towerSlots[3], 99) << "showing changes no slot";
}

TEST_F(GuardTowerSceneTest, ATowerSelectedFromItsSlotIsFramedOnlyOnItsOwnPage) {
    // Twelve bought towers on two pages; slot 1 holds the one the case names. A touch on the slot
    // selects its tower, wherever the list stands; the frame marks the tower's own cell, never the cell
    // of the same number on the page shown.
    struct Case {
        int tower;      // its list index is tower - 1
        int framedCell; // the cell framed on page 0; 0 for none
    } const cases[] = {{3, 3}, {12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tower " << c.tower);
        GuardTowerLayer* shop = openShop(towerTable(12), [&](PlayerRecord& record) {
            for (int id = 1; id <= 12; ++id) {
                record.towerState[id] = 1;
            }
            record.towerSlots[0] = static_cast<int8_t>(c.tower);
        });
        ASSERT_NE(shop, nullptr);
        ASSERT_EQ(shop->getPage(), 0);
        GK::Object* frame = shop->getSelectEffect();
        // Cell 0 stands for no frame, so positions are compared only for a real cell. The selected
        // index is checked each time as well: a hidden frame must not mean that the selection was
        // lost.
        const auto expectFramed = [&](int cell, const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(shop->getSelectedIndex(), c.tower - 1);
            EXPECT_EQ(frame->isVisible(), cell != 0);
            if (cell != 0) {
                EXPECT_EQ(frame->getPosition().x, shop->getCell(cell)->getPosition().x);
                EXPECT_EQ(frame->getPosition().y, shop->getCell(cell)->getPosition().y);
            }
        };
        // Down on the slot, then let go near it: the icon flies home and the page is not redrawn.
        const ge::GEPoint slot = slotCentre(1);
        touch(ge::GETOUCHBEGAN, slot);
        expectFramed(c.framedCell, "the finger down");
        // Four points short of the drag-out distance, the release still counts as home, so the
        // slot keeps its tower. The landing has to finish before the checks, which look at the
        // shop after the flight.
        touch(ge::GETOUCHENDED, ge::GEPoint(slot.x, slot.y + GuardTowerLayer::kDragOutDistance - 4.0f));
        land();
        ASSERT_FALSE(shop->isDragging());
        ASSERT_EQ(slots()[0], c.tower);
        expectFramed(c.framedCell, "the icon home");
        // The tower's own page frames its own cell.
        const int page = (c.tower - 1) / GuardTowerLayer::kTowersPerPage;
        // Tower 3 has index 2 and needs no turn. Tower 12 has index 11, so it takes one turn and
        // is framed in cell 11 % 10 + 1 = 2, the cell that must stay unframed while page 0 shows.
        for (int turn = 0; turn < page; ++turn) {
            ASSERT_TRUE(raise(GuardTowerEvent::kEventNextPage));
        }
        expectFramed((c.tower - 1) % GuardTowerLayer::kTowersPerPage + 1, "on the tower's page");
    }
}

// Each round writes a description without one required part and opens the shop on it. Opening must
// give null, log exactly one error naming that part, and leave the game outside the tower shop's
// state.
TEST_F(GuardTowerSceneTest, AMissingPartStopsTheShopFromBeingBuilt) {
    for (const char* name :
         {"header", "crystals", "crystals_need", "description", "crystals_righttop", "crystals_total_cnt", "buy_button",
          "already_unlock_button", "waiting_for_unlock", "pre_page", "next_page"}) {
        SCOPED_TRACE(name);
        writeShop(shopDescription(name));
        // A new capture in each round keeps the errors of earlier rounds out of the count of
        // exactly one.
        gktest::LogCapture log;
        EXPECT_EQ(openShop(towerTable(2)), nullptr);
        EXPECT_EQ(log.countContaining("ERR", std::string(name) + " not found! ([GuardTower]"), 1u) << log.all();
        EXPECT_NE(game.getCurrentState(), Game::kStateGuardTower);
    }
    // A label of the wrong kind counts as missing.
    CDText wrongKind = shopDescription("description");
    // The label was left out above and a group takes its name, so a search by name alone would
    // succeed. The error expected below therefore depends on the kind being checked as well.
    wrongKind.children.push_back(group("description"));
    writeShop(wrongKind);
    gktest::LogCapture log;
    EXPECT_EQ(openShop(towerTable(2)), nullptr);
    EXPECT_EQ(log.countContaining("ERR", "description not found! ([GuardTower]"), 1u) << log.all();
}

// The states are read from drawn pixels, so the test covers what the player sees and not just
// which nodes exist. Tower 1 is bought and in slot 1, tower 2 is for sale and tower 3 is locked.
TEST_F(GuardTowerSceneTest, CellsAndSlotsDrawTheirTowersGreyLockedOrMarked) {
    GuardTowerLayer* shop = openShop(towerTable(3), [](PlayerRecord& record) {
        record.towerState[1] = 1;
        record.towerState[2] = 0;
        record.towerState[3] = 0xFF;
        const int8_t held[5] = {1, -1, 0, 99, 0};
        std::copy(held, held + 5, record.towerSlots);
    });
    ASSERT_NE(shop, nullptr);
    // A frame has to be drawn with the shop open before any pixel is read.
    frameAt(now + 0.5);
    float sx = 1.0f;
    float sy = 1.0f;
    // Cell and slot centres are in design points while pixels are read in screen units, so each
    // coordinate is multiplied by its scale below.
    Game::getDesignScale(&sx, &sy);
    const testsupport::RGBA green{0, 200, 0, 255};
    // The grey tower is the green picture at half brightness, 200 down to 100. It is sampled 10
    // points off the cell's centre, where neither the lock nor the mark covers it.
    const testsupport::RGBA grey{0, 100, 0, 255};
    const testsupport::RGBA lock{250, 250, 0, 255};
    const testsupport::RGBA mark{0, 0, 250, 255};
    const testsupport::RGBA frame{40, 40, 40, 255};
    struct Case {
        const char* what;
        ge::GEPoint at;
        testsupport::RGBA colour;
    } const cases[] = {
        {"bought, in a slot: full colour", {cellCentre(1).x - 10, cellCentre(1).y - 10}, green},
        {"bought, in a slot: the mark", cellCentre(1), mark},
        {"for sale: grey", {cellCentre(2).x - 10, cellCentre(2).y - 10}, grey},
        {"for sale: no lock, no mark", cellCentre(2), grey},
        {"locked: grey", {cellCentre(3).x - 10, cellCentre(3).y - 10}, grey},
        {"locked: the lock", cellCentre(3), lock},
        {"slot with a tower", slotCentre(1), green},
        {"slot with a tower: the frame around it", {slotCentre(1).x - 18, slotCentre(1).y - 18}, frame},
        {"locked slot", slotCentre(2), lock},
        {"empty slot", slotCentre(3), frame},
        {"slot with an unknown tower: empty", slotCentre(4), frame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::RGBA pixel = readPixel(static_cast<int>(c.at.x * sx), static_cast<int>(c.at.y * sy));
        // The tolerance of 3 leaves room for small rounding differences in drawing, far less than
        // the gap between any two colours of the table.
        EXPECT_TRUE(testsupport::pixelNear(pixel, c.colour, 3));
    }
}

TEST_F(GuardTowerSceneTest, TheReceiverActsOnlyOnTheLiveShop) {
    // Twelve towers make two pages, so the next-page event has somewhere to go and the move to
    // page 1 proves that it reached the shop.
    GuardTowerLayer* shop = openShop(towerTable(12));
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(raise(GuardTowerEvent::kEventNextPage));
    EXPECT_EQ(shop->getPage(), 1);
    EXPECT_TRUE(raise(99)) << "every id is taken";
    game.changeState(Game::kStateMain);
    // The change of state has to be carried through before the live shop is looked up. The buy
    // event after it is still taken, though no shop is there to act on it.
    settle();
    EXPECT_EQ(GuardTowerLayer::getLive(), nullptr);
    EXPECT_TRUE(raise(GuardTowerEvent::kEventBuy)) << "no shop: nothing happens";
}

} // namespace
