/*
 * Starts transitions that move, scale or turn two scenes as wholes. Each onEnter calls the base
 * onEnter, then gives the scenes their starting scale, position or anchor, and only then runs the
 * actions, because the relative ones count from that state. finishAction() is appended to one
 * scene's sequence only, the one that ends last or together with the other, so the end is reported
 * once. Move-in and slide-in keep a single onEnter in their left variant, which calls the virtual
 * steps initScenes() and action(); the other directions override just those steps and, for slides,
 * sceneOrder().
 */
#include "actions/GETransitionMotion.h"

#include "actions/GEActionComposition.h"
#include "actions/GEActionEase.h"
#include "actions/GEActionMotion.h"
#include "nodes/GEDirector.h"

namespace ge {

namespace {

// The ease of the moving transitions: fast at first, slow at the end.
GEActionInterval* easeOut(GEActionInterval* action) {
    return GEEaseOut::create(action, 2.0f);
}

const GESize& winSize() {
    return GEDirector::sharedDirector()->getWinSize();
}

// The half point by which the sliding scenes overlap.
constexpr float kSlideOverlap = 0.5f;

} // namespace

// ---------------------------------------------------------------------------------------------
// GETransitionRotoZoom

GETransitionRotoZoom* GETransitionRotoZoom::create(float duration, GEScene* scene) {
    return createTransition<GETransitionRotoZoom>(duration, scene);
}

void GETransitionRotoZoom::onEnter() {
    GETransitionScene::onEnter();
    // The growth below is relative, so the start scale must be the exact counterpart of the
    // shrink: 0.001 times the reversed factor of 1000 ends at 1. A start of 0 would stay 0 under
    // any factor.
    m_inScene->setScale(0.001f);
    m_outScene->setScale(1.0f);
    // Both scenes scale and turn around their anchor, so it has to be the middle for them to spin
    // in place.
    m_inScene->setAnchorPoint(GEPoint(0.5f, 0.5f));
    m_outScene->setAnchorPoint(GEPoint(0.5f, 0.5f));

    // With a duration of 2 the out scene shrinks and turns during the first second and then idles
    // for the second one. The 720 degrees are two whole turns, so the in scene, which makes them
    // backwards, ends upright.
    const float half = m_duration / 2.0f;
    GEFiniteTimeAction* spinAway = GESequence::create(
        GESpawn::create(GEScaleBy::create(half, 0.001f), GERotateBy::create(half, 720.0f)), GEDelayTime::create(half));
    runTransitionAction(m_outScene, spinAway);
    // The reverse waits half the time, then grows the in scene back and turns it back.
    runTransitionAction(m_inScene, GESequence::create(spinAway->reverse(), finishAction()));
}

// ---------------------------------------------------------------------------------------------
// GETransitionJumpZoom

GETransitionJumpZoom* GETransitionJumpZoom::create(float duration, GEScene* scene) {
    return createTransition<GETransitionJumpZoom>(duration, scene);
}

void GETransitionJumpZoom::onEnter() {
    GETransitionScene::onEnter();
    const GESize& size = winSize();
    // The in scene waits one window width to the right at half size, the same size the out scene
    // has shrunk to when it hops, so the two look alike while they cross.
    m_inScene->setScale(0.5f);
    m_inScene->setPosition(GEPoint(size.width, 0.0f));
    m_inScene->setAnchorPoint(GEPoint(0.5f, 0.5f));
    m_outScene->setAnchorPoint(GEPoint(0.5f, 0.5f));

    // Four equal steps, for a duration of 2: the out scene shrinks from 0 to 0.5 and hops away
    // from 0.5 to 1; the in scene waits until 1, hops in until 1.5 and grows until 2. Changing one
    // step's length means changing the in scene's delay too.
    const float quarter = m_duration / 4.0f;
    // Both scenes hop by this same offset. It takes the in scene from x = width to exactly 0, so
    // it must stay the negative of the start position above.
    const GEPoint across(-size.width, 0.0f);
    const float height = size.width / 4.0f;
    runTransitionAction(
        m_outScene, GESequence::create(GEScaleTo::create(quarter, 0.5f), GEJumpBy::create(quarter, across, height, 2)));
    runTransitionAction(m_inScene, GESequence::create(GEDelayTime::create(m_duration / 2.0f),
                                                      GEJumpBy::create(quarter, across, height, 2),
                                                      GEScaleTo::create(quarter, 1.0f), finishAction()));
}

// ---------------------------------------------------------------------------------------------
// Move-in

GETransitionMoveInL* GETransitionMoveInL::create(float duration, GEScene* scene) {
    return createTransition<GETransitionMoveInL>(duration, scene);
}

// Shared by all four directions. The in scene must be placed before its move starts, since the
// move begins where the scene then stands.
void GETransitionMoveInL::onEnter() {
    GETransitionScene::onEnter();
    initScenes();
    runTransitionAction(m_inScene, GESequence::create(easeActionWithAction(action()), finishAction()));
}

void GETransitionMoveInL::initScenes() {
    m_inScene->setPosition(GEPoint(-winSize().width, 0.0f));
}

// The target is absolute, so this one move serves every direction: a subclass only has to choose
// another start position.
GEActionInterval* GETransitionMoveInL::action() {
    return GEMoveTo::create(m_duration, GEPoint(0.0f, 0.0f));
}

GEActionInterval* GETransitionMoveInL::easeActionWithAction(GEActionInterval* action) {
    return easeOut(action);
}

// Each direction needs its own create; the inherited one would build the left variant.
GETransitionMoveInR* GETransitionMoveInR::create(float duration, GEScene* scene) {
    return createTransition<GETransitionMoveInR>(duration, scene);
}

void GETransitionMoveInR::initScenes() {
    m_inScene->setPosition(GEPoint(winSize().width, 0.0f));
}

GETransitionMoveInT* GETransitionMoveInT::create(float duration, GEScene* scene) {
    return createTransition<GETransitionMoveInT>(duration, scene);
}

void GETransitionMoveInT::initScenes() {
    m_inScene->setPosition(GEPoint(0.0f, winSize().height));
}

GETransitionMoveInB* GETransitionMoveInB::create(float duration, GEScene* scene) {
    return createTransition<GETransitionMoveInB>(duration, scene);
}

void GETransitionMoveInB::initScenes() {
    m_inScene->setPosition(GEPoint(0.0f, -winSize().height));
}

// ---------------------------------------------------------------------------------------------
// Slide-in

GETransitionSlideInL* GETransitionSlideInL::create(float duration, GEScene* scene) {
    return createTransition<GETransitionSlideInL>(duration, scene);
}

// Shared by all four slide directions. action() is called once per scene because each scene needs
// an action object of its own. Both moves have the same length and ease, which keeps the scenes
// side by side all the way, and so the finish can follow either one.
void GETransitionSlideInL::onEnter() {
    GETransitionScene::onEnter();
    initScenes();
    runTransitionAction(m_inScene, easeActionWithAction(action()));
    runTransitionAction(m_outScene, GESequence::create(easeActionWithAction(action()), finishAction()));
}

void GETransitionSlideInL::sceneOrder() {
    m_isInSceneOnTop = false;
}

// On a window 800 wide the in scene starts at -799.5 and covers x up to 0.5, which is where it
// overlaps an out scene standing at 0.
void GETransitionSlideInL::initScenes() {
    m_inScene->setPosition(GEPoint(-(winSize().width - kSlideOverlap), 0.0f));
}

// Unlike the move-in, this move is relative, so it has to cancel the offset set in initScenes():
// -799.5 + 799.5 = 0. A direction that overrides one of the two must override the other to match.
GEActionInterval* GETransitionSlideInL::action() {
    return GEMoveBy::create(m_duration, GEPoint(winSize().width - kSlideOverlap, 0.0f));
}

GEActionInterval* GETransitionSlideInL::easeActionWithAction(GEActionInterval* action) {
    return easeOut(action);
}

GETransitionSlideInR* GETransitionSlideInR::create(float duration, GEScene* scene) {
    return createTransition<GETransitionSlideInR>(duration, scene);
}

// The order decides which scene shows in the half point where they overlap.
void GETransitionSlideInR::sceneOrder() {
    m_isInSceneOnTop = true;
}

void GETransitionSlideInR::initScenes() {
    m_inScene->setPosition(GEPoint(winSize().width - kSlideOverlap, 0.0f));
}

GEActionInterval* GETransitionSlideInR::action() {
    return GEMoveBy::create(m_duration, GEPoint(-(winSize().width - kSlideOverlap), 0.0f));
}

GETransitionSlideInT* GETransitionSlideInT::create(float duration, GEScene* scene) {
    return createTransition<GETransitionSlideInT>(duration, scene);
}

void GETransitionSlideInT::sceneOrder() {
    m_isInSceneOnTop = false;
}

// On a window 480 high the in scene starts at 479.5 and action() takes it down by 479.5 to 0.
void GETransitionSlideInT::initScenes() {
    m_inScene->setPosition(GEPoint(0.0f, winSize().height - kSlideOverlap));
}

GEActionInterval* GETransitionSlideInT::action() {
    return GEMoveBy::create(m_duration, GEPoint(0.0f, -(winSize().height - kSlideOverlap)));
}

GETransitionSlideInB* GETransitionSlideInB::create(float duration, GEScene* scene) {
    return createTransition<GETransitionSlideInB>(duration, scene);
}

void GETransitionSlideInB::sceneOrder() {
    m_isInSceneOnTop = true;
}

void GETransitionSlideInB::initScenes() {
    m_inScene->setPosition(GEPoint(0.0f, -(winSize().height - kSlideOverlap)));
}

GEActionInterval* GETransitionSlideInB::action() {
    return GEMoveBy::create(m_duration, GEPoint(0.0f, winSize().height - kSlideOverlap));
}

// ---------------------------------------------------------------------------------------------
// GETransitionShrinkGrow

GETransitionShrinkGrow* GETransitionShrinkGrow::create(float duration, GEScene* scene) {
    return createTransition<GETransitionShrinkGrow>(duration, scene);
}

// Both scales run over the full duration with the same ease, so the finish can hang on the out
// scene alone.
void GETransitionShrinkGrow::onEnter() {
    GETransitionScene::onEnter();
    m_inScene->setScale(0.001f);
    m_outScene->setScale(1.0f);
    // The anchors are the points the scenes scale around. On a scene 900 wide the in scene grows
    // out of x = 600 while the out scene shrinks towards x = 300, both at half the height.
    m_inScene->setAnchorPoint(GEPoint(2.0f / 3.0f, 0.5f));
    m_outScene->setAnchorPoint(GEPoint(1.0f / 3.0f, 0.5f));
    runTransitionAction(m_inScene, easeActionWithAction(GEScaleTo::create(m_duration, 1.0f)));
    runTransitionAction(m_outScene,
                        GESequence::create(easeActionWithAction(GEScaleTo::create(m_duration, 0.01f)), finishAction()));
}

GEActionInterval* GETransitionShrinkGrow::easeActionWithAction(GEActionInterval* action) {
    return easeOut(action);
}

} // namespace ge
