/*
 * Runs scene changes in which the out scene turns away during the first half of the duration and
 * the in scene turns into view during the second. The six concrete transitions differ only in the
 * arguments they give to one shared routine, flip: direction, tilt of each scene's camera orbit,
 * and zoom. The orientation is stored at init and read when the transition enters, so it has to be
 * set before the director runs it. From there the tagged actions drive the change, and the last
 * step of the in scene's sequence calls finish, which resets both scenes and schedules the
 * hand-over.
 */
#include "actions/GETransitionFlip.h"

#include "actions/GEActionCamera.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "actions/GEActionMotion.h"

namespace ge {

// ---------------------------------------------------------------------------------------------
// GETransitionSceneOriented

bool GETransitionSceneOriented::initWithDuration(float duration, GEScene* scene, GETransitionOrientation orientation) {
    // A null scene or the one already running fails here, and createTransition then gives its
    // caller null.
    if (!GETransitionScene::initWithDuration(duration, scene)) {
        return false;
    }
    m_orientation = orientation;
    return true;
}

// Both sweeps have the same sign, so the second half carries on the turn of the first. With
// firstDirection the out scene goes from 0 to 90 degrees and the in scene from 270 to 360, which
// is face-on again; otherwise they go from 0 to -90 and from 90 to 0. At the midpoint both are
// edge-on, which hides the swap.
void GETransitionSceneOriented::flip(bool firstDirection, float inAngleX, float outAngleX, bool zoom) {
    const float inAngleZ = firstDirection ? 270.0f : 90.0f;
    const float inDeltaZ = firstDirection ? 90.0f : -90.0f;
    const float outDeltaZ = inDeltaZ;
    const float half = m_duration / 2.0f;

    // Hidden until its own half starts, or it would be drawn face-on while the out scene is still
    // turning.
    m_inScene->setVisible(false);
    GEFiniteTimeAction* turnIn = GEOrbitCamera::create(half, 1.0f, 0.0f, inAngleZ, inDeltaZ, inAngleX, 0.0f);
    GEFiniteTimeAction* turnOut = GEOrbitCamera::create(half, 1.0f, 0.0f, 0.0f, outDeltaZ, outAngleX, 0.0f);
    // With zoom the out scene shrinks to half size as it turns and the in scene grows from half to
    // full size. The scale left on the out scene is undone by finish.
    if (zoom) {
        m_inScene->setScale(0.5f);
        turnIn = GESpawn::create(turnIn, GEScaleTo::create(half, 1.0f), GEShow::create());
        turnOut = GESpawn::create(turnOut, GEScaleTo::create(half, 0.5f));
    } else {
        turnIn = GESequence::create(GEShow::create(), turnIn);
    }
    // For a duration of 2 the in scene waits until 1, turns until 2 and then calls finish. Only
    // this sequence ends the transition; the out scene's has no callback.
    runTransitionAction(m_inScene, GESequence::create(GEDelayTime::create(half), turnIn, finishAction()));
    runTransitionAction(m_outScene, GESequence::create(turnOut, GEHide::create(), GEDelayTime::create(half)));
}

// ---------------------------------------------------------------------------------------------
// Flips

GETransitionFlipX* GETransitionFlipX::create(float duration, GEScene* scene) {
    return create(duration, scene, kGETransitionOrientationRightOver);
}

GETransitionFlipX* GETransitionFlipX::create(float duration, GEScene* scene, GETransitionOrientation orientation) {
    return createTransition<GETransitionFlipX>(duration, scene, orientation);
}

// The base onEnter goes first: it enters the in scene, on which flip then runs actions.
void GETransitionFlipX::onEnter() {
    GETransitionSceneOriented::onEnter();
    // Any orientation value other than the one compared here turns the opposite way.
    flip(m_orientation == kGETransitionOrientationRightOver, 0.0f, 0.0f, false);
}

GETransitionFlipY* GETransitionFlipY::create(float duration, GEScene* scene) {
    return create(duration, scene, kGETransitionOrientationUpOver);
}

GETransitionFlipY* GETransitionFlipY::create(float duration, GEScene* scene, GETransitionOrientation orientation) {
    return createTransition<GETransitionFlipY>(duration, scene, orientation);
}

void GETransitionFlipY::onEnter() {
    GETransitionSceneOriented::onEnter();
    // Same sweep as the X flip, but with both orbits tilted by 90 degrees.
    flip(m_orientation == kGETransitionOrientationUpOver, 90.0f, 90.0f, false);
}

GETransitionFlipAngular* GETransitionFlipAngular::create(float duration, GEScene* scene) {
    return create(duration, scene, kGETransitionOrientationRightOver);
}

GETransitionFlipAngular* GETransitionFlipAngular::create(float duration, GEScene* scene,
                                                         GETransitionOrientation orientation) {
    return createTransition<GETransitionFlipAngular>(duration, scene, orientation);
}

void GETransitionFlipAngular::onEnter() {
    GETransitionSceneOriented::onEnter();
    // The tilts are opposite, -45 for the in scene and 45 for the out scene.
    flip(m_orientation == kGETransitionOrientationRightOver, -45.0f, 45.0f, false);
}

// ---------------------------------------------------------------------------------------------
// Zoom flips

GETransitionZoomFlipX* GETransitionZoomFlipX::create(float duration, GEScene* scene) {
    return create(duration, scene, kGETransitionOrientationRightOver);
}

GETransitionZoomFlipX* GETransitionZoomFlipX::create(float duration, GEScene* scene,
                                                     GETransitionOrientation orientation) {
    return createTransition<GETransitionZoomFlipX>(duration, scene, orientation);
}

void GETransitionZoomFlipX::onEnter() {
    GETransitionSceneOriented::onEnter();
    flip(m_orientation == kGETransitionOrientationRightOver, 0.0f, 0.0f, true);
}

GETransitionZoomFlipY* GETransitionZoomFlipY::create(float duration, GEScene* scene) {
    return create(duration, scene, kGETransitionOrientationUpOver);
}

GETransitionZoomFlipY* GETransitionZoomFlipY::create(float duration, GEScene* scene,
                                                     GETransitionOrientation orientation) {
    return createTransition<GETransitionZoomFlipY>(duration, scene, orientation);
}

void GETransitionZoomFlipY::onEnter() {
    GETransitionSceneOriented::onEnter();
    flip(m_orientation == kGETransitionOrientationUpOver, 90.0f, 90.0f, true);
}

GETransitionZoomFlipAngular* GETransitionZoomFlipAngular::create(float duration, GEScene* scene) {
    return create(duration, scene, kGETransitionOrientationRightOver);
}

GETransitionZoomFlipAngular* GETransitionZoomFlipAngular::create(float duration, GEScene* scene,
                                                                 GETransitionOrientation orientation) {
    return createTransition<GETransitionZoomFlipAngular>(duration, scene, orientation);
}

void GETransitionZoomFlipAngular::onEnter() {
    GETransitionSceneOriented::onEnter();
    flip(m_orientation == kGETransitionOrientationRightOver, -45.0f, 45.0f, true);
}

} // namespace ge
