#include "nodes/GEDirector.h"

#include "DirectorFixture.h"
#include "RecordingNode.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GELayer.h"
#include "nodes/GEScene.h"
#include "nodes/GEScheduler.h"
#include "platform/GEAccelerometer.h"
#include "platform/GEImage.h"
#include "platform/GEKeypadDispatcher.h"
#include "platform/GETouchDispatcher.h"
#include "render/GEConfiguration.h"
#include "render/GEMatrixStack.h"
#include "render/GETexture2D.h"
#include "render/GETextureCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ge;
using testsupport::entriesEndingWith;
using testsupport::Log;
using testsupport::Recording;
using testsupport::TestView;

namespace {

using Names = std::vector<std::string>;
using RecordingNode = Recording<GENode>;
using RecordingScene = Recording<GEScene>;

// A scene that says it is a transition bringing `incoming` in, as the transition scenes do, and writes
// the transition calls the director makes ("T.finishTransition", "T.setOutgoingScene A").
class FakeTransition : public RecordingScene {
public:
    using RecordingScene::RecordingScene;
    static FakeTransition* create(const std::string& name, Log* log, RecordingScene* incoming) {
        FakeTransition* scene = new FakeTransition(name, log);
        scene->init();
        scene->m_log = log;
        scene->m_incoming = incoming;
        incoming->retain();
        scene->autorelease();
        return scene;
    }
    ~FakeTransition() override { m_incoming->release(); }
    bool isTransitionScene() const override { return true; }
    GEScene* getIncomingScene() const override { return m_incoming; }
    void setOutgoingScene(GEScene* running) override {
        auto* recorded = dynamic_cast<RecordingScene*>(running);
        m_log->push_back(name() + ".setOutgoingScene " + (recorded ? recorded->name() : "none"));
    }
    void finishTransition() override { m_log->push_back(name() + ".finishTransition"); }

private:
    Log* m_log = nullptr;
    RecordingScene* m_incoming = nullptr;
};

// Counts its own destruction.
class Counted : public GEObject {
public:
    explicit Counted(int* destroyed) : m_destroyed(destroyed) {}
    ~Counted() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

class DirectorTest : public testsupport::DirectorFixture {
protected:
    Log log;
};

// ---------------------------------------------------------------------------------------------
// Time steps

TEST_F(DirectorTest, TimeStepsThroughPauseAndResume) {
    RecordingScene* scene = RecordingScene::create("scene", &log);
    RecordingNode* node = RecordingNode::create("node", &log);
    scene->addChild(node);
    node->scheduleUpdate();

    now = 100.0;
    director->runWithScene(scene);
    frameAt(100.1); // the scene enters after this frame's update
    EXPECT_TRUE(entriesEndingWith(log, ".update").empty());
    frameAt(100.3);
    EXPECT_NEAR(node->lastDt, 0.2f, 1e-4);

    // Paused: the frame is drawn and the pool emptied, but nothing is updated.
    director->pause();
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.25);
    int destroyed = 0;
    (new Counted(&destroyed))->autorelease();
    log.clear();
    frameAt(100.55);
    EXPECT_EQ(log, Names({"scene.draw", "node.draw"}));
    EXPECT_EQ(destroyed, 1);
    EXPECT_NEAR(director->getDeltaTime(), 0.25f, 1e-4);

    // Resumed 10 s later: the next step counts from the resume.
    now = 110.55;
    director->resume();
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    frameAt(110.6);
    EXPECT_NEAR(node->lastDt, 0.05f, 1e-4);

    // A clock that goes backwards gives a step of 0, never a negative one.
    frameAt(105.0);
    EXPECT_EQ(node->lastDt, 0.0f);
    frameAt(105.5);
    EXPECT_NEAR(node->lastDt, 0.5f, 1e-4);

    director->setNextDeltaTimeZero(true);
    frameAt(200.0);
    EXPECT_EQ(node->lastDt, 0.0f);
    EXPECT_FALSE(director->isNextDeltaTimeZero());
}

TEST_F(DirectorTest, PauseTwiceKeepsTheFirstSavedInterval) {
    director->setAnimationInterval(1.0 / 30);
    director->pause();
    director->pause();
    EXPECT_TRUE(director->isPaused());
    director->resume();
    EXPECT_FALSE(director->isPaused());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30);
    director->setAnimationInterval(1.0 / 60);
    director->resume(); // not paused: nothing changes
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
}

TEST_F(DirectorTest, StoppedAnimationDrawsNothingAndRestartMeasuresFromTheStart) {
    RecordingScene* scene = RecordingScene::create("scene", &log);
    RecordingNode* node = RecordingNode::create("node", &log);
    scene->addChild(node);
    node->scheduleUpdate();
    now = 1.0;
    director->runWithScene(scene);
    frameAt(1.1);
    const int swaps = view->swaps;

    auto* displayLink = static_cast<GEDisplayLinkDirector*>(director);
    displayLink->stopAnimation();
    EXPECT_TRUE(displayLink->isAnimationStopped());
    director->setAnimationInterval(0.5); // stored only while stopped
    log.clear();
    frameAt(2.0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(view->swaps, swaps);
    EXPECT_TRUE(displayLink->isAnimationStopped());

    now = 5.0;
    displayLink->startAnimation();
    frameAt(5.25);
    EXPECT_NEAR(node->lastDt, 0.25f, 1e-4);
    EXPECT_EQ(view->swaps, swaps + 1);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.5);
}

// ---------------------------------------------------------------------------------------------
// Scenes

TEST_F(DirectorTest, SceneReplacePushPopCallbackOrder) {
    RecordingScene* a = RecordingScene::create("A", &log);
    RecordingNode* worker = RecordingNode::create("worker", &log);
    a->addChild(worker);
    worker->scheduleUpdate();
    director->runWithScene(a);
    frameAt(0.1);
    EXPECT_EQ(log, Names({"A.onEnter", "worker.onEnter", "A.onEnterTransitionDidFinish",
                          "worker.onEnterTransitionDidFinish", "A.draw", "worker.draw"}));
    EXPECT_EQ(director->getRunningScene(), a);

    // Replace: A leaves and is cleaned up after this frame's update, and is destroyed; B enters.
    director->replaceScene(RecordingScene::create("B", &log));
    log.clear();
    frameAt(0.2);
    EXPECT_EQ(log, Names({"worker.update", "A.onExit", "worker.onExit", "A.cleanup", "worker.cleanup", "A.destroyed",
                          "worker.destroyed", "B.onEnter", "B.onEnterTransitionDidFinish", "B.draw"}));
    EXPECT_EQ(director->getSceneStackCount(), 1u);

    // Push: B leaves without cleanup and waits below C.
    director->pushScene(RecordingScene::create("C", &log));
    log.clear();
    frameAt(0.3);
    EXPECT_EQ(log, Names({"B.onExit", "C.onEnter", "C.onEnterTransitionDidFinish", "C.draw"}));
    EXPECT_EQ(director->getSceneStackCount(), 2u);

    // Pop: C leaves, is cleaned up and destroyed; B enters again.
    director->popScene();
    log.clear();
    frameAt(0.4);
    EXPECT_EQ(log,
              Names({"C.onExit", "C.cleanup", "C.destroyed", "B.onEnter", "B.onEnterTransitionDidFinish", "B.draw"}));

    // The last scene cannot be popped.
    director->popScene();
    log.clear();
    frameAt(0.5);
    EXPECT_EQ(log, Names({"B.draw"}));

    // Ending the director takes the last scene down and ends the view.
    director->end();
    log.clear();
    frameAt(0.6);
    purged = true;
    EXPECT_EQ(log, Names({"B.onExit", "B.cleanup", "B.destroyed"}));
    EXPECT_EQ(view->ended, 1);
}

TEST_F(DirectorTest, EverySceneIsDestroyedExactlyOnce) {
    director->runWithScene(RecordingScene::create("A", &log));
    frameAt(0.1);
    director->pushScene(RecordingScene::create("B", &log));
    director->replaceScene(RecordingScene::create("C", &log)); // B never ran
    frameAt(0.2);
    director->pushScene(RecordingScene::create("D", &log));
    frameAt(0.3);
    director->popScene();
    director->popScene();
    frameAt(0.4);
    director->replaceScene(RecordingScene::create("E", &log));
    frameAt(0.5);
    director->end();
    frameAt(0.6);
    purged = true;

    EXPECT_EQ(entriesEndingWith(log, ".destroyed"), Names({"B", "C", "D", "A", "E"}));
    EXPECT_EQ(entriesEndingWith(log, ".onEnter"), Names({"A", "C", "D", "A", "E"}));
    // A scene dropped from the stack without ever running again (B replaced before it ran, C popped
    // from below D) is cleaned up when it is dropped; the running ones when they are switched away.
    EXPECT_EQ(entriesEndingWith(log, ".cleanup"), Names({"B", "A", "C", "D", "A", "E"}));
}

TEST_F(DirectorTest, TransitionScenesDriveTheScenesAroundThem) {
    director->runWithScene(RecordingScene::create("A", &log));
    frameAt(0.1);

    // The scene a transition replaces gets no exit call from the director: it is handed to the
    // transition.
    RecordingScene* b = RecordingScene::create("B", &log);
    director->replaceScene(FakeTransition::create("T", &log, b));
    log.clear();
    frameAt(0.2);
    EXPECT_EQ(log,
              Names({"T.setOutgoingScene A", "A.destroyed", "T.onEnter", "T.onEnterTransitionDidFinish", "T.draw"}));

    // The scene a transition hands over to gets no enter call from the director: the transition
    // entered it.
    director->replaceScene(b);
    log.clear();
    frameAt(0.3);
    EXPECT_EQ(log, Names({"T.finishTransition", "T.onExit", "T.cleanup", "T.destroyed", "B.draw"}));
    EXPECT_TRUE(director->isSendCleanupToScene());
    EXPECT_EQ(director->getSceneStackCount(), 1u);

    // Replaced before it handed over, a transition is finished all the same; the scene it brought in
    // then leaves like any running scene, and the new one enters.
    director->replaceScene(FakeTransition::create("T2", &log, RecordingScene::create("D", &log)));
    frameAt(0.4);
    director->replaceScene(RecordingScene::create("E", &log));
    log.clear();
    frameAt(0.5);
    EXPECT_EQ(log, Names({"T2.finishTransition", "T2.onExit", "T2.cleanup", "T2.destroyed", "D.onExit", "D.cleanup",
                          "D.destroyed", "E.onEnter", "E.onEnterTransitionDidFinish", "E.draw"}));

    // Pushed over, it is finished too, and the scene it brought in waits on the stack in its place.
    director->replaceScene(FakeTransition::create("T3", &log, RecordingScene::create("F", &log)));
    frameAt(0.6);
    director->pushScene(RecordingScene::create("G", &log));
    log.clear();
    frameAt(0.7);
    EXPECT_EQ(log, Names({"T3.finishTransition", "T3.onExit", "T3.cleanup", "T3.destroyed", "F.onExit", "G.onEnter",
                          "G.onEnterTransitionDidFinish", "G.draw"}));
    EXPECT_EQ(director->getSceneStackCount(), 2u);
    director->popScene();
    log.clear();
    frameAt(0.8);
    EXPECT_EQ(log,
              Names({"G.onExit", "G.cleanup", "G.destroyed", "F.onEnter", "F.onEnterTransitionDidFinish", "F.draw"}));

    // A transition made while another one brought the same scene in shows nothing new: it is dropped.
    RecordingScene* h = RecordingScene::create("H", &log);
    director->replaceScene(FakeTransition::create("T4", &log, h));
    frameAt(0.9);
    director->replaceScene(FakeTransition::create("T5", &log, h));
    log.clear();
    testing::internal::CaptureStdout();
    frameAt(1.0);
    const std::string dropped = testing::internal::GetCapturedStdout();
    EXPECT_NE(dropped.find("a transition to the running scene is dropped"), std::string::npos) << dropped;
    EXPECT_EQ(log, Names({"T4.finishTransition", "T4.onExit", "T4.cleanup", "T4.destroyed", "H.draw", "T5.destroyed"}));
    EXPECT_EQ(director->getRunningScene(), h);
    EXPECT_EQ(director->getSceneStackCount(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Projection and view

struct Vec4 {
    float x, y, z, w;
};

Vec4 transformPoint(const kmMat4& m, float x, float y, float z) {
    return {m.mat[0] * x + m.mat[4] * y + m.mat[8] * z + m.mat[12],
            m.mat[1] * x + m.mat[5] * y + m.mat[9] * z + m.mat[13],
            m.mat[2] * x + m.mat[6] * y + m.mat[10] * z + m.mat[14],
            m.mat[3] * x + m.mat[7] * y + m.mat[11] * z + m.mat[15]};
}

TEST_F(DirectorTest, ProjectionsMapTheScreenCornersToClipCorners) {
    EXPECT_NEAR(director->getZEye(), 415.01f, 0.01f);
    for (int projection : {kGEDirectorProjection3D, kGEDirectorProjection2D}) {
        SCOPED_TRACE(projection == kGEDirectorProjection3D ? "3-D" : "2-D");
        director->setProjection(projection);
        EXPECT_EQ(director->getProjection(), projection);
        kmMat4 p;
        kmMat4 mv;
        kmMat4 mvp;
        kmGLGetMatrix(KM_GL_PROJECTION, &p);
        kmGLGetMatrix(KM_GL_MODELVIEW, &mv);
        kmMat4Multiply(&mvp, &p, &mv);
        const float corners[4][4] = {{0, 0, -1, -1}, {800, 0, 1, -1}, {0, 480, -1, 1}, {800, 480, 1, 1}};
        for (const auto& corner : corners) {
            const Vec4 clip = transformPoint(mvp, corner[0], corner[1], 0.0f);
            // Within a pixel: the eye distance h / 1.1566 rounds 2 tan(30 degrees) = 1.1547.
            EXPECT_NEAR(clip.x / clip.w, corner[2], 2.0 / 800) << corner[0] << "," << corner[1];
            EXPECT_NEAR(clip.y / clip.w, corner[3], 2.0 / 480) << corner[0] << "," << corner[1];
            EXPECT_GT(clip.z / clip.w, -1.0f);
            EXPECT_LT(clip.z / clip.w, 1.0f);
        }
        GLint viewport[4] = {0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], 800);
        EXPECT_EQ(viewport[3], 480);
    }
    EXPECT_TRUE(noGLError());
}

TEST(DirectorWithoutView, ProjectionsWaitForAWindowSize) {
    // Before a view gives it a size, the director has no extent or aspect ratio to project with.
    GEDirector* director = GEDirector::sharedDirector();
    ASSERT_FLOAT_EQ(director->getWinSize().width, 0.0f);
    kmMat4 marked;
    kmMat4Translation(&marked, 7.0f, 8.0f, 9.0f);
    for (int projection : {kGEDirectorProjection2D, kGEDirectorProjection3D}) {
        SCOPED_TRACE(projection == kGEDirectorProjection3D ? "3-D" : "2-D");
        for (unsigned int mode : {KM_GL_PROJECTION, KM_GL_MODELVIEW}) {
            kmGLMatrixMode(mode);
            kmGLLoadMatrix(&marked);
        }
        director->setProjection(projection);
        for (unsigned int mode : {KM_GL_PROJECTION, KM_GL_MODELVIEW}) {
            kmMat4 top;
            kmGLGetMatrix(mode, &top);
            for (int i = 0; i < 16; ++i) {
                EXPECT_EQ(top.mat[i], marked.mat[i]) << "stack 0x" << std::hex << mode << std::dec << ", element " << i;
            }
        }
    }
    director->purgeDirector();
}

TEST_F(DirectorTest, CustomProjectionAsksTheDelegate) {
    struct Delegate : public GEDirectorDelegate {
        void updateProjection() override { ++calls; }
        int calls = 0;
    } delegate;
    director->setDelegate(&delegate);
    director->setProjection(kGEDirectorProjectionCustom);
    EXPECT_EQ(delegate.calls, 1);
    director->setDelegate(nullptr);
}

TEST_F(DirectorTest, DesignResolutionOfTheAttachedViewSetsWindowSizeAndViewport) {
    TestView wide(1136, 640);
    director->setOpenGLView(&wide);
    EXPECT_FLOAT_EQ(director->getWinSize().width, 1136);
    wide.setDesignResolutionSize(800, 480, kResolutionShowAll);
    EXPECT_FLOAT_EQ(director->getWinSize().width, 800);
    EXPECT_FLOAT_EQ(director->getWinSize().height, 480);
    GLint viewport[4] = {0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 34);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 1066);
    EXPECT_EQ(viewport[3], 640);
    EXPECT_TRUE(director->getVisibleOrigin().equals(GEPoint(0, 0)));

    // Engine coordinates have their origin at the bottom left.
    const GEPoint gl = director->convertToGL(GEPoint(10, 30));
    EXPECT_FLOAT_EQ(gl.x, 10);
    EXPECT_FLOAT_EQ(gl.y, 450);
    director->setOpenGLView(view);
}

// The view tells only the director that draws through it of a new design resolution: neither a view
// the director let go nor one that outlived it reaches the director (a freed one would be reached
// through a dangling listener).
TEST_F(DirectorTest, OnlyTheAttachedViewMovesTheWindowSize) {
    TestView other(1136, 640);
    director->setOpenGLView(&other);
    director->setOpenGLView(view);
    other.setDesignResolutionSize(400, 240, kResolutionShowAll);
    EXPECT_FLOAT_EQ(director->getWinSize().width, kWidth);
    EXPECT_FLOAT_EQ(director->getWinSize().height, kHeight);

    director->purgeDirector();
    purged = true;
    view->setDesignResolutionSize(400, 240, kResolutionShowAll);
    director = GEDirector::sharedDirector();
    EXPECT_FLOAT_EQ(director->getWinSize().width, 0.0f) << "a new director has no window before its view";
    director->setOpenGLView(view);
    EXPECT_FLOAT_EQ(director->getWinSize().width, 400.0f);
    purged = false;
}

TEST_F(DirectorTest, ConfigurationReadsTheContextsLimitsWithoutLeavingAnError) {
    GEConfiguration* configuration = GEConfiguration::sharedConfiguration();
    EXPECT_GE(configuration->getMaxTextureSize(), 64);
    EXPECT_GE(configuration->getMaxTextureUnits(), 1);
    EXPECT_TRUE(configuration->supportsNPOT());
    EXPECT_FALSE(configuration->checkForGLExtension("GL_no_such_extension"));
    EXPECT_TRUE(configuration->checkForGLExtension("GL_OES_"));
    EXPECT_TRUE(noGLError());
}

} // namespace

namespace {

TEST_F(DirectorTest, CachedDataPurgeDropsOnlyUnusedTexturesAndDirectorPurgeEmptiesTheCache) {
    GEImage image;
    ASSERT_TRUE(image.initWithRawData(std::vector<unsigned char>(2 * 2 * 4, 200).data(), 16, 2, 2, 8));
    GETextureCache* cache = GETextureCache::sharedTextureCache();
    GETexture2D* held = cache->addUIImage(&image, "held.png");
    ASSERT_NE(cache->addUIImage(&image, "loose.png"), nullptr);
    ASSERT_NE(held, nullptr);
    held->retain(); // as a sprite would

    director->purgeCachedData();
    EXPECT_EQ(cache->count(), 1u);

    director->purgeDirector();
    purged = true;
    EXPECT_EQ(held->retainCount(), 1u) << "the purged cache gave back its reference";
    EXPECT_EQ(GETextureCache::sharedTextureCache()->count(), 0u);
    held->release();
    GETextureCache::purgeSharedTextureCache();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The dispatchers and the accelerometer the director owns

namespace {

// A layer taking touches (whole sets), the keypad and the accelerometer, counting the touches it gets.
class InputLayer : public GELayer {
public:
    static InputLayer* create() {
        InputLayer* layer = new InputLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    void geTouchesBegan(GESet*, GEEvent*) override { ++touches; }

    int touches = 0;
};

// A touch through the view, as the host hands it over.
void tapView(TestView* view) {
    const intptr_t id = 3;
    const float x = 40;
    const float y = 40;
    view->handleTouchesBegin(1, &id, &x, &y);
    view->handleTouchesEnd(1, &id, &x, &y);
}

TEST_F(DirectorTest, ANewTouchDispatcherTakesOverTheViewAndTheLayersRegisterWithIt) {
    GEScene* scene = GEScene::create();
    InputLayer* before = InputLayer::create();
    before->setTouchEnabled(true);
    scene->addChild(before);
    director->runWithScene(scene);
    frameAt(0.1);
    GETouchDispatcher* old = director->getTouchDispatcher();
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(view->getTouchDelegate(), old);
    EXPECT_TRUE(old->isDispatchEvents()) << "switched on with the view";
    tapView(view);
    EXPECT_EQ(before->touches, 1);

    old->retain();
    auto* fresh = new GETouchDispatcher();
    fresh->init();
    director->setTouchDispatcher(fresh);
    fresh->release();
    EXPECT_EQ(director->getTouchDispatcher(), fresh);
    EXPECT_EQ(view->getTouchDelegate(), fresh) << "the view's touches go to the new dispatcher";
    EXPECT_EQ(old->retainCount(), 1u) << "the director let go of the old dispatcher once";
    EXPECT_EQ(fresh->retainCount(), 1u);

    // The same dispatcher again, or none, changes nothing.
    director->setTouchDispatcher(fresh);
    director->setTouchDispatcher(nullptr);
    EXPECT_EQ(director->getTouchDispatcher(), fresh);
    EXPECT_EQ(fresh->retainCount(), 1u);

    // A layer entering now registers with the new dispatcher and gets the view's touches; one that
    // registers again moves over.
    InputLayer* after = InputLayer::create();
    after->setTouchEnabled(true);
    scene->addChild(after);
    before->setTouchEnabled(false);
    before->setTouchEnabled(true);
    EXPECT_NE(fresh->findHandler(after), nullptr);
    EXPECT_NE(fresh->findHandler(before), nullptr);
    tapView(view);
    EXPECT_EQ(after->touches, 1);
    EXPECT_EQ(before->touches, 2);

    after->removeFromParentAndCleanup(true);
    EXPECT_EQ(fresh->findHandler(after), nullptr) << "leaving unregisters from the new dispatcher";

    // The old dispatcher still holds the registration made before the change; freeing it lets go of
    // the layer, which lives on in its scene.
    const unsigned int held = before->retainCount();
    old->release();
    EXPECT_EQ(before->retainCount(), held - 1);
    tapView(view);
    EXPECT_EQ(before->touches, 3);
}

TEST_F(DirectorTest, NewKeypadDispatcherAndAccelerometerServeTheLayersThatEnterAfterwards) {
    GEKeypadDispatcher* oldKeypad = director->getKeypadDispatcher();
    ASSERT_NE(oldKeypad, nullptr);
    ASSERT_NE(director->getAccelerometer(), nullptr);
    oldKeypad->retain();
    auto* keypad = new GEKeypadDispatcher();
    director->setKeypadDispatcher(keypad);
    keypad->release();
    EXPECT_EQ(oldKeypad->retainCount(), 1u);
    oldKeypad->release();
    director->setKeypadDispatcher(nullptr);
    EXPECT_EQ(director->getKeypadDispatcher(), keypad);

    // The old accelerometer is deleted (LeakSanitizer would report it otherwise).
    auto* accelerometer = new GEAccelerometer();
    director->setAccelerometer(accelerometer);
    director->setAccelerometer(accelerometer);
    director->setAccelerometer(nullptr);
    EXPECT_EQ(director->getAccelerometer(), accelerometer);

    GEScene* scene = GEScene::create();
    InputLayer* layer = InputLayer::create();
    layer->setKeypadEnabled(true);
    layer->setAccelerometerEnabled(true);
    scene->addChild(layer);
    director->runWithScene(scene);
    frameAt(0.1);
    EXPECT_EQ(keypad->getDelegates()->count(), 1u);
    EXPECT_EQ(GEAccelerometer::getFeedDelegate(), layer);
    director->replaceScene(GEScene::create());
    frameAt(0.2);
    EXPECT_EQ(keypad->getDelegates()->count(), 0u);
    EXPECT_EQ(GEAccelerometer::getFeedDelegate(), nullptr);
}

TEST_F(DirectorTest, APurgedDirectorsSuccessorStartsClean) {
    GEScene* scene = GEScene::create();
    InputLayer* layer = InputLayer::create();
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    layer->setAccelerometerEnabled(true);
    scene->addChild(layer);
    director->setDisplayStats(true);
    director->runWithScene(scene);
    frameAt(0.1);
    frameAt(0.3);
    ASSERT_EQ(director->getTouchDispatcher()->getStandardHandlers()->count(), 1u);
    ASSERT_EQ(director->getKeypadDispatcher()->getDelegates()->count(), 1u);
    ASSERT_EQ(GEAccelerometer::getFeedDelegate(), layer);

    director->end();
    frameAt(0.4);
    EXPECT_EQ(view->getTouchDelegate(), nullptr) << "the view must not report to the freed dispatcher";
    EXPECT_EQ(GEAccelerometer::getFeedDelegate(), nullptr);

    director = GEDirector::sharedDirector();
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(director->getTotalFrames(), 0u);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getTouchDispatcher()->getStandardHandlers()->count(), 0u);
    EXPECT_EQ(director->getTouchDispatcher()->getTargetedHandlers()->count(), 0u);
    EXPECT_EQ(director->getKeypadDispatcher()->getDelegates()->count(), 0u);
    EXPECT_NE(director->getAccelerometer(), nullptr);
    director->setOpenGLView(view);
    EXPECT_EQ(view->getTouchDelegate(), director->getTouchDispatcher());
    EXPECT_NE(director->getDrawsLabel(), nullptr);
}

} // namespace
