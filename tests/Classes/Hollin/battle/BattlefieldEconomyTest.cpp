/*
 * Plays the crystal economy on real Battlefield, Purse and BattleHud objects, with small resource
 * files written for the purpose. The fixture sets prices and the player's crystals, writes the
 * descriptions and then loads the interface from them. The tests drive the battle by taps, kills,
 * touches and system rows, and read the outcome from the purse, the player's record, the widgets'
 * children and the analytics journal. Settings, player, journal and director are shared by the
 * whole process, so the fixture sets or clears them again for its tests.
 */
#include "battle/BattleHud.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
// The battle's crystals: the loot a kill rolls, crystals lying on the field and the touch that picks
// one up (also after the level was cleared), the two-tap conversion on the heads-up buttons with its
// pay dialog, and the "system" rows that add money and red stone or convert.
#include "battle/Battlefield.h"

#include "BattlefieldTestSupport.h"
#include "GameTestData.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "nodes/GEActionManager.h"
#include "app/GameSettings.h"
#include "app/SystemEvent.h"
#include "base/GEAutoreleasePool.h"
#include "data/Achievement.h"
#include "data/GameInfo.h"
#include "data/PlayerInfo.h"
#include "hud/PayDialog.h"
#include "StoreTestData.h"
#include "UILabel.h"
#include "nodes/GEDirector.h"
#include "online/DataInterface.h"
#include "text/GELabelTTF.h"

#include "AnalyticsService.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using battletest::HeldBattlefield;
using gametest::CDText;

// Price and yield of the two conversions: 5 crystals buy 400 money, 100 crystals buy 40 red stone.
// The prices lie far apart so that the usual 30 crystals pay for money but not for red stone.
constexpr int kMoneySource = 5;
constexpr int kMoneyTarget = 400;
constexpr int kStoneSource = 100;
constexpr int kStoneTarget = 40;

CDText named(const std::string& type, const std::string& name, std::vector<CDText> children = {}) {
    return CDText{type, {{"name", name}}, std::move(children)};
}

// The font file named here is not among those the fixture writes; no test reads the text of these
// labels.
CDText bmLabel(const std::string& name) {
    return CDText{"UILabelBMFont", {{"name", name}, {"text", "0"}, {"font_file", "fonts/none.fnt"}}, {}};
}

// Steps the action manager alone, so a flight can be advanced by exact times without running the
// director's loop.
void actionFrame(float dt) {
    ge::GEDirector::sharedDirector()->getActionManager()->update(dt);
}

// A battlefield with its layers and a heads-up display whose interface holds the two conversion buttons,
// the money button (with a picture of its own among its children) and the crystals label; the effect, panel and
// pay-dialog descriptions written small; a save slot in a folder of the test's own.
class BattlefieldEconomyTest : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        PlayerInfo* player = PlayerInfo::getInstance();
        player->setSlot(1);
        arrange(player)->crystals = 30;
        GameSettings& settings = gameSettings();
        settings.crystals_convert2_money_src = kMoneySource;
        settings.crystals_convert2_money_target = kMoneyTarget;
        settings.crystals_convert2_redstone_src = kStoneSource;
        settings.crystals_convert2_redstone_target = kStoneTarget;
        DataInterface::createInstance(1);
        // The journal belongs to a shared service; events left by an earlier test would otherwise
        // be read as this one's.
        AnalyticsService::first()->clearJournal();

        writeTMD(Purse::kCrystalDropFile, named("Root", "crystal"));
        writeTMD(Purse::kLootCrystalsEffectFile, named("Root", "loot_flash"));
        writeTMD(Purse::kMoneyConvertSucceedFile, named("Root", "money_done"));
        writeTMD(Purse::kRedStoneConvertSucceedFile, named("Root", "stone_done"));
        for (const char* file : {"logo/crystals_convert_money.TMD", "logo/crystals_convert_redstone.TMD"}) {
            writeTMD(file, named("Root", "convert", {bmLabel("crystals"), bmLabel("money")}));
        }
        writeTMD(Purse::kPayDialogFile, named("Root", "pay", {bmLabel("crystals_cnt")}));
        root.write(PayDialog::kStoreTable, storetest::defaultTable());
        // The money button gets exactly one child, which lets the tests tell whether a conversion
        // emptied it. The label's position, 700 and 450, is the point that picked crystals fly to.
        root.write(
            BattleHud::kInterfaceFile,
            CDText{"Root",
                   {{"name", "hud"}},
                   {named("Group", BattleHud::kMoneyConvertButton), named("Group", BattleHud::kRedStoneConvertButton),
                    named("Group", BattleHud::kMoneyButton, {named("Group", "coin_picture")}),
                    CDText{"UILabelTTF",
                           {{"name", BattleHud::kCrystalsLabel},
                            {"text", "0"},
                            {"font_name", "interface"},
                            {"font_size", "12"},
                            {"src_x", "700"},
                            {"src_y", "450"}},
                           {}}}}
                .str());
        // Loaded last, because the interface file has to exist by now.
        hud = loadInterface(field.get());
        ASSERT_NE(hud, nullptr);
    }
    // The field is a member, so it is destroyed only after this has run, together with the
    // fixture.
    void TearDown() override {
        PayDialog::resetStore();
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }

    // Descriptions go through the compiler helper first, whereas the interface file is stored as
    // plain text with root.write.
    void writeTMD(const std::string& path, const CDText& text) { root.write(path, leveltest::compileTMD(text.str())); }
    // The heads-up display of the field, built from the interface written above; its interface.
    static GK::Object* loadInterface(Battlefield* battle) {
        battle->loadBattleFieldUI();
        return battle->getHeadsUp().getWidgets().interface;
    }
    // Needs a non-null hud, so it cannot be used after a test has set hud to null.
    GK::Object* widget(const char* name) const { return hud->findObjectByName(name, 1); }
    // An armed conversion hangs its panel under the button with a tag of its own, which tells it
    // from the button's other children. The button itself must exist, as the lookup is not tested
    // for null.
    bool hasPanel(const char* button) const {
        return widget(button)->getChildByTag(Purse::kConvertPanelTag) != nullptr;
    }
    // Counts by type and not by tag: a search by tag returns a single child and would hide a
    // second dialog.
    unsigned payDialogs() const {
        unsigned count = 0;
        ge::GEArray* children = field->getLayer(Battlefield::kLayerHud)->getChildren();
        for (unsigned i = 0; i < children->count(); ++i) {
            count += dynamic_cast<PayDialog*>(static_cast<ge::GENode*>(children->objectAtIndex(i))) != nullptr ? 1 : 0;
        }
        return count;
    }
    // The analytics keys of the conversion events, in order.
    static std::vector<std::string> convertKeys() {
        std::vector<std::string> keys;
        for (const std::string& line : AnalyticsService::first()->getJournal()) {
            const std::string prefix = "event BattlefiledConvert {";
            // The key stands between the prefix and the first '='. In "event BattlefiledConvert
            // {ConvertMoney=9-9.level}" the prefix takes 26 characters and '=' is at 38, so 12
            // characters are cut out: "ConvertMoney". The misspelling is part of the event's name
            // and has to match it.
            if (line.compare(0, prefix.size(), prefix) == 0) {
                keys.push_back(line.substr(prefix.size(), line.find('=') - prefix.size()));
            }
        }
        return keys;
    }

    // Members are destroyed in reverse order, so the field goes while its resource files and the
    // save folder still exist.
    testsupport::TempDir home;
    battletest::ResourceRoot root;
    HeldBattlefield field;
    // Borrowed from the display of the battlefield in use and not retained here. A test that
    // clears, replaces or detaches that interface has to reset this pointer.
    GK::Object* hud = nullptr;
};

TEST_F(BattlefieldEconomyTest, TwoTapsConvertTheOtherKindSwitchesAndShortCrystalsOpenThePayDialogOnce) {
    using Taps = std::vector<int>;
    // The taps are passed to onCrystalsConvert in order: 0 is money, 1 is red stone, and -1
    // withdraws an armed conversion. In state, 0 and 1 name the armed kind and 2 means that
    // nothing is armed, which is also where a conversion or a refusal ends.
    struct Case {
        const char* name;
        int crystals;
        Taps taps;
        int state;
        bool moneyPanel;
        bool stonePanel;
        int crystalsAfter;
        int money;
        int redStone;
        unsigned dialogs;
        std::vector<std::string> keys;
    } cases[] = {
        {"money armed", 30, {0}, 0, true, false, 30, 0, 0, 0, {"ConvertMoneyReady"}},
        {"money then stone switches",
         30,
         {0, 1},
         1,
         false,
         true,
         30,
         0,
         0,
         0,
         {"ConvertMoneyReady", "ConvertStoneReady"}},
        {"second money tap converts",
         30,
         {0, 0},
         2,
         false,
         false,
         25,
         400,
         0,
         0,
         {"ConvertMoneyReady", "ConvertMoney"}},
        {"money, stone, stone converts stone",
         130,
         {0, 1, 1},
         2,
         false,
         false,
         30,
         0,
         40,
         0,
         {"ConvertMoneyReady", "ConvertStoneReady", "ConvertStone"}},
        {"a touch cancels", 30, {0, -1}, 2, false, false, 30, 0, 0, 0, {"ConvertMoneyReady"}},
        {"too few crystals for stone",
         20,
         {1, 1},
         2,
         false,
         false,
         20,
         0,
         0,
         1,
         {"ConvertStoneReady", "ConvertStoneNoCyrstals"}},
        {"too few twice: one dialog",
         20,
         {1, 1, 1, 1},
         2,
         false,
         false,
         20,
         0,
         0,
         1,
         {"ConvertStoneReady", "ConvertStoneNoCyrstals", "ConvertStoneReady", "ConvertStoneNoCyrstals"}},
        {"too few crystals for money",
         4,
         {0, 0},
         2,
         false,
         false,
         4,
         0,
         0,
         1,
         {"ConvertMoneyReady", "ConvertMoneyNoCyrstals"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new battle for each case, so that armed state, money, red stone and dialogs start
        // afresh. The player's crystals and the journal outlive a battle and are therefore reset
        // by hand below.
        HeldBattlefield battle;
        // The events carry only the file name of this path: "gate/campaign/9-9.level" has to
        // appear as "9-9.level", which is checked on the journal's lines at the end of the case.
        battle->getLevelLoader().setLevelPaths("gate/campaign/9-9.level", "", 0.0f, 0.0f);
        hud = loadInterface(battle.get());
        arrange()->crystals = c.crystals;
        AnalyticsService::first()->clearJournal();
        // With 130 crystals and the taps 0, 1, 1, the first arms money, the second moves the panel
        // to the red stone button without paying, and the third pays 100, leaving 30 crystals and
        // 40 red stone. With 20 crystals and the taps 1, 1, the second is refused: nothing is paid
        // and the pay dialog opens.
        for (int tap : c.taps) {
            battle->onCrystalsConvert(tap);
        }
        EXPECT_EQ(battle->getPurse().getConvertState(), c.state);
        EXPECT_EQ(battle->isConvertPending(), c.state != Purse::kConvertNone);
        EXPECT_EQ(hasPanel(BattleHud::kMoneyConvertButton), c.moneyPanel);
        EXPECT_EQ(hasPanel(BattleHud::kRedStoneConvertButton), c.stonePanel);
        EXPECT_EQ(PlayerInfo::getInstance()->getCrystals(), c.crystalsAfter);
        EXPECT_EQ(battle->getPurse().getMoney(), c.money);
        EXPECT_EQ(battle->getPurse().getRedStone(), c.redStone);
        EXPECT_EQ(battle->getMissionEnd().isPaused(), c.dialogs > 0) << "the pay dialog stops the battle";
        ge::GENode* dialog = battle->getLayer(Battlefield::kLayerHud)->getChildByTag(Purse::kPayDialogTag);
        EXPECT_EQ(dialog != nullptr, c.dialogs > 0);
        EXPECT_EQ(convertKeys(), c.keys);
        for (const std::string& line : AnalyticsService::first()->getJournal()) {
            EXPECT_NE(line.find("=9-9.level}"), std::string::npos) << line << ": the level file is the value";
        }
        // The battle ends with this pass and takes its interface along, so the pointer must not be
        // kept.
        hud = nullptr;
    }
}

TEST_F(BattlefieldEconomyTest, AConversionSavesAtOnceClearsTheMoneyButtonAndShowsItsSuccess) {
    PlayerInfo* player = PlayerInfo::getInstance();
    field->onCrystalsConvert(Purse::kConvertMoney);
    ASSERT_TRUE(hasPanel(BattleHud::kMoneyConvertButton));
    // Arming alone leaves the money button's picture in place; the second tap is what removes it.
    EXPECT_EQ(widget(BattleHud::kMoneyButton)->getChildrenCount(), 1u);
    field->onCrystalsConvert(Purse::kConvertMoney);
    EXPECT_EQ(player->getCrystals(), 25);
    // No frame has run since the conversion, so the counters are compared by their targets and not
    // by what they show.
    EXPECT_EQ(BattleHud::crystalsCounter().getTarget(), 25);
    EXPECT_EQ(BattleHud::moneyCounter().getTarget(), kMoneyTarget);
    EXPECT_TRUE(field->getPurse().isMoneyGained());
    EXPECT_EQ(widget(BattleHud::kMoneyButton)->getChildrenCount(), 0u) << "the money button is emptied";
    EXPECT_NE(widget(BattleHud::kMoneyConvertButton)->findObjectByName("money_done", 0), nullptr)
        << "the success effect sits on the money conversion button";
    // 99 is put into the record in memory only. Loading overwrites it with what is on disk, so 25
    // can come back only if the conversion saved it.
    arrange(player)->crystals = 99;
    ASSERT_TRUE(player->loadPlayerInfo());
    EXPECT_EQ(player->getCrystals(), 25) << "the record was saved with the conversion";

    // The battle goes on while the buttons are lost: a conversion without its panel or effect.
    arrange(player)->crystals = 200;
    hud->removeFromParentAndCleanup(true);
    hud = nullptr;
    // The first call arms and the second pays, just as with the buttons in place: 200 - 100 leaves
    // 100 crystals. Payment must not depend on finding a button for the panel or the effect.
    field->onCrystalsConvert(Purse::kConvertRedStone);
    field->onCrystalsConvert(Purse::kConvertRedStone);
    EXPECT_EQ(player->getCrystals(), 100);
    EXPECT_EQ(field->getPurse().getRedStone(), kStoneTarget);
}

// The crystals an achievement paid during the battle show on its label at once; a battle that another
// replaced, and one that has gone, hear of grants no more.
TEST_F(BattlefieldEconomyTest, AnAchievementGrantedDuringTheBattleShowsThePlayersCrystalsOnItsLabel) {
    auto* label = dynamic_cast<GK::UILabelTTF*>(widget(BattleHud::kCrystalsLabel));
    ASSERT_NE(label, nullptr);
    PlayerInfo* player = PlayerInfo::getInstance();
    arrange(player)->crystals = 75;
    // The published info is empty, so the 75 on the label comes from the player's record and not
    // from the grant.
    Achievement::granted().publish(AchievementInfo());
    EXPECT_EQ(std::string(label->getCoreLabel()->getString()), "75");
    {
        // The newer battlefield becomes the one that hears of grants, so the first label stays at
        // 75 although the player now has 90. The publish after this scope comes when the newer
        // battle is gone: it must not reach a destroyed object, nor fall back to the first battle.
        HeldBattlefield replacing;
        arrange(player)->crystals = 90;
        Achievement::granted().publish(AchievementInfo());
    }
    Achievement::granted().publish(AchievementInfo());
    EXPECT_EQ(std::string(label->getCoreLabel()->getString()), "75") << "told to the current battle only";
}

TEST_F(BattlefieldEconomyTest, APayDialogThatCannotBeMadeLeavesTheBattleRunning) {
    // Replaces the fixture's good file with text that is no compiled description, so the dialog
    // cannot be built.
    root.write(Purse::kPayDialogFile, "not a description");
    gktest::LogCapture capture;
    arrange()->crystals = 1;
    // One crystal is short of the price of 100. The first call arms, the second is refused and
    // tries to open the dialog; the armed state has to be dropped even though that fails.
    field->onCrystalsConvert(Purse::kConvertRedStone);
    field->onCrystalsConvert(Purse::kConvertRedStone);
    EXPECT_FALSE(field->getMissionEnd().isPaused()) << "nothing would resume it";
    EXPECT_FALSE(field->isConvertPending());
    EXPECT_EQ(PlayerInfo::getInstance()->getCrystals(), 1);
    EXPECT_EQ(capture.countContaining("ERR", "the battle goes on"), 1u) << capture.all();
}

TEST_F(BattlefieldEconomyTest, TheLevelsLootSettingsDecideEveryKillsCrystals) {
    // The count of a drop follows from the settings and is not rolled: 2 to 5 gives 3 on each of
    // the 20 kills. Equal bounds, as in 3 to 3, or a minimum of 0 give no drop even at a ratio of
    // 100.
    struct Case {
        int ratio;
        int min;
        int max;
        int drops; // of 20 kills
        int count; // crystals per drop
    } cases[] = {
        {100, 2, 5, 20, 3}, {100, 3, 3, 0, 0}, {100, 0, 4, 0, 0}, {0, 1, 3, 0, 0}, {0, 0, 0, 0, 0}, {100, 1, 2, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " min " << c.min << " max " << c.max);
        // A battle of its own per row, since drops pile up in the purse until they are picked up
        // or cleared.
        HeldBattlefield battle;
        LevelSettings settings;
        settings.lootCrystalsRatio = c.ratio;
        settings.lootCrystalsMin = c.min;
        settings.lootCrystalsMax = c.max;
        battle->getLevelLoader().setSettings(settings);
        for (int kill = 0; kill < 20; ++kill) {
            battle->getPurse().rollCrystalLoot(100.0f + kill, 200.0f);
        }
        ASSERT_EQ(battle->getPurse().getCrystalDrops().size(), static_cast<size_t>(c.drops));
        for (const Purse::CrystalDrop& drop : battle->getPurse().getCrystalDrops()) {
            EXPECT_EQ(drop.count, c.count);
        }
    }

    // A ratio below 100 drops on rand() % 100 < ratio.
    LevelSettings half;
    half.lootCrystalsRatio = 50;
    half.lootCrystalsMin = 1;
    half.lootCrystalsMax = 3;
    field->getLevelLoader().setSettings(half);
    // The first loop predicts the drops and the second makes them from the same seed. The counts
    // agree because a kill that drops nothing and one that drops both take a single rand();
    // another draw inside rollCrystalLoot would shift the sequence and break the prediction.
    std::srand(7);
    int expected = 0;
    for (int kill = 0; kill < 40; ++kill) {
        expected += std::rand() % 100 < 50 ? 1 : 0;
    }
    std::srand(7);
    for (int kill = 0; kill < 40; ++kill) {
        field->getPurse().rollCrystalLoot(300.0f, 200.0f);
    }
    EXPECT_EQ(field->getPurse().getCrystalDrops().size(), static_cast<size_t>(expected));
    // Rules out a seed for which all or none of the kills drop, as the ratio would then not be put
    // to the test.
    EXPECT_GT(expected, 0);
    EXPECT_LT(expected, 40);
}

TEST_F(BattlefieldEconomyTest, ATouchPicksUpTheFirstDroppedCrystalWithinItsRadiusWhichFliesToTheDisplay) {
    // The touch at x 125 is 25 away from both crystals, so distance cannot decide and the order of
    // dropping does: the one worth 2 goes first, and 30 becomes 32.
    EXPECT_TRUE(field->showCrystalDrop(2, 100.0f, 100.0f));
    EXPECT_TRUE(field->showCrystalDrop(5, 150.0f, 100.0f));
    ge::GENode* objects = field->getLayer(Battlefield::kLayerObjects);
    ASSERT_EQ(objects->getChildrenCount(), 2u);
    GK::Object* first = GK::Object::getObjectById(field->getPurse().getCrystalDrops()[0].objectId);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParent(), objects);
    EXPECT_EQ(first->getZOrder(), 0);
    EXPECT_FLOAT_EQ(first->getPositionX(), 100.0f);

    EXPECT_FALSE(field->pickUpCrystal(400.0f, 400.0f, 100.0f)) << "none near";
    EXPECT_TRUE(field->pickUpCrystal(125.0f, 100.0f, 100.0f));
    EXPECT_EQ(PlayerInfo::getInstance()->getCrystals(), 32) << "the crystal dropped first";
    // The drop leaves the list and its crystals are credited at the touch; the object on the field
    // lives on only for its flight.
    ASSERT_EQ(field->getPurse().getCrystalDrops().size(), 1u);
    EXPECT_EQ(field->getPurse().getCrystalDrops()[0].count, 5);

    // Half a second to the crystals display (700, 450), shrinking to half, then gone, and the loot
    // effect shows on the heads-up layer.
    ge::GENode* hudLayer = field->getLayer(Battlefield::kLayerHud);
    const unsigned hudChildren = hudLayer->getChildrenCount();
    // A step of zero gets the flight started, so that the four steps of 0.1 after it count in full
    // as 0.4 s.
    actionFrame(0.0f);
    for (int i = 0; i < 4; ++i) {
        actionFrame(0.1f);
    }
    // 0.4 s of 0.5 s is 0.8 of the way: x is 100 + 480 = 580, y is 100 + 280 = 380, and the scale
    // has gone from 1 to 1 - 0.8 * 0.5 = 0.6.
    EXPECT_NEAR(first->getPositionX(), 100.0f + 0.8f * 600.0f, 0.5f);
    EXPECT_NEAR(first->getPositionY(), 100.0f + 0.8f * 350.0f, 0.5f);
    EXPECT_NEAR(first->getScale(), 0.6f, 0.01f);
    EXPECT_EQ(hudLayer->getChildrenCount(), hudChildren);
    // Brings the total to 0.6 s, past the end of the flight. The test does not retain first, so it
    // must not be read from here on.
    actionFrame(0.2f);
    EXPECT_EQ(objects->getChildrenCount(), 1u) << "the picked crystal is gone";
    ASSERT_EQ(hudLayer->getChildrenCount(), hudChildren + 1);
    auto* effect = dynamic_cast<GK::Object*>(static_cast<ge::GENode*>(hudLayer->getChildren()->lastObject()));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getName(), "loot_flash");

    // The crystal worth 5 is still within reach, and 32 becomes 37.
    EXPECT_TRUE(field->pickUpCrystal(125.0f, 100.0f, 100.0f));
    EXPECT_EQ(PlayerInfo::getInstance()->getCrystals(), 37);
    EXPECT_FALSE(field->pickUpCrystal(125.0f, 100.0f, 100.0f)) << "one touch, one crystal; none left";
}

TEST_F(BattlefieldEconomyTest, APickUpAfterTheLevelWasClearedFindsNothing) {
    // Leaves all three kinds of state for clear() to drop: a crystal in flight, a crystal lying on
    // the field and an armed conversion.
    field->showCrystalDrop(4, 200.0f, 200.0f);
    field->showCrystalDrop(4, 210.0f, 200.0f);
    ASSERT_TRUE(field->pickUpCrystal(200.0f, 200.0f, 100.0f)) << "one crystal in flight";
    field->onCrystalsConvert(Purse::kConvertMoney);
    field->clear();
    EXPECT_TRUE(field->getPurse().getCrystalDrops().empty());
    EXPECT_FALSE(field->isConvertPending()) << "its panel went with the heads-up layer";
    // The layers are made anew so that the next touch meets a working field, where only a stale
    // drop could still be found.
    field->loadLayers();
    EXPECT_FALSE(field->pickUpCrystal(210.0f, 200.0f, 100.0f));
    // 30 plus the 4 picked up before the clear; the crystal left lying is lost.
    EXPECT_EQ(PlayerInfo::getInstance()->getCrystals(), 34);
    // One second, twice the length of a flight, so an action left over from before the clear would
    // finish here and touch nodes that are gone.
    for (int i = 0; i < 10; ++i) {
        actionFrame(0.1f);
    }
    hud = nullptr;
}

// The "system" rows of the purse and the conversion, raised while a battle runs and while none does.
TEST_F(BattlefieldEconomyTest, SystemRowsAddMoneyRedStoneAndArenaFactorsAndConvert) {
    // Sends one row with the given properties through the event singleton and returns whether it
    // was accepted.
    auto raise = [](int id, std::map<std::string, std::string> properties = {}) {
        return SystemEvent::getInstance()->onEvent(-1, gametest::systemEvent(id, std::move(properties)));
    };
    field->addRedStone(5);
    field->setArenaFactors(1.0f, 0.25f);
    EXPECT_TRUE(raise(SETID_ADD_MONEY, {{"money", "25"}}));
    EXPECT_EQ(field->getPurse().getMoney(), 25);
    // 5 - 7 would be -2; the red stone stops at 0.
    EXPECT_TRUE(raise(SETID_ADD_REDSTONE, {{"redstone", "-7"}}));
    EXPECT_EQ(field->getPurse().getRedStone(), 0);
    // A row changes several values at once: life 1 - 5 stops at 0, damage becomes 0.25 + 0.5 =
    // 0.75, and money 25 + 10 = 35.
    EXPECT_TRUE(raise(SETID_ADD_BLOOD_DAMAGE, {{"blood", "-5"}, {"damage", "0.5"}, {"money", "10"}}));
    EXPECT_FLOAT_EQ(field->getArenaLifeFactor(), 0.0f);
    EXPECT_FLOAT_EQ(field->getArenaDamageFactor(), 0.75f);
    EXPECT_EQ(field->getPurse().getMoney(), 35);
    EXPECT_TRUE(raise(SETID_ADD_BLOOD_DAMAGE, {{"damage", "-2"}}));
    EXPECT_FLOAT_EQ(field->getArenaDamageFactor(), 0.0f);
    EXPECT_EQ(field->getPurse().getMoney(), 35) << "no money parameter adds 0";

    EXPECT_TRUE(raise(SETID_OPEN_CONVERT_REDSTONE));
    EXPECT_EQ(field->getPurse().getConvertState(), Purse::kConvertRedStone);
    // Opening the money conversion while red stone is armed switches over, as a tap on the other
    // button does.
    EXPECT_TRUE(raise(SETID_OPEN_CONVERT));
    EXPECT_EQ(field->getPurse().getConvertState(), Purse::kConvertMoney);
    EXPECT_TRUE(hasPanel(BattleHud::kMoneyConvertButton));
    EXPECT_TRUE(raise(SETID_CLOSE_CONVERT));
    EXPECT_FALSE(field->isConvertPending());
    EXPECT_FALSE(hasPanel(BattleHud::kMoneyConvertButton));

    // One tap converts at once; too few crystals open the pay dialog.
    AnalyticsService::first()->clearJournal();
    // Nothing is armed at this point, yet the row pays directly: 30 - 5 = 25 crystals, and money
    // 35 + 400 = 435.
    EXPECT_TRUE(raise(SETID_CONVERT_TO_MONEY));
    EXPECT_EQ(PlayerInfo::getInstance()->getCrystals(), 25);
    EXPECT_EQ(field->getPurse().getMoney(), 35 + kMoneyTarget);
    EXPECT_NE(widget(BattleHud::kMoneyConvertButton)->findObjectByName("money_done", 0), nullptr);
    EXPECT_EQ(widget(BattleHud::kMoneyButton)->getChildrenCount(), 1u) << "only the second tap empties it";
    EXPECT_TRUE(raise(SETID_CONVERT_TO_REDSTONE));
    EXPECT_EQ(PlayerInfo::getInstance()->getCrystals(), 25);
    EXPECT_EQ(field->getPurse().getRedStone(), 0);
    EXPECT_TRUE(field->getMissionEnd().isPaused());
    EXPECT_EQ(payDialogs(), 1u);
    // Exactly the price is enough and leaves 0. The row converts although the battle is still
    // paused by the dialog opened just before.
    arrange()->crystals = kStoneSource;
    EXPECT_TRUE(raise(SETID_CONVERT_TO_REDSTONE));
    EXPECT_EQ(PlayerInfo::getInstance()->getCrystals(), 0);
    EXPECT_EQ(field->getPurse().getRedStone(), kStoneTarget);
    EXPECT_TRUE(convertKeys().empty()) << "the rows send no conversion events";
}

// Stands outside the fixture, so this test makes no battlefield. The eight row ids must still be
// reported as accepted, and the player's crystals must remain at 0.
TEST(BattlefieldEconomyRows, WithoutABattleTheRowsAreAcceptedAndDoNothing) {
    for (int id : {SETID_OPEN_CONVERT, SETID_OPEN_CONVERT_REDSTONE, SETID_CONVERT_TO_MONEY, SETID_CONVERT_TO_REDSTONE,
                   SETID_CLOSE_CONVERT, SETID_ADD_MONEY, SETID_ADD_REDSTONE, SETID_ADD_BLOOD_DAMAGE}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(SystemEvent::getInstance()->onEvent(-1, gametest::systemEvent(id, {{"money", "5"}})));
    }
    EXPECT_EQ(PlayerInfo::getInstance()->getCrystals(), 0);
}

} // namespace
