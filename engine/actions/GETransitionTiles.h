#pragma once
// Transitions that break a scene into tiles through a grid: the out scene's tiles switch off in a
// shuffled order (turn-off tiles) or vanish in a sweep (fade TR, BL, up, down), uncovering the in
// scene; or the picture splits into columns or rows that slide apart and come back together showing
// the in scene. The grid has 12 rows and as many square columns as the window's shape gives (20 at
// 800 × 480); each transition switches its grid off at its end. Every create returns an autoreleased
// transition, or null (logged) when the init fails.

#include "actions/GETransition.h"
#include "nodes/GEGrid.h"

namespace ge {

// The out scene's tiles switch off one by one in a shuffled order, the same every time.
class GETransitionTurnOffTiles : public GETransitionScene, public GETransitionEaseScene {
public:
    static GETransitionTurnOffTiles* create(float duration, GEScene* scene);
    void onEnter() override;
    // The out scene on top.
    void sceneOrder() override;
    // The action itself.
    GEActionInterval* easeActionWithAction(GEActionInterval* action) override;
};

// The picture splits into three columns that slide apart vertically, then back together showing the
// in scene.
class GETransitionSplitCols : public GETransitionScene, public GETransitionEaseScene {
public:
    static GETransitionSplitCols* create(float duration, GEScene* scene);
    void onEnter() override;

    // The split over half the transition.
    virtual GEActionInterval* action();
    // An ease-in-out of rate 3.
    GEActionInterval* easeActionWithAction(GEActionInterval* action) override;
};

// As split columns, with three rows sliding apart sideways.
class GETransitionSplitRows : public GETransitionSplitCols {
public:
    static GETransitionSplitRows* create(float duration, GEScene* scene);
    GEActionInterval* action() override;
};

// The out scene's tiles shrink away in a sweep from the bottom left towards the top right.
class GETransitionFadeTR : public GETransitionScene, public GETransitionEaseScene {
public:
    static GETransitionFadeTR* create(float duration, GEScene* scene);
    void onEnter() override;
    // The out scene on top.
    void sceneOrder() override;

    // The tile action over the whole transition.
    virtual GEActionInterval* actionWithSize(const geGridSize& gridSize);
    // The action itself.
    GEActionInterval* easeActionWithAction(GEActionInterval* action) override;
};

// From the top right towards the bottom left.
class GETransitionFadeBL : public GETransitionFadeTR {
public:
    static GETransitionFadeBL* create(float duration, GEScene* scene);
    GEActionInterval* actionWithSize(const geGridSize& gridSize) override;
};

// Row by row from the bottom up.
class GETransitionFadeUp : public GETransitionFadeTR {
public:
    static GETransitionFadeUp* create(float duration, GEScene* scene);
    GEActionInterval* actionWithSize(const geGridSize& gridSize) override;
};

// Row by row from the top down.
class GETransitionFadeDown : public GETransitionFadeTR {
public:
    static GETransitionFadeDown* create(float duration, GEScene* scene);
    GEActionInterval* actionWithSize(const geGridSize& gridSize) override;
};

} // namespace ge
