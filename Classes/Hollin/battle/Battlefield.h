#pragma once
// Battlefield: the running level, one engine node that owns its six drawing layers, the live game
// objects with their spatial grid, the removal queue, the money and red stone, the mission flags and
// the per-frame step. Exactly one battlefield is current (Battlefield::current); the battle layer
// creates it autoreleased and keeps it as a child. Objects on the field belong to the battlefield,
// which deletes them when it takes them off; their views belong to the layers.

#include "battle/SummonNeutralPoint.h"
#include "battle/Weather.h"
#include "hud/ShiftyNumber.h"
#include "nodes/GENode.h"

#include <array>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace GK {
class DecalTarget;
class Object;
class ObjectCD;
class UILabelBase;
} // namespace GK

namespace ge {
class GELabelBMFont;
class GEProgressTimer;
class GESprite;
} // namespace ge

class BlockGrid;
class Build;
class BuildBase;
class BuildLayout;
class Farmer;
class GameObj;
class Gate;
class Hero;
class HeroSkillButton;
class SkillButton;
class LifeObj;
class TrapButton;
class VisionMask;

// The level the battle layer loads next and the map points around the last victory; kept between
// levels for the whole run.
struct NextLevelInfo {
    float previousMapX = 0.0f;
    float previousMapY = 0.0f;
    float mapX = 0.0f;
    float mapY = 0.0f;
    std::string levelPath; // empty: the fallback level
    static NextLevelInfo& instance();
};

// The numeric settings of a level file.
struct LevelSettings {
    float heroPosX = 0.0f;
    float heroPosY = 0.0f;
    int goldGrowUnit = 0;
    int goldGrowDelay = 0;
    int redStoneGrowUnit = 0;
    int redStoneGrowDelay = 0;
    int levelTotalHeroScore = 0;
    int levelTotalFarmerScore = 0;
    int levelTotalTowerScore = 0;
    int heroDeadScore = 0;
    int farmerDeadScore = 0;
    int towerDeadScore = 0;
    int enemyScore = 0;
    int starLevel5 = 0;
    int starLevel4 = 0;
    int starLevel3 = 0;
    int starLevel2 = 0;
    float getGoldCountFactory = 0.0f;
    float getGoldSpeedFactory = 0.0f;
    int lootCrystalsRatio = 0;
    int lootCrystalsMin = 0;
    int lootCrystalsMax = 0;
    bool hideUi = false;
    bool unallowOperate = false;
    bool arenaModel = false;
    int neutralMax = 0;
};

// What a level file says: its name, the files of the level (as written) and its settings.
struct LevelKeys {
    std::string name;
    std::string background;
    std::string skyScene;
    std::string scene;
    std::string gate;
    std::string layout;
    std::string block;
    std::string next;
    std::string weather;
    float nextMapX = 0.0f;
    float nextMapY = 0.0f;
    LevelSettings settings;

    // The required keys in their order, then the optional flags ("neutral_max" and the start amounts
    // are read later by the load); false (logged) at the first required key that is missing, with the
    // keys before it kept.
    bool read(const GK::ObjectCD& level);
};

class Battlefield : public ge::GENode {
public:
    // Layer indices.
    enum Layer {
        kLayerGround = 0,
        kLayerObjects = 1,
        kLayerSky = 2,
        kLayerHud = 3,
        kLayerEffects = 4,
        kLayerDialogs = 5
    };
    static constexpr int kLayerCount = 6;
    static constexpr int kOnTopZ = 8000;
    static constexpr int kDepthBase = 4000;
    static constexpr int kPanelZ = 9;
    static constexpr int kColumns = 30;
    static constexpr int kRows = 20;
    static constexpr int kCellWidth = 800 / kColumns;
    static constexpr int kCellHeight = 480 / kRows;
    static constexpr int kCellCount = kColumns * kRows;
    static constexpr float kFieldWidth = 800.0f;
    static constexpr float kFieldHeight = 480.0f;
    static constexpr float kHalfSecond = 0.5f;
    static constexpr float kEndDelaySeconds = 2.0f;
    static constexpr const char* kFallbackLevel = "gate/campaign/0.level";
    static constexpr const char* kPausePanelFile = "logo/pause.gk";
    static constexpr const char* kRestrainFile = "farmer/restrain/restrain.cfg";
    static constexpr const char* kFailurePanelFile = "logo/over.TMD";
    static constexpr const char* kArenaFailurePanelFile = "logo/arena_leaderboard.TMD";
    static constexpr const char* kCompletionPanelFile = "logo/completed.TMD";
    static constexpr const char* kClosingLevel = "the_end.level";
    static constexpr int kResultCount = 10;
    static constexpr int kHeroSkillCount = 3;
    static constexpr float kHeroSkillSpacing = 60.0f;
    static constexpr float kTickSeconds = 1.0f;

    // An empty node of the heads-up construction that keeps a pointer back to its battlefield; it goes
    // with the battlefield's children.
    class HelperLayer : public ge::GENode {
    public:
        explicit HelperLayer(Battlefield* field) : m_field(field) {}
        void draw() override {}
        Battlefield* getBattlefield() const { return m_field; }

    private:
        Battlefield* m_field;
    };

    // Becomes the current battlefield, removing an earlier current one from its parent; loads the
    // restrain table once per run.
    Battlefield();
    ~Battlefield() override;
    void draw() override {}

    static Battlefield* current();
    // Schedules the per-frame step and the one-second tick; anchor (0, 0). True.
    bool start();

    // Reads the level file and builds the level on this battlefield; false (logged) at the first step
    // that fails, leaving what was done in place.
    bool loadLevel(const std::string& path);
    // Replaces the background picture and its sprite (z 0, anchor (0, 0)); false when the picture does
    // not load (the new, empty picture is kept).
    bool loadBackground(const std::string& path);
    // The layers, then the failure and completion panels (hidden, z 9) with the ten result labels
    // "score_1" .. "score_10" of the completion panel; false when a panel or a label is missing.
    bool loadLayersAndPanels();
    // Loads the level path again and reports which way the level being left ended.
    void reloadLevel();
    // Tears the level down: global effects, objects, layers, grid, panels.
    void clear();
    // Empties the grid, takes every object off the field, removes the layers.
    void clearObjects();
    // Creates the layers that do not exist yet.
    void loadLayers();
    ge::GENode* getLayer(int index) const;

    // The per-frame step.
    void update(float dt) override;
    // Every second, paused or not: a living hero's position, truncated, goes to the live game server
    // (which sends it only when it changed).
    void tick(float dt);

    // Objects ------------------------------------------------------------------------------------
    // Puts the object on the field (the battlefield owns it from now on): grid, view, blood bar, then
    // message 6.
    void addObject(GameObj* object);
    // Now: takes the object off at once (during the object walk only the updating object itself goes at
    // once; another one is queued). Otherwise queued to the end of the frame, where the view fades out
    // over the object's removal fade time.
    void removeObject(GameObj* object, bool cleanup, bool now);
    void reorderObject(ge::GENode* view, bool onTop);
    void moveViewToObjectLayer(GameObj* object, bool toObjects);
    void removeFromLayer(ge::GENode* view, bool cleanup);
    bool hasObject(const GameObj* object) const;
    // A unit of the camp loaded from `file`, placed at (x, y) (a player unit guards that point), its
    // view idle, added to the field; its id, or -1 when the file does not load (the unit is deleted).
    int spawnUnit(const std::string& file, int camp, float x, float y, int homeId, int level);
    // Whether a unit path named by a peer of the live game may be loaded: relative, under "farmer/",
    // without "..".
    static bool isPeerUnitPath(const std::string& file);
    const std::list<GameObj*>& getObjects() const { return m_objects; }
    // Calls `visit` for every life object of `camp` on the field, in the order of the object list.
    // Camps 0 to 2 are read from per-camp lists; with the plain searches selected, or for another
    // camp, the whole object list is walked. `visit` must not add or remove objects.
    void forEachOfCamp(int camp, const std::function<void(LifeObj*)>& visit) const;
    // Files a life object on the field under its current camp again (its camp changed), keeping the
    // camp list in the order of the object list.
    void refileCamp(LifeObj* life);
    // Selects the per-camp lists (true, the default) or plain walks of the object list for the
    // searches over the field; both give the same results, and tests compare them.
    static void setIndexedSearches(bool indexed);
    static bool isIndexedSearches();
    size_t getRemovalQueueSize() const { return m_removalQueue.size(); }

    // Grid ---------------------------------------------------------------------------------------
    bool initGrid();
    const std::set<int>* getCell(int index) const;
    // The cell index of a point (raw for points outside the field).
    static void cellIndexOf(float x, float y, int* index);
    static void cellColRow(int index, int* column, int* row);
    // The cell of a point inside the half-open field, else -1.
    static int fieldCellOf(float x, float y);
    void refileGrid();
    // Collect (target -1, mode 1): the mask's result list gets every id of the covered cells but
    // `exclude`; any occupant (target -1, other modes); contains (target not -1). Cells outside the grid
    // are skipped.
    bool queryGrid(int cellIndex, VisionMask* mask, int mode, int exclude, int target);
    bool queryGridAt(int column, int row, VisionMask* mask, int mode, int exclude, int target);
    // The ids the current battlefield's grid holds in the mask's area around the cell, but `exclude`,
    // in the order of a collecting query; empty without a battlefield or a mask. The list is the
    // caller's: later queries leave it intact.
    static std::shared_ptr<const std::vector<int>> idsInSight(int cellIndex, VisionMask* mask, int exclude);
    // Gives `attacker` enmity (damage x "extend_enmity", at least 1) with every living unit of the
    // victim's camp but the hero that has an AI and can attack it.
    void spreadEnmity(int victimId, float damage, int attackerId);
    // The first building of the building manager's list whose touch centre (position plus centre
    // offsets, raised by 21) lies closer to (x, y) than factor x its radius; -1 / null for none.
    int findBuildIdAt(float x, float y, float factor) const;
    Build* findBuildAt(float x, float y, float factor) const;
    // The first free build site of the building manager's list (shown, no construction running) whose
    // touch centre (its position raised by 15) lies closer to (x, y) than 45; -1 / null for none.
    int findBuildBaseIdAt(float x, float y) const;
    BuildBase* findBuildBaseAt(float x, float y) const;
    // The unit under a touch: of the units `filter` may attack, those whose hit circle (the view's hit
    // point, its hit radius plus `extra`) holds the point; the lowest on the screen wins, the first in
    // the object list on a tie. -1 for none (always for a null filter).
    int pickFarmerAt(float x, float y, float extra, Farmer* filter);

    // Purse --------------------------------------------------------------------------------------
    void addMoney(int amount);
    void addRedStone(int amount);
    bool spendRedStone(int amount);
    void refreshAffordability();
    void growResources(float elapsed);
    int getMoney() const { return m_money; }
    int getRedStone() const { return m_redStone; }
    // Read and cleared by the battle layer.
    bool isMoneyGained() const { return m_moneyGained; }
    void clearMoneyGained() { m_moneyGained = false; }
    void setGrowth(int goldUnit, int goldDelay, int redStoneUnit, int redStoneDelay);
    // The income effect of a building: "picture/money_generate.TMD" with the amount in its "gene_money"
    // label, at the position on the heads-up layer; nothing without that layer or that file.
    void showMoneyGenerate(const ge::GEPoint& position, int amount);
    static constexpr const char* kMoneyGenerateFile = "picture/money_generate.TMD";
    std::vector<TrapButton*>& getTrapButtons() { return m_trapButtons; }
    static ShiftyNumber& moneyCounter();
    static ShiftyNumber& redStoneCounter();

    // Pause and mission end ----------------------------------------------------------------------
    void missionFailed();
    // The stronghold's life in percent (0..100): kept, and shown on the heads-up bar when it exists.
    void setStrongholdLifePercent(float percent);
    float getStrongholdLifePercent() const { return m_strongholdLifePercent; }
    void missionCompleted();
    void updateEndDelay(float dt);
    void setPaused(bool paused, bool showPanel, bool toggleHud);
    void applyDirectorPause();
    void rememberMapPosition();
    void hideNode(ge::GENode* node);
    void emptyHandler() {}
    bool isPaused() const { return m_paused; }
    bool isMissionFailed() const { return m_missionFailed; }
    bool isMissionCompleted() const { return m_missionCompleted; }
    float getEndDelay() const { return m_endDelay; }
    float getBattleTime() const { return m_battleTime; }
    void setFailurePanel(GK::Object* panel);
    void setCompletionPanel(GK::Object* panel);
    GK::Object* getFailurePanel() const { return m_failurePanel; }
    GK::Object* getCompletionPanel() const { return m_completionPanel; }
    std::array<ShiftyNumber, kResultCount>& getResultCounters() { return m_resultCounters; }
    static bool isPausedByPanel();
    static bool isOperationsAllowed();
    static void setOperationsAllowed(bool allowed);

    // Small helpers of the battle layer ----------------------------------------------------------
    void addMarchPathBuild(int buildId);
    const std::vector<int>& getMarchPathBuilds() const { return m_marchPathBuilds; }
    void setPlacingCollectPoint(bool placing) { m_placingCollectPoint = placing; }
    bool isPlacingCollectPoint() const { return m_placingCollectPoint; }

    // Level settings the loading fills ----------------------------------------------------------
    void setRunWhilePaused(bool run) { m_runWhilePaused = run; }
    void setHideUi(bool hide) { m_keys.settings.hideUi = hide; }
    void setLevelPaths(const std::string& levelPath, const std::string& nextPath, float nextMapX, float nextMapY);
    const std::string& getLevelPath() const { return m_levelPath; }
    const std::string& getLevelName() const { return m_keys.name; }
    const LevelSettings& getSettings() const { return m_keys.settings; }
    // The level load fills the settings; a field built by code (tools, tests) sets them here.
    void setSettings(const LevelSettings& settings) { m_keys.settings = settings; }
    const std::string& getNextPath() const { return m_keys.next; }
    float getNextMapX() const { return m_keys.nextMapX; }
    float getNextMapY() const { return m_keys.nextMapY; }
    const std::string& getHeroDescriptionPath() const { return m_heroPath; }
    bool isRunWhilePaused() const { return m_runWhilePaused; }
    const std::string& getFailurePanelFile() const { return m_failurePanelFile; }
    GK::DecalTarget* getBackgroundPicture() const { return m_background.get(); }
    ge::GESprite* getBackgroundSprite() const { return m_backgroundSprite; }
    GK::Object* getSceneObject() const { return m_sceneObject; }
    Gate* getGate() const { return m_gate.get(); }
    GK::Object* getResultLabel(int index) const { return m_resultLabels[index]; }
    HelperLayer* getHelperLayer() const { return m_helperLayer; }
    const std::string& getLevelFileName() const { return m_levelFileName; }
    void setBlockGrid(BlockGrid* grid);
    // The id of the level's hero, -1 while the level has none.
    int getHeroId() const { return m_heroId; }
    // The hero of that id, or null.
    Hero* getHero() const;
    void setHeroId(int id) { m_heroId = id; }
    // The hero's level and experience, kept while the hero is dead.
    int getHeroLevel() const { return m_heroLevel; }
    void setHeroLevel(int level) { m_heroLevel = level; }
    int getHeroExp() const { return m_heroExp; }
    void setHeroExp(int exp) { m_heroExp = exp; }
    // Arena levels: the share of life and damage added to the units that are not the player's.
    float getArenaLifeFactor() const { return m_arenaLifeFactor; }
    float getArenaDamageFactor() const { return m_arenaDamageFactor; }
    void setArenaFactors(float life, float damage) {
        m_arenaLifeFactor = life;
        m_arenaDamageFactor = damage;
    }
    BlockGrid* getBlockGrid() const { return m_blockGrid.get(); }
    // The level's clouds and thunder; read at each level load, ticked by the half-second block.
    Weather& getWeather() { return m_weather; }
    // The level's summon points, ticked by the half-second block; the layout appends them, the level's
    // objects go with them.
    void addSummonPoint(const SummonNeutralPoint& point) { m_summonPoints.push_back(point); }
    const std::vector<SummonNeutralPoint>& getSummonPoints() const { return m_summonPoints; }

    // Heads-up display ---------------------------------------------------------------------------
    static constexpr const char* kInterfaceFile = "picture/battlefield_interface.gk";
    static constexpr const char* kHeroBarFile = "ui/blood_bar/hero_bar.gk";
    static constexpr const char* kStrongholdBarFile = "ui/blood_bar/strong_hold_bar.gk";
    static constexpr const char* kCabinetFile = "picture/gt_cabinet.gk";
    static constexpr const char* kNumberFont = "picture/number.fnt";
    static constexpr const char* kSmallNumberFont = "picture/small_number_1.fnt";
    static constexpr const char* kWaveBarPicture = "picture/enemy_progress.png";
    static constexpr int kTrapButtonZ = 100;
    // The hero panel's number labels, in the order of their containers "hero_level", "hero_hp",
    // "hero_attack", "hero_cd", "hero_defense" and "hero_speed".
    enum HeroLabel { kHeroLevel, kHeroHp, kHeroAttack, kHeroCd, kHeroDefense, kHeroSpeed, kHeroLabelCount };

    // The widgets of the heads-up display the battle fills or shows. None is owned here: each lives in
    // the heads-up layer, and every pointer is forgotten when the layers go (clearObjects).
    struct HudWidgets {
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
    };

    // The interface, the hero bar, the stronghold bar and the tower cabinet on the heads-up layer; a
    // missing interface file leaves the level without a display. The label setters forget what they
    // showed before.
    void loadBattleFieldUI();
    // Rebuilds the tower cabinet from the player's guard-tower slots, one button per tower, placed
    // from "cabinet_icon_offset_x/y" to the right, "cabinet_icon_width" apart; a slot whose tower is
    // not in the tower table is skipped (logged). Defines CABINET_SW, the x of the last button. True.
    bool loadCabinet();
    // Each shows "%d" of the value when it differs from the last value that setter showed.
    void setMoneyLabel(int value);
    void setRedStoneLabel(int value);
    void setCrystalsLabel(int value);
    void setArenaScoreLabel(int value);
    // The wave bar at started / waves of the script, in percent; 0 while the script counts no waves.
    void setWaveProgress(int started);
    // Life and experience bars, level and attribute numbers of the hero panel; a dead or missing hero
    // shows an empty life bar and "-/-".
    void refreshHeroPanel();
    // Shows or hides the screenshot button and the share button of the language.
    void setShareButtonsVisible(bool visible);
    const HudWidgets& getHud() const { return m_hud; }
    // The current battlefield's hero portrait button (its cooldown is the revival countdown), or null.
    static SkillButton* heroPortraitButton();

    // Crystals -----------------------------------------------------------------------------------
    // Conversion kinds and states: a money or a red-stone conversion armed, or none.
    enum ConvertKind { kConvertMoney = 0, kConvertRedStone = 1, kConvertNone = 2 };
    // The armed conversion's panel on its button, and the pay dialog on the heads-up layer.
    static constexpr int kConvertPanelTag = 10;
    static constexpr int kPayDialogTag = 13;
    static constexpr const char* kCrystalDropFile = "logo/crystal_drop.TMD";
    static constexpr const char* kLootCrystalsEffectFile = "picture/loot_crystals_effect.TMD";
    static constexpr const char* kMoneyConvertSucceedFile = "logo/crystals_convert_money_succeed.TMD";
    static constexpr const char* kRedStoneConvertSucceedFile = "logo/crystals_convert_redstone_succeed.TMD";
    static constexpr const char* kPayDialogFile = "logo/pay_dlg_gamecenter.TMD";
    // Heads-up widgets the economy works on, looked up by name in the heads-up layer's descriptions.
    static constexpr const char* kMoneyConvertButton = "crystals_convertto_money";
    static constexpr const char* kRedStoneConvertButton = "crystals_convertto_redstone";
    static constexpr const char* kMoneyButton = "money_button";
    static constexpr const char* kCrystalsLabel = "crystals";
    // A crystal lying on the field: what it is worth and the id of its description object, which the
    // objects layer holds (an id that names no live object any more is passed over).
    struct CrystalDrop {
        int count;
        int objectId;
    };
    static ShiftyNumber& crystalsCounter();
    static ShiftyNumber& arenaScoreCounter();
    // The crystals counter's target; the crystals label shows the player's record.
    void setCrystalsCounter(int count);
    bool isConvertPending() const;
    // kConvertMoney, kConvertRedStone or kConvertNone.
    int getConvertState() const { return m_convertState; }
    // 0 money, 1 red stone: first tap arms, second tap converts; any other kind cancels.
    void onCrystalsConvert(int kind);
    // One conversion of that kind at once: the crystals it costs are taken and saved, the money or red
    // stone given, the armed conversion cancelled and the success shown. When the crystals are short
    // nothing is charged: the pay dialog opens, the conversion is cancelled and false comes back.
    bool convertCrystals(int kind);
    void showCrystalsConvertSucceedEffect(int kind);
    // Pauses the battle and shows the pay dialog (once) on the heads-up layer. A pay dialog that cannot
    // be made leaves the battle as it was (nothing would resume it).
    void showNoCrystalsDialog();
    // A crystal of `count` lies at (x, y) until a touch picks it up; true.
    bool showCrystalDrop(int count, float x, float y);
    // Picks up the first dropped crystal within radius of the touch; false when none is near.
    bool pickUpCrystal(float x, float y, float radius);
    void onLootCrystalsEffect();
    // The crystal loot of a killed unit at (x, y), by the level's loot settings.
    void rollCrystalLoot(float x, float y);
    // The crystals lying on the field, in the order they fell.
    const std::vector<CrystalDrop>& getCrystalDrops() const { return m_crystalDrops; }
    // The widget of that name in the descriptions on the heads-up layer, or null.
    GK::Object* findHudWidget(const std::string& name) const;

    // Hero revival -------------------------------------------------------------------------------
    static constexpr const char* kReliveDialogFile = "logo/hero_relive.TMD";
    static constexpr const char* kReliveDialogPriceLabel = "relive_crystals";
    static constexpr int kReliveDialogTag = 12;
    // The hero has died: the countdown of `seconds` starts, the revival clock sweeps over it, the dead
    // hero's id becomes the grave id and the level has no hero; the revival dialog (tag 12, the price
    // in "relive_crystals") goes on the heads-up layer when it loads.
    void showReliveDialog(float seconds);
    // Half-second step of the revival countdown (the hero returns for free once it runs out), then the
    // hero panel.
    void updateRevival(float elapsed);
    // A new hero from `path` at (x, y) with the kept level and experience; the grave, the dialog, the
    // countdown and the clock are cleared and the skill buttons enabled. A hero that does not load is
    // logged and the level goes on without one.
    void reliveHeroFree(const std::string& path, float x, float y);
    // Paid revival at the level's hero start.
    void reliveHero();
    // Too few crystals for the price: the no-crystals dialog, nothing charged. Otherwise a dead hero
    // comes back at once (its body goes on its next update) and the price is charged and saved; a
    // living hero costs nothing.
    void reliveHeroWithCrystals(const std::string& path, float x, float y);
    // Seconds left until the free revival; 0 when none is pending.
    float getReliveCountdown() const { return m_reliveCountdown; }
    // The dead hero's object id while the revival is pending, else -1.
    int getGraveId() const { return m_graveId; }
    // The revival clock: the hero portrait button of the heads-up display; null while the display has
    // not made it.
    static SkillButton* reliveClock();

    // Mission end --------------------------------------------------------------------------------
    // The star effect of the completion panel: stars of the level, one picture each.
    void showStars();
    // Ends the waiting of a counted wave that does not wait for all kills.
    void callNextWave();
    // Stops the recording and hands the video service the share information.
    void prepareVideoShare();
    void showVideoShareView();
    int getCompletionReward() const { return m_completionReward; }

    // Hero skill buttons ---------------------------------------------------------------------------
    // Three buttons, kept (retained) until the objects are cleared. The button of skill i is built when
    // the hero's weapon slot holds a weapon at position i + 1 (its cooldown and icons), placed at
    // (60 x i, 0) in `container`, and locked and disabled while the hero has not unlocked the skill.
    void createHeroSkillButtons(ge::GENode* container);
    // Each unlocked button: cooldown ended, item enabled or disabled.
    void enableHeroSkillButtons(bool enable);
    // Ends the cooldown of the buttons of the skills the hero has unlocked.
    void resetUnlockedSkillButtons();
    // Shows button 0..2 unlocked; other indexes do nothing.
    void unlockHeroSkillButton(int index);
    // Button 0..2, or null.
    HeroSkillButton* getHeroSkillButton(int index) const;

    // The half-second accumulator, shared by every battlefield of the run.
    static float halfSecondAccumulator();

protected:
    // The steps of update() that stand for subsystems of their own; each is a single call so that the
    // order of the frame reads in update().
    virtual void updatePlotText(float dt);
    virtual void updateResultCounters(float dt);
    virtual void checkTutorial();
    virtual void updateGate(float dt);
    virtual void updateObjects(float dt);
    virtual void processRemovalQueue();
    virtual void updateCounters(float dt);
    virtual void sortDepth();
    virtual void runHalfSecondBlock(float elapsed);
    virtual void checkArenaEnd();

private:
    struct QueuedRemoval {
        GameObj* object;
        bool cleanup;
    };
    static constexpr int kCampLists = 3;
    // Where an object on the field is filed: its object list entry and, for a life object of camps
    // 0 to 2, its entry in that camp's list (camp -1: none).
    struct FieldEntry {
        std::list<GameObj*>::iterator object;
        int camp = -1;
        std::list<LifeObj*>::iterator inCamp;
    };

    // Erases the id from its cell, removes the blood bar and deletes the object; the list entry goes too.
    void takeOffField(GameObj* object, bool cleanup);
    // Takes the object off the field; a view it still has is detached and leaves its layer first.
    void dropObject(GameObj* object, bool cleanup);
    void removeFromLayerCallback(ge::GENode* view, void* cleanup);
    void fileInGrid(GameObj* object);
    // Files the life object in the camp list of its camp, after the camp's objects that come before it
    // in the object list.
    void fileInCamp(FieldEntry& entry, LifeObj* life);
    void visitMask(int column, int row, VisionMask* mask, const std::function<bool(const std::set<int>&)>& visit);
    // The panel is retained while it fills the slot; the old one leaves its parent.
    static void replacePanel(GK::Object*& slot, GK::Object* panel);
    // A description object made for a scene of the level, actions started; null (logged) when it fails.
    GK::Object* loadSceneObject(const std::string& path, const char* what);
    // The level's hero, a new Hero loaded from `path` and placed at (x, y), not yet on the field; null
    // (logged, no hero) when it does not load.
    Hero* placeHero(const std::string& path, float x, float y);

    std::array<ge::GENode*, kLayerCount> m_layers{};
    std::list<GameObj*> m_objects;
    std::unordered_map<const GameObj*, FieldEntry> m_objectIndex;
    std::array<std::list<LifeObj*>, kCampLists> m_campObjects;
    std::vector<QueuedRemoval> m_removalQueue;
    GameObj* m_walkCurrent = nullptr;
    bool m_walking = false;
    std::vector<std::set<int>> m_cells;

    std::vector<int> m_marchPathBuilds;
    bool m_placingCollectPoint = false;
    std::vector<TrapButton*> m_trapButtons;
    std::array<HeroSkillButton*, kHeroSkillCount> m_skillButtons{};

    std::string m_levelPath;
    std::string m_levelFileName;
    LevelKeys m_keys;
    std::string m_heroPath;
    std::string m_failurePanelFile = kFailurePanelFile;
    std::unique_ptr<GK::DecalTarget> m_background;
    ge::GESprite* m_backgroundSprite = nullptr;
    GK::Object* m_sceneObject = nullptr;
    std::unique_ptr<Gate> m_gate;
    std::unique_ptr<BuildLayout> m_layout;
    std::array<GK::Object*, kResultCount> m_resultLabels{};
    HelperLayer* m_helperLayer = nullptr;
    std::array<int, kResultCount> m_resultShown{};
    int m_completionReward = 0;
    bool m_runWhilePaused = false;
    std::unique_ptr<BlockGrid> m_blockGrid;
    Weather m_weather;
    std::vector<SummonNeutralPoint> m_summonPoints;

    GK::Object* m_failurePanel = nullptr;
    GK::Object* m_completionPanel = nullptr;
    std::array<ShiftyNumber, kResultCount> m_resultCounters;

    // Heads-up display.
    // Takes the cabinet off its layer and forgets every widget of the display.
    void clearHud();
    // The hero panel (HERO_ICON defined first) and the stronghold bar, each on the heads-up layer;
    // a panel that does not load is logged and left out.
    void loadHeroBar();
    void loadStrongholdBar();
    HudWidgets m_hud;
    // What each label setter showed last: money, red stone, crystals, arena score.
    std::array<int, 4> m_labelShown{};

    // Crystals.
    int m_convertState = kConvertNone;
    std::vector<CrystalDrop> m_crystalDrops;

    // Hero revival.
    float m_reliveCountdown = 0.0f;
    int m_graveId = -1;

    // Mission end.
    static void setPausedByPanel(bool paused);

    bool m_paused = false;
    bool m_missionFailed = false;
    bool m_missionCompleted = false;
    float m_endDelay = kEndDelaySeconds;
    float m_battleTime = 0.0f;
    int m_money = 0;
    int m_redStone = 0;
    bool m_moneyGained = false;
    int m_heroId = -1;
    int m_heroLevel = 1;
    int m_heroExp = 0;
    float m_strongholdLifePercent = 100.0f;
    float m_arenaLifeFactor = 0.0f;
    float m_arenaDamageFactor = 0.0f;
};
