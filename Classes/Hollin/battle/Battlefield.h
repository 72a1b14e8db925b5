#pragma once
// Battlefield: the running level, the engine node the game talks to: its six layers, the objects on the
// field, the per-frame step and the one-second tick, the level's world (made anew at every level load)
// and the parts that do the rest, each handed the peers it works with. It implements the stage of the
// folders below (world/BattleStage.h) and keeps the battle's named entry points, each handing the work
// to the part its group names (which describes it); for anything else callers use the part's accessor.

#include "world/BattleStage.h"
#include "world/BattleWorld.h"
#include "world/LevelSettings.h"
#include "world/SummonNeutralPoint.h"
#include "nodes/GENode.h"

#include <array>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class ArenaLeaderboardSelf;
class BattleHud;
class Build;
class BuildBase;
class FieldIndex;
class HeroRevival;
class HeroSkillButtons;
class LevelLoader;
class MissionEnd;
class Purse;

class Battlefield : public ge::GENode, public BattleStage {
public:
    static constexpr float kHalfSecond = 0.5f;
    static constexpr const char* kRestrainFile = "farmer/restrain/restrain.cfg";
    static constexpr float kTickSeconds = 1.0f;

    // An empty node of the heads-up construction that keeps a pointer back to its battlefield (.cpp).
    class HelperLayer;

    // Becomes the current battlefield (an earlier one leaves its parent), in a world of its own.
    Battlefield();
    ~Battlefield() override;
    void draw() override {}
    static Battlefield* current();
    bool start();

    // The level's world (current until a newer level or battlefield is made) and the parts.
    BattleWorld& getWorld();
    FieldIndex& getFieldIndex() { return *m_index; }
    const FieldIndex& getFieldIndex() const { return *m_index; }
    Purse& getPurse() { return *m_purse; }
    BattleHud& getHeadsUp() { return *m_hud; }
    MissionEnd& getMissionEnd() { return *m_missionEnd; }
    HeroRevival& getRevival() { return *m_revival; }
    LevelLoader& getLevelLoader() { return *m_loader; }

    // Level ---------------------------------------------------------------------------------------
    // Takes the last level down (clear) and builds the file's level in a new world.
    bool loadLevel(const std::string& path);
    bool loadBackground(const std::string& path);
    bool loadLayersAndPanels();
    void reloadLevel();
    // Tears the level down (objects, layers, script, layout, grid, panels).
    void clear();
    // Takes every object off the field and removes the layers; loadLayers makes those missing.
    void clearObjects();
    void loadLayers();
    ge::GENode* getLayer(int index) const override;
    static void removeTutorialMask();
    // Whether the player may act on the field (set by the level load and "ui" events).
    static bool isOperationsAllowed();
    static void setOperationsAllowed(bool allowed);

    // The frame; the one-second tick tells the live server the hero's position when it changed.
    void update(float dt) override;
    void tick(float dt);
    static float halfSecondAccumulator();
    float getBattleTime() const override;
    bool isRunWhilePaused() const override;
    void setRunWhilePaused(bool run);

    // Objects: the battlefield owns an object from addObject on. A removal "now" happens at once (during
    // the object walk only for the updating object); others wait for the frame's end and fade out.
    void addObject(GameObj* object) override;
    void removeObject(GameObj* object, bool cleanup, bool now) override;
    void reorderObject(ge::GENode* view, bool onTop) override;
    void moveViewToObjectLayer(GameObj* object, bool toObjects) override;
    void removeFromLayer(ge::GENode* view, bool cleanup) override;
    bool isRemovalQueued(const GameObj* object) const override;
    int spawnUnit(const std::string& file, int camp, float x, float y, int homeId, int level) override;
    // Whether a peer of the live game may name the unit path: relative, under "farmer/", without "..".
    static bool isPeerUnitPath(const std::string& file);

    // The field index's: objects, camps, grid and searches (FieldIndex) --------------------------------
    const std::list<GameObj*>& getObjects() const override;
    void refileCamp(LifeObj* life) override;
    void forEachOfCamp(int camp, const std::function<void(LifeObj*)>& visit) const override;
    void unitFell(Farmer* unit) override;
    bool getCampPicks(int camp, const std::vector<LifeObj*>** all,
                      const std::vector<Farmer*>** livingWarriors) const override;
    bool initGrid();
    const GridCell* getCell(int index) const override;
    void refileGrid();
    bool queryGrid(int cellIndex, VisionMask* mask, int mode, int exclude, int target) override;
    bool queryGridAt(int column, int row, VisionMask* mask, int mode, int exclude, int target);
    void spreadEnmity(int victimId, float damage, int attackerId) override;
    int findBuildIdAt(float x, float y, float factor) const;
    Build* findBuildAt(float x, float y, float factor) const;
    int findBuildBaseIdAt(float x, float y) const;
    BuildBase* findBuildBaseAt(float x, float y) const;
    int pickFarmerAt(float x, float y, float extra, Farmer* filter) const;

    // The purse's: gold, red stone and crystals (Purse) ------------------------------------------------
    void addMoney(int amount) override;
    void addRedStone(int amount) override;
    bool spendRedStone(int amount);
    void refreshAffordability();
    void growResources(float elapsed);
    void showMoneyGenerate(const ge::GEPoint& position, int amount) override;
    void rollCrystalLoot(float x, float y) override;
    void setCrystalsCounter(int count);
    bool isConvertPending() const;
    void onCrystalsConvert(int kind);
    void showCrystalsConvertSucceedEffect(int kind);
    void showNoCrystalsDialog();
    bool showCrystalDrop(int count, float x, float y);
    bool pickUpCrystal(float x, float y, float radius);
    void onLootCrystalsEffect();

    // The mission end's: pause, failure, completion (MissionEnd) ----------------------------------------
    void missionFailed(DefeatCause cause) override;
    void missionFailed() { missionFailed(DefeatCause::kUnexplained); }
    void missionCompleted() override;
    void updateEndDelay(float dt);
    void setPaused(bool paused, bool showPanel, bool toggleHud) override;
    bool isPaused() const override;
    bool isPausedByPanel() const override;
    void applyDirectorPause();
    void rememberMapPosition();
    void showStars();
    void prepareVideoShare();
    void showVideoShareView();
    void hideNode(ge::GENode* node);
    void emptyHandler() {}
    void callNextWave();

    // The heads-up display's (BattleHud) ----------------------------------------------------------------
    void loadBattleFieldUI();
    bool loadCabinet() override;
    void setStrongholdLifePercent(float percent) override;
    void setMoneyLabel(int value);
    void setRedStoneLabel(int value);
    void setCrystalsLabel(int value);
    void setArenaScoreLabel(int value);
    void setWaveProgress(int started);
    void refreshHeroPanel();
    void setShareButtonsVisible(bool visible);

    // The hero: the level's, its revival (HeroRevival) and its skill buttons (HeroSkillButtons) ---------
    int getHeroId() const override;
    Hero* getHero() const override;
    void setHeroId(int id);
    // A new level hero from `path` at (x, y), not yet on the field; null (logged) when it does not load.
    Hero* placeHero(const std::string& path, float x, float y);
    int getHeroLevel() const override;
    void setHeroLevel(int level) override;
    int getHeroExp() const;
    void setHeroExp(int exp) override;
    void showReliveDialog(float seconds) override;
    void dismissFallMessage() override;
    void updateRevival(float elapsed);
    void reliveHeroFree(const std::string& path, float x, float y);
    void reliveHero();
    void reliveHeroWithCrystals(const std::string& path, float x, float y);
    void createHeroSkillButtons(ge::GENode* container);
    void enableHeroSkillButtons(bool enable) override;
    void resetUnlockedSkillButtons() override;
    void unlockHeroSkillButton(int index) override;
    HeroSkillButton* getHeroSkillButton(int index) const override;

    // The level's own: script, settings, the march paths and summon points the half-second block
    // advances, the arena's factors and leaderboard (bound to the failure panel) ------------------------
    Gate* getGate() const override;
    void raiseCondition(const std::string& condition) override;
    const LevelSettings& getLevelSettings() const override;
    BlockGrid* getBlockGrid() const override;
    GK::DecalTarget* getBackgroundPicture() const override;
    void addMarchPathBuild(int buildId);
    const std::vector<int>& getMarchPathBuilds() const;
    void setPlacingCollectPoint(bool placing);
    void addSummonPoint(const SummonNeutralPoint& point);
    const std::vector<SummonNeutralPoint>& getSummonPoints() const;
    int getNeutralCount() const override;
    void countNeutralSummoned() override;
    void countNeutralDied() override;
    void resetNeutralCount() override;
    float getArenaLifeFactor() const override;
    float getArenaDamageFactor() const override;
    void setArenaFactors(float life, float damage);
    ArenaLeaderboardSelf* getArenaLeaderboard() const;

protected:
    std::shared_ptr<const std::vector<int>> sightIds(int cellIndex, VisionMask* mask, int exclude) override;
    // The steps of update() that stand for subsystems of their own.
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
    // The level's world and the battlefield's own state of the level; a removal waiting for the frame's
    // end (.cpp).
    struct Level;
    struct QueuedRemoval;

    // The news of the lower folders the battle hears while it lives (app/Broadcast).
    void subscribeToNews();
    void unsubscribeFromNews();
    // Every way of leaving the field in one order: the object ends what it runs while it and its view are
    // whole, leaves and is deleted, then its view leaves its layer (at a frame's end, fading out).
    void dropObject(GameObj* object, bool cleanup, bool atFrameEnd);
    void takeOffField(GameObj* object, bool cleanup);
    void letViewGo(ge::GENode* view, bool cleanup, bool atFrameEnd, float fadeSeconds);
    void removeFromLayerCallback(ge::GENode* view, void* cleanup);

    // Process-wide by the game's design: the restrain table, loaded once per run.
    static bool s_restrainLoaded;

    // Made first and let go last; each part is made after the peers it is handed.
    std::unique_ptr<Level> m_level;
    std::unique_ptr<FieldIndex> m_index;
    std::unique_ptr<HeroSkillButtons> m_skillButtons;
    std::unique_ptr<Purse> m_purse;
    std::unique_ptr<BattleHud> m_hud;
    std::unique_ptr<MissionEnd> m_missionEnd;
    std::unique_ptr<HeroRevival> m_revival;
    std::unique_ptr<LevelLoader> m_loader;

    std::array<ge::GENode*, kLayerCount> m_layers{};
    std::vector<QueuedRemoval> m_removalQueue;
    std::vector<ge::GENode*> m_depthViews; // sortDepth's list, kept: one made each frame cost a heap merge
    GameObj* m_walkCurrent = nullptr;
    bool m_walking = false;
    HelperLayer* m_helperLayer = nullptr;
};
