#include "nodes/GEDirector.h"

#include "base/GEArray.h"
#include "base/GEAutoreleasePool.h"
#include "base/GEFileUtils.h"
#include "base/GELog.h"
#include "base/GENotificationCenter.h"
#include "nodes/GEActionManager.h"
#include "nodes/GEAnimationCache.h"
#include "nodes/GEProtocols.h"
#include "nodes/GEScene.h"
#include "nodes/GEScheduler.h"
#include "nodes/GESpriteFrameCache.h"
#include "platform/GEAccelerometer.h"
#include "platform/GEApplication.h"
#include "platform/GEEGLViewProtocol.h"
#include "platform/GEKeypadDispatcher.h"
#include "platform/GETouchDispatcher.h"
#include "platform/GEUserDefault.h"
#include "platform/GEViewport.h"
#include "platform/SoundEngine.h"
#include "render/GEConfiguration.h"
#include "render/GEDrawingPrimitives.h"
#include "render/GEGLStateCache.h"
#include "render/GEMatrixStack.h"
#include "render/GEShaderCache.h"
#include "render/GETextureCache.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>

namespace ge {

namespace {

GEDisplayLinkDirector* s_sharedDirector = nullptr;

GEDirectorTextHooks& textHooks() {
    static GEDirectorTextHooks hooks;
    return hooks;
}

bool canMakeLabels(const GEDirectorTextHooks& hooks) {
    return hooks.createLabelTTF && hooks.labelNode && hooks.labelText;
}

// The text caches go with the director's own; without the text layer there are none.
void purgeTextCaches() {
    if (textHooks().purgeCachedData) {
        textHooks().purgeCachedData();
    }
}

GETimeValue systemClock() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    GETimeValue value;
    value.seconds = static_cast<long>(ts.tv_sec);
    value.microseconds = static_cast<long>(ts.tv_nsec / 1000);
    return value;
}

float secondsBetween(const GETimeValue& from, const GETimeValue& to) {
    return static_cast<float>(to.seconds - from.seconds) +
           static_cast<float>(to.microseconds - from.microseconds) / 1000000.0f;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation and destruction

GEDirector* GEDirector::sharedDirector() {
    if (!s_sharedDirector) {
        s_sharedDirector = new GEDisplayLinkDirector();
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

void GEDirector::setTextHooks(const GEDirectorTextHooks& hooks) {
    textHooks() = hooks;
}

const GEDirectorTextHooks& GEDirector::getTextHooks() {
    return textHooks();
}

GEDirector::GEDirector() = default;

bool GEDirector::init() {
    m_purgeDirectorInNextLoop = false;
    m_openGLView = nullptr;
    m_animationInterval = 1.0 / 60;
    m_oldAnimationInterval = m_animationInterval;
    m_displayStats = false;
    m_accumDt = 0.0f;
    m_frameRate = 0.0f;
    m_paused = false;
    m_totalFrames = 0;
    m_frames = 0;
    m_runningScene = nullptr;
    m_nextScene = nullptr;
    m_scenesStack = new GEArray();
    m_scenesStack->initWithCapacity(15);
    m_lastUpdate = GETimeValue();
    m_projection = kGEDirectorProjectionDefault;
    setWinSizeInPoints(GESize(0.0f, 0.0f));
    m_contentScaleFactor = 1.0f;
    geViewportSetContentScaleFactor(m_contentScaleFactor);
    m_projectionDelegate = nullptr;

    m_scheduler = new GEScheduler();
    m_actionManager = new GEActionManager();
    // Actions advance before every other per-frame update.
    m_scheduler->scheduleUpdateForTarget(m_actionManager, INT_MIN, false);

    m_touchDispatcher = new GETouchDispatcher();
    m_touchDispatcher->init();
    m_keypadDispatcher = new GEKeypadDispatcher();
    m_accelerometer = new GEAccelerometer();

    GEPoolManager::sharedPoolManager()->push();
    return true;
}

GEDirector::~GEDirector() {
    releaseStatsLabels();
    if (m_runningScene) {
        m_runningScene->release();
        m_runningScene = nullptr;
    }
    if (m_scenesStack) {
        m_scenesStack->release();
        m_scenesStack = nullptr;
    }
    if (m_scheduler) {
        m_scheduler->release();
        m_scheduler = nullptr;
    }
    if (m_actionManager) {
        m_actionManager->release();
        m_actionManager = nullptr;
    }
    if (m_openGLView) {
        // A view that outlives the director must not call into it.
        m_openGLView->setDesignResolutionListener(nullptr);
    }
    if (m_touchDispatcher) {
        // A view that outlives the director must not report to the freed dispatcher.
        if (m_openGLView && m_openGLView->getTouchDelegate() == m_touchDispatcher) {
            m_openGLView->setTouchDelegate(nullptr);
        }
        m_touchDispatcher->release();
        m_touchDispatcher = nullptr;
    }
    if (m_keypadDispatcher) {
        m_keypadDispatcher->release();
        m_keypadDispatcher = nullptr;
    }
    if (m_accelerometer) {
        // The host's feed outlives the director: no delegate set through it may stay in the feed.
        m_accelerometer->setDelegate(nullptr);
        delete m_accelerometer;
        m_accelerometer = nullptr;
    }
    GEPoolManager::sharedPoolManager()->pop();
    GEPoolManager::purgePoolManager();
    if (s_sharedDirector == this) {
        s_sharedDirector = nullptr;
        // Touches that outlive the director convert through no window, as through a fresh director.
        geViewportSetWinSize(GESize(0.0f, 0.0f));
    }
}

long GEDirector::getClassTypeInfo() {
    static const long id = static_cast<long>(audio::typeNameHash("N2ge10GEDirectorE"));
    return id;
}

void GEDirector::setScheduler(GEScheduler* scheduler) {
    if (scheduler == m_scheduler) {
        return;
    }
    if (scheduler) {
        scheduler->retain();
    }
    if (m_scheduler) {
        m_scheduler->release();
    }
    m_scheduler = scheduler;
}

void GEDirector::setActionManager(GEActionManager* actionManager) {
    if (actionManager == m_actionManager) {
        return;
    }
    if (actionManager) {
        actionManager->retain();
    }
    if (m_actionManager) {
        m_actionManager->release();
    }
    m_actionManager = actionManager;
}

void GEDirector::setTouchDispatcher(GETouchDispatcher* touchDispatcher) {
    if (!touchDispatcher) {
        GELog("GEDirector::setTouchDispatcher: no dispatcher; the current one stays");
        return;
    }
    if (touchDispatcher == m_touchDispatcher) {
        return;
    }
    touchDispatcher->retain();
    // The view's touches go to the new dispatcher before the old one can be freed.
    if (m_openGLView && m_openGLView->getTouchDelegate() == m_touchDispatcher) {
        m_openGLView->setTouchDelegate(touchDispatcher);
    }
    if (m_touchDispatcher) {
        m_touchDispatcher->release();
    }
    m_touchDispatcher = touchDispatcher;
}

void GEDirector::setKeypadDispatcher(GEKeypadDispatcher* keypadDispatcher) {
    if (!keypadDispatcher) {
        GELog("GEDirector::setKeypadDispatcher: no dispatcher; the current one stays");
        return;
    }
    keypadDispatcher->retain();
    if (m_keypadDispatcher) {
        m_keypadDispatcher->release();
    }
    m_keypadDispatcher = keypadDispatcher;
}

void GEDirector::setAccelerometer(GEAccelerometer* accelerometer) {
    if (!accelerometer) {
        GELog("GEDirector::setAccelerometer: no accelerometer; the current one stays");
        return;
    }
    if (accelerometer == m_accelerometer) {
        return;
    }
    delete m_accelerometer;
    m_accelerometer = accelerometer;
}

void GEDirector::setClock(GEClock clock) {
    m_clock = std::move(clock);
}

GETimeValue GEDirector::now() const {
    return m_clock ? m_clock() : systemClock();
}

// ---------------------------------------------------------------------------------------------
// Scenes

void GEDirector::runWithScene(GEScene* scene) {
    if (!scene) {
        GELog("GEDirector::runWithScene: no scene");
        return;
    }
    m_sendCleanupToScene = false;
    m_scenesStack->addObject(scene);
    m_nextScene = scene;
    startAnimation();
}

void GEDirector::pushScene(GEScene* scene) {
    if (!scene) {
        GELog("GEDirector::pushScene: no scene");
        return;
    }
    m_sendCleanupToScene = false;
    m_scenesStack->addObject(scene);
    m_nextScene = scene;
}

void GEDirector::replaceScene(GEScene* scene) {
    if (!scene) {
        GELog("GEDirector::replaceScene: no scene");
        return;
    }
    const unsigned int count = m_scenesStack->count();
    if (count == 0) {
        GELog("GEDirector::replaceScene: no scene is running; use runWithScene");
        return;
    }
    m_sendCleanupToScene = true;
    dropSceneFromStack(static_cast<GEScene*>(m_scenesStack->objectAtIndex(count - 1)), scene);
    m_scenesStack->replaceObjectAtIndex(count - 1, scene);
    m_nextScene = scene;
}

void GEDirector::popScene() {
    const unsigned int count = m_scenesStack->count();
    if (count < 2) {
        GELog("GEDirector::popScene: no scene below the running one");
        return;
    }
    dropSceneFromStack(static_cast<GEScene*>(m_scenesStack->objectAtIndex(count - 1)), nullptr);
    m_scenesStack->removeObjectAtIndex(count - 1);
    m_sendCleanupToScene = true;
    m_nextScene = static_cast<GEScene*>(m_scenesStack->objectAtIndex(count - 2));
}

void GEDirector::dropSceneFromStack(GEScene* dropped, GEScene* replacement) {
    // The running scene is cleaned up at the switch. Any other scene leaving the stack (one that was
    // pushed or replaced in but never ran, or one below the top) will never run again: its actions and
    // timers go now, or they would keep it alive for good. A scene that is entered without being the
    // running scene (one a running transition has brought in) is left to that transition, which takes
    // it out at the switch.
    if (dropped && dropped != m_runningScene && dropped != replacement && !dropped->isRunning()) {
        dropped->cleanup();
    }
}

unsigned int GEDirector::getSceneStackCount() const {
    return m_scenesStack ? m_scenesStack->count() : 0;
}

void GEDirector::leaveRunningTransition() {
    GEScene* transition = m_runningScene;
    GEScene* incoming = transition->getIncomingScene();
    transition->finishTransition();
    transition->onExit();
    // Over for good, whether it was pushed or replaced in: its own actions go, and the scene it
    // replaced is cleaned up with it when that scene was replaced.
    transition->cleanup();
    // Its entry on the stack (when another scene was pushed over it) is now the scene it brought in,
    // unless that scene is on the stack already.
    const unsigned int index = m_scenesStack->indexOfObject(transition);
    if (index != kInvalidIndex) {
        if (incoming && !m_scenesStack->containsObject(incoming)) {
            m_scenesStack->replaceObjectAtIndex(index, incoming);
        } else {
            m_scenesStack->removeObjectAtIndex(index);
        }
    }
    m_runningScene = incoming;
    if (incoming) {
        incoming->retain();
    }
    transition->release();
}

void GEDirector::setNextScene() {
    // A transition's exit tells the scene it brought in that its transition finished; that scene may
    // ask for another switch there, which then is the one made.
    if (m_runningScene && m_runningScene->isTransitionScene()) {
        leaveRunningTransition();
    }
    GEScene* next = m_nextScene;
    m_nextScene = nullptr;
    if (!next || next == m_runningScene) {
        // The scene a transition handed over to, entered by it, or a switch to the scene that runs.
        return;
    }

    const bool nextIsTransition = next->isTransitionScene();
    if (nextIsTransition && next->getIncomingScene() == m_runningScene) {
        // Made while another transition brought the same scene in: there is nothing left to show.
        GELog("GEDirector: a transition to the running scene is dropped; the scene runs on");
        const unsigned int index = m_scenesStack->indexOfObject(next);
        if (index != kInvalidIndex) {
            m_scenesStack->replaceObjectAtIndex(index, m_runningScene);
        }
        return;
    }
    if (nextIsTransition) {
        // The transition drives the exit of the scene it replaces itself.
        next->setOutgoingScene(m_runningScene);
    } else if (m_runningScene) {
        m_runningScene->onExit();
        if (m_sendCleanupToScene) {
            m_runningScene->cleanup();
        }
    }

    GEScene* old = m_runningScene;
    m_runningScene = next;
    m_runningScene->retain();
    if (old) {
        old->release();
    }
    m_runningScene->onEnter();
    m_runningScene->onEnterTransitionDidFinish();
}

// ---------------------------------------------------------------------------------------------
// The main loop

void GEDirector::calculateDeltaTime() {
    const GETimeValue current = now();
    if (m_nextDeltaTimeZero) {
        m_deltaTime = 0.0f;
        m_nextDeltaTimeZero = false;
    } else {
        m_deltaTime = std::max(0.0f, secondsBetween(m_lastUpdate, current));
    }
    m_lastUpdate = current;
}

void GEDirector::drawScene() {
    calculateDeltaTime();
    if (!m_paused && m_scheduler) {
        m_scheduler->update(m_deltaTime);
    }
    // Colour only: nothing the engine draws tests depth, and the window has no depth buffer.
    glClear(GL_COLOR_BUFFER_BIT);

    if (m_nextScene) {
        setNextScene();
    }

    kmGLPushMatrix();
    if (m_runningScene) {
        m_runningScene->visit();
    }
    if (m_displayStats) {
        showStats();
    }
    kmGLPopMatrix();

    m_totalFrames++;
    if (m_openGLView) {
        m_openGLView->swapBuffers();
    }
    if (m_displayStats) {
        m_secondsPerFrame = secondsBetween(m_lastUpdate, now());
    }
}

void GEDirector::showStats() {
    m_frames++;
    m_accumDt += m_deltaTime;
    const bool labels = m_FPSLabel && m_SPFLabel && m_drawsLabel;
    if (m_accumDt > 0.1f) {
        char text[16];
        if (labels) {
            std::snprintf(text, sizeof text, "%.3f", static_cast<double>(m_secondsPerFrame));
            textHooks().labelText(m_SPFLabel)->setString(text);
        }
        m_frameRate = static_cast<float>(m_frames) / m_accumDt;
        m_frames = 0;
        m_accumDt = 0.0f;
        if (labels) {
            std::snprintf(text, sizeof text, "%.1f", static_cast<double>(m_frameRate));
            textHooks().labelText(m_FPSLabel)->setString(text);
            // The draws of this frame so far: the scene's, since the labels' own were counted off last
            // frame.
            std::snprintf(text, sizeof text, "%4lu", g_numberOfDraws);
            textHooks().labelText(m_drawsLabel)->setString(text);
        }
    }
    if (labels) {
        for (GELabelTTF* label : {m_drawsLabel, m_FPSLabel, m_SPFLabel}) {
            textHooks().labelNode(label)->visit();
        }
    }
    g_numberOfDraws = 0;
}

void GEDirector::releaseStatsLabels() {
    for (GELabelTTF** label : {&m_FPSLabel, &m_SPFLabel, &m_drawsLabel}) {
        if (*label) {
            textHooks().labelNode(*label)->release();
            *label = nullptr;
        }
    }
}

void GEDirector::createStatsLabel() {
    if (m_FPSLabel || m_SPFLabel || m_drawsLabel) {
        releaseStatsLabels();
        GEFileUtils::sharedFileUtils()->purgeCachedEntries();
    }
    // The labels' text is rendered into textures: a view that cannot draw (no GL context), a window
    // without a size or a director without the text layer gets none, and the statistics then draw
    // nothing.
    const int fontSize = static_cast<int>(std::min(m_winSizeInPoints.width, m_winSizeInPoints.height) / 320.0f * 24.0f);
    const GEDirectorTextHooks& hooks = textHooks();
    if (!m_openGLView || !m_openGLView->isOpenGLReady() || fontSize < 1 || !canMakeLabels(hooks)) {
        return;
    }
    const GEPoint origin = getVisibleOrigin();
    struct Slot {
        GELabelTTF** label;
        const char* text;
        float rows; // the label's centre in label heights from the bottom
    };
    const Slot slots[] = {{&m_FPSLabel, "00.0", 0.5f}, {&m_SPFLabel, "0.000", 1.5f}, {&m_drawsLabel, "000", 2.5f}};
    for (const Slot& slot : slots) {
        GELabelTTF* label = hooks.createLabelTTF(slot.text, "Arial", static_cast<float>(fontSize));
        if (!label) {
            GELog("GEDirector: cannot make the statistics labels");
            releaseStatsLabels();
            return;
        }
        GENode* node = hooks.labelNode(label);
        node->retain();
        const GESize& size = node->getContentSize();
        node->setPosition(GEPoint(size.width / 2.0f + origin.x, size.height * slot.rows + origin.y));
        *slot.label = label;
    }
}

void GEDirector::pause() {
    if (m_paused) {
        return;
    }
    m_oldAnimationInterval = m_animationInterval;
    setAnimationInterval(1.0 / 4);
    m_paused = true;
}

void GEDirector::resume() {
    if (!m_paused) {
        return;
    }
    setAnimationInterval(m_oldAnimationInterval);
    m_lastUpdate = now();
    m_paused = false;
    m_deltaTime = 0.0f;
}

void GEDirector::purgeDirector() {
    if (m_scheduler) {
        m_scheduler->unscheduleAll();
    }
    m_touchDispatcher->removeAllDelegates();

    if (m_runningScene) {
        m_runningScene->onExit();
        m_runningScene->cleanup();
        m_runningScene->release();
    }
    m_runningScene = nullptr;
    m_nextScene = nullptr;
    m_scenesStack->removeAllObjects();

    stopAnimation();
    releaseStatsLabels();

    // The engine's caches, users before what they use.
    purgeTextCaches();
    GEAnimationCache::purgeSharedAnimationCache();
    GESpriteFrameCache::purgeSharedSpriteFrameCache();
    GETextureCache::purgeSharedTextureCache();
    GEShaderCache::purgeSharedShaderCache();
    geDrawFree();
    GEFileUtils::purgeFileUtils();
    GEConfiguration::purgeConfiguration();
    GEUserDefault::purgeSharedUserDefault();
    GENotificationCenter::purgeNotificationCenter();
    geGLInvalidateStateCache();

    if (m_openGLView) {
        if (m_openGLView->getTouchDelegate() == m_touchDispatcher) {
            m_openGLView->setTouchDelegate(nullptr);
        }
        m_openGLView->setDesignResolutionListener(nullptr);
        m_openGLView->end();
        m_openGLView = nullptr;
    }
    release();
}

void GEDirector::purgeCachedData() {
    purgeTextCaches();
    GETextureCache::sharedTextureCache()->removeUnusedTextures();
    GEFileUtils::sharedFileUtils()->purgeCachedEntries();
}

// ---------------------------------------------------------------------------------------------
// The view and the projection

void GEDirector::setOpenGLView(GEEGLViewProtocol* view) {
    if (!view) {
        GELog("GEDirector::setOpenGLView: no view");
        return;
    }
    if (view == m_openGLView) {
        return;
    }
    // The view belongs to whoever made it (the shared view is a static object): it is not deleted,
    // but it no longer reports touches or design resolutions to this director.
    if (m_openGLView) {
        m_openGLView->setDesignResolutionListener(nullptr);
        if (m_openGLView->getTouchDelegate() == m_touchDispatcher) {
            m_openGLView->setTouchDelegate(nullptr);
        }
    }
    m_openGLView = view;
    view->setDesignResolutionListener([this] { updateWinSizeFromView(); });
    setWinSizeInPoints(view->getDesignResolutionSize());
    createStatsLabel();
    setGLDefaultValues();
    view->setTouchDelegate(m_touchDispatcher);
    m_touchDispatcher->setDispatchEvents(true);
}

void GEDirector::setWinSizeInPoints(const GESize& size) {
    m_winSizeInPoints = size;
    geViewportSetWinSize(size);
}

void GEDirector::updateWinSizeFromView() {
    if (!m_openGLView) {
        return;
    }
    setWinSizeInPoints(m_openGLView->getDesignResolutionSize());
    createStatsLabel();
    setGLDefaultValues();
}

void GEDirector::setGLDefaultValues() {
    geGLEnable(GE_GL_BLEND);
    geGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    setProjection(m_projection);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

float GEDirector::getZEye() const {
    return m_winSizeInPoints.height / 1.1566f;
}

void GEDirector::setProjection(int projection) {
    const float w = m_winSizeInPoints.width;
    const float h = m_winSizeInPoints.height;
    if (m_openGLView) {
        m_openGLView->setViewPortInPoints(0.0f, 0.0f, w, h);
    }

    // Without a window size there is no extent or aspect ratio; the matrices wait for one.
    const bool hasSize = w > 0.0f && h > 0.0f;
    switch (projection) {
    case kGEDirectorProjection2D: {
        if (!hasSize) {
            break;
        }
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 ortho;
        kmMat4OrthographicProjection(&ortho, 0.0f, w, 0.0f, h, -1024.0f, 1024.0f);
        kmGLMultMatrix(&ortho);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        break;
    }
    case kGEDirectorProjection3D: {
        if (!hasSize) {
            break;
        }
        const float zeye = getZEye();
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 perspective;
        kmMat4PerspectiveProjection(&perspective, 60.0f, w / h, 0.1f, zeye * 2.0f);
        kmGLMultMatrix(&perspective);

        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        kmVec3 eye;
        kmVec3 center;
        kmVec3 up;
        kmVec3Fill(&eye, w / 2.0f, h / 2.0f, zeye);
        kmVec3Fill(&center, w / 2.0f, h / 2.0f, 0.0f);
        kmVec3Fill(&up, 0.0f, 1.0f, 0.0f);
        kmMat4 lookAt;
        kmMat4LookAt(&lookAt, &eye, &center, &up);
        kmGLMultMatrix(&lookAt);
        break;
    }
    case kGEDirectorProjectionCustom:
        if (m_projectionDelegate) {
            m_projectionDelegate->updateProjection();
        }
        break;
    default:
        break;
    }
    m_projection = projection;
    geSetProjectionMatrixDirty();
}

GESize GEDirector::getWinSizeInPixels() const {
    return GESize(m_winSizeInPoints.width * m_contentScaleFactor, m_winSizeInPoints.height * m_contentScaleFactor);
}

GEPoint GEDirector::getVisibleOrigin() const {
    return m_openGLView ? m_openGLView->getVisibleOrigin() : GEPoint(0.0f, 0.0f);
}

GEPoint GEDirector::convertToGL(const GEPoint& point) const {
    return GEPoint(point.x, m_winSizeInPoints.height - point.y);
}

// ---------------------------------------------------------------------------------------------
// GEDisplayLinkDirector

GEDisplayLinkDirector::GEDisplayLinkDirector() = default;

void GEDisplayLinkDirector::mainLoop() {
    if (m_purgeDirectorInNextLoop) {
        m_purgeDirectorInNextLoop = false;
        purgeDirector();
        return; // the director is gone
    }
    if (m_invalid) {
        return;
    }
    drawScene();
    GEPoolManager::sharedPoolManager()->pop();
}

void GEDisplayLinkDirector::setAnimationInterval(double seconds) {
    m_animationInterval = seconds;
    if (!m_invalid) {
        stopAnimation();
        startAnimation();
    }
}

void GEDisplayLinkDirector::startAnimation() {
    m_lastUpdate = now();
    m_invalid = false;
    // The display link runs at the director's interval; without an application (tests driving the
    // main loop by hand) there is no link to tell.
    if (GEApplication* application = GEApplication::sharedApplication()) {
        application->setAnimationInterval(m_animationInterval);
    }
}

void GEDisplayLinkDirector::stopAnimation() {
    m_invalid = true;
}

} // namespace ge
