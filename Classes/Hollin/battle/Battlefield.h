#pragma once
// Battlefield: the running level, the engine node the game talks to. It owns its six drawing layers,
// the live game objects and their removal queue, and runs the per-frame step; the rest is done by the
// parts it owns, each reached through the entry points below: the field index (object list, camps,
// grid, searches), the purse, the heads-up display, the mission end with the pause, the hero's revival,
// the hero skill buttons and the level loader. Exactly one battlefield is current
// (Battlefield::current); the battle layer creates it autoreleased and keeps it as a child. Objects on
// the field belong to the battlefield, which deletes them when it takes them off; their views belong
// to the layers.

#include "battle/BattleHud.h"
#include "battle/BattleWorld.h"
#include "battle/FieldIndex.h"
#include "battle/HeroRevival.h"
#include "battle/HeroSkillButtons.h"
#include "battle/LevelLoader.h"
#include "battle/LevelSettings.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
#include "battle/SummonNeutralPoint.h"
#include "battle/Weather.h"
#include "hud/ShiftyNumber.h"
#include "nodes/GENode.h"

#include <array>
#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace GK {
class DecalTarget;
class Object;
} // namespace GK

namespace ge {
class GESprite;
} // namespace ge

class ArenaLeaderboardSelf;
class BlockGrid;
class Build;
class BuildBase;
class Farmer;
class GameObj;
class Gate;
class Hero;
class HeroSkillButton;
class SkillButton;
class LifeObj;
class TrapButton;
class VisionMask;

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
    static constexpr int kResultCount = MissionEnd::kResultCount;
    static constexpr int kHeroSkillCount = HeroSkillButtons::kCount;
    static constexpr float kHeroSkillSpacing = HeroSkillButtons::kSpacing;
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

    // The parts ----------------------------------------------------------------------------------
    // Everything of this battle that lives outside the battlefield's own members; current from the
    // battlefield's construction on until a newer battlefield is made or this one goes.
    BattleWorld& getWorld() { return m_world; }
    FieldIndex& getFieldIndex() { return m_index; }
    Purse& getPurse() { return m_purse; }
    BattleHud& getHeadsUp() { return m_hud; }
    MissionEnd& getMissionEnd() { return m_missionEnd; }
    HeroRevival& getRevival() { return m_revival; }
    HeroSkillButtons& getSkillButtons() { return m_skillButtons; }
    LevelLoader& getLevelLoader() { return m_loader; }

    // Level --------------------------------------------------------------------------------------
    // Reads the level file and builds the level on this battlefield; false (logged) at the first step
    // that fails, leaving what was done in place.
    bool loadLevel(const std::string& path) { return m_loader.load(path); }
    // Replaces the background picture and its sprite (z 0, anchor (0, 0)); false when the picture does
    // not load (the new, empty picture is kept).
    bool loadBackground(const std::string& path) { return m_loader.loadBackground(path); }
    // The layers, then the failure and completion panels (hidden, z 9) with the ten result labels
    // "score_1" .. "score_10" of the completion panel; false when a panel or a label is missing.
    bool loadLayersAndPanels();
    // Loads the level path again and reports which way the level being left ended.
    void reloadLevel() { m_loader.reload(); }
    // A level load starts the battle's own clocks and lists afresh: battle time 0, the half-second
    // clock at its start (so the level's first frame runs the half-second block), no march-path
    // buildings, no summon points and no summoned neutrals.
    void beginLevel();
    // Tears the level down: global effects, objects, layers, grid, panels.
    void clear();
    // Empties the grid, takes every object off the field, removes the layers.
    void clearObjects();
    // Creates the layers that do not exist yet.
    void loadLayers();
    ge::GENode* getLayer(int index) const;
    // A touch mask of the tutorial never outlives the battle or the level it was shown in.
    static void removeTutorialMask();

    // The per-frame step.
    void update(float dt) override;
    // Every second, paused or not: a living hero's position, truncated, goes to the live game server
    // (which sends it only when it changed).
    void tick(float dt);

    // Objects ------------------------------------------------------------------------------------
    // Puts the object on the field (the battlefield owns it from now on): index, view, blood bar, then
    // message 6.
    void addObject(GameObj* object);
    // Now: takes the object off at once (during the object walk only the updating object itself goes at
    // once; another one is queued). Otherwise queued to the end of the frame, where the view fades out
    // over the object's removal fade time.
    void removeObject(GameObj* object, bool cleanup, bool now);
    void reorderObject(ge::GENode* view, bool onTop);
    void moveViewToObjectLayer(GameObj* object, bool toObjects);
    void removeFromLayer(ge::GENode* view, bool cleanup);
    bool hasObject(const GameObj* object) const { return m_index.contains(object); }
    // A unit of the camp loaded from `file`, placed at (x, y) (a player unit guards that point), its
    // view idle, added to the field; its id, or -1 when the file does not load (the unit is deleted).
    int spawnUnit(const std::string& file, int camp, float x, float y, int homeId, int level);
    // Whether a unit path named by a peer of the live game may be loaded: relative, under "farmer/",
    // without "..".
    static bool isPeerUnitPath(const std::string& file);
    const std::list<GameObj*>& getObjects() const { return m_index.getObjects(); }
    // Calls `visit` for every life object of `camp` on the field, in the order of the object list.
    // `visit` must not add or remove objects.
    void forEachOfCamp(int camp, const std::function<void(LifeObj*)>& visit) const {
        m_index.forEachOfCamp(camp, visit);
    }
    // Files a life object on the field under its current camp again (its camp changed).
    void refileCamp(LifeObj* life) { m_index.refileCamp(life); }
    // Selects the per-camp lists (true, the default) or plain walks of the object list for the
    // searches over the field; both give the same results, and tests compare them.
    static void setIndexedSearches(bool indexed) { FieldIndex::setIndexedSearches(indexed); }
    static bool isIndexedSearches() { return FieldIndex::isIndexedSearches(); }
    size_t getRemovalQueueSize() const { return m_removalQueue.size(); }
    // Whether the object waits in the removal queue (it leaves at the end of the frame).
    bool isRemovalQueued(const GameObj* object) const {
        return std::any_of(m_removalQueue.begin(), m_removalQueue.end(),
                           [object](const QueuedRemoval& queued) { return queued.object == object; });
    }

    // Grid ---------------------------------------------------------------------------------------
    // Makes the grid; a grid that exists is emptied and every object taken off the field.
    bool initGrid();
    const GridCell* getCell(int index) const { return m_index.getCell(index); }
    // The cell index of a point (raw for points outside the field).
    static void cellIndexOf(float x, float y, int* index) { FieldIndex::cellIndexOf(x, y, index); }
    static void cellColRow(int index, int* column, int* row) { FieldIndex::cellColRow(index, column, row); }
    // The cell of a point inside the half-open field, else -1.
    static int fieldCellOf(float x, float y) { return FieldIndex::fieldCellOf(x, y); }
    void refileGrid() { m_index.refileGrid(); }
    // Collect (target -1, mode 1), any occupant (target -1, other modes) or contains (target not -1);
    // see FieldIndex::queryGrid.
    bool queryGrid(int cellIndex, VisionMask* mask, int mode, int exclude, int target) {
        return m_index.queryGrid(cellIndex, mask, mode, exclude, target);
    }
    bool queryGridAt(int column, int row, VisionMask* mask, int mode, int exclude, int target) {
        return m_index.queryGridAt(column, row, mask, mode, exclude, target);
    }
    // The ids the current battlefield's grid holds in the mask's area around the cell, but `exclude`,
    // in the order of a collecting query; empty without a battlefield or a mask. The list is the
    // caller's: later queries leave it intact.
    static std::shared_ptr<const std::vector<int>> idsInSight(int cellIndex, VisionMask* mask, int exclude);
    // Gives `attacker` enmity (damage x "extend_enmity", at least 1) with every living unit of the
    // victim's camp but the hero that has an AI and can attack it.
    void spreadEnmity(int victimId, float damage, int attackerId) {
        m_index.spreadEnmity(victimId, damage, attackerId, m_heroId);
    }
    // The building or free build site under a touch; see FieldIndex.
    int findBuildIdAt(float x, float y, float factor) const { return FieldIndex::findBuildIdAt(x, y, factor); }
    Build* findBuildAt(float x, float y, float factor) const { return FieldIndex::findBuildAt(x, y, factor); }
    int findBuildBaseIdAt(float x, float y) const { return FieldIndex::findBuildBaseIdAt(x, y); }
    BuildBase* findBuildBaseAt(float x, float y) const { return FieldIndex::findBuildBaseAt(x, y); }
    // The unit under a touch that `filter` may attack, the lowest on the screen; -1 for none.
    int pickFarmerAt(float x, float y, float extra, Farmer* filter) const {
        return m_index.pickFarmerAt(x, y, extra, filter);
    }

    // Purse --------------------------------------------------------------------------------------
    void addMoney(int amount) { m_purse.addMoney(amount); }
    void addRedStone(int amount) { m_purse.addRedStone(amount); }
    bool spendRedStone(int amount) { return m_purse.spendRedStone(amount); }
    void refreshAffordability() { m_purse.refreshAffordability(); }
    void growResources(float elapsed) { m_purse.growResources(elapsed); }
    int getMoney() const { return m_purse.getMoney(); }
    int getRedStone() const { return m_purse.getRedStone(); }
    // Read and cleared by the battle layer.
    bool isMoneyGained() const { return m_purse.isMoneyGained(); }
    void clearMoneyGained() { m_purse.clearMoneyGained(); }
    // The income of the level's settings: the unit each income grants and its delay in seconds.
    void setGrowth(int goldUnit, int goldDelay, int redStoneUnit, int redStoneDelay);
    // The income effect of a building: "picture/money_generate.TMD" with the amount in its "gene_money"
    // label, at the position on the heads-up layer; nothing without that layer or that file.
    void showMoneyGenerate(const ge::GEPoint& position, int amount) { m_purse.showMoneyGenerate(position, amount); }
    static constexpr const char* kMoneyGenerateFile = "picture/money_generate.TMD";
    std::vector<TrapButton*>& getTrapButtons() { return m_hud.getTrapButtons(); }
    static ShiftyNumber& moneyCounter() { return BattleHud::moneyCounter(); }
    static ShiftyNumber& redStoneCounter() { return BattleHud::redStoneCounter(); }

    // Pause and mission end ----------------------------------------------------------------------
    void missionFailed() { m_missionEnd.missionFailed(); }
    // The stronghold's life in percent (0..100): kept, and shown on the heads-up bar when it exists.
    void setStrongholdLifePercent(float percent) { m_hud.setStrongholdLifePercent(percent); }
    float getStrongholdLifePercent() const { return m_hud.getStrongholdLifePercent(); }
    void missionCompleted() { m_missionEnd.missionCompleted(); }
    void updateEndDelay(float dt) { m_missionEnd.updateEndDelay(dt); }
    void setPaused(bool paused, bool showPanel, bool toggleHud) {
        m_missionEnd.setPaused(paused, showPanel, toggleHud);
    }
    void applyDirectorPause() { m_missionEnd.applyDirectorPause(); }
    void rememberMapPosition() { m_missionEnd.rememberMapPosition(); }
    void hideNode(ge::GENode* node);
    void emptyHandler() {}
    bool isPaused() const { return m_missionEnd.isPaused(); }
    bool isMissionFailed() const { return m_missionEnd.isMissionFailed(); }
    bool isMissionCompleted() const { return m_missionEnd.isMissionCompleted(); }
    float getEndDelay() const { return m_missionEnd.getEndDelay(); }
    float getBattleTime() const { return m_battleTime; }
    void setFailurePanel(GK::Object* panel) { m_missionEnd.setFailurePanel(panel); }
    void setCompletionPanel(GK::Object* panel) { m_missionEnd.setCompletionPanel(panel); }
    GK::Object* getFailurePanel() const { return m_missionEnd.getFailurePanel(); }
    GK::Object* getCompletionPanel() const { return m_missionEnd.getCompletionPanel(); }
    std::array<ShiftyNumber, kResultCount>& getResultCounters() { return m_missionEnd.getResultCounters(); }
    static bool isPausedByPanel() { return MissionEnd::isPausedByPanel(); }
    // Whether the player may act on the field; the level load and "ui" events set it.
    static bool isOperationsAllowed();
    static void setOperationsAllowed(bool allowed);

    // Small helpers of the battle layer ----------------------------------------------------------
    void addMarchPathBuild(int buildId);
    const std::vector<int>& getMarchPathBuilds() const { return m_marchPathBuilds; }
    void setPlacingCollectPoint(bool placing) { m_placingCollectPoint = placing; }
    bool isPlacingCollectPoint() const { return m_placingCollectPoint; }

    // Level settings the loading fills ----------------------------------------------------------
    void setRunWhilePaused(bool run) { m_runWhilePaused = run; }
    void setHideUi(bool hide);
    void setLevelPaths(const std::string& levelPath, const std::string& nextPath, float nextMapX, float nextMapY) {
        m_loader.setLevelPaths(levelPath, nextPath, nextMapX, nextMapY);
    }
    const std::string& getLevelPath() const { return m_loader.getLevelPath(); }
    const std::string& getLevelName() const { return m_loader.getKeys().name; }
    const LevelSettings& getSettings() const { return m_loader.getSettings(); }
    // The level load fills the settings; a field built by code (tools, tests) sets them here.
    void setSettings(const LevelSettings& settings) { m_loader.setSettings(settings); }
    const std::string& getNextPath() const { return m_loader.getKeys().next; }
    float getNextMapX() const { return m_loader.getKeys().nextMapX; }
    float getNextMapY() const { return m_loader.getKeys().nextMapY; }
    const std::string& getHeroDescriptionPath() const { return m_loader.getHeroDescriptionPath(); }
    bool isRunWhilePaused() const { return m_runWhilePaused; }
    const std::string& getFailurePanelFile() const { return m_loader.getFailurePanelFile(); }
    GK::DecalTarget* getBackgroundPicture() const { return m_loader.getBackgroundPicture(); }
    ge::GESprite* getBackgroundSprite() const { return m_loader.getBackgroundSprite(); }
    GK::Object* getSceneObject() const { return m_loader.getSceneObject(); }
    Gate* getGate() const { return m_loader.getGate(); }
    GK::Object* getResultLabel(int index) const { return m_missionEnd.getResultLabel(index); }
    HelperLayer* getHelperLayer() const { return m_helperLayer; }
    // The arena leaderboard bound to the failure panel of an arena level; null in other levels.
    ArenaLeaderboardSelf* getArenaLeaderboard() const { return m_arenaLeaderboard.get(); }
    const std::string& getLevelFileName() const { return m_loader.getLevelFileName(); }
    // The level as the player reads it ("1-2"), shown by the heads-up display and the level's scene.
    const std::string& getLevelLabel() const { return m_loader.getLevelLabel(); }
    void setBlockGrid(BlockGrid* grid) { m_loader.setBlockGrid(grid); }
    // The id of the level's hero, -1 while the level has none.
    int getHeroId() const { return m_heroId; }
    // The hero of that id, or null.
    Hero* getHero() const;
    void setHeroId(int id) { m_heroId = id; }
    // The level's hero, a new Hero loaded from `path` and placed at (x, y), not yet on the field, its id
    // the level's hero id; null (logged, no hero) when it does not load.
    Hero* placeHero(const std::string& path, float x, float y);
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
    BlockGrid* getBlockGrid() const { return m_loader.getBlockGrid(); }
    // The level's clouds and thunder; read at each level load, ticked by the half-second block.
    Weather& getWeather() { return m_loader.getWeather(); }
    // The level's summon points, ticked by the half-second block; the layout appends them, the level's
    // objects go with them.
    void addSummonPoint(const SummonNeutralPoint& point) { m_summonPoints.push_back(point); }
    const std::vector<SummonNeutralPoint>& getSummonPoints() const { return m_summonPoints; }
    // The living neutral units the summon points placed in this level; never below 0.
    int getNeutralCount() const { return m_neutralCount; }
    void countNeutralSummoned() { ++m_neutralCount; }
    void countNeutralDied();
    void resetNeutralCount() { m_neutralCount = 0; }

    // Heads-up display ---------------------------------------------------------------------------
    static constexpr const char* kInterfaceFile = "picture/battlefield_interface.gk";
    static constexpr const char* kHeroBarFile = "ui/blood_bar/hero_bar.gk";
    static constexpr const char* kStrongholdBarFile = "ui/blood_bar/strong_hold_bar.gk";
    static constexpr const char* kCabinetFile = "picture/gt_cabinet.gk";
    static constexpr const char* kNumberFont = "picture/number.fnt";
    static constexpr const char* kSmallNumberFont = "picture/small_number_1.fnt";
    static constexpr const char* kWaveBarPicture = "picture/enemy_progress.png";
    static constexpr int kTrapButtonZ = 100;
    // The hero panel's number labels (BattleHud::HeroLabel).
    using HeroLabel = BattleHud::HeroLabel;
    static constexpr HeroLabel kHeroLevel = BattleHud::kHeroLevel;
    static constexpr HeroLabel kHeroHp = BattleHud::kHeroHp;
    static constexpr HeroLabel kHeroAttack = BattleHud::kHeroAttack;
    static constexpr HeroLabel kHeroCd = BattleHud::kHeroCd;
    static constexpr HeroLabel kHeroDefense = BattleHud::kHeroDefense;
    static constexpr HeroLabel kHeroSpeed = BattleHud::kHeroSpeed;
    static constexpr HeroLabel kHeroLabelCount = BattleHud::kHeroLabelCount;
    // The widgets of the heads-up display the battle fills or shows.
    using HudWidgets = BattleHud::Widgets;

    // The interface, the hero bar, the stronghold bar and the tower cabinet on the heads-up layer; a
    // missing interface file leaves the level without a display. The label setters forget what they
    // showed before.
    void loadBattleFieldUI() { m_hud.load(); }
    // Rebuilds the tower cabinet from the player's guard-tower slots; see BattleHud::loadCabinet. True.
    bool loadCabinet() { return m_hud.loadCabinet(); }
    // Each shows "%d" of the value when it differs from the last value that setter showed.
    void setMoneyLabel(int value) { m_hud.setMoneyLabel(value); }
    void setRedStoneLabel(int value) { m_hud.setRedStoneLabel(value); }
    void setCrystalsLabel(int value) { m_hud.setCrystalsLabel(value); }
    void setArenaScoreLabel(int value) { m_hud.setArenaScoreLabel(value); }
    // The wave bar at started / waves of the script, in percent; 0 while the script counts no waves.
    void setWaveProgress(int started) { m_hud.setWaveProgress(started); }
    // Life and experience bars, level and attribute numbers of the hero panel; a dead or missing hero
    // shows an empty life bar and "-/-".
    void refreshHeroPanel() { m_hud.refreshHeroPanel(); }
    // Shows or hides the screenshot button and the share button of the language.
    void setShareButtonsVisible(bool visible) { m_hud.setShareButtonsVisible(visible); }
    const HudWidgets& getHud() const { return m_hud.getWidgets(); }
    // The current battlefield's hero portrait button (its cooldown is the revival countdown), or null.
    static SkillButton* heroPortraitButton();

    // Crystals -----------------------------------------------------------------------------------
    // Conversion kinds and states: a money or a red-stone conversion armed, or none.
    enum ConvertKind { kConvertMoney = 0, kConvertRedStone = 1, kConvertNone = 2 };
    // The armed conversion's panel on its button, and the pay dialog on the heads-up layer.
    static constexpr int kConvertPanelTag = 10;
    static constexpr int kPayDialogTag = 13;
    static constexpr const char* kCrystalDropFile = "logo/crystal_drop.TMD";
    // The completion panel's label of the crystals the level gave.
    static constexpr const char* kCompletionRewardLabel = "reward_crystals";
    static constexpr const char* kLootCrystalsEffectFile = "picture/loot_crystals_effect.TMD";
    static constexpr const char* kMoneyConvertSucceedFile = "logo/crystals_convert_money_succeed.TMD";
    static constexpr const char* kRedStoneConvertSucceedFile = "logo/crystals_convert_redstone_succeed.TMD";
    static constexpr const char* kPayDialogFile = "logo/pay_dlg_gamecenter.TMD";
    // The names of the heads-up widgets the purse works on; the display finds them in the interface.
    static constexpr const char* kMoneyConvertButton = "crystals_convertto_money";
    static constexpr const char* kRedStoneConvertButton = "crystals_convertto_redstone";
    static constexpr const char* kMoneyButton = "money_button";
    static constexpr const char* kCrystalsLabel = "crystals";
    using CrystalDrop = Purse::CrystalDrop;
    static ShiftyNumber& crystalsCounter() { return BattleHud::crystalsCounter(); }
    static ShiftyNumber& arenaScoreCounter() { return BattleHud::arenaScoreCounter(); }
    // The crystals counter's target; the crystals label shows the player's record.
    void setCrystalsCounter(int count) { m_purse.setCrystalsCounter(count); }
    bool isConvertPending() const { return m_purse.isConvertPending(); }
    // kConvertMoney, kConvertRedStone or kConvertNone.
    int getConvertState() const { return m_purse.getConvertState(); }
    // 0 money, 1 red stone: first tap arms, second tap converts; any other kind cancels.
    void onCrystalsConvert(int kind) { m_purse.onCrystalsConvert(kind); }
    // One conversion of that kind at once; see Purse::convertCrystals.
    bool convertCrystals(int kind) { return m_purse.convertCrystals(kind); }
    void showCrystalsConvertSucceedEffect(int kind) { m_purse.showCrystalsConvertSucceedEffect(kind); }
    // Pauses the battle and shows the pay dialog (once) on the heads-up layer. A pay dialog that cannot
    // be made leaves the battle as it was (nothing would resume it).
    void showNoCrystalsDialog() { m_purse.showNoCrystalsDialog(); }
    // A crystal of `count` lies at (x, y) until a touch picks it up; true.
    bool showCrystalDrop(int count, float x, float y) { return m_purse.showCrystalDrop(count, x, y); }
    // Picks up the first dropped crystal within radius of the touch; false when none is near.
    bool pickUpCrystal(float x, float y, float radius) { return m_purse.pickUpCrystal(x, y, radius); }
    void onLootCrystalsEffect() { m_purse.onLootCrystalsEffect(); }
    // The crystal loot of a killed unit at (x, y), by the level's loot settings.
    void rollCrystalLoot(float x, float y) { m_purse.rollCrystalLoot(x, y); }
    // The crystals lying on the field, in the order they fell.
    const std::vector<CrystalDrop>& getCrystalDrops() const { return m_purse.getCrystalDrops(); }

    // Hero revival -------------------------------------------------------------------------------
    static constexpr const char* kReliveDialogFile = "logo/hero_relive.TMD";
    static constexpr const char* kReliveDialogPriceLabel = "relive_crystals";
    static constexpr int kReliveDialogTag = 12;
    // The hero has died: the countdown of `seconds` starts; see HeroRevival::showReliveDialog.
    void showReliveDialog(float seconds) { m_revival.showReliveDialog(seconds); }
    // Half-second step of the revival countdown, then the hero panel.
    void updateRevival(float elapsed) { m_revival.update(elapsed); }
    // A new hero from `path` at (x, y) with the kept level and experience; see HeroRevival.
    void reliveHeroFree(const std::string& path, float x, float y) { m_revival.reliveHeroFree(path, x, y); }
    // Paid revival at the level's hero start.
    void reliveHero() { m_revival.reliveHero(); }
    void reliveHeroWithCrystals(const std::string& path, float x, float y) {
        m_revival.reliveHeroWithCrystals(path, x, y);
    }
    // Seconds left until the free revival; 0 when none is pending.
    float getReliveCountdown() const { return m_revival.getReliveCountdown(); }
    // The dead hero's object id while the revival is pending, else -1.
    int getGraveId() const { return m_revival.getGraveId(); }
    // The revival clock: the current battlefield's hero portrait button; null while the display has
    // not made it.
    static SkillButton* reliveClock() { return heroPortraitButton(); }

    // Mission end --------------------------------------------------------------------------------
    // The star effect of the completion panel: stars of the level, one picture each.
    void showStars() { m_missionEnd.showStars(); }
    // Ends the waiting of a counted wave that does not wait for all kills.
    void callNextWave();
    // Stops the recording and hands the video service the share information.
    void prepareVideoShare() { m_missionEnd.prepareVideoShare(); }
    void showVideoShareView() { m_missionEnd.showVideoShareView(); }
    int getCompletionReward() const { return m_missionEnd.getCompletionReward(); }
    int getCrystalsCollectedAtEnd() const { return m_missionEnd.getCrystalsCollectedAtEnd(); }

    // Hero skill buttons ---------------------------------------------------------------------------
    // Three buttons of the hero's skills, kept until the objects are cleared; see HeroSkillButtons.
    void createHeroSkillButtons(ge::GENode* container) { m_skillButtons.create(container, getHero()); }
    // Each unlocked button: cooldown ended, item enabled or disabled.
    void enableHeroSkillButtons(bool enable) { m_skillButtons.enable(enable); }
    // Ends the cooldown of the buttons of the skills the hero has unlocked.
    void resetUnlockedSkillButtons() { m_skillButtons.resetUnlocked(getHero()); }
    // Shows button 0..2 unlocked; other indexes do nothing.
    void unlockHeroSkillButton(int index) { m_skillButtons.unlock(index); }
    // Button 0..2, or null.
    HeroSkillButton* getHeroSkillButton(int index) const { return m_skillButtons.get(index); }

    // The current battlefield's half-second accumulator (kHalfSecond without a battlefield).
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

    // The news of the lower folders the battle hears while it lives (app/Broadcast).
    void subscribeToNews();
    void unsubscribeFromNews();
    // Takes the blood bar off its layer, unfiles the object and deletes it.
    void takeOffField(GameObj* object, bool cleanup);
    // Takes the object off the field, in the one order every way of leaving shares: the object ends what
    // it runs (its buffs) while it and its view are whole, then it leaves the field and is deleted, then
    // its view leaves its layer. At the end of a frame the view stops what it runs and fades out first
    // when the object has a removal fade time.
    void dropObject(GameObj* object, bool cleanup, bool atFrameEnd);
    void letViewGo(ge::GENode* view, bool cleanup, bool atFrameEnd, float fadeSeconds);
    void removeFromLayerCallback(ge::GENode* view, void* cleanup);

    // Process-wide by the game's design: the one current battlefield; the restrain table, loaded once
    // per run.
    static Battlefield* s_current;
    static bool s_restrainLoaded;

    // Made before the parts and let go after them: their objects and state belong to this battle.
    BattleWorld m_world;
    // The parts, declared first: the entry points above reach them, and they outlive every other
    // member.
    FieldIndex m_index;
    Purse m_purse{*this};
    BattleHud m_hud{*this};
    MissionEnd m_missionEnd{*this};
    HeroRevival m_revival{*this};
    HeroSkillButtons m_skillButtons;
    LevelLoader m_loader{*this};

    std::array<ge::GENode*, kLayerCount> m_layers{};
    std::vector<QueuedRemoval> m_removalQueue;
    GameObj* m_walkCurrent = nullptr;
    bool m_walking = false;

    std::vector<int> m_marchPathBuilds;
    bool m_placingCollectPoint = false;
    bool m_runWhilePaused = false;
    HelperLayer* m_helperLayer = nullptr;
    std::unique_ptr<ArenaLeaderboardSelf> m_arenaLeaderboard;
    std::vector<SummonNeutralPoint> m_summonPoints;
    int m_neutralCount = 0;

    // The half-second block runs when this reaches kHalfSecond; it starts there, at construction and
    // at every level load.
    float m_halfSecondAccumulator = kHalfSecond;
    float m_battleTime = 0.0f;
    int m_heroId = -1;
    int m_heroLevel = 1;
    int m_heroExp = 0;
    float m_arenaLifeFactor = 0.0f;
    float m_arenaDamageFactor = 0.0f;
};
