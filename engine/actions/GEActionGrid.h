#pragma once
// Grid actions: interval actions that install a new grid on their target node when they start (the
// node retains it) and move the grid's tiles over time; GEStopGrid switches the node's grid off again.
// The grid stays installed and active after the action ends, until a stop-grid action or the next grid
// action. create functions return autoreleased actions.

#include "actions/GEActionInstant.h"
#include "nodes/GEAction.h"
#include "nodes/GEGrid.h"

namespace ge {

class GETiledGrid3D;

class GEGridAction : public GEActionInterval {
public:
    GEObject* copyWithZone(GEZone* zone) override;
    // Installs the action's grid on the node and activates it; an active grid of the node is switched
    // off first. When the grid cannot be made (logged), the node is left without a grid and the action
    // only takes its time.
    void startWithTarget(GENode* target) override;
    // The same action run backwards (a reverse-time action around a copy).
    GEFiniteTimeAction* reverse() override;

    virtual bool initWithSize(const geGridSize& gridSize, float duration);
    // A new grid of the action's size, null here.
    virtual GEGridBase* getGrid();

    const geGridSize& getGridSize() const { return m_gridSize; }

protected:
    geGridSize m_gridSize;
};

// A grid action on a tiled grid: each tile can move independently.
class GETiledGrid3DAction : public GEGridAction {
public:
    GEObject* copyWithZone(GEZone* zone) override;
    // A new tiled grid of the action's size (autoreleased), null when it cannot be made.
    GEGridBase* getGrid() override;

    // The tile's quad at rest and the quad drawn for it, on the target's grid; all zeros, or nothing,
    // without a grid.
    geQuad3 restTile(const geGridSize& pos);
    void setTile(const geGridSize& pos, const geQuad3& coords);

protected:
    // The target's tiled grid, null when it has none.
    GETiledGrid3D* tiledGrid() const;
    // Shows the tile at rest.
    void turnOnTile(GETiledGrid3D* grid, const geGridSize& pos);
    // Collapses the tile to a point, so nothing of it is drawn.
    void turnOffTile(GETiledGrid3D* grid, const geGridSize& pos);
};

// Switches the node's grid off when it runs (in a sequence: when the sequence reaches it), which
// restores the director's projection.
class GEStopGrid : public GEActionInstant {
public:
    static GEStopGrid* create();

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
};

} // namespace ge
