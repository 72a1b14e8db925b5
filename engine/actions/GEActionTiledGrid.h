#pragma once
// Tiled-grid actions: tiles that shrink away in a sweep from a corner or an edge (the fade-out tiles),
// tiles that switch off in a shuffled order (turn-off tiles), and rows or columns that slide apart
// (split rows and columns). Each installs a new tiled grid on its target when it starts. create
// functions return autoreleased actions.

#include "actions/GEActionGrid.h"

#include <random>
#include <vector>

namespace ge {

// Tiles vanish in a sweep from the bottom-left tile towards the top right; each shrinks towards its
// centre before it goes.
class GEFadeOutTRTiles : public GETiledGrid3DAction {
public:
    static GEFadeOutTRTiles* create(const geGridSize& gridSize, float duration);

    GEObject* copyWithZone(GEZone* zone) override;
    void update(float t) override;

    // How much of the tile is left at time t: 0 or less is gone, 1 or more is whole.
    virtual float testFunc(const geGridSize& pos, float t);
    // Shows the tile shrunk to `distance` (between 0 and 1) of its size.
    virtual void transformTile(const geGridSize& pos, float distance);
};

// The sweep starts at the top right and moves towards the bottom left; the bottom-left tile stays.
class GEFadeOutBLTiles : public GEFadeOutTRTiles {
public:
    static GEFadeOutBLTiles* create(const geGridSize& gridSize, float duration);

    GEObject* copyWithZone(GEZone* zone) override;
    float testFunc(const geGridSize& pos, float t) override;
};

// Rows vanish from the bottom up; each shrinks to a horizontal line before it goes.
class GEFadeOutUpTiles : public GEFadeOutTRTiles {
public:
    static GEFadeOutUpTiles* create(const geGridSize& gridSize, float duration);

    GEObject* copyWithZone(GEZone* zone) override;
    float testFunc(const geGridSize& pos, float t) override;
    void transformTile(const geGridSize& pos, float distance) override;
};

// Rows vanish from the top down; the bottom row stays.
class GEFadeOutDownTiles : public GEFadeOutUpTiles {
public:
    static GEFadeOutDownTiles* create(const geGridSize& gridSize, float duration);

    GEObject* copyWithZone(GEZone* zone) override;
    float testFunc(const geGridSize& pos, float t) override;
};

// Tiles switch off one by one in a shuffled order; at time t the first t × tiles of the order are off.
// The order comes from the action's own generator (the process-wide rand sequence is left alone),
// seeded at every start, so the same seed switches the tiles off in the same order every time.
class GETurnOffTiles : public GETiledGrid3DAction {
public:
    // Seed 0.
    static GETurnOffTiles* create(const geGridSize& gridSize, float duration);
    // A seed of -1 leaves the generator where the last start left it.
    bool initWithSeed(int seed, const geGridSize& gridSize, float duration);

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
    void update(float t) override;

    int getSeed() const { return m_seed; }
    // The tile numbers in the order they switch off (tile x × grid height + y), made at the start.
    const std::vector<unsigned int>& getTilesOrder() const { return m_tilesOrder; }

private:
    int m_seed = 0;
    unsigned int m_tilesCount = 0;
    std::vector<unsigned int> m_tilesOrder;
    std::minstd_rand m_random;
};

// Rows slide apart sideways: even rows to the left, odd rows to the right, by the window's width at the
// end.
class GESplitRows : public GETiledGrid3DAction {
public:
    static GESplitRows* create(unsigned int rows, float duration);
    bool initWithRows(unsigned int rows, float duration);

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
    void update(float t) override;

private:
    unsigned int m_rows = 0;
    GESize m_winSize;
};

// Columns slide apart vertically: even columns down, odd columns up, by the window's height at the end.
class GESplitCols : public GETiledGrid3DAction {
public:
    static GESplitCols* create(unsigned int cols, float duration);
    bool initWithCols(unsigned int cols, float duration);

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
    void update(float t) override;

private:
    unsigned int m_cols = 0;
    GESize m_winSize;
};

} // namespace ge
