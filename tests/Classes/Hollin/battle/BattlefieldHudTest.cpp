/*
 * Runs a real Battlefield against layout files, fonts and pictures written for the test, then
 * reads the result back through BattleHud's widget record, the trap buttons and the log. The
 * fixture prepares those files, the tower table and the player's record; a test then sets the
 * level's mode, loads the display, changes a value and looks at the labels and bars. Mode settings
 * have to be in place before the display is loaded, and the layers have to exist for it to hang
 * from. GameLib, PlayerInfo, the game settings and the static counters live outside any one
 * battlefield, so values a test relies on are set in SetUp or in the test itself.
 */
#include "battle/BattleHud.h"
#include "battle/LevelLoader.h"
// The battle's heads-up display over a small resource root: the widgets of each mode, the tower
// cabinet from the guard-tower slots, the hero panel's numbers, the label setters and counters, and the
// free tower of the tutorial's system event.
#include "battle/Battlefield.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "EventReceiver.h"
#include "Expression.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "Object.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "UnitTestData.h"
#include "app/GameSettings.h"
#include "app/SystemEvent.h"
#include "base/GEAutoreleasePool.h"
#include "data/Achievement.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "units/HeroSkillButton.h"
#include "hud/SkillButton.h"
#include "hud/TrapButton.h"
#include "nodes/GEProgressTimer.h"
#include "text/GELabelBMFont.h"
#include "text/GELabelTTF.h"
#include "units/Farmer.h"
#include "units/Hero.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

// A bitmap font of the heads-up numbers: each of "0123456789/-" a 6 x 10 cell of one white page.
std::string numberFont(const std::string& page) {
    // The order here fixes each glyph's place on the page: '3' is character 51 and fourth in the
    // string, so its cell starts at x = 18. The '-' serves negative amounts as well as ranges such
    // as "7-12".
    const std::string chars = "0123456789/-";
    // Twelve glyphs of 6 pixels give the 72 of scaleW, which is also the width of the digits
    // picture SetUp writes. A longer character list needs both to grow.
    std::string text = "common lineHeight=10 base=8 scaleW=72 scaleH=10 pages=1 packed=0\npage id=0 file=\"" + page +
                       "\"\nchars count=" + std::to_string(chars.size()) + "\n";
    for (size_t i = 0; i < chars.size(); ++i) {
        text += "char id=" + std::to_string(static_cast<int>(chars[i])) + " x=" + std::to_string(6 * i) +
                " y=0 width=6 height=10 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=15\n";
    }
    return text;
}

std::string group(const std::string& name) {
    return "<begin=Group>\nname=" + name + "\n<end>\n";
}

// The interface with every named widget; plain groups stand for the buttons.
std::string interfaceText() {
    // The root opened here is closed only in the return statement, so everything appended between
    // becomes its child.
    std::string text = "<begin=Root>\nname=ui\n";
    for (const char* name :
         {"btn_kill_all_enemy", "btn_win", "btn_failed", "skill", "money", "red_stone", "money_button",
          "redstone_button", "china_share_button", "world_share_button", "enemy_count", "pause_button",
          "crystals_convertto_money", "crystals_convertto_redstone", "btn_screenshot", "enemy_group", "arena_group"}) {
        text += group(name);
    }
    // Labels start as "?", a text no test expects, so a label the display never filled in can't
    // pass for a filled one.
    text += "<begin=UILabelTTF>\nname=GateTitle\ntext=?\nfont_name=interface\nfont_size=12\n<end>\n";
    // These two are label widgets of the layout itself, while money and red_stone above are bare
    // groups under which the display hangs its own font labels. That is why the fixture has two
    // text() overloads.
    for (const char* name : {"crystals", "score"}) {
        text += std::string("<begin=UILabelBMFont>\nname=") + name + "\ntext=?\nfont_file=picture/number.fnt\n<end>\n";
    }
    return text + "<end>\n";
}

std::string heroBarText() {
    std::string text = "<begin=Root>\nname=hero_bar\n";
    for (const char* name : {"exp_bar", "hp_bar", "hero_icon_mask", "hero_level", "hero_hp", "hero_attack", "hero_cd",
                             "hero_defense", "hero_speed"}) {
        text += group(name);
    }
    text += "<begin=UILabelTTF>\nname=hero_name\ntext=?\nfont_name=interface\nfont_size=12\n<end>\n";
    return text + "<end>\n";
}

// Builds the system event that hands out a tower. A null id leaves the property out altogether,
// which the handler must treat differently from a bad number.
GK::EventData freeTowerEvent(const char* id) {
    GK::EventData event;
    event.eventId = SETID_TEACH_GIVE_A_TOWER;
    event.eventTarget = "system";
    if (id != nullptr) {
        event.properties["free_tower_id"] = id;
    }
    return event;
}

// Gives every test the same starting point: a complete set of interface files, a tower table with
// ids 1, 2 and 3, no hero progress of its own, 30 crystals and five empty tower slots. Tests
// overwrite single files or slots to get their variations.
class BattlefieldHudTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        // One page picture serves both number fonts, as they are generated from the same text.
        root.write("picture/digits.png", imagefixtures::encodeSolidPng(72, 10, 255, 255, 255));
        root.write(BattleHud::kNumberFont, numberFont("digits.png"));
        root.write(BattleHud::kSmallNumberFont, numberFont("digits.png"));
        root.write(BattleHud::kWaveBarPicture, imagefixtures::encodeSolidPng(100, 8, 200, 60, 40));
        root.write("ui/life.png", imagefixtures::encodeSolidPng(80, 8, 220, 40, 40));
        root.write("ui/exp.png", imagefixtures::encodeSolidPng(80, 6, 220, 220, 40));
        root.write("ui/head_cd.png", imagefixtures::encodeSolidPng(32, 32, 100, 100, 100));
        root.write("ui/stronghold.png", imagefixtures::encodeSolidPng(120, 10, 40, 220, 40));
        root.write("ui/hi.png", imagefixtures::encodeSolidPng(32, 32, 200, 160, 90));
        root.write("ui/t.png", imagefixtures::encodeSolidPng(40, 40, 120, 120, 140));
        root.write("ui/stencil.png", imagefixtures::encodeSolidPng(48, 48, 255, 255, 255));
        root.write(BattleHud::kInterfaceFile, interfaceText());
        root.write(BattleHud::kHeroBarFile, heroBarText());
        // These two panels need just one named group each: the bar or the buttons are attached
        // under it by the display.
        root.write(BattleHud::kStrongholdBarFile, "<begin=Root>\nname=stronghold\n" + group("hp_bar") + "<end>\n");
        root.write(BattleHud::kCabinetFile, "<begin=Root>\nname=cabinet_panel\n" + group("cabinet") + "<end>\n");

        GameSettings& settings = gameSettings();
        settings.image_paths[BATTLEFIELD_HERO_UI_LIFE] = "ui/life.png";
        settings.image_paths[BATTLEFIELD_HERO_UI_EXPERIENCE] = "ui/exp.png";
        settings.image_paths[BATTLEFIELD_HERO_HEAD_CD] = "ui/head_cd.png";
        settings.image_paths[BATTLEFIELD_STRONGHOLD_UI_LIFE] = "ui/stronghold.png";
        settings.image_paths[GUARDTOWER_BUTTON_STENCIL] = "ui/stencil.png";
        // The cabinet's buttons are laid out from these three numbers: button i sits at x = 48 +
        // 64 * i and y = 36, so the third one is at 176.
        settings.cabinet_icon_offset_x = 48.0f;
        settings.cabinet_icon_offset_y = 36.0f;
        settings.cabinet_icon_width = 64.0f;

        // Towers 1 and 2 of the default tables, and tower 3 whose cooldown runs from the start.
        gametest::CDText data = gametest::defaultGameData();
        gametest::CDText third = gametest::towerRecord(3, 1);
        third.set("after_cd", "true");
        third.set("trap", "trap/third.trap");
        data.children.push_back(third);
        // The table has to be on disk, with the third tower already added, before init reads it. A
        // fatal failure in SetUp makes gtest skip the test body, so no test runs on a half-loaded
        // table.
        root.write("cfg/game.data", data.str());
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
        PlayerInfo* player = PlayerInfo::getInstance();
        arrange(player)->selectedHero = 0;
        arrange(player)->crystals = 30;
        // Zero marks an empty slot, so a cabinet loaded now would have no buttons.
        setSlots({0, 0, 0, 0, 0});
    }
    void TearDown() override {
        // The pool goes first, so that objects it still holds are released while what the base
        // fixture set up is still there.
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    // Writes the slots straight into the player's record, bypassing the game's own rules for
    // placing towers. The record keeps them as int8_t, so values must fit -128 to 127; the largest
    // used here is 126.
    static void setSlots(const std::array<int, 5>& slots) {
        for (size_t i = 0; i < slots.size(); ++i) {
            arrange()->towerSlots[i] = static_cast<int8_t>(slots[i]);
        }
    }
    // Widens the stored int8_t values to int, so they compare with the expected arrays and print
    // as numbers instead of characters when a check fails.
    static std::array<int, 5> slots() {
        std::array<int, 5> held{};
        for (size_t i = 0; i < held.size(); ++i) {
            held[i] = PlayerInfo::getInstance()->record().towerSlots[i];
        }
        return held;
    }
    // Returns "(none)" for a missing label, so a failed lookup shows up as a readable mismatch and
    // doesn't crash the test.
    static std::string text(ge::GELabelBMFont* label) { return label != nullptr ? label->getString() : "(none)"; }
    // The cast gives null both for a null label and for one of another kind, and both cases end as
    // "(none)".
    static std::string text(GK::UILabelBase* label) {
        auto* font = dynamic_cast<GK::UILabelBMFont*>(label);
        return font != nullptr && font->getCoreLabel() != nullptr ? font->getCoreLabel()->getString() : "(none)";
    }
    // Needs a loaded interface, since it searches from the interface's root without a null check.
    static GK::Object* widget(Battlefield* field, const char* name) {
        return field->getHeadsUp().getWidgets().interface->findObjectByName(name, 1);
    }

    battletest::ResourceRoot root;
};

// Runs the same checks in a campaign at gate 0 and in an arena at gate 1. The two cases differ in
// mode and gate at once: the wave and score widgets follow the mode, the share button follows the
// gate.
TEST_F(BattlefieldHudTest, EachModeShowsItsWidgetsAndTheTestButtonsStartHidden) {
    struct Case {
        bool arena;
        int gate;
    } cases[] = {{false, 0}, {true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arena ? "arena" : "campaign");
        GameLib::getInstance()->currentGate = c.gate;
        GameLib::getInstance()->currentSubGate = 2;
        battletest::HeldBattlefield field;
        LevelSettings settings;
        settings.arenaModel = c.arena;
        // The mode comes from the level loader's settings, so they are set before the interface is
        // loaded and picks its widgets.
        field->getLevelLoader().setSettings(settings);
        field->loadBattleFieldUI();
        const BattleHud::Widgets& hud = field->getHeadsUp().getWidgets();
        ASSERT_NE(hud.interface, nullptr);
        EXPECT_EQ(hud.interface->getParent(), field->getLayer(Battlefield::kLayerHud));

        for (const char* hidden :
             {"btn_kill_all_enemy", "btn_win", "btn_failed", "btn_screenshot", "china_share_button"}) {
            EXPECT_FALSE(widget(field.get(), hidden)->isVisible()) << hidden;
        }
        EXPECT_EQ(hud.shareButton, widget(field.get(), "world_share_button"));
        EXPECT_EQ(hud.shareButton->isVisible(), c.gate > 0) << "the share button shows from the second gate on";
        auto* title = dynamic_cast<GK::UILabelTTF*>(widget(field.get(), "GateTitle"));
        ASSERT_NE(title, nullptr);
        // The label names the loaded level, not the map's selection: no level is loaded here.
        EXPECT_EQ(std::string(title->getCoreLabel()->getString()), field->getLevelLoader().getLevelLabel());

        // The wave bar (with its group) in a campaign, the score (with its group) in the arena.
        ASSERT_NE(hud.waveBar, nullptr);
        EXPECT_EQ(hud.waveBar->getParent(), widget(field.get(), "enemy_count"));
        EXPECT_EQ(hud.waveBar->isVisible(), !c.arena);
        EXPECT_EQ(widget(field.get(), "enemy_count")->isVisible(), !c.arena);
        EXPECT_EQ(widget(field.get(), "enemy_group")->isVisible(), !c.arena);
        EXPECT_EQ(widget(field.get(), "arena_group")->isVisible(), c.arena);
        EXPECT_EQ(hud.arenaScoreLabel->isVisible(), c.arena);
        EXPECT_EQ(text(hud.arenaScoreLabel), "0");
        EXPECT_EQ(text(hud.crystalsLabel), "30") << "the player's crystals";
        // The counter is already at 30 right after loading: the crystals don't roll up from zero
        // as the level opens.
        EXPECT_EQ(BattleHud::crystalsCounter().getShown(), 30);
        // Money and red stone start at 0 in both modes. The anchor (0, 1) pins a label by its top
        // left corner, so a longer number grows to the right.
        for (ge::GELabelBMFont* label : {hud.moneyLabel, hud.redStoneLabel}) {
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(text(label), "0");
            EXPECT_TRUE(label->getAnchorPoint().equals(ge::GEPoint(0.0f, 1.0f)));
        }
        EXPECT_EQ(hud.moneyLabel->getParent(), widget(field.get(), "money"));
        EXPECT_EQ(hud.redStoneLabel->getParent(), widget(field.get(), "red_stone"));
        EXPECT_EQ(hud.moneyConvertButton, widget(field.get(), "crystals_convertto_money"));
        EXPECT_EQ(hud.redStoneConvertButton, widget(field.get(), "crystals_convertto_redstone"));
        EXPECT_EQ(hud.moneyButton, widget(field.get(), "money_button"));
        EXPECT_EQ(field->getHeroSkillButton(0)->getParent(), nullptr) << "no hero: the skill buttons stay empty";

        // The hero panel, the stronghold bar and the cabinet join the heads-up layer too.
        for (GK::Object* panel : {hud.heroBarPanel, hud.strongholdBarPanel, hud.cabinetPanel}) {
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->getParent(), field->getLayer(Battlefield::kLayerHud));
        }
        ASSERT_NE(hud.heroPortrait, nullptr);
        EXPECT_EQ(hud.heroPortrait->getParent(), hud.heroBarPanel->findObjectByName("hero_icon_mask", 1));
        // A cooldown of 0 means the portrait starts ready, with no revival running.
        EXPECT_FLOAT_EQ(hud.heroPortrait->getCooldown(), 0.0f);
        std::string icon;
        // The icon is published as an expression variable, which is how text in layout files can
        // refer to it.
        ASSERT_TRUE(GK::evaluateString("(HERO_ICON)", &icon));
        EXPECT_EQ(icon, "ui/hi.png");
        auto* name = dynamic_cast<GK::UILabelTTF*>(hud.heroBarPanel->findObjectByName("hero_name", 1));
        ASSERT_NE(name, nullptr);
        // The name's source depends on the mode: the player's account name in the arena, the
        // selected hero's name in a campaign.
        EXPECT_STREQ(name->getCoreLabel()->getString(), c.arena ? PlayerInfo::getArenaAccount().c_str() : "Hero 0");
        ASSERT_NE(hud.strongholdBar, nullptr);
        EXPECT_FLOAT_EQ(hud.strongholdBar->getPercentage(), 100.0f);
        // The percentage must reach both the bar and the stored value, as the two are read
        // separately.
        field->setStrongholdLifePercent(40.0f);
        EXPECT_FLOAT_EQ(hud.strongholdBar->getPercentage(), 40.0f);
        EXPECT_FLOAT_EQ(field->getHeadsUp().getStrongholdLifePercent(), 40.0f);
        field->setWaveProgress(3);
        EXPECT_FLOAT_EQ(hud.waveBar->getPercentage(), 0.0f) << "no script counts no waves: 0 of 0 is 0 %";

        // The layers going take the display with them; nothing of it is remembered.
        field->clearObjects();
        EXPECT_EQ(field->getHeadsUp().getWidgets().interface, nullptr);
        EXPECT_EQ(field->getHeadsUp().getWidgets().heroPortrait, nullptr);
        // These three calls carry no check of their own. They have to get through with the widgets
        // gone, as game code may still call them after the layers are cleared.
        field->setStrongholdLifePercent(10.0f);
        field->setMoneyLabel(5);
        field->refreshHeroPanel();
    }
}

TEST_F(BattlefieldHudTest, WithoutItsInterfaceFileTheLevelHasNoDisplayAndNoError) {
    // Replaces the file SetUp wrote and leaves the hero bar, stronghold and cabinet files in
    // place. The layer staying empty therefore shows that those panels aren't loaded without the
    // interface.
    root.write(BattleHud::kInterfaceFile, "");
    battletest::HeldBattlefield field;
    // Capturing starts after the battlefield is built, so only messages from the loading itself
    // are counted.
    gktest::LogCapture log;
    field->loadBattleFieldUI();
    EXPECT_EQ(field->getHeadsUp().getWidgets().interface, nullptr);
    EXPECT_EQ(field->getLayer(Battlefield::kLayerHud)->getChildrenCount(), 0u);
    EXPECT_EQ(field->getHeadsUp().getWidgets().cabinetPanel, nullptr);
    EXPECT_EQ(log.count("ERR"), 0u) << log.all();
}

// One battlefield is used for all the cases, so each load after the first must also replace the
// cabinet the case before it left on the layer.
TEST_F(BattlefieldHudTest, TheCabinetHoldsAButtonPerTowerOfTheSlots) {
    battletest::HeldBattlefield field;
    struct Case {
        const char* name;
        std::array<int, 5> slots;
        std::vector<int> towers; // the buttons' towers, left to right
        float lastX;
        // Empty slots and -1 are passed over silently; only a positive id with no table entry is
        // logged.
        int missing; // slots logged for a tower the table lacks
    } cases[] = {
        {"slots 1 and 3", {1, 0, 2, 0, 0}, {1, 2}, 48.0f + 64.0f, 0},
        {"none", {0, -1, 0, 0, 0}, {}, 48.0f - 64.0f, 0},
        {"a tower the table lacks", {3, 9, 1, 126, 2}, {3, 1, 2}, 48.0f + 2 * 64.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSlots(c.slots);
        gktest::LogCapture log;
        EXPECT_TRUE(field->loadCabinet());
        EXPECT_EQ(log.countContaining("ERR", "which the tower table lacks"), static_cast<size_t>(c.missing))
            << log.all();
        GK::Object* panel = field->getHeadsUp().getWidgets().cabinetPanel;
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getParent(), field->getLayer(Battlefield::kLayerHud));
        GK::Object* cabinet = panel->findObjectByName("cabinet", 1);
        const std::vector<TrapButton*>& buttons = field->getHeadsUp().getTrapButtons();
        // Fatal on a mismatch, since the loop below indexes the expected towers by the button's
        // number.
        ASSERT_EQ(buttons.size(), c.towers.size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            const TrapInfo* tower = GameLib::getInstance()->findTrap(c.towers[i]);
            EXPECT_EQ(buttons[i]->getParent(), cabinet);
            EXPECT_EQ(buttons[i]->getZOrder(), BattleHud::kTrapButtonZ);
            EXPECT_FLOAT_EQ(buttons[i]->getPositionX(), 48.0f + 64.0f * static_cast<float>(i));
            EXPECT_FLOAT_EQ(buttons[i]->getPositionY(), 36.0f);
            EXPECT_EQ(buttons[i]->getCost(), tower->redStoneCost);
            EXPECT_EQ(buttons[i]->getTowerFile(), tower->trap);
            // Tower 3 is the one with after_cd set, so it is the case where a fresh button is
            // already cooling down.
            EXPECT_EQ(buttons[i]->isCoolingDown(), tower->afterCd) << "tower " << c.towers[i];
        }
        EXPECT_EQ(cabinet->getChildrenCount(), buttons.size()) << "the last slots' buttons are gone";
        float sw = 0.0f;
        // CABINET_SW is the expression variable that carries the last button's x to the layout.
        ASSERT_TRUE(GK::evaluateFloat("(CABINET_SW)", &sw));
        EXPECT_FLOAT_EQ(sw, c.lastX);
    }
    EXPECT_EQ(field->getLayer(Battlefield::kLayerHud)->getChildrenCount(), 1u) << "one cabinet at a time";
}

// A hero whose first weapon has the cooldown, at level 1, as the battlefield's hero.
class HeroPanel {
public:
    // Splices the cooldown into a weapon record as attack_cd, writes the unit files, loads the
    // hero from them, registers its id with the field and then levels it up. The field is given
    // only the id; the hero itself belongs to this object and must outlive the refreshes that look
    // it up.
    HeroPanel(const battletest::ResourceRoot& root, Battlefield* field, const std::string& cooldown) {
        const std::string slot =
            "<begin=WeaponSlot>\nname=slot\n<begin=SlotItem>\nname=item\nprobability=10\n<begin=Weapon>\nname=axe\n"
            "type=1\nicon_normal=\nicon_selected=\nicon_stencil=\neffect=\nprepare_effect=\nvision_enmity=0\n"
            "EASCF=false\ndamage_min=7\ndamage_max=12\nsingle_target=false\naddition_enmity=0\nanim=0\n"
            "attack_radius=40\nattack_cd=" +
            cooldown +
            "\nattack_fly=false\nfire_sound=\n<begin=SwordBullet>\nname=blow\nbuff_ratio=0\nmulti_hurt=false\n<end>\n"
            "<end>\n<end>\n<end>\n";
        unittest::writeUnitResources(root);
        loaded = unittest::loadUnit(hero, root, "farmer/hero.gk", unittest::heroText(10, "", slot.c_str()));
        field->setHeroId(hero.getId());
        hero.levelUp(1);
    }
    Hero hero;
    // Keeps the load's result for the test to assert, because gtest's fatal assertions can't be
    // used in a constructor.
    bool loaded = false;
};

TEST_F(BattlefieldHudTest, TheHeroPanelShowsTheHerosNumbersAndADeadHeroShowsNoLife) {
    arrange()->heroLevelCap = 10;
    struct Case {
        const char* cooldown;
        const char* shown;
    } cases[] = {{"0.5", "50"}, {"0", "2500"}, {"0.004", "2500"}, {"4", "6"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cooldown);
        battletest::HeldBattlefield field;
        HeroPanel panel(root, field.get(), c.cooldown);
        ASSERT_TRUE(panel.loaded);
        Hero& hero = panel.hero;
        field->loadBattleFieldUI();
        const BattleHud::Widgets& hud = field->getHeadsUp().getWidgets();
        for (ge::GELabelBMFont* label : hud.heroLabels) {
            ASSERT_NE(label, nullptr);
        }
        // Loading fills in the level, but the life label keeps its starting "0" until
        // refreshHeroPanel runs.
        EXPECT_EQ(text(hud.heroLabels[BattleHud::kHeroLevel]), "1");
        EXPECT_EQ(hud.heroLabels[BattleHud::kHeroLevel]->getAlignment(), ge::kGETextAlignmentCenter);
        EXPECT_EQ(text(hud.heroLabels[BattleHud::kHeroHp]), "0");

        // Half the life and a quarter of the experience keep both bars away from empty and full,
        // where a bar nobody updated could pass by chance.
        hero.setLife(hero.getLifeMax() / 2);
        hero.setExp(hero.getNextLevelExp() / 4);
        field->refreshHeroPanel();
        EXPECT_EQ(text(hud.heroLabels[BattleHud::kHeroCd]), c.shown);
        EXPECT_EQ(text(hud.heroLabels[BattleHud::kHeroAttack]), "7-12");
        EXPECT_EQ(text(hud.heroLabels[BattleHud::kHeroHp]),
                  std::to_string(hero.getLife()) + "/" + std::to_string(hero.getLifeMax()));
        EXPECT_EQ(text(hud.heroLabels[BattleHud::kHeroLevel]), std::to_string(hero.getLevel()));
        // Defence is rounded to the nearest whole number by the format, while speed is multiplied
        // by ten and cut off: a speed of 4.25 shows as 42.
        EXPECT_EQ(text(hud.heroLabels[BattleHud::kHeroDefense]), GK::stringFormat("%0.0f", hero.getDefence()));
        EXPECT_EQ(text(hud.heroLabels[BattleHud::kHeroSpeed]),
                  std::to_string(static_cast<int>(hero.getMoveSpeed() * 10.0f)));
        // The expected percentage is worked out from the hero's current values, as halving or
        // quartering a whole number may lose a remainder. Starting with 100.0f keeps the sum in
        // floating point.
        EXPECT_NEAR(hud.heroLifeBar->getPercentage(), 100.0f * hero.getLife() / hero.getLifeMax(), 0.01f);
        EXPECT_NEAR(hud.heroExpBar->getPercentage(), 100.0f * hero.getExp() / hero.getNextLevelExp(), 0.01f);
        // Rules out a quarter that came to 0, with which the line above would hold for an empty
        // bar.
        EXPECT_GT(hud.heroExpBar->getPercentage(), 0.0f);

        const std::string attack = text(hud.heroLabels[BattleHud::kHeroAttack]);
        hero.markDead();
        field->refreshHeroPanel();
        EXPECT_EQ(text(hud.heroLabels[BattleHud::kHeroHp]), "-/-");
        EXPECT_FLOAT_EQ(hud.heroLifeBar->getPercentage(), 0.0f);
        EXPECT_EQ(text(hud.heroLabels[BattleHud::kHeroAttack]), attack) << "the rest stays";
        field->setHeroId(-1);
        // The dead hero already left the bar at 0, so it is moved to 50 first; otherwise the check
        // would pass even if the refresh did nothing.
        hud.heroLifeBar->setPercentage(50.0f);
        field->refreshHeroPanel();
        EXPECT_FLOAT_EQ(hud.heroLifeBar->getPercentage(), 0.0f) << "no hero";
    }
}

TEST_F(BattlefieldHudTest, LabelsAreRewrittenOnlyWhenTheirValueChangesAndForgetItAtTheNextLoad) {
    battletest::HeldBattlefield field;
    field->loadBattleFieldUI();
    const BattleHud::Widgets& hud = field->getHeadsUp().getWidgets();
    // Pairs each setter with a way to read its label and a way to change the label behind the
    // setter's back. The lambdas capture the widget record by reference and look up the label on
    // each call.
    struct Case {
        const char* name;
        void (Battlefield::*set)(int);
        std::function<std::string()> shown;
        std::function<void()> tamper;
    } cases[] = {
        {"money", &Battlefield::setMoneyLabel, [&] { return text(hud.moneyLabel); },
         [&] { hud.moneyLabel->setString("x"); }},
        {"red stone", &Battlefield::setRedStoneLabel, [&] { return text(hud.redStoneLabel); },
         [&] { hud.redStoneLabel->setString("x"); }},
        {"crystals", &Battlefield::setCrystalsLabel, [&] { return text(hud.crystalsLabel); },
         [&] { hud.crystalsLabel->setText("x"); }},
        {"arena score", &Battlefield::setArenaScoreLabel, [&] { return text(hud.arenaScoreLabel); },
         [&] { hud.arenaScoreLabel->setText("x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (field.get()->*c.set)(5);
        EXPECT_EQ(c.shown(), "5");
        // The foreign "x" reveals whether the setter writes: it survives a second 5, because the
        // remembered value is equal, and is replaced by -6.
        c.tamper();
        (field.get()->*c.set)(5);
        EXPECT_EQ(c.shown(), "x") << "the same value is not written again";
        (field.get()->*c.set)(-6);
        EXPECT_EQ(c.shown(), "-6");
    }

    // The counters roll the money and red-stone labels; the crystals label shows the record.
    field->addMoney(40);
    field->addRedStone(3);
    // Written into the record directly, with no setter called: the update loop has to notice the
    // new value and replace the "x".
    arrange()->crystals = 12;
    hud.crystalsLabel->setText("x");
    hud.arenaScoreLabel->setText("x");
    // Sixty frames are one second of game time, enough for both counters to finish rolling.
    for (int frame = 0; frame < 60; ++frame) {
        field->update(1.0f / 60.0f);
    }
    EXPECT_EQ(text(hud.moneyLabel), "40");
    EXPECT_EQ(text(hud.redStoneLabel), "3");
    EXPECT_EQ(text(hud.crystalsLabel), "12");
    EXPECT_EQ(text(hud.arenaScoreLabel), "x") << "outside the arena the score is left alone";

    // The next level's labels show the values they start from, even one the last level showed.
    field->clearObjects();
    // clearObjects took the layers away, and the interface needs the heads-up layer as its parent,
    // so they are loaded again first.
    field->loadLayers();
    LevelSettings arena;
    arena.arenaModel = true;
    field->getLevelLoader().setSettings(arena);
    // A unit of the player's lives: the arena goes on.
    Farmer::setCampCount(kCampPlayer, 1);
    field->loadBattleFieldUI();
    const BattleHud::Widgets& next = field->getHeadsUp().getWidgets();
    // 12 is also the last value the old label showed. If that memory were kept across the load,
    // the write would be skipped and the new label would still read "?".
    EXPECT_EQ(text(next.crystalsLabel), "12");
    // Adding 7 minus the current count brings the counter to 7 whatever earlier tests left in it.
    // The display shows ten times that, so the target is 70, reached within the two seconds of
    // frames below.
    Achievement::addCounter(kCounterArenaScore, 7 - Achievement::getCounter(kCounterArenaScore), kCounterKeepNegative);
    for (int frame = 0; frame < 120; ++frame) {
        field->update(1.0f / 60.0f);
    }
    EXPECT_EQ(BattleHud::arenaScoreCounter().getTarget(), 70);
    EXPECT_EQ(text(next.arenaScoreLabel), "70");
}

// Sends the event first with no battlefield held, where only the player's record can change, and
// at the end with one, where the cabinet must follow.
TEST_F(BattlefieldHudTest, TheFreeTowerTakesTheLastSlotAndOthersAreRefused) {
    SystemEvent* system = SystemEvent::getInstance();
    struct Case {
        std::array<int, 5> slots;
        const char* id;
        std::array<int, 5> after;
    } cases[] = {
        {{3, 5, 0, 0, 0}, "7", {3, 5, 0, 0, 7}},       {{3, 5, 0, 0, 0}, "3", {5, 0, 0, 0, 3}},
        {{3, 0, 0, 0, 0}, "3", {3, 0, 0, 0, 0}},       {{1, 2, 3, 4, 5}, "9", {1, 2, 3, 4, 9}},
        {{0, -1, 4, 0, 0}, "126", {-1, 4, 0, 0, 126}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        setSlots(c.slots);
        const int id = std::stoi(c.id);
        // Starts from a value other than 1, so the check below proves that the event wrote the
        // state.
        arrange()->towerState[id] = 0xFF;
        EXPECT_TRUE(system->onEvent(-1, freeTowerEvent(c.id)));
        EXPECT_EQ(slots(), c.after);
        EXPECT_EQ(PlayerInfo::getInstance()->record().towerState[id], 1) << "owned";
    }

    struct Refused {
        const char* id;
        const char* logged;
    } refused[] = {{"-1", "invalid tower id -1"},
                   {"127", "invalid tower id 127"},
                   {"0", "invalid tower id 0"},
                   {nullptr, "SETID_TEACH_GIVE_A_TOWER invalid param free_tower_id"}};
    setSlots({3, 5, 0, 0, 0});
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.id != nullptr ? r.id : "none");
        // A copy taken before the event, covering every tower id, so a refusal that touched any
        // tower's state would show.
        const std::vector<uint8_t> states(PlayerInfo::getInstance()->record().towerState,
                                          PlayerInfo::getInstance()->record().towerState + PlayerInfo::kTowerIdCount);
        gktest::LogCapture log;
        EXPECT_FALSE(system->onEvent(-1, freeTowerEvent(r.id)));
        EXPECT_EQ(log.countContaining("ERR", r.logged), 1u) << log.all();
        EXPECT_EQ(slots(), (std::array<int, 5>{3, 5, 0, 0, 0}));
        EXPECT_EQ(std::vector<uint8_t>(PlayerInfo::getInstance()->record().towerState,
                                       PlayerInfo::getInstance()->record().towerState + PlayerInfo::kTowerIdCount),
                  states);
    }

    // In a battle the cabinet shows the new tower at once.
    setSlots({5, 0, 0, 0, 0});
    battletest::HeldBattlefield field;
    field->loadCabinet();
    ASSERT_EQ(field->getHeadsUp().getTrapButtons().size(), 0u) << "tower 5 is not in the table";
    // loadCabinet isn't called again here: handling the event has to rebuild the cabinet of the
    // running battle.
    EXPECT_TRUE(system->onEvent(-1, freeTowerEvent("2")));
    ASSERT_EQ(field->getHeadsUp().getTrapButtons().size(), 1u);
    EXPECT_EQ(field->getHeadsUp().getTrapButtons()[0]->getTowerFile(), GameLib::getInstance()->findTrap(2)->trap);
}

} // namespace
