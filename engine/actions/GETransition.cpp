#include "actions/GETransition.h"

#include "nodes/GEAction.h"
#include "actions/GEActionColor.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "nodes/GEDirector.h"
#include "nodes/GEGrid.h"
#include "actions/GEActionMotion.h"
#include "nodes/GELayer.h"
#include "nodes/GERenderTexture.h"
#include "nodes/GESprite.h"
#include "base/GELog.h"
#include "platform/GETouchDispatcher.h"
#include "render/GECamera.h"

namespace ge {

namespace {

// Transitions that hold touch dispatch off. A transition can be dropped before it hands over, or a
// second one made while the first runs: dispatch comes back only when none holds it any more.
unsigned int s_transitionsHoldingTouches = 0;

// Back to the scene's plain state: no offset, scale, rotation or camera movement.
void resetScene(GEScene* scene, bool visible) {
    scene->setVisible(visible);
    scene->setPosition(GEPoint(0.0f, 0.0f));
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    scene->getCamera()->restore();
}

// The node is drawn directly again, not through the grid a tiled transition gave it.
void stopGrid(GENode* node) {
    GEGridBase* grid = node->getGrid();
    if (grid && grid->isActive()) {
        grid->setActive(false);
    }
}

void stopActionsTagged(GENode* node, int tag) {
    while (node->getActionByTag(tag)) {
        node->stopActionByTag(tag);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// GETransitionScene

GETransitionScene::GETransitionScene() = default;

GETransitionScene::~GETransitionScene() {
    releaseTouches();
    releaseSlot(m_inScene);
    releaseSlot(m_outScene);
}

bool GETransitionScene::initWithDuration(float duration, GEScene* scene) {
    if (!scene) {
        GELog("GETransitionScene: no scene to show");
        return false;
    }
    GEDirector* director = GEDirector::sharedDirector();
    if (scene == director->getRunningScene()) {
        GELog("GETransitionScene: the scene to show is already running");
        return false;
    }
    if (!GEScene::init()) {
        return false;
    }
    m_duration = duration;
    retainInto(m_inScene, scene);
    GEScene* out = director->getRunningScene();
    retainInto(m_outScene, out ? out : GEScene::create());

    if (!m_holdsTouches) {
        m_holdsTouches = true;
        ++s_transitionsHoldingTouches;
    }
    GEDirector::sharedDirector()->getTouchDispatcher()->setDispatchEvents(false);
    sceneOrder();
    return true;
}

void GETransitionScene::releaseTouches() {
    if (!m_holdsTouches) {
        return;
    }
    m_holdsTouches = false;
    // A transition freed while the director is being destroyed finds its dispatcher already gone.
    GETouchDispatcher* dispatcher = GEDirector::sharedDirector()->getTouchDispatcher();
    if (--s_transitionsHoldingTouches == 0 && dispatcher) {
        dispatcher->setDispatchEvents(true);
    }
}

void GETransitionScene::sceneOrder() {
    m_isInSceneOnTop = true;
}

void GETransitionScene::onEnter() {
    // How the transition itself was installed: replaced (the out scene is gone for good) or pushed.
    m_isSendCleanupToScene = GEDirector::sharedDirector()->isSendCleanupToScene();
    GEScene::onEnter();
    m_inScene->onEnter();
}

void GETransitionScene::onExit() {
    GEScene::onExit();
    m_outScene->onExit();
    if (m_handedOver) {
        m_inScene->onEnterTransitionDidFinish();
    } else {
        // Left without the director ending it (the director itself ends): the in scene will not run
        // and leaves with the transition.
        m_inScene->onExit();
    }
}

void GETransitionScene::setOutgoingScene(GEScene* running) {
    if (running && running != m_outScene) {
        retainInto(m_outScene, running);
    }
}

void GETransitionScene::finishTransition() {
    if (!m_finished) {
        // Left half-way: the animation stops where it is and the scenes come to rest.
        stopTransitionActions();
        removeChildByTag(kSceneFade, true);
        for (GENode* node :
             {static_cast<GENode*>(this), static_cast<GENode*>(m_inScene), static_cast<GENode*>(m_outScene)}) {
            stopGrid(node);
        }
        resetScene(m_inScene, true);
        m_finished = true;
    }
    unschedule(schedule_selector(GETransitionScene::setNewScene));
    resetScene(m_outScene, true);
    m_handedOver = true;
    releaseTouches();
}

void GETransitionScene::runTransitionAction(GENode* node, GEAction* action) {
    action->setTag(kSceneTransitionAction);
    node->runAction(action);
}

void GETransitionScene::stopTransitionActions() {
    for (GENode* node :
         {static_cast<GENode*>(this), static_cast<GENode*>(m_inScene), static_cast<GENode*>(m_outScene)}) {
        stopActionsTagged(node, kSceneTransitionAction);
    }
}

void GETransitionScene::cleanup() {
    // The actions the transition runs on its scenes call it back: they go with it, also on a scene
    // that is not cleaned up, or they would keep the transition and its scenes alive.
    stopTransitionActions();
    GEScene::cleanup();
    if (m_isSendCleanupToScene) {
        m_outScene->cleanup();
    }
    if (!m_handedOver) {
        m_inScene->cleanup();
    }
}

void GETransitionScene::draw() {
    GEScene::draw();
    if (m_isInSceneOnTop) {
        m_outScene->visit();
        m_inScene->visit();
    } else {
        m_inScene->visit();
        m_outScene->visit();
    }
}

void GETransitionScene::finish() {
    m_finished = true;
    resetScene(m_inScene, true);
    resetScene(m_outScene, false);
    schedule(schedule_selector(GETransitionScene::setNewScene), 0.0f);
}

void GETransitionScene::setNewScene(float) {
    unschedule(schedule_selector(GETransitionScene::setNewScene));
    GEDirector* director = GEDirector::sharedDirector();
    // A scene asked for meanwhile goes first: the director ends this transition at that switch. The
    // director's switch also does the rest of the hand-over (finishTransition).
    if (m_handedOver || director->getRunningScene() != this || director->getNextScene()) {
        return;
    }
    director->replaceScene(m_inScene);
}

void GETransitionScene::hideOutShowIn() {
    m_inScene->setVisible(true);
    m_outScene->setVisible(false);
}

GEFiniteTimeAction* GETransitionScene::finishAction() {
    return GECallFunc::create(this, callfunc_selector(GETransitionScene::finish));
}

GEFiniteTimeAction* GETransitionScene::hideOutShowInAction() {
    return GECallFunc::create(this, callfunc_selector(GETransitionScene::hideOutShowIn));
}

// ---------------------------------------------------------------------------------------------
// GETransitionFade

GETransitionFade::GETransitionFade() = default;

GETransitionFade* GETransitionFade::create(float duration, GEScene* scene) {
    return create(duration, scene, geColor3B{0, 0, 0});
}

GETransitionFade* GETransitionFade::create(float duration, GEScene* scene, const geColor3B& color) {
    return createTransition<GETransitionFade>(duration, scene, color);
}

bool GETransitionFade::initWithDuration(float duration, GEScene* scene) {
    return initWithDuration(duration, scene, geColor3B{0, 0, 0});
}

bool GETransitionFade::initWithDuration(float duration, GEScene* scene, const geColor3B& color) {
    m_color = {color.r, color.g, color.b, 0};
    return GETransitionScene::initWithDuration(duration, scene);
}

void GETransitionFade::onEnter() {
    GETransitionScene::onEnter();
    GELayerColor* layer = GELayerColor::create(m_color);
    m_inScene->setVisible(false);
    addChild(layer, 2, kSceneFade);
    const float half = m_duration / 2.0f;
    layer->runAction(
        GESequence::create(GEFadeIn::create(half), hideOutShowInAction(), GEFadeOut::create(half), finishAction()));
}

void GETransitionFade::onExit() {
    GETransitionScene::onExit();
    // With cleanup: a fade left before its end still runs actions that call this transition, and
    // would keep it, its scenes and the layer alive for good.
    removeChildByTag(kSceneFade, true);
}

// ---------------------------------------------------------------------------------------------
// GETransitionCrossFade

namespace {

// A render texture of the window's size, centred on the window, holding a picture of `scene`; null
// (logged by the render texture) when it cannot be made.
GERenderTexture* pictureOf(GEScene* scene) {
    const GESize window = GEDirector::sharedDirector()->getWinSize();
    GERenderTexture* picture = GERenderTexture::create(static_cast<int>(window.width), static_cast<int>(window.height));
    if (!picture) {
        return nullptr;
    }
    picture->getSprite()->setAnchorPoint(GEPoint(0.5f, 0.5f));
    picture->setPosition(GEPoint(window.width / 2.0f, window.height / 2.0f));
    picture->setAnchorPoint(GEPoint(0.5f, 0.5f));
    picture->begin();
    scene->visit();
    picture->end();
    return picture;
}

} // namespace

GETransitionCrossFade* GETransitionCrossFade::create(float duration, GEScene* scene) {
    return createTransition<GETransitionCrossFade>(duration, scene);
}

void GETransitionCrossFade::onEnter() {
    GETransitionScene::onEnter();
    GERenderTexture* inPicture = pictureOf(m_inScene);
    GERenderTexture* outPicture = inPicture ? pictureOf(m_outScene) : nullptr;
    if (!outPicture) {
        GELog("GETransitionCrossFade: no render texture for the scenes; the in scene is shown at once");
        finish();
        return;
    }
    // The in picture is added under the out one, which fades away over it.
    inPicture->getSprite()->setBlendFunc(geBlendFunc{GL_ONE, GL_ONE});
    outPicture->getSprite()->setBlendFunc(geBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    GELayerColor* layer = GELayerColor::create(geColor4B{0, 0, 0, 0});
    layer->addChild(inPicture);
    layer->addChild(outPicture);
    inPicture->getSprite()->setOpacity(255);
    outPicture->getSprite()->setOpacity(255);
    outPicture->getSprite()->runAction(
        GESequence::create(GEFadeTo::create(m_duration, 0), hideOutShowInAction(), finishAction()));
    addChild(layer, 2, kSceneFade);
}

void GETransitionCrossFade::onExit() {
    // With cleanup, as for the fade: the pictures' fade calls this transition and would keep it alive.
    removeChildByTag(kSceneFade, true);
    GETransitionScene::onExit();
}

void GETransitionCrossFade::draw() {}

} // namespace ge
