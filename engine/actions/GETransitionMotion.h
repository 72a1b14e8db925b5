#pragma once
// Transitions that move the scenes as wholes: roto-zoom (the out scene spins away, the in scene spins
// back), jump-zoom (the scenes shrink, hop across and grow), move-in (the in scene moves in over the out
// scene from a side), slide-in (both scenes slide together) and shrink-grow (the out scene shrinks as
// the in scene grows). Every class has create (duration, scene): an autoreleased transition, or null
// (logged) when the init fails.

#include "actions/GETransition.h"

namespace ge {

class GETransitionRotoZoom : public GETransitionScene {
public:
    static GETransitionRotoZoom* create(float duration, GEScene* scene);
    void onEnter() override;
};

class GETransitionJumpZoom : public GETransitionScene {
public:
    static GETransitionJumpZoom* create(float duration, GEScene* scene);
    void onEnter() override;
};

// The in scene moves in from the left over the out scene, which stays.
class GETransitionMoveInL : public GETransitionScene, public GETransitionEaseScene {
public:
    static GETransitionMoveInL* create(float duration, GEScene* scene);
    void onEnter() override;

    // Puts the in scene where it moves in from.
    virtual void initScenes();
    // The in scene's move.
    virtual GEActionInterval* action();
    // An ease-out of rate 2.
    GEActionInterval* easeActionWithAction(GEActionInterval* action) override;
};

class GETransitionMoveInR : public GETransitionMoveInL {
public:
    static GETransitionMoveInR* create(float duration, GEScene* scene);
    void initScenes() override;
};

class GETransitionMoveInT : public GETransitionMoveInL {
public:
    static GETransitionMoveInT* create(float duration, GEScene* scene);
    void initScenes() override;
};

class GETransitionMoveInB : public GETransitionMoveInL {
public:
    static GETransitionMoveInB* create(float duration, GEScene* scene);
    void initScenes() override;
};

// Both scenes slide right together: the in scene comes in from the left as the out scene leaves. The
// scenes overlap by half a point, so no seam shows between them.
class GETransitionSlideInL : public GETransitionScene, public GETransitionEaseScene {
public:
    static GETransitionSlideInL* create(float duration, GEScene* scene);
    void onEnter() override;
    // The out scene on top.
    void sceneOrder() override;

    virtual void initScenes();
    // The move both scenes make (each gets its own).
    virtual GEActionInterval* action();
    // An ease-out of rate 2.
    GEActionInterval* easeActionWithAction(GEActionInterval* action) override;
};

class GETransitionSlideInR : public GETransitionSlideInL {
public:
    static GETransitionSlideInR* create(float duration, GEScene* scene);
    // The in scene on top.
    void sceneOrder() override;
    void initScenes() override;
    GEActionInterval* action() override;
};

class GETransitionSlideInT : public GETransitionSlideInL {
public:
    static GETransitionSlideInT* create(float duration, GEScene* scene);
    // The out scene on top.
    void sceneOrder() override;
    void initScenes() override;
    GEActionInterval* action() override;
};

class GETransitionSlideInB : public GETransitionSlideInL {
public:
    static GETransitionSlideInB* create(float duration, GEScene* scene);
    // The in scene on top.
    void sceneOrder() override;
    void initScenes() override;
    GEActionInterval* action() override;
};

// The out scene shrinks towards a point left of the centre while the in scene grows from one right of
// it.
class GETransitionShrinkGrow : public GETransitionScene, public GETransitionEaseScene {
public:
    static GETransitionShrinkGrow* create(float duration, GEScene* scene);
    void onEnter() override;
    // An ease-out of rate 2.
    GEActionInterval* easeActionWithAction(GEActionInterval* action) override;
};

} // namespace ge
