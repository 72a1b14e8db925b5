#pragma once
// Transitions that turn the scenes over in three dimensions through their cameras: the out scene turns
// edge-on and disappears, then the in scene turns in from edge-on. Flips turn around the vertical axis
// (X), the horizontal axis (Y) or a diagonal (angular); the zoom flips also shrink the out scene and
// grow the in scene. create (duration, scene) uses each kind's usual direction; every create returns
// an autoreleased transition, or null (logged) when the init fails.

#include "actions/GETransition.h"

namespace ge {

// Which way a flip turns: the left (or upper) edge comes over, or the right (or lower) one.
enum GETransitionOrientation {
    kGETransitionOrientationLeftOver = 0,
    kGETransitionOrientationRightOver = 1,
    kGETransitionOrientationUpOver = 0,
    kGETransitionOrientationDownOver = 1,
};

// The base of the flips: a transition with a direction.
class GETransitionSceneOriented : public GETransitionScene {
public:
    using GETransitionScene::initWithDuration;
    virtual bool initWithDuration(float duration, GEScene* scene, GETransitionOrientation orientation);

    GETransitionOrientation getOrientation() const { return m_orientation; }

protected:
    explicit GETransitionSceneOriented(GETransitionOrientation orientation) : m_orientation(orientation) {}

    // Starts the flip: in the first half the out scene's camera turns it edge-on (and, zooming, it shrinks
    // to half), in the second half the in scene's camera turns it back from edge-on (growing from half).
    // `firstDirection` picks the in scene's start angle 270 and turns of +90, else 90 and -90; the angles
    // x tilt each camera's axis.
    void flip(bool firstDirection, float inAngleX, float outAngleX, bool zoom);

    GETransitionOrientation m_orientation;
};

class GETransitionFlipX : public GETransitionSceneOriented {
public:
    GETransitionFlipX() : GETransitionSceneOriented(kGETransitionOrientationRightOver) {}
    static GETransitionFlipX* create(float duration, GEScene* scene);
    static GETransitionFlipX* create(float duration, GEScene* scene, GETransitionOrientation orientation);
    void onEnter() override;
};

class GETransitionFlipY : public GETransitionSceneOriented {
public:
    GETransitionFlipY() : GETransitionSceneOriented(kGETransitionOrientationUpOver) {}
    static GETransitionFlipY* create(float duration, GEScene* scene);
    static GETransitionFlipY* create(float duration, GEScene* scene, GETransitionOrientation orientation);
    void onEnter() override;
};

class GETransitionFlipAngular : public GETransitionSceneOriented {
public:
    GETransitionFlipAngular() : GETransitionSceneOriented(kGETransitionOrientationRightOver) {}
    static GETransitionFlipAngular* create(float duration, GEScene* scene);
    static GETransitionFlipAngular* create(float duration, GEScene* scene, GETransitionOrientation orientation);
    void onEnter() override;
};

class GETransitionZoomFlipX : public GETransitionSceneOriented {
public:
    GETransitionZoomFlipX() : GETransitionSceneOriented(kGETransitionOrientationRightOver) {}
    static GETransitionZoomFlipX* create(float duration, GEScene* scene);
    static GETransitionZoomFlipX* create(float duration, GEScene* scene, GETransitionOrientation orientation);
    void onEnter() override;
};

class GETransitionZoomFlipY : public GETransitionSceneOriented {
public:
    GETransitionZoomFlipY() : GETransitionSceneOriented(kGETransitionOrientationUpOver) {}
    static GETransitionZoomFlipY* create(float duration, GEScene* scene);
    static GETransitionZoomFlipY* create(float duration, GEScene* scene, GETransitionOrientation orientation);
    void onEnter() override;
};

class GETransitionZoomFlipAngular : public GETransitionSceneOriented {
public:
    GETransitionZoomFlipAngular() : GETransitionSceneOriented(kGETransitionOrientationRightOver) {}
    static GETransitionZoomFlipAngular* create(float duration, GEScene* scene);
    static GETransitionZoomFlipAngular* create(float duration, GEScene* scene, GETransitionOrientation orientation);
    void onEnter() override;
};

} // namespace ge
