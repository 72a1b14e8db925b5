#pragma once
// Battlefield: the running level, the engine node the game talks to. It owns its six drawing layers,
// the live game objects and their removal queue, and runs the per-frame step; the rest is done by the
// parts it owns: the field index (object list, camps, grid, searches), the purse, the heads-up display,
// the mission end with the pause, the hero's revival, the hero skill buttons and the level loader. The
// battle's named entry points below hand work to them; for anything else a caller reaches the part
// through its accessor (getPurse() and the like) and includes the part's header. Exactly one battlefield is current
// (Battlefield::current); the battle layer creates it autoreleased and keeps it as a child. Objects on
// the field belong to the battlefield, which deletes them when it takes them off; their views belong
// to the layers.

#include "world/BattleStage.h"
#include "world/BattleWorld.h"
#include "world/LevelSettings.h"
#include "world/SummonNeutralPoint.h"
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
class BattleHud;
class BlockGrid;
class Build;
class BuildBase;
class Farmer;
class FieldIndex;
class GameObj;
class GridCell;
class Hero;
class HeroRevival;
class HeroSkillButton;
class HeroSkillButtons;
class LevelLoader;
class MissionEnd;
class Purse;
class SkillButton;
class LifeObj;
class TrapButton;
class VisionMask;

class Battlefield : public ge::GENode, public BattleStage {
public:
    // The layer indices, the grid's and the field's size are the stage's (BattleStage).
    static constexpr float kHalfSecond = 0.5f;
    static constexpr const char* kRestrainFile = "farmer/restrain/restrain.cfg";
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
    FieldIndex& getFieldIndex() { return *m_index; }
    const FieldIndex& getFieldIndex() const { return *m_index; }
    Purse& getPurse() { return *m_purse; }
    BattleHud& getHeadsUp() { return *m_hud; }
    MissionEnd& getMissionEnd() { return *m_missionEnd; }
    HeroRevival& getRevival() { return *m_revival; }
    LevelLoader& getLevelLoader() { return *m_loader; }

    // Level --------------------------------------------------------------------------------------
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
    // A level load starts the battle's own clocks and lists afresh: battle time 0, the half-second
    // clock at its start (so the level's first frame runs the half-second block), no march-path
    // buildings, no summon points and no summoned neutrals, the stronghold's heads-up bar full until the
    // layout's stronghold tells its life.
    void beginLevel();
    // Tears the level down: global effects, objects, layers, grid, panels.
    void clear();
    // Empties the grid, takes every object off the field, removes the layers.
    void clearObjects();
    // Creates the layers that do not exist yet.
    void loadLayers();
    ge::GENode* getLayer(int index) const override;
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
    void addObject(GameObj* object) override;
    // Now: takes the object off at once (during the object walk only the updating object itself goes at
    // once; another one is queued). Otherwise queued to the end of the frame, where the view fades out
    // over the object's removal fade time.
    void removeObject(GameObj* object, bool cleanup, bool now) override;
    void reorderObject(ge::GENode* view, bool onTop) override;
    void moveViewToObjectLayer(GameObj* object, bool toObjects) override;
    void removeFromLayer(ge::GENode* view, bool cleanup) override;
    // A unit of the camp loaded from `file`, placed at (x, y) (a player unit guards that point), its
    // view idle, added to the field; its id, or -1 when the file does not load (the unit is deleted).
    int spawnUnit(const std::string& file, int camp, float x, float y, int homeId, int level) override;
    // Whether a unit path named by a peer of the live game may be loaded: relative, under "farmer/",
    // without "..".
    static bool isPeerUnitPath(const std::string& file);
    // The objects on the field, for the folders below the battle (the stage); the battle's own folders
    // ask the field index.
    const std::list<GameObj*>& getObjects() const override;
    size_t getRemovalQueueSize() const { return m_removalQueue.size(); }
    // Whether the object waits in the removal queue (it leaves at the end of the frame).
    bool isRemovalQueued(const GameObj* object) const override {
        return std::any_of(m_removalQueue.begin(), m_removalQueue.end(),
                           [object](const QueuedRemoval& queued) { return queued.object == object; });
    }

    // Grid ---------------------------------------------------------------------------------------
    // Makes the grid; a grid that exists is emptied and every object taken off the field.
    bool initGrid();
    const GridCell* getCell(int index) const override;
    void refileGrid();
    // Collect (target -1, mode 1), any occupant (target -1, other modes) or contains (target not -1);
    // see FieldIndex::queryGrid.
    bool queryGrid(int cellIndex, VisionMask* mask, int mode, int exclude, int target) override;
    bool queryGridAt(int column, int row, VisionMask* mask, int mode, int exclude, int target);
    void refileCamp(LifeObj* life) override;
    void forEachOfCamp(int camp, const std::function<void(LifeObj*)>& visit) const override;
    void unitFell(Farmer* unit) override;
    bool getCampPicks(int camp, const std::vector<LifeObj*>** all,
                      const std::vector<Farmer*>** livingWarriors) const override;
    // cellIndexOf, cellColRow and idsInSight are the stage's (BattleStage).
    // Gives `attacker` enmity (damage x "extend_enmity", at least 1) with every living unit of the
    // victim's camp but the hero that has an AI and can attack it.
    void spreadEnmity(int victimId, float damage, int attackerId) override;
    // The building or free build site under a touch; see FieldIndex.
    int findBuildIdAt(float x, float y, float factor) const;
    Build* findBuildAt(float x, float y, float factor) const;
    int findBuildBaseIdAt(float x, float y) const;
    BuildBase* findBuildBaseAt(float x, float y) const;
    // The unit under a touch that `filter` may attack, the lowest on the screen; -1 for none.
    int pickFarmerAt(float x, float y, float extra, Farmer* filter) const;

    // Purse --------------------------------------------------------------------------------------
    void addMoney(int amount) override;
    void addRedStone(int amount) override;
    bool spendRedStone(int amount);
    void refreshAffordability();
    void growResources(float elapsed);
    // The income of the level's settings: the unit each income grants and its delay in seconds.
    void setGrowth(int goldUnit, int goldDelay, int redStoneUnit, int redStoneDelay);
    // The income effect of a building: "picture/money_generate.TMD" with the amount in its "gene_money"
    // label, at the position on the heads-up layer; nothing without that layer or that file.
    void showMoneyGenerate(const ge::GEPoint& position, int amount) override;
    void rollCrystalLoot(float x, float y) override;

    // Pause and mission end ----------------------------------------------------------------------
    void missionFailed() override;
    // The stronghold's life in percent (0..100): kept, and shown on the heads-up bar when it exists.
    void setStrongholdLifePercent(float percent) override;
    void missionCompleted() override;
    void updateEndDelay(float dt);
    void setPaused(bool paused, bool showPanel, bool toggleHud) override;
    void applyDirectorPause();
    void rememberMapPosition();
    void hideNode(ge::GENode* node);
    void emptyHandler() {}
    // The stage's members, for the folders below the battle; the battle's own folders ask the mission end.
    bool isPaused() const override;
    bool isPausedByPanel() const override;
    float getBattleTime() const override { return m_battleTime; }
    // Whether the player may act on the field; the level load and "ui" events set it.
    static bool isOperationsAllowed();
    static void setOperationsAllowed(bool allowed);

    // Small helpers of the battle layer ----------------------------------------------------------
    void addMarchPathBuild(int buildId);
    const std::vector<int>& getMarchPathBuilds() const { return m_marchPathBuilds; }
    void setPlacingCollectPoint(bool placing) { m_placingCollectPoint = placing; }

    // Level settings the loading fills ----------------------------------------------------------
    void setRunWhilePaused(bool run) { m_runWhilePaused = run; }
    void setHideUi(bool hide);
    bool isRunWhilePaused() const override { return m_runWhilePaused; }
    Gate* getGate() const override;
    void raiseCondition(const std::string& condition) override;
    // The level loader's settings, walkability table and background picture.
    const LevelSettings& getLevelSettings() const override;
    BlockGrid* getBlockGrid() const override;
    GK::DecalTarget* getBackgroundPicture() const override;
    // The arena leaderboard bound to the failure panel of an arena level; null in other levels.
    ArenaLeaderboardSelf* getArenaLeaderboard() const { return m_arenaLeaderboard.get(); }
    // The id of the level's hero, -1 while the level has none.
    int getHeroId() const override { return m_heroId; }
    // The hero of that id, or null.
    Hero* getHero() const override;
    void setHeroId(int id) { m_heroId = id; }
    // The level's hero, a new Hero loaded from `path` and placed at (x, y), not yet on the field, its id
    // the level's hero id; null (logged, no hero) when it does not load.
    Hero* placeHero(const std::string& path, float x, float y);
    // The hero's level and experience, kept while the hero is dead.
    int getHeroLevel() const override { return m_heroLevel; }
    void setHeroLevel(int level) override { m_heroLevel = level; }
    int getHeroExp() const { return m_heroExp; }
    void setHeroExp(int exp) override { m_heroExp = exp; }
    // Arena levels: the share of life and damage added to the units that are not the player's.
    float getArenaLifeFactor() const override { return m_arenaLifeFactor; }
    float getArenaDamageFactor() const override { return m_arenaDamageFactor; }
    void setArenaFactors(float life, float damage) {
        m_arenaLifeFactor = life;
        m_arenaDamageFactor = damage;
    }
    // The level's summon points, ticked by the half-second block; the layout appends them, the level's
    // objects go with them.
    void addSummonPoint(const SummonNeutralPoint& point) { m_summonPoints.push_back(point); }
    const std::vector<SummonNeutralPoint>& getSummonPoints() const { return m_summonPoints; }
    // The living neutral units the summon points placed in this level; never below 0.
    int getNeutralCount() const override { return m_neutralCount; }
    void countNeutralSummoned() override { ++m_neutralCount; }
    void countNeutralDied() override;
    void resetNeutralCount() override { m_neutralCount = 0; }

    // Heads-up display ---------------------------------------------------------------------------
    // The interface, the hero bar, the stronghold bar and the tower cabinet on the heads-up layer; a
    // missing interface file leaves the level without a display. The label setters forget what they
    // showed before.
    void loadBattleFieldUI();
    // Rebuilds the tower cabinet from the player's guard-tower slots; see BattleHud::loadCabinet. True.
    bool loadCabinet() override;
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
    // The current battlefield's hero portrait button (its cooldown is the revival countdown), or null.
    static SkillButton* heroPortraitButton();

    // Crystals -----------------------------------------------------------------------------------
    // Conversion kinds and states: a money or a red-stone conversion armed, or none.
    enum ConvertKind { kConvertMoney = 0, kConvertRedStone = 1, kConvertNone = 2 };
    // The crystals counter's target; the crystals label shows the player's record.
    void setCrystalsCounter(int count);
    bool isConvertPending() const;
    // 0 money, 1 red stone: first tap arms, second tap converts; any other kind cancels.
    void onCrystalsConvert(int kind);
    void showCrystalsConvertSucceedEffect(int kind);
    // Pauses the battle and shows the pay dialog (once) on the heads-up layer. A pay dialog that cannot
    // be made leaves the battle as it was (nothing would resume it).
    void showNoCrystalsDialog();
    // A crystal of `count` lies at (x, y) until a touch picks it up; true.
    bool showCrystalDrop(int count, float x, float y);
    // Picks up the first dropped crystal within radius of the touch; false when none is near.
    bool pickUpCrystal(float x, float y, float radius);
    void onLootCrystalsEffect();

    // Hero revival -------------------------------------------------------------------------------
    // The hero has died: the countdown of `seconds` starts; see HeroRevival::showReliveDialog.
    void showReliveDialog(float seconds) override;
    // Half-second step of the revival countdown, then the hero panel.
    void updateRevival(float elapsed);
    // A new hero from `path` at (x, y) with the kept level and experience; see HeroRevival.
    void reliveHeroFree(const std::string& path, float x, float y);
    // Paid revival at the level's hero start.
    void reliveHero();
    void reliveHeroWithCrystals(const std::string& path, float x, float y);
    // The revival clock: the current battlefield's hero portrait button; null while the display has
    // not made it.
    static SkillButton* reliveClock() { return heroPortraitButton(); }

    // Mission end --------------------------------------------------------------------------------
    // The star effect of the completion panel: stars of the level, one picture each.
    void showStars();
    // Ends the waiting of a counted wave that does not wait for all kills.
    void callNextWave();
    // Stops the recording and hands the video service the share information.
    void prepareVideoShare();
    void showVideoShareView();

    // Hero skill buttons ---------------------------------------------------------------------------
    // Three buttons of the hero's skills, kept until the objects are cleared; see HeroSkillButtons.
    void createHeroSkillButtons(ge::GENode* container);
    // Each unlocked button: cooldown ended, item enabled or disabled.
    void enableHeroSkillButtons(bool enable) override;
    // Ends the cooldown of the buttons of the skills the hero has unlocked.
    void resetUnlockedSkillButtons() override;
    // Shows button 0..2 unlocked; other indexes do nothing.
    void unlockHeroSkillButton(int index) override;
    // Button 0..2, or null.
    HeroSkillButton* getHeroSkillButton(int index) const override;

    // The current battlefield's half-second accumulator (kHalfSecond without a battlefield).
    static float halfSecondAccumulator();

protected:
    std::shared_ptr<const std::vector<int>> sightIds(int cellIndex, VisionMask* mask, int exclude) override;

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

    // Process-wide by the game's design: the restrain table, loaded once per run.
    static bool s_restrainLoaded;

    // Made before the parts and let go after them: their objects and state belong to this battle.
    BattleWorld m_world;
    // The parts, declared first: the entry points above reach them, and they outlive every other
    // member.
    std::unique_ptr<FieldIndex> m_index;
    std::unique_ptr<Purse> m_purse;
    std::unique_ptr<BattleHud> m_hud;
    std::unique_ptr<MissionEnd> m_missionEnd;
    std::unique_ptr<HeroRevival> m_revival;
    std::unique_ptr<HeroSkillButtons> m_skillButtons;
    std::unique_ptr<LevelLoader> m_loader;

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
