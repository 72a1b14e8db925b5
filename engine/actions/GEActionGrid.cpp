/*
 * Gives a node a grid for the length of an effect and offers access to its tiles. Starting an
 * action either keeps the node's grid, when that has reuses left, or asks the virtual getGrid for
 * a new one and installs it. The tile methods then look the grid up on the target each time
 * instead of holding a pointer, so they follow whatever grid the node has now.
 */
#include "actions/GEActionGrid.h"

#include "actions/GEActionComposition.h"
#include "base/GELog.h"
#include "nodes/GENode.h"

namespace ge {

// ---------------------------------------------------------------------------------------------
// GEGridAction

GEObject* GEGridAction::copyWithZone(GEZone* zone) {
    // The qualified call runs this class's init even when a subclass overrides the virtual
    // initWithSize, so a copy gets just the size and duration here.
    return copyWithBase<GEActionInterval>(
        this, zone, [this](GEGridAction* copy) { copy->GEGridAction::initWithSize(m_gridSize, m_duration); });
}

bool GEGridAction::initWithSize(const geGridSize& gridSize, float duration) {
    initWithDuration(duration);
    m_gridSize = gridSize;
    return true;
}

// Subclasses override this; with the base version, startWithTarget takes its no-grid branch.
GEGridBase* GEGridAction::getGrid() {
    return nullptr;
}

void GEGridAction::startWithTarget(GENode* target) {
    GEActionInterval::startWithTarget(target);
    GEGridBase* targetGrid = target->getGrid();
    // This branch returns before getGrid is called, so no new grid is built and the tiles keep the
    // positions the previous action gave them.
    if (targetGrid && targetGrid->getReuseGrid() > 0) {
        // The node keeps its grid for this action too.
        if (targetGrid->isActive() && targetGrid->getGridSize() == m_gridSize) {
            targetGrid->reuse();
        }
        return;
    }
    // The old grid is switched off while the node still holds it, since setGrid below replaces it.
    if (targetGrid && targetGrid->isActive()) {
        targetGrid->setActive(false);
    }
    GEGridBase* grid = getGrid();
    if (!grid) {
        GELog("GEGridAction: no grid of %d x %d cells; the node is drawn as it is", m_gridSize.x, m_gridSize.y);
        target->setGrid(nullptr);
        return;
    }
    target->setGrid(grid);
    grid->setActive(true);
}

GEFiniteTimeAction* GEGridAction::reverse() {
    // A copy, so that the reverse can run in the same sequence as this action.
    return GEReverseTime::create(autoreleasedCopy(static_cast<GEFiniteTimeAction*>(this)));
}

// ---------------------------------------------------------------------------------------------
// GETiledGrid3DAction

GEObject* GETiledGrid3DAction::copyWithZone(GEZone* zone) {
    return copyWithBase<GEGridAction>(this, zone);
}

GEGridBase* GETiledGrid3DAction::getGrid() {
    return GETiledGrid3D::create(m_gridSize);
}

GETiledGrid3D* GETiledGrid3DAction::tiledGrid() const {
    // Null before the action has a target, and also when the node's grid is of another kind.
    return m_target ? dynamic_cast<GETiledGrid3D*>(m_target->getGrid()) : nullptr;
}

geQuad3 GETiledGrid3DAction::restTile(const geGridSize& pos) {
    GETiledGrid3D* grid = tiledGrid();
    return grid ? grid->restTile(pos) : geQuad3{};
}

void GETiledGrid3DAction::setTile(const geGridSize& pos, const geQuad3& coords) {
    if (GETiledGrid3D* grid = tiledGrid()) {
        grid->setTile(pos, coords);
    }
}

void GETiledGrid3DAction::turnOnTile(GETiledGrid3D* grid, const geGridSize& pos) {
    // The caller passes the grid in, so a loop over many tiles needs just one tiledGrid lookup.
    // The pointer must not be null.
    grid->setTile(pos, grid->restTile(pos));
}

void GETiledGrid3DAction::turnOffTile(GETiledGrid3D* grid, const geGridSize& pos) {
    // All four corners land on the same point, so the quad has no area.
    grid->setTile(pos, geQuad3{});
}

// ---------------------------------------------------------------------------------------------
// GEStopGrid

GEStopGrid* GEStopGrid::create() {
    return createAutoreleased<GEStopGrid>();
}

GEObject* GEStopGrid::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInstant>(this, zone);
}

// The work is done at the start, not in update. The grid stays installed on the node, merely
// inactive, and a node without an active grid is left alone.
void GEStopGrid::startWithTarget(GENode* target) {
    GEActionInstant::startWithTarget(target);
    GEGridBase* grid = target->getGrid();
    if (grid && grid->isActive()) {
        grid->setActive(false);
    }
}

} // namespace ge
