#pragma once
// BattleHud: the battle's heads-up display on the battlefield's heads-up layer: the interface with its
// money, red-stone, crystals and arena-score numbers and its wave bar, the hero panel, the stronghold
// bar, the tower cabinet and the in-battle tips. Built at every level load, refreshed by the per-frame step (the
// rolling numbers) and the half-second block (the hero panel). The battlefield owns the display; the layer holds the
// panels as children, and the display retains the panel roots it made until clear(), so the widget pointers stay
// valid even when a panel leaves the layer early.

#include "data/GameInfo.h"
#include "hud/ShiftyNumber.h"

#include <array>
#include <vector>

namespace GK {
class Object;
class UILabelBase;
} // namespace GK

namespace ge {
class GELabelBMFont;
class GENode;
class GEProgressTimer;
} // namespace ge

class Battlefield;
class LifeObj;
class Purse;
class Weapon;
class SkillButton;
class TrapButton;

class BattleHud {
public:
    static constexpr const char* kInterfaceFile = "picture/battlefield_interface.gk";
    static constexpr const char* kHeroBarFile = "ui/blood_bar/hero_bar.gk";
    static constexpr const char* kStrongholdBarFile = "ui/blood_bar/strong_hold_bar.gk";
    static constexpr const char* kCabinetFile = "picture/gt_cabinet.gk";
    static constexpr const char* kNumberFont = "picture/number.fnt";
    static constexpr const char* kSmallNumberFont = "picture/small_number_1.fnt";
    static constexpr const char* kWaveBarPicture = "picture/enemy_progress.png";
    static constexpr int kTrapButtonZ = 100;
    // The names of the interface's widgets the purse works on.
    static constexpr const char* kMoneyConvertButton = "crystals_convertto_money";
    static constexpr const char* kRedStoneConvertButton = "crystals_convertto_redstone";
    static constexpr const char* kMoneyButton = "money_button";
    static constexpr const char* kCrystalsLabel = "crystals";

    // The hero panel's number labels, in the order of their containers "hero_level", "hero_hp",
    // "hero_attack", "hero_cd", "hero_defense" and "hero_speed".
    enum HeroLabel { kHeroLevel, kHeroHp, kHeroAttack, kHeroCd, kHeroDefense, kHeroSpeed, kHeroLabelCount };

    // The widgets the battle fills or shows, found once when the display is built. The panel roots
    // (interface, hero bar, stronghold bar, cabinet) are retained by the display; every other widget
    // lives inside one of them. All are forgotten by clear().
    struct Widgets {
        GK::Object* interface = nullptr;
        ge::GELabelBMFont* moneyLabel = nullptr;
        ge::GELabelBMFont* redStoneLabel = nullptr;
        GK::UILabelBase* crystalsLabel = nullptr;
        GK::UILabelBase* arenaScoreLabel = nullptr;
        ge::GEProgressTimer* waveBar = nullptr;
        GK::Object* moneyConvertButton = nullptr;    // "crystals_convertto_money"
        GK::Object* redStoneConvertButton = nullptr; // "crystals_convertto_redstone"
        GK::Object* moneyButton = nullptr;
        GK::Object* redStoneButton = nullptr;
        GK::Object* shareButton = nullptr; // the one of the language
        GK::Object* screenshotButton = nullptr;
        GK::Object* killAllButton = nullptr;
        GK::Object* winButton = nullptr;
        GK::Object* failedButton = nullptr;
        GK::Object* heroBarPanel = nullptr;
        GK::Object* strongholdBarPanel = nullptr;
        ge::GEProgressTimer* heroLifeBar = nullptr;
        ge::GEProgressTimer* heroExpBar = nullptr;
        ge::GEProgressTimer* strongholdBar = nullptr;
        SkillButton* heroPortrait = nullptr;
        std::array<ge::GELabelBMFont*, kHeroLabelCount> heroLabels{};
        GK::Object* cabinetPanel = nullptr;
        // The node the buildings' income numbers rise in, on the heads-up layer over the panels; it
        // hides while a build menu is open, whose prices and captions the numbers would pass under.
        ge::GENode* incomeNumbers = nullptr;
    };

    // The battlefield hands it the purse whose amounts it shows; the hero's skill buttons it has the
    // battlefield place.
    BattleHud(Battlefield& field, Purse& purse);
    ~BattleHud();
    BattleHud(const BattleHud&) = delete;
    BattleHud& operator=(const BattleHud&) = delete;

    // The tips node, the interface, the hero bar, the stronghold bar and the tower cabinet on the
    // heads-up layer, the hero's skill buttons in the interface's "skill" group; a missing interface
    // file leaves the level without a display and without tips. The label setters forget what they
    // showed before.
    void load();
    // Rebuilds the tower cabinet from the player's guard-tower slots, one button per tower, placed
    // from "cabinet_icon_offset_x/y" to the right, "cabinet_icon_width" apart; a slot whose tower is
    // not in the tower table is skipped (logged). Defines CABINET_SW, the x of the last button. With
    // no button the board ("cabinet_board") is hidden. True.
    bool loadCabinet();
    // Takes the cabinet off its layer and forgets every widget and tower button.
    void clear();

    // Each shows "%d" of the value when it differs from the last value that setter showed.
    void setMoneyLabel(int value);
    void setRedStoneLabel(int value);
    void setCrystalsLabel(int value);
    void setArenaScoreLabel(int value);
    // The wave bar at started / waves of the level's script, in percent; 0 while the script counts no
    // waves.
    void setWaveProgress(int started);
    // The stronghold's life in percent (0..100): kept, and shown on the bar when it exists; a bar made
    // later shows the kept value. The stronghold (or the protected unit) sets it whenever its life
    // changes, the level's start sets it full.
    void setStrongholdLifePercent(float percent);
    float getStrongholdLifePercent() const { return m_strongholdLifePercent; }
    // The per-frame step of the rolling numbers: money and red stone roll to their targets, the
    // crystals label shows the player's record, and in the arena the score rolls too. The income
    // numbers show while no build menu is open.
    void updateCounters(float dt);
    // Life and experience bars, level and attribute numbers of the hero panel; a dead or missing hero
    // shows an empty life bar and "-/-".
    void refreshHeroPanel();
    // A body's and its weapon's numbers as the hero panel writes them, which the shops' and the gallery's
    // tables also follow: the full life, attack "min-max", defence and reach rounded, the rate as blows per
    // 25 s, the move as ten times `moveSpeed` (none for a negative one, a tower's). Without a weapon the
    // weapon's texts are empty.
    static StatTexts statTexts(const LifeObj& body, const Weapon* weapon, float moveSpeed);
    // Shows or hides the screenshot button and the share button of the language.
    void setShareButtonsVisible(bool visible);

    const Widgets& getWidgets() const { return m_widgets; }
    // The cabinet's tower buttons, left to right.
    std::vector<TrapButton*>& getTrapButtons() { return m_trapButtons; }

    // The rolling numbers the labels show: one each for the current level (parts of its world), so each
    // level's numbers roll up from 0.
    static ShiftyNumber& moneyCounter();
    static ShiftyNumber& redStoneCounter();
    static ShiftyNumber& crystalsCounter();
    static ShiftyNumber& arenaScoreCounter();

private:
    // The hero panel (HERO_ICON defined first) and the stronghold bar, each on the heads-up layer;
    // a panel that does not load is logged and left out.
    void loadHeroBar();
    void loadStrongholdBar();
    Battlefield& m_field;
    Purse& m_purse;
    Widgets m_widgets;
    // What each label setter showed last: money, red stone, crystals, arena score.
    std::array<int, 4> m_labelShown{};
    std::vector<TrapButton*> m_trapButtons;
    float m_strongholdLifePercent = 100.0f;
};
