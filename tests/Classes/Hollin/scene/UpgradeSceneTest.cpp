// The upgrade screen over a small data folder and a fresh save, drawn headless and touched through the
// engine's dispatcher: what a purchase charges and raises for each record state, the order of levels,
// the reset and its refund, the reset dialog's gate on the buttons, and the parts its description must
// have.
#include "scene/UpgradeScene.h"

#include "AssetCodec.h"
#include "DesignTouch.h"
#include "GameScreenFixture.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "RecordArrangement.h"
#include "RecordingGameScene.h"
#include "TMDDescribe.h"
#include "UILabel.h"
#include "app/Game.h"
#include "base/GESet.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "dialogs/CommonDialog.h"
#include "nodes/GEScene.h"
#include "platform/GETouch.h"
#include "platform/GETouchDispatcher.h"
#include "text/GELabelTTF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using gametest::CDText;

// Builds an upgrade screen from a single table of level rows: the same rows give each level its
// position, its price, its node in the description and its record in the game data. A test opens
// the screen on a prepared record, taps a level to select it, raises the event a button would send
// and compares the record in memory, the saved record and what the screen shows. The tap comes
// before the purchase because a purchase acts on the selected level. Resets take two events, one
// that opens the dialog and one that answers it.
struct UpgradeKindRow {
    const char* prefix;
    int first;
    int last;
    float y;
};
// Seven hero levels and two for each of the four other kinds make the 15 items the first test
// counts. The ranges start at the first level that can be bought, so a new record holds one less:
// 3 for the hero cap, 1 for the rest. Rows lie at least 60 apart, so the 40-point pictures do not
// overlap.
const UpgradeKindRow kUpgradeRows[] = {
    {"hero", 4, 10, 400.0f}, {"warrior", 2, 3, 300.0f}, {"arrow", 2, 3, 240.0f},
    {"magic", 2, 3, 180.0f}, {"priest", 2, 3, 120.0f},
};
// Must equal the side of ui/n.png as SetUp writes it, because the edge test works out its touch
// points from this value.
constexpr float kItemSize = 40.0f;

// Where the fixture's description puts the level node of `prefix` level `level`.
ge::GEPoint upgradeItemCentre(const std::string& prefix, int level) {
    // Columns are 60 apart and begin at 50 with the row's first level: magic level 3 lies at 50 +
    // 60 * (3 - 2) = 110, y 180, and hero level 10 at 410, y 400. The level is not checked against
    // the row's range.
    for (const UpgradeKindRow& row : kUpgradeRows) {
        if (prefix == row.prefix) {
            return ge::GEPoint(50.0f + 60.0f * (level - row.first), row.y);
        }
    }
    // An unknown prefix gives a point far off the screen, so a tap there selects nothing.
    return ge::GEPoint(-1000.0f, -1000.0f);
}

// Every level's name with a price of its own, so that a refund shows which levels it paid back.
std::vector<std::pair<std::string, int>> upgradePrices() {
    // Prices rise by 3 from 11 in table order: hero levels 4 to 10 cost 11 to 29, warriors 32 and
    // 35, archers 38 and 41, mages 44 and 47, priests 50 and 53. Adding or moving a row shifts the
    // prices after it, so tests ask upgradePrice for them and do not write them out.
    std::vector<std::pair<std::string, int>> prices;
    int price = 11;
    for (const UpgradeKindRow& row : kUpgradeRows) {
        for (int level = row.first; level <= row.last; ++level) {
            prices.push_back({std::string(row.prefix) + "_level_" + std::to_string(level), price});
            price += 3;
        }
    }
    return prices;
}

// Looks the name up in the same list that fills the game data, so expected and charged prices
// cannot drift apart. A name not in the table gives -1.
int upgradePrice(const std::string& name) {
    for (const auto& entry : upgradePrices()) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    return -1;
}

// The labels share one position because the tests read their strings and not their pixels. The
// dash is a placeholder, so a label the screen failed to fill would not match an expected text.
CDText upgradeLabel(const std::string& name) {
    return CDText{"UILabelTTF",
                  {{"name", name},
                   {"src_x", "600"},
                   {"src_y", "400"},
                   {"text", "-"},
                   {"font_name", "interface"},
                   {"font_size", "14"},
                   {"h_align", "left"},
                   {"v_align", "top"}},
                  {}};
}

// Places a button at y 30, below the level rows, so taps on levels do not meet it. The event
// number is what the button sends to the screen's receiver.
CDText upgradeButton(const std::string& name, int eventId, int x) {
    return gametest::clickButton(name, x, 30, eventId, "upgrade_event");
}

// The screen's description; `without` leaves the named part out.
CDText upgradeDescription(const std::string& without = "") {
    CDText root{"Root", {{"name", "upgrade"}}, {}};
    // Compares only the first attribute, so a part handed to this helper must list its name first
    // or it cannot be left out. With the default empty argument no named part matches and all are
    // added.
    const auto add = [&](const CDText& child) {
        if (child.attributes.empty() || child.attributes[0].second != without) {
            root.children.push_back(child);
        }
    };
    add(CDText{"Group", {{"name", "header"}, {"src_x", "600"}, {"src_y", "300"}}, {}});
    for (const char* name : {"star_count", "crystals_need", "description"}) {
        add(upgradeLabel(name));
    }
    // The price's crystal (a group stands in for its picture).
    add(CDText{"Group", {{"name", "crystals_need_icon"}}, {}});
    for (const UpgradeKindRow& row : kUpgradeRows) {
        for (int level = row.first; level <= row.last; ++level) {
            const std::string n = std::to_string(level);
            const ge::GEPoint at = upgradeItemCentre(row.prefix, level);
            // The group carries the position and its two sprites have none of their own, so both
            // pictures lie at the group's place, one over the other.
            CDText item{"Group",
                        {{"name", std::string(row.prefix) + "_level_" + n},
                         {"src_x", std::to_string(static_cast<int>(at.x))},
                         {"src_y", std::to_string(static_cast<int>(at.y))}},
                        {}};
            // Warrior level 2 becomes the group warrior_level_2 with the sprites warrior_2 and
            // warrior_2_gray. The group and each sprite can be left out separately, which lets a
            // test break just one of them.
            for (const std::string& part :
                 {std::string(row.prefix) + "_" + n, std::string(row.prefix) + "_" + n + "_gray"}) {
                if (part != without) {
                    item.children.push_back(CDText{"Sprite", {{"name", part}, {"path", "../ui/n.png"}}, {}});
                }
            }
            if (item.attributes[0].second != without) {
                root.children.push_back(item);
            }
        }
    }
    CDText window{"UIWindow", {{"name", "menu"}}, {}};
    // The first three buttons are the three faces of one place and send the same event, so a
    // purchase can be asked for in any of those states and the screen must decide whether it is
    // allowed. The reset sends event 2.
    const std::vector<std::pair<std::string, int>> buttons = {
        {"button_upgrade", 1}, {"button_already_upgrade", 1}, {"button_waiting_for_upgrade", 1}, {"button_reset", 2}};
    int x = 500;
    for (const auto& button : buttons) {
        if (button.first != without) {
            window.children.push_back(upgradeButton(button.first, button.second, x));
        }
        // The step is taken for a missing button too, so the others keep their places at 500, 530,
        // 560 and 590.
        x += 30;
    }
    root.children.push_back(window);
    return root;
}

// The reset dialog: a window with the two answers and the root's trigger that takes it away.
CDText acceptDialogDescription() {
    // The answers send events 3 and 4, following on from the screen's own 1 and 2. The remove
    // action sits in the root's trigger, so the dialog leaves only when that trigger is run.
    return CDText{
        "Root",
        {{"name", "accept"}},
        {CDText{"Trigger",
                {{"trigger_name", "close_dialog"}},
                {CDText{"ActionGroup", {}, {CDText{"Action", {{"action_type", "remove"}}, {}}}}}},
         CDText{"UIWindow", {{"name", "accept_window"}}, {upgradeButton("yes", 3, 300), upgradeButton("no", 4, 340)}}}};
}

// Adds one record per level to the default tables. Naming a level leaves out its record alone,
// which gives a screen whose description is complete but which has a level without a price.
CDText upgradeGameData(const std::string& withoutRecord = "") {
    CDText table = gametest::defaultGameData();
    for (const auto& entry : upgradePrices()) {
        if (entry.first != withoutRecord) {
            table.children.push_back(gametest::upgradeRecord(entry.first, entry.second));
        }
    }
    return table;
}

// A null object, an object of another type or a label without its core all give a question mark,
// so a comparison fails with a readable text where a dereference would crash.
std::string upgradeLabelText(GK::Object* object) {
    auto* label = dynamic_cast<GK::UILabelTTF*>(object);
    return label != nullptr && label->getCoreLabel() != nullptr ? label->getCoreLabel()->getString() : "?";
}

// Adds to the game fixture a way to open the screen on a chosen record, to raise its events and to
// read what it shows. The descriptions live in a folder that a test may rewrite at any time.
class UpgradeSceneTest : public testsupport::GameScreenFixture {
protected:
    void SetUp() override {
        GameScreenFixture::SetUp();
        // The scene is registered here by hand, and TearDown takes the registration back. The
        // files follow, and the folder is installed once they are complete.
        Game::registerScene(Game::kStateUpgrade, [] { return static_cast<IGameScene*>(new UpgradeScene()); });
        data.writeEncoded("ui/n.png", imagefixtures::encodeSolidPng(40, 40, 0, 200, 0));
        data.writeEncoded("ui/u.png", imagefixtures::encodeSolidPng(30, 30, 200, 0, 0));
        data.writeEncoded("logo/b.png", imagefixtures::encodeSolidPng(20, 20, 200, 200, 200));
        // The tick of a bought level.
        data.writeEncoded("ui/common/hook.png", imagefixtures::encodeSolidPng(24, 24, 40, 200, 60));
        writeScreen(upgradeDescription());
        data.install();
    }
    // The game is closed while the scene's registration and the folder are still in place; the
    // registration is withdrawn only after that.
    void TearDown() override {
        closeGame();
        Game::registerScene(Game::kStateUpgrade, nullptr);
        GameScreenFixture::TearDown();
    }

    // Writes the screen together with the effects, the reset dialog and the crystal shop prompt,
    // so the only part that can be missing is one left out of the argument. The caches are dropped
    // at the end because a test writes the same path several times.
    void writeScreen(const CDText& screen) {
        data.writeEncoded(UpgradeLayer::kContentPath, screen.str());
        data.writeEncoded(UpgradeLayer::kSelectEffectPath, CDText{"Root", {{"name", "select"}}, {}}.str());
        data.writeEncoded(UpgradeLayer::kUpgradeEffectPath, CDText{"Root", {{"name", "bought"}}, {}}.str());
        data.writeEncoded(UpgradeLayer::kAcceptDialogPath, acceptDialogDescription().str());
        data.writeEncoded(CommonDialog::kCrystalShopPromptFile,
                          CDText{"Root", {{"name", "prompt"}}, {CDText{"UIWindow", {{"name", "w"}}, {}}}}.str());
        forgetDescriptions();
    }
    // The descriptions built so far are read again from the folder.
    static void forgetDescriptions() {
        GK::clearCDCache();
        GK::TMD::clearCache(1);
    }

    // Starts the game with a new game in slot 1; `prepare` changes the record before the screen opens.
    // The screen's layer, or null when it was not built.
    UpgradeLayer* openScreen(const CDText& tables = upgradeGameData(),
                             const std::function<void(PlayerRecord&)>& prepare = nullptr) {
        // Asks for the live layer only after the opening succeeded, so a refused screen is
        // reported as null. A pointer from an earlier call must not be used once the screen has
        // been opened again.
        return openWithTables(tables, Game::kStateUpgrade, prepare) ? UpgradeLayer::getLive() : nullptr;
    }
    // Stands in for a button click and skips the touch path, so an event can be sent even when the
    // button for it is hidden or the layer's touches are off. True means the event was handled,
    // even if the screen chose to ignore it.
    static bool raise(int id) {
        GK::EventData event;
        event.eventId = id;
        event.eventTarget = UpgradeEvent::kReceiverName;
        return GK::dispatchEvent(-1, event);
    }
    // Which of the three buttons shows: 0 buy, 1 bought, 2 waiting; -1 when not exactly one.
    int shownButton(UpgradeLayer* layer) const {
        int shown = -1;
        int count = 0;
        const char* names[3] = {"button_upgrade", "button_already_upgrade", "button_waiting_for_upgrade"};
        for (int id = 0; id < 3; ++id) {
            GK::Object* button = layer->getContent()->findObjectByName(names[id], 1);
            // A button that is absent counts as hidden. The index doubles as the value compared
            // with the layer's button constants, so the order of the names matters.
            if (button != nullptr && button->isVisible()) {
                shown = id;
                ++count;
            }
        }
        return count == 1 ? shown : -1;
    }
    // Whether the level shows as not bought: veiled, without its tick (a bought one the other way round).
    bool grayShown(UpgradeLayer* layer, const std::string& name) const {
        // Besides answering, this checks on each call that the veil and the tick are in opposite
        // states, so each test that uses it also covers that rule.
        const UpgradeItem* item = layer->findItem(name);
        if (item == nullptr) {
            ADD_FAILURE() << "no level " << name;
            return false;
        }
        // The checks are EXPECT and not ASSERT, because a fatal assertion returns without a value
        // and cannot stand in a function that returns bool. The null test below therefore has to
        // guard the dereference.
        EXPECT_NE(item->boughtMark, nullptr) << name;
        if (item->boughtMark != nullptr) {
            EXPECT_NE(item->boughtMark->isVisible(), item->grayNode->isVisible()) << name << ": veil or tick, not both";
        }
        return item->grayNode->isVisible();
    }
};

// All eight low news bits are set before opening, so clearing one leaves 0xFF & ~2 = 0xFD. Both
// the record in memory and the saved one are compared, which shows that opening the screen also
// saves.
TEST_F(UpgradeSceneTest, ANewRecordOpensOnTheFirstWarriorLevelWithEveryLevelGrey) {
    UpgradeLayer* layer = openScreen(upgradeGameData(), [](PlayerRecord& record) { record.newsFlags = 0xFF; });
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getSelectedName(), "warrior_level_2");
    EXPECT_EQ(layer->getItems().size(), 15u);
    for (const auto& entry : layer->getItems()) {
        EXPECT_TRUE(grayShown(layer, entry.first)) << entry.first;
    }
    EXPECT_EQ(shownButton(layer), UpgradeLayer::kButtonUpgrade);
    GK::Object* root = layer->getContent();
    EXPECT_EQ(upgradeLabelText(root->findObjectByName("crystals_need", 1)),
              std::to_string(upgradePrice("warrior_level_2")));
    EXPECT_EQ(upgradeLabelText(root->findObjectByName("description", 1)), "Better warrior_level_2");
    EXPECT_EQ(upgradeLabelText(root->findObjectByName("star_count", 1)), std::to_string(player->getCrystals()));
    // Exactly one child shows that the icon was put into the header once.
    EXPECT_EQ(layer->getHeader()->getChildrenCount(), 1u) << "the selected level's icon";
    EXPECT_TRUE(layer->getSelectEffect()->isVisible());
    EXPECT_EQ(layer->getSelectEffect()->getPosition().x, upgradeItemCentre("warrior", 2).x);
    EXPECT_EQ(player->record().newsFlags, 0xFFu & ~2u) << "only the upgrade badge is cleared";
    EXPECT_EQ(savedRecord().newsFlags, 0xFFu & ~2u);
}

// A level is sold when the record holds the level just below it and the crystals reach the price.
// Warrior level 2 costs 32: with 32 crystals and level 1 it is bought and 0 remain, with 31 the
// shop prompt opens and nothing changes. Level 3 at level 1 is refused however many crystals there
// are.
TEST_F(UpgradeSceneTest, APurchaseChargesOnlyTheNextLevelOfItsKindWhenTheCrystalsCoverIt) {
    // The pointer to member names the record field that holds the level of the kind, so one loop
    // serves all five kinds. The crystals are given relative to the price, so the cases stay valid
    // if the prices move.
    struct Case {
        const char* prefix;
        int level;
        int32_t PlayerRecord::*field;
        int fieldBefore;
        int crystalsOverPrice; // crystals the record holds minus the item's price
        bool charged;
        bool prompt;
        int buttonAfter;
    } const cases[] = {
        {"warrior", 2, &PlayerRecord::warriorLevel, 1, 0, true, false, UpgradeLayer::kButtonAlreadyUpgraded},
        {"warrior", 2, &PlayerRecord::warriorLevel, 1, -1, false, true, UpgradeLayer::kButtonUpgrade},
        {"warrior", 3, &PlayerRecord::warriorLevel, 1, 100, false, false, UpgradeLayer::kButtonWaiting},
        // A level not on sale yet is refused before the crystals count: no crystal-shop prompt, the
        // notice says which level comes first.
        {"warrior", 3, &PlayerRecord::warriorLevel, 1, -1, false, false, UpgradeLayer::kButtonWaiting},
        {"warrior", 2, &PlayerRecord::warriorLevel, 3, 100, false, false, UpgradeLayer::kButtonAlreadyUpgraded},
        {"warrior", 3, &PlayerRecord::warriorLevel, 2, 5, true, false, UpgradeLayer::kButtonAlreadyUpgraded},
        {"hero", 4, &PlayerRecord::heroLevelCap, 3, 0, true, false, UpgradeLayer::kButtonAlreadyUpgraded},
        {"hero", 5, &PlayerRecord::heroLevelCap, 3, 100, false, false, UpgradeLayer::kButtonWaiting},
        {"hero", 10, &PlayerRecord::heroLevelCap, 9, 0, true, false, UpgradeLayer::kButtonAlreadyUpgraded},
        {"arrow", 2, &PlayerRecord::arrowLevel, 1, 0, true, false, UpgradeLayer::kButtonAlreadyUpgraded},
        {"magic", 3, &PlayerRecord::magicLevel, 2, 0, true, false, UpgradeLayer::kButtonAlreadyUpgraded},
        {"priest", 3, &PlayerRecord::priestLevel, 2, 0, true, false, UpgradeLayer::kButtonAlreadyUpgraded},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.prefix) + "_level_" + std::to_string(c.level);
        SCOPED_TRACE(testing::Message() << name << " at field " << c.fieldBefore << ", crystals price"
                                        << (c.crystalsOverPrice >= 0 ? "+" : "") << c.crystalsOverPrice);
        const int price = upgradePrice(name);
        const int crystals = price + c.crystalsOverPrice;
        // Each case opens the screen on a record of its own, so a purchase in one case cannot
        // reach the next. The field is set before the screen is built, which is when it decides
        // what to show as bought.
        UpgradeLayer* layer = openScreen(upgradeGameData(), [&](PlayerRecord& record) {
            record.crystals = std::max(crystals, 0);
            record.*c.field = c.fieldBefore;
        });
        ASSERT_NE(layer, nullptr);
        tap(upgradeItemCentre(c.prefix, c.level));
        ASSERT_EQ(layer->getSelectedName(), name) << "the tap selects the level";
        EXPECT_TRUE(raise(UpgradeEvent::kEventUpgrade));
        // A refused purchase must leave the crystals exactly as they were, so both outcomes are
        // compared with a full value.
        EXPECT_EQ(player->getCrystals(), c.charged ? crystals - price : crystals);
        EXPECT_EQ(player->record().*c.field, c.charged ? c.level : c.fieldBefore);
        EXPECT_EQ(CommonDialog::getOpen() != nullptr, c.prompt);
        EXPECT_EQ(shownButton(layer), c.buttonAfter);
        // The price label and its crystal are checked as a pair, since hiding only one would leave
        // half a price on the screen.
        for (const char* part : {"crystals_need", "crystals_need_icon"}) {
            EXPECT_EQ(layer->getContent()->findObjectByName(part, 1)->isVisible(),
                      c.buttonAfter != UpgradeLayer::kButtonAlreadyUpgraded)
                << "a level bought shows no price: " << part;
        }
        // A level is grey exactly while the record's field is below it. This also covers the case
        // where level 3 is held and level 2 is tapped: it shows as bought.
        EXPECT_EQ(grayShown(layer, name), player->record().*c.field < c.level);
        if (c.charged) {
            const PlayerRecord saved = savedRecord();
            EXPECT_EQ(saved.crystals, crystals - price);
            EXPECT_EQ(saved.*c.field, c.level);
        }
        // The case that lacks one crystal leaves a prompt open. Closing it here keeps getOpen from
        // reporting it in the next case.
        CommonDialog::close();
    }
}

// Magic level 3 is centred at (110, 180) and its picture reaches 20 points each way. A touch at x
// 130 still selects it, one at 131.5 does not.
TEST_F(UpgradeSceneTest, ATouchSelectsTheLevelWhoseNormalPictureHoldsItEdgesIncluded) {
    UpgradeLayer* layer = openScreen();
    ASSERT_NE(layer, nullptr);
    const ge::GEPoint magic = upgradeItemCentre("magic", 3);
    const float half = kItemSize / 2;
    // The misses lie 1.5 points beyond the edge, which is clear of the picture yet not inside a
    // neighbour: the lower one is at y 158.5, while the priests' pictures end at 140.
    struct Case {
        float dx;
        float dy;
        bool selects;
    } const cases[] = {
        {0.0f, 0.0f, true},         {half, 0.0f, true},          {-half, half, true},
        {half + 1.5f, 0.0f, false}, {0.0f, -half - 1.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.dx << ", " << c.dy);
        // Another level is selected first, so a hit must change the selection and a miss must
        // leave it. Without this step a miss after a hit would still find the magic level
        // selected.
        tap(upgradeItemCentre("warrior", 2));
        ASSERT_EQ(layer->getSelectedName(), "warrior_level_2");
        tap(ge::GEPoint(magic.x + c.dx, magic.y + c.dy));
        EXPECT_EQ(layer->getSelectedName(), c.selects ? "magic_level_3" : "warrior_level_2");
    }
}

// Buys three levels for 32 + 35 + 11 = 78 crystals and expects the same 78 back. It then repeats
// the reset on a record whose levels were set directly and not bought in the screen.
TEST_F(UpgradeSceneTest, TheResetGivesBackEveryBoughtLevelAtItsFullPrice) {
    UpgradeLayer* layer = openScreen(upgradeGameData(), [](PlayerRecord& record) { record.crystals += 500; });
    ASSERT_NE(layer, nullptr);
    const int start = player->getCrystals();
    // Warrior level 2 has to come before level 3, because a level is sold only when the one below
    // it is held. The hero level is independent and may stand anywhere.
    for (const auto& level : std::vector<std::pair<const char*, int>>{{"warrior", 2}, {"warrior", 3}, {"hero", 4}}) {
        tap(upgradeItemCentre(level.first, level.second));
        EXPECT_TRUE(raise(UpgradeEvent::kEventUpgrade));
    }
    const int paid = upgradePrice("warrior_level_2") + upgradePrice("warrior_level_3") + upgradePrice("hero_level_4");
    ASSERT_EQ(player->getCrystals(), start - paid);
    ASSERT_EQ(player->record().warriorLevel, 3);
    ASSERT_EQ(player->record().heroLevelCap, 4);

    // The dialog has to be open before it can be accepted; an answer without a dialog is ignored.
    EXPECT_TRUE(raise(UpgradeEvent::kEventOpenReset));
    EXPECT_TRUE(raise(UpgradeEvent::kEventAcceptReset));
    EXPECT_EQ(player->record().warriorLevel, 1);
    EXPECT_EQ(player->record().heroLevelCap, 3);
    EXPECT_EQ(player->getCrystals(), start);
    for (const char* name : {"warrior_level_2", "warrior_level_3", "hero_level_4"}) {
        EXPECT_TRUE(grayShown(layer, name)) << name;
    }
    const PlayerRecord saved = savedRecord();
    EXPECT_EQ(saved.crystals, start);
    EXPECT_EQ(saved.warriorLevel, 1);
    EXPECT_EQ(saved.heroLevelCap, 3);

    // Levels raised with no mark of a gift (a record of an earlier build) are shown bought and paid
    // back the same way.
    layer = openScreen(upgradeGameData(), [](PlayerRecord& record) {
        record.magicLevel = 3;
        record.heroLevelCap = 5;
    });
    ASSERT_NE(layer, nullptr);
    // Taken after the screen opened and before the reset, so the difference is the refund alone:
    // 44 + 47 for the mages and 11 + 14 for the hero levels, 116 in all.
    const int before = player->getCrystals();
    EXPECT_FALSE(grayShown(layer, "magic_level_3"));
    EXPECT_TRUE(raise(UpgradeEvent::kEventOpenReset));
    EXPECT_TRUE(raise(UpgradeEvent::kEventAcceptReset));
    EXPECT_EQ(player->getCrystals(), before + upgradePrice("magic_level_2") + upgradePrice("magic_level_3") +
                                         upgradePrice("hero_level_4") + upgradePrice("hero_level_5"));
    EXPECT_EQ(player->record().magicLevel, 1);
    EXPECT_EQ(player->record().heroLevelCap, 3);
}

// Events reach the screen directly through raise, so switching off the layer's touches would not
// be enough to block a purchase. The test therefore checks both gates: the touch flag and the
// handling of the events themselves.
TEST_F(UpgradeSceneTest, TheResetDialogHoldsBackTheScreensEventsUntilItIsAnswered) {
    UpgradeLayer* layer = openScreen(upgradeGameData(), [](PlayerRecord& record) { record.crystals += 500; });
    ASSERT_NE(layer, nullptr);
    // No tap is needed, since a new record opens with warrior level 2 selected.
    EXPECT_TRUE(raise(UpgradeEvent::kEventUpgrade));
    ASSERT_EQ(player->record().warriorLevel, 2);
    const int crystals = player->getCrystals();

    // Without a dialog the answers do nothing.
    EXPECT_TRUE(raise(UpgradeEvent::kEventAcceptReset));
    EXPECT_TRUE(raise(UpgradeEvent::kEventCancelReset));
    EXPECT_EQ(player->record().warriorLevel, 2);
    EXPECT_EQ(player->getCrystals(), crystals);
    EXPECT_TRUE(layer->isTouchEnabled());

    // The count is taken before opening, so one child more means one dialog. The second open must
    // leave it at that.
    const unsigned childrenBefore = layer->getChildrenCount();
    EXPECT_TRUE(raise(UpgradeEvent::kEventOpenReset));
    ASSERT_TRUE(layer->isDialogOpen());
    EXPECT_EQ(layer->getChildrenCount(), childrenBefore + 1);
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_TRUE(raise(UpgradeEvent::kEventOpenReset)) << "a second open is ignored";
    EXPECT_EQ(layer->getChildrenCount(), childrenBefore + 1);
    // This tap would select level 3 if the touches were on, and the purchase after it would then
    // be valid, with 2 held and crystals to spare. That nothing changes is therefore due to the
    // dialog.
    tap(upgradeItemCentre("warrior", 3));
    EXPECT_TRUE(raise(UpgradeEvent::kEventUpgrade)) << "a purchase is ignored";
    EXPECT_EQ(player->record().warriorLevel, 2);
    EXPECT_EQ(player->getCrystals(), crystals);
    EXPECT_EQ(layer->getSelectedName(), "warrior_level_2") << "the layer's touches are off";

    EXPECT_TRUE(raise(UpgradeEvent::kEventCancelReset));
    // The dialog leaves through its trigger's remove action, so frames have to run before the
    // child count is back to where it began.
    settle();
    EXPECT_FALSE(layer->isDialogOpen());
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(layer->getChildrenCount(), childrenBefore) << "the dialog's trigger took it away";
    EXPECT_EQ(player->record().warriorLevel, 2) << "cancelled";
    tap(upgradeItemCentre("warrior", 3));
    EXPECT_TRUE(raise(UpgradeEvent::kEventUpgrade));
    EXPECT_EQ(player->record().warriorLevel, 3);
    // Events 1 to 4 are the ones the screen knows. Another number is reported as unhandled, unlike
    // a known event that is merely ignored.
    EXPECT_FALSE(raise(5));
}

// The names cover each sort of part: the header, the labels, a whole level, its normal and its
// grey picture, and a button. Each round rewrites the full description less that one part, so
// faults do not add up.
TEST_F(UpgradeSceneTest, AMissingPartOrPriceKeepsTheScreenFromOpening) {
    for (const char* missing : {"header", "star_count", "crystals_need", "description", "hero_level_7", "priest_3",
                                "magic_2_gray", "button_waiting_for_upgrade"}) {
        SCOPED_TRACE(missing);
        writeScreen(upgradeDescription(missing));
        EXPECT_EQ(openScreen(), nullptr);
        // A refused screen must also leave the game's state where it was, so the game does not
        // claim to be on a screen it does not have.
        EXPECT_NE(game.getCurrentState(), Game::kStateUpgrade);
    }
    // The complete description is put back first, so the missing record is the only fault in the
    // next check. The last opening has everything and succeeds, which shows that the earlier
    // refusals left nothing behind that blocks the screen.
    writeScreen(upgradeDescription());
    EXPECT_EQ(openScreen(upgradeGameData("arrow_level_3")), nullptr) << "a level without its record";
    EXPECT_NE(openScreen(), nullptr);
}

} // namespace

// Mixes one bought level with levels raised by a reward. Warrior level 2 is paid with 32 crystals,
// while warrior 3, hero 4 and 5 and mage 2 come free, so the reset must take all of them away and
// return just 32.
TEST_F(UpgradeSceneTest, TheResetGivesBackOnlyWhatWasPaidNotTheLevelsARedeemCodeGave) {
    UpgradeLayer* layer = openScreen(upgradeGameData(), [](PlayerRecord& record) { record.crystals += 500; });
    ASSERT_NE(layer, nullptr);
    const int start = player->getCrystals();
    tap(upgradeItemCentre("warrior", 2));
    EXPECT_TRUE(raise(UpgradeEvent::kEventUpgrade));
    ASSERT_EQ(player->record().warriorLevel, 2);
    // A redeemed code: warriors to 3, the hero level cap to 5, mages to 2 (values by kind: hero cap,
    // warriors, archers, mages, priests; -1 leaves a kind alone).
    Rewards::raiseLevels({5, 3, -1, 2, -1});
    // These are preconditions of the refund check: if the reward had not raised the levels, a
    // correct balance at the end would prove nothing about gifts.
    ASSERT_EQ(player->record().warriorLevel, 3);
    ASSERT_EQ(player->record().heroLevelCap, 5);
    ASSERT_EQ(player->record().magicLevel, 2);
    EXPECT_FALSE(player->isLevelFree(&PlayerRecord::warriorLevel, 2)) << "bought";
    EXPECT_TRUE(player->isLevelFree(&PlayerRecord::warriorLevel, 3)) << "given";

    // The screen is entered again over the same record.
    game.changeState(Game::kStateMain);
    settle();
    game.changeState(Game::kStateUpgrade);
    settle();
    layer = UpgradeLayer::getLive();
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(grayShown(layer, "warrior_level_3")) << "a given level shows as held";
    EXPECT_TRUE(raise(UpgradeEvent::kEventOpenReset));
    EXPECT_TRUE(raise(UpgradeEvent::kEventAcceptReset));
    EXPECT_EQ(player->getCrystals(), start) << "only the warriors' level 2 was paid, and only it comes back";
    EXPECT_EQ(player->record().warriorLevel, 1);
    EXPECT_EQ(player->record().heroLevelCap, 3);
    EXPECT_EQ(player->record().magicLevel, 1);
    const struct {
        int32_t PlayerRecord::*field;
        int level;
    } forgotten[] = {{&PlayerRecord::warriorLevel, 3},
                     {&PlayerRecord::heroLevelCap, 4},
                     {&PlayerRecord::heroLevelCap, 5},
                     {&PlayerRecord::magicLevel, 2}};
    // The gift marks must go together with the levels. A mark that stayed behind would make a
    // later purchase of that level look free, and the next reset would withhold its price.
    for (const auto& level : forgotten) {
        EXPECT_FALSE(player->isLevelFree(level.field, level.level))
            << "a level no longer held is no gift " << level.level;
    }
    EXPECT_EQ(savedRecord().crystals, start);

    // Bought again after the reset, a level that once came free is paid back like any other.
    tap(upgradeItemCentre("warrior", 2));
    EXPECT_TRUE(raise(UpgradeEvent::kEventUpgrade));
    tap(upgradeItemCentre("warrior", 3));
    EXPECT_TRUE(raise(UpgradeEvent::kEventUpgrade));
    // Both warrior levels were now paid for, 32 + 35 = 67, so the balance returns to the starting
    // value only if level 3 is no longer counted as a gift.
    EXPECT_TRUE(raise(UpgradeEvent::kEventOpenReset));
    EXPECT_TRUE(raise(UpgradeEvent::kEventAcceptReset));
    EXPECT_EQ(player->getCrystals(), start);
}
