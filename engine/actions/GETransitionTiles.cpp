/*
 * Runs tile and split effects by putting a grid action on a node and ending with finishAction()
 * and then GEStopGrid. Turn-off and fade act on the out scene alone, which lies on top, so the in
 * scene appears where tiles vanish. The splits act on the transition node itself and swap the
 * scenes halfway. Subclasses reuse the parent's onEnter and replace only the step that builds the
 * grid action.
 */
#include "actions/GETransitionTiles.h"

#include "actions/GEActionComposition.h"
#include "actions/GEActionEase.h"
#include "actions/GEActionTiledGrid.h"
#include "nodes/GEDirector.h"

namespace ge {

namespace {

// 12 rows of square tiles over the window.
geGridSize tileGridSize() {
    // The column count follows the window's proportions and is cut to a whole number: 1136 × 640
    // gives 12 × 1136 / 640 = 21.3, so 21 columns.
    const GESize& size = GEDirector::sharedDirector()->getWinSize();
    const int rows = 12;
    return geGridSize{static_cast<int>(static_cast<float>(rows) * size.width / size.height), rows};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// GETransitionTurnOffTiles

GETransitionTurnOffTiles* GETransitionTurnOffTiles::create(float duration, GEScene* scene) {
    return createTransition<GETransitionTurnOffTiles>(duration, scene);
}

// The out scene has to cover the in scene, or its vanishing tiles would uncover nothing.
void GETransitionTurnOffTiles::sceneOrder() {
    m_isInSceneOnTop = false;
}

void GETransitionTurnOffTiles::onEnter() {
    GETransitionScene::onEnter();
    GEActionInterval* turnOff = GETurnOffTiles::create(tileGridSize(), m_duration);
    // Only the tile action goes through the ease hook; the finish and the grid's switch-off stay
    // outside it and follow once the tiles are done.
    runTransitionAction(m_outScene,
                        GESequence::create(easeActionWithAction(turnOff), finishAction(), GEStopGrid::create()));
}

GEActionInterval* GETransitionTurnOffTiles::easeActionWithAction(GEActionInterval* action) {
    return action;
}

// ---------------------------------------------------------------------------------------------
// Split columns and rows

GETransitionSplitCols* GETransitionSplitCols::create(float duration, GEScene* scene) {
    return createTransition<GETransitionSplitCols>(duration, scene);
}

void GETransitionSplitCols::onEnter() {
    GETransitionScene::onEnter();
    // The grid will show the whole transition node, so the in scene stays hidden until the swap;
    // otherwise both scenes could be drawn while the columns move apart.
    m_inScene->setVisible(false);
    // The split takes half the duration and its reverse the other half, with the swap between
    // them. For a duration of 2 the columns part for 1 second, the scenes change places, and the
    // columns close for 1 second.
    GEActionInterval* split = action();
    // Three actions make a sequence, an interval action.
    GEActionInterval* apartAndBack =
        static_cast<GEActionInterval*>(GESequence::create(split, hideOutShowInAction(), split->reverse()));
    // The grid is on the transition itself: both scenes split together.
    runTransitionAction(this,
                        GESequence::create(easeActionWithAction(apartAndBack), finishAction(), GEStopGrid::create()));
}

GEActionInterval* GETransitionSplitCols::action() {
    return GESplitCols::create(3, m_duration / 2.0f);
}

// The ease wraps the whole way out and back, not each half, so the motion is slow at the start and
// the end of the transition.
GEActionInterval* GETransitionSplitCols::easeActionWithAction(GEActionInterval* action) {
    return GEEaseInOut::create(action, 3.0f);
}

GETransitionSplitRows* GETransitionSplitRows::create(float duration, GEScene* scene) {
    return createTransition<GETransitionSplitRows>(duration, scene);
}

// Must also last half the duration, because the inherited onEnter plays it twice, forwards and
// reversed.
GEActionInterval* GETransitionSplitRows::action() {
    return GESplitRows::create(3, m_duration / 2.0f);
}

// ---------------------------------------------------------------------------------------------
// Fade tiles

GETransitionFadeTR* GETransitionFadeTR::create(float duration, GEScene* scene) {
    return createTransition<GETransitionFadeTR>(duration, scene);
}

void GETransitionFadeTR::sceneOrder() {
    m_isInSceneOnTop = false;
}

// Shared by the four fades: the sweep's direction comes only from the virtual actionWithSize(),
// while the scene order, the ease and the clean-up are inherited.
void GETransitionFadeTR::onEnter() {
    GETransitionScene::onEnter();
    GEActionInterval* fade = actionWithSize(tileGridSize());
    runTransitionAction(m_outScene,
                        GESequence::create(easeActionWithAction(fade), finishAction(), GEStopGrid::create()));
}

// Overrides must fill the whole duration, since finishAction() runs as soon as this action ends.
GEActionInterval* GETransitionFadeTR::actionWithSize(const geGridSize& gridSize) {
    return GEFadeOutTRTiles::create(gridSize, m_duration);
}

GEActionInterval* GETransitionFadeTR::easeActionWithAction(GEActionInterval* action) {
    return action;
}

GETransitionFadeBL* GETransitionFadeBL::create(float duration, GEScene* scene) {
    return createTransition<GETransitionFadeBL>(duration, scene);
}

GEActionInterval* GETransitionFadeBL::actionWithSize(const geGridSize& gridSize) {
    return GEFadeOutBLTiles::create(gridSize, m_duration);
}

GETransitionFadeUp* GETransitionFadeUp::create(float duration, GEScene* scene) {
    return createTransition<GETransitionFadeUp>(duration, scene);
}

GEActionInterval* GETransitionFadeUp::actionWithSize(const geGridSize& gridSize) {
    return GEFadeOutUpTiles::create(gridSize, m_duration);
}

GETransitionFadeDown* GETransitionFadeDown::create(float duration, GEScene* scene) {
    return createTransition<GETransitionFadeDown>(duration, scene);
}

GEActionInterval* GETransitionFadeDown::actionWithSize(const geGridSize& gridSize) {
    return GEFadeOutDownTiles::create(gridSize, m_duration);
}

} // namespace ge
