/*
 * Animates a grid of tiles by rewriting tile corners in every update. The fade-outs share one
 * update in GEFadeOutTRTiles, which asks the virtual testFunc how much of a tile is left and then
 * hides it, shrinks it through the virtual transformTile or shows it whole; the derived classes
 * replace just those two. The turn-off action shuffles the tile numbers at its start and hides a
 * growing part of that list. The split actions read the window size at their start and slide whole
 * lines by a share of it. Shapes are computed from the rest tiles, so an update does not depend on
 * the one before.
 */
#include "actions/GEActionTiledGrid.h"

#include "nodes/GEDirector.h"
#include "nodes/GEGrid.h"

#include <cmath>
#include <utility>

namespace ge {

namespace {

// A new action of class T set up by its initWithSize: autoreleased, or released and null when the init
// fails.
template <class T> T* createWithSize(const geGridSize& gridSize, float duration) {
    T* action = new T();
    return finishCreate(action, action->initWithSize(gridSize, duration));
}

// Moves the lines of tiles of a one-line-wide grid apart from their rest places: the columns up and
// down (`vertical`), or the rows sideways. Even lines move by -distance, odd ones by +distance.
void slideLinesApart(GETiledGrid3D* grid, bool vertical, float distance) {
    const geGridSize& size = grid->getGridSize();
    // The grid is one tile wide across the lines, so the other coordinate of a tile is always 0
    // and one index is enough.
    const int lines = vertical ? size.x : size.y;
    for (int line = 0; line < lines; ++line) {
        const geGridSize pos = vertical ? geGridSize{line, 0} : geGridSize{0, line};
        const float offset = line % 2 == 0 ? -distance : distance;
        // Starts from the rest tile, not the currently shown one; otherwise the offsets of
        // successive updates would add up.
        geQuad3 quad = grid->restTile(pos);
        // All four corners move by the same offset, so the tile slides without changing its shape.
        for (geVertex3F* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
            (vertical ? corner->y : corner->x) += offset;
        }
        grid->setTile(pos, quad);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Fade-out tiles

GEFadeOutTRTiles* GEFadeOutTRTiles::create(const geGridSize& gridSize, float duration) {
    return createWithSize<GEFadeOutTRTiles>(gridSize, duration);
}

GEObject* GEFadeOutTRTiles::copyWithZone(GEZone* zone) {
    return copyWithBase<GETiledGrid3DAction>(this, zone);
}

float GEFadeOutTRTiles::testFunc(const geGridSize& pos, float t) {
    const float nx = static_cast<float>(m_gridSize.x) * t;
    const float ny = static_cast<float>(m_gridSize.y) * t;
    // At t = 0 the sweep has not begun and the division below would be by zero; 1 means that the
    // tile is whole.
    if (nx + ny == 0.0f) {
        return 1.0f;
    }
    // Compares the tile's diagonal with the front of the sweep; the sixth power makes tiles behind
    // the front shrink fast. On a 4 by 4 grid at t = 0.5 the front is at 4: tile (2, 2) gives 1
    // and is whole, tile (1, 1) gives 0.5 to the sixth, about 0.016, and tile (0, 0) gives 0 and
    // is hidden.
    return powf(static_cast<float>(pos.x + pos.y) / (nx + ny), 6.0f);
}

void GEFadeOutTRTiles::transformTile(const geGridSize& pos, float distance) {
    GETiledGrid3D* grid = tiledGrid();
    if (!grid) {
        return;
    }
    geQuad3 quad = grid->restTile(pos);
    const GEPoint& step = grid->getStep();
    // Each side moves inwards by half of what is lost, which keeps the centre in place. With a
    // step of 32 and a distance of 0.25 the inset is 12 on both sides, leaving a width of 8.
    const float dx = step.x * 0.5f * (1.0f - distance);
    const float dy = step.y * 0.5f * (1.0f - distance);
    quad.bl.x += dx;
    quad.bl.y += dy;
    quad.br.x -= dx;
    quad.br.y += dy;
    quad.tl.x += dx;
    quad.tl.y -= dy;
    quad.tr.x -= dx;
    quad.tr.y -= dy;
    grid->setTile(pos, quad);
}

void GEFadeOutTRTiles::update(float t) {
    GETiledGrid3D* grid = tiledGrid();
    if (!grid) {
        return;
    }
    for (int x = 0; x < m_gridSize.x; ++x) {
        for (int y = 0; y < m_gridSize.y; ++y) {
            const geGridSize pos{x, y};
            const float distance = testFunc(pos, t);
            if (distance == 0.0f) {
                turnOffTile(grid, pos);
            } else if (distance < 1.0f) {
                transformTile(pos, distance);
            } else {
                // Tiles the sweep has not reached are written as well, so a tile hidden or shrunk
                // by an earlier update becomes whole again when t goes back.
                turnOnTile(grid, pos);
            }
        }
    }
}

GEFadeOutBLTiles* GEFadeOutBLTiles::create(const geGridSize& gridSize, float duration) {
    return createWithSize<GEFadeOutBLTiles>(gridSize, duration);
}

GEObject* GEFadeOutBLTiles::copyWithZone(GEZone* zone) {
    return copyWithBase<GEFadeOutTRTiles>(this, zone);
}

float GEFadeOutBLTiles::testFunc(const geGridSize& pos, float t) {
    const float nx = static_cast<float>(m_gridSize.x) * (1.0f - t);
    const float ny = static_cast<float>(m_gridSize.y) * (1.0f - t);
    // Avoids a division by zero for the bottom-left tile, which therefore stays whole at every t.
    if (pos.x + pos.y == 0) {
        return 1.0f;
    }
    // The front moves down from the far corner, and the quotient is turned over compared with the
    // base class. On a 4 by 4 grid at t = 0.5, tile (3, 3) gives (4/6) to the sixth, about 0.09,
    // while tile (1, 1) gives more than 1 and is whole. At t = 1 the result is 0 for the tiles
    // that reach this line.
    return powf((nx + ny) / static_cast<float>(pos.x + pos.y), 6.0f);
}

GEFadeOutUpTiles* GEFadeOutUpTiles::create(const geGridSize& gridSize, float duration) {
    return createWithSize<GEFadeOutUpTiles>(gridSize, duration);
}

GEObject* GEFadeOutUpTiles::copyWithZone(GEZone* zone) {
    return copyWithBase<GEFadeOutTRTiles>(this, zone);
}

float GEFadeOutUpTiles::testFunc(const geGridSize& pos, float t) {
    const float ny = static_cast<float>(m_gridSize.y) * t;
    if (ny == 0.0f) {
        return 1.0f;
    }
    // Only the row counts, so a whole row changes together. With 10 rows at t = 0.5 the front is
    // at 5: row 5 is whole, and row 4 is down to 0.8 to the sixth, about 0.26.
    return powf(static_cast<float>(pos.y) / ny, 6.0f);
}

void GEFadeOutUpTiles::transformTile(const geGridSize& pos, float distance) {
    GETiledGrid3D* grid = tiledGrid();
    if (!grid) {
        return;
    }
    geQuad3 quad = grid->restTile(pos);
    // Only y changes, so the tile keeps its full width and closes onto its horizontal middle line.
    const float dy = grid->getStep().y * 0.5f * (1.0f - distance);
    quad.bl.y += dy;
    quad.br.y += dy;
    quad.tl.y -= dy;
    quad.tr.y -= dy;
    grid->setTile(pos, quad);
}

GEFadeOutDownTiles* GEFadeOutDownTiles::create(const geGridSize& gridSize, float duration) {
    return createWithSize<GEFadeOutDownTiles>(gridSize, duration);
}

GEObject* GEFadeOutDownTiles::copyWithZone(GEZone* zone) {
    return copyWithBase<GEFadeOutUpTiles>(this, zone);
}

float GEFadeOutDownTiles::testFunc(const geGridSize& pos, float t) {
    const float ny = static_cast<float>(m_gridSize.y) * (1.0f - t);
    // The bottom row would divide by zero; returning 1 keeps it whole for the entire run.
    if (pos.y == 0) {
        return 1.0f;
    }
    return powf(ny / static_cast<float>(pos.y), 6.0f);
}

// ---------------------------------------------------------------------------------------------
// GETurnOffTiles

GETurnOffTiles* GETurnOffTiles::create(const geGridSize& gridSize, float duration) {
    GETurnOffTiles* action = new GETurnOffTiles();
    return finishCreate(action, action->initWithSeed(0, gridSize, duration));
}

bool GETurnOffTiles::initWithSeed(int seed, const geGridSize& gridSize, float duration) {
    initWithSize(gridSize, duration);
    m_seed = seed;
    m_tilesOrder.clear();
    return true;
}

GEObject* GETurnOffTiles::copyWithZone(GEZone* zone) {
    // The order is not copied, only the seed: unless the seed is -1, the copy shuffles its tiles
    // into the same order at its own start.
    return copyWithBase<GETiledGrid3DAction>(
        this, zone, [this](GETurnOffTiles* copy) { copy->initWithSeed(m_seed, m_gridSize, m_duration); });
}

void GETurnOffTiles::startWithTarget(GENode* target) {
    GETiledGrid3DAction::startWithTarget(target);
    if (m_seed != -1) {
        // The C++ standard fixes the sequence of minstd_rand, so a seed gives the same order on
        // every platform. Seeds 0 and 1 give the same sequence, because the generator replaces a
        // zero state by 1.
        m_random.seed(static_cast<std::minstd_rand::result_type>(m_seed));
    }
    m_tilesCount = static_cast<unsigned int>(m_gridSize.x) * static_cast<unsigned int>(m_gridSize.y);
    m_tilesOrder.resize(m_tilesCount);
    for (unsigned int i = 0; i < m_tilesCount; ++i) {
        m_tilesOrder[i] = i;
    }
    // A Fisher-Yates shuffle from the last place down: each place swaps with a random one at or
    // below it. The decrement inside the condition lets the unsigned index reach 0 without
    // wrapping, and an empty grid skips the loop.
    for (unsigned int i = m_tilesCount; i-- > 0;) {
        const unsigned int j = static_cast<unsigned int>(m_random() % (i + 1));
        std::swap(m_tilesOrder[i], m_tilesOrder[j]);
    }
}

void GETurnOffTiles::update(float t) {
    GETiledGrid3D* grid = tiledGrid();
    if (!grid) {
        return;
    }
    // Truncated to whole tiles: with 10 tiles and t = 0.35, three are off. At t = 1 the count
    // equals the number of tiles and none is left on.
    const unsigned int off = static_cast<unsigned int>(t * static_cast<float>(m_tilesCount));
    const unsigned int rows = static_cast<unsigned int>(m_gridSize.y);
    for (unsigned int i = 0; i < m_tilesCount; ++i) {
        const unsigned int tile = m_tilesOrder[i];
        // Undoes the numbering x * height + y: with a height of 3, tile 7 is column 2, row 1.
        const geGridSize pos{static_cast<int>(tile / rows), static_cast<int>(tile % rows)};
        if (i < off) {
            turnOffTile(grid, pos);
        } else {
            turnOnTile(grid, pos);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Split rows and columns

GESplitRows* GESplitRows::create(unsigned int rows, float duration) {
    GESplitRows* action = new GESplitRows();
    return finishCreate(action, action->initWithRows(rows, duration));
}

bool GESplitRows::initWithRows(unsigned int rows, float duration) {
    // Kept beside the grid size so that copyWithZone can repeat this init with the same count.
    m_rows = rows;
    return initWithSize(geGridSize{1, static_cast<int>(rows)}, duration);
}

GEObject* GESplitRows::copyWithZone(GEZone* zone) {
    return copyWithBase<GETiledGrid3DAction>(this, zone,
                                             [this](GESplitRows* copy) { copy->initWithRows(m_rows, m_duration); });
}

void GESplitRows::startWithTarget(GENode* target) {
    GETiledGrid3DAction::startWithTarget(target);
    // Read once per start, so the distance of the slide stays fixed during a run.
    m_winSize = GEDirector::sharedDirector()->getWinSize();
}

void GESplitRows::update(float t) {
    if (GETiledGrid3D* grid = tiledGrid()) {
        // With a window 960 wide, t = 0.5 puts even rows 480 to the left and odd rows 480 to the
        // right of their rest places.
        slideLinesApart(grid, false, m_winSize.width * t);
    }
}

GESplitCols* GESplitCols::create(unsigned int cols, float duration) {
    GESplitCols* action = new GESplitCols();
    return finishCreate(action, action->initWithCols(cols, duration));
}

bool GESplitCols::initWithCols(unsigned int cols, float duration) {
    m_cols = cols;
    // The split-rows grid turned on its side: one tile high with a tile per column, as
    // slideLinesApart expects for vertical movement.
    return initWithSize(geGridSize{static_cast<int>(cols), 1}, duration);
}

GEObject* GESplitCols::copyWithZone(GEZone* zone) {
    return copyWithBase<GETiledGrid3DAction>(this, zone,
                                             [this](GESplitCols* copy) { copy->initWithCols(m_cols, m_duration); });
}

void GESplitCols::startWithTarget(GENode* target) {
    GETiledGrid3DAction::startWithTarget(target);
    m_winSize = GEDirector::sharedDirector()->getWinSize();
}

void GESplitCols::update(float t) {
    if (GETiledGrid3D* grid = tiledGrid()) {
        slideLinesApart(grid, true, m_winSize.height * t);
    }
}

} // namespace ge
