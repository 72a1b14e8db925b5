#pragma once
// BattleStage: what the units, weapons, buildings and the level script need of the running battle, and
// the field's grid geometry and layers. The battlefield is the one stage; the code below it reaches the
// battle through BattleStage::current() and never needs the battlefield or its parts. The stage owns
// nothing; the battlefield makes itself the current stage while it is the current battlefield.

#include "base/GEGeometry.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace GK {
class DecalTarget;
} // namespace GK

namespace ge {
class GENode;
} // namespace ge

class BlockGrid;
class Farmer;
class GameObj;
class Gate;
class GridCell;
class Hero;
class HeroSkillButton;
class LifeObj;
struct LevelSettings;
class VisionMask;

class BattleStage {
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
    static constexpr int kColumns = 30;
    static constexpr int kRows = 20;
    static constexpr int kCellWidth = 800 / kColumns;
    static constexpr int kCellHeight = 480 / kRows;
    static constexpr int kCellCount = kColumns * kRows;
    static constexpr float kFieldWidth = 800.0f;
    static constexpr float kFieldHeight = 480.0f;

    virtual ~BattleStage() = default;

    // The current battlefield as a stage; null outside a battle.
    static BattleStage* current() { return s_current; }

    // The cell index of a point (raw for points outside the field).
    static void cellIndexOf(float x, float y, int* index);
    static void cellColRow(int index, int* column, int* row);
    // The ids the current stage's grid holds in the mask's area around the cell, but `exclude`, in the
    // order of a collecting query; empty without a stage or a mask. The list is the caller's: later
    // queries leave it intact.
    static std::shared_ptr<const std::vector<int>> idsInSight(int cellIndex, VisionMask* mask, int exclude);
    // The one empty list of a sight search that finds nothing.
    static std::shared_ptr<const std::vector<int>> noIds();

    // Layers and objects.
    virtual ge::GENode* getLayer(int index) const = 0;
    virtual void addObject(GameObj* object) = 0;
    virtual void removeObject(GameObj* object, bool cleanup, bool now) = 0;
    virtual void reorderObject(ge::GENode* view, bool onTop) = 0;
    virtual void moveViewToObjectLayer(GameObj* object, bool toObjects) = 0;
    virtual void removeFromLayer(ge::GENode* view, bool cleanup) = 0;
    virtual bool isRemovalQueued(const GameObj* object) const = 0;
    virtual int spawnUnit(const std::string& file, int camp, float x, float y, int homeId, int level) = 0;
    virtual const std::list<GameObj*>& getObjects() const = 0;
    // The object's camp list follows its camp.
    virtual void refileCamp(LifeObj* life) = 0;
    virtual void forEachOfCamp(int camp, const std::function<void(LifeObj*)>& visit) const = 0;
    // A unit has died (it is marked dead): the field's lists of living units forget it.
    virtual void unitFell(Farmer* unit) = 0;
    // The camp's life objects in the order of the object list and of them its living warriors, for a
    // pick among them; false when the field walks its objects instead (plain searches, other camps).
    virtual bool getCampPicks(int camp, const std::vector<LifeObj*>** all,
                              const std::vector<Farmer*>** livingWarriors) const = 0;

    // Grid.
    virtual const GridCell* getCell(int index) const = 0;
    virtual bool queryGrid(int cellIndex, VisionMask* mask, int mode, int exclude, int target) = 0;
    virtual void spreadEnmity(int victimId, float damage, int attackerId) = 0;

    // The level.
    virtual const LevelSettings& getLevelSettings() const = 0;
    // The level's walkability table; null while the level has none.
    virtual BlockGrid* getBlockGrid() const = 0;
    // The background picture the blood of the dead stains; null before a level is loaded.
    virtual GK::DecalTarget* getBackgroundPicture() const = 0;
    virtual Gate* getGate() const = 0;
    // Raises `condition` on the running level script; nothing while the level has none.
    virtual void raiseCondition(const std::string& condition) = 0;
    virtual bool isRunWhilePaused() const = 0;
    virtual float getBattleTime() const = 0;
    virtual float getArenaLifeFactor() const = 0;
    virtual float getArenaDamageFactor() const = 0;
    virtual int getNeutralCount() const = 0;
    virtual void countNeutralSummoned() = 0;
    virtual void countNeutralDied() = 0;
    virtual void resetNeutralCount() = 0;

    // Purse.
    virtual void addMoney(int amount) = 0;
    virtual void addRedStone(int amount) = 0;
    virtual void showMoneyGenerate(const ge::GEPoint& position, int amount) = 0;
    // A unit died at (x, y): maybe a crystal drops there.
    virtual void rollCrystalLoot(float x, float y) = 0;

    // Pause and mission end. isPausedByPanel: whether a pause or result panel paused the battle.
    virtual bool isPaused() const = 0;
    virtual bool isPausedByPanel() const = 0;
    virtual void setPaused(bool paused, bool showPanel, bool toggleHud) = 0;
    virtual void missionFailed() = 0;
    virtual void missionCompleted() = 0;
    virtual void setStrongholdLifePercent(float percent) = 0;
    virtual bool loadCabinet() = 0;

    // The hero.
    virtual int getHeroId() const = 0;
    virtual Hero* getHero() const = 0;
    virtual int getHeroLevel() const = 0;
    virtual void setHeroLevel(int level) = 0;
    virtual void setHeroExp(int exp) = 0;
    virtual void showReliveDialog(float seconds) = 0;
    virtual void enableHeroSkillButtons(bool enable) = 0;
    virtual void resetUnlockedSkillButtons() = 0;
    virtual void unlockHeroSkillButton(int index) = 0;
    virtual HeroSkillButton* getHeroSkillButton(int index) const = 0;

protected:
    // The battlefield calls it when it becomes the current battlefield or stops being it.
    static void setCurrent(BattleStage* stage) { s_current = stage; }
    // idsInSight on this stage's grid.
    virtual std::shared_ptr<const std::vector<int>> sightIds(int cellIndex, VisionMask* mask, int exclude) = 0;

private:
    static BattleStage* s_current;
};
