#pragma once
// FieldStage: the running battle's field as the units, weapons, buildings, effects and the level script
// use it: its drawing layers, the objects on it, its grid and the searches over them, with the grid's
// geometry. The battlefield is the one field (it implements BattleStage, which gathers this interface
// with the others); FieldStage::current() is null outside a battle.

#include "base/GEGeometry.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace ge {
class GENode;
} // namespace ge

class Farmer;
class GameObj;
class GridCell;
class LifeObj;
class VisionMask;

class FieldStage {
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

    virtual ~FieldStage() = default;

    // The current battle's field; null outside a battle.
    static FieldStage* current() { return s_current; }

    // The cell index of a point; -1 for a point outside the half-open field (0 <= x < 800, 0 <= y < 480).
    static void cellIndexOf(float x, float y, int* index);
    static void cellColRow(int index, int* column, int* row);
    // The ids the current field's grid holds in the mask's area around the cell, but `exclude`, in the
    // order of a collecting query; empty without a field or a mask. The list is the caller's: later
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

protected:
    // idsInSight on this field's grid.
    virtual std::shared_ptr<const std::vector<int>> sightIds(int cellIndex, VisionMask* mask, int exclude) = 0;

private:
    friend class BattleStage;
    inline static FieldStage* s_current = nullptr;
};
