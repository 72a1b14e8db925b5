#include "actions/GETransition.h"

#include "DirectorFixture.h"
#include "actions/GETransitionFlip.h"
#include "actions/GETransitionMotion.h"
#include "actions/GETransitionTiles.h"
#include "../nodes/RecordingNode.h"
#include "base/GESet.h"
#include "nodes/GEDirector.h"
#include "nodes/GELayer.h"
#include "platform/GETouch.h"
#include "platform/GETouchDispatcher.h"
#include "render/GEMatrixStack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace ge;
using testsupport::entriesEndingWith;
using testsupport::Log;
using testsupport::pixelNear;
using testsupport::Recording;
using testsupport::RGBA;

namespace {

using Names = std::vector<std::string>;
using RecordingScene = Recording<GEScene>;

// A full-window colour layer that takes touches and writes its name for each touch set it receives.
class TouchColorLayer : public GELayerColor {
public:
    static TouchColorLayer* create(const std::string& name, const geColor4B& color, Names* touched) {
        TouchColorLayer* layer = new TouchColorLayer();
        layer->initWithColor(color);
        layer->m_name = name;
        layer->m_touched = touched;
        layer->setTouchEnabled(true);
        layer->autorelease();
        return layer;
    }
    void geTouchesBegan(GESet*, GEEvent*) override { m_touched->push_back(m_name); }

private:
    std::string m_name;
    Names* m_touched = nullptr;
};

class TransitionTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        dispatcher = director->getTouchDispatcher();
    }

    // A recording scene filled by a touch-taking layer of one colour.
    RecordingScene* makeScene(const std::string& name, const geColor4B& color) {
        RecordingScene* scene = RecordingScene::create(name, &log);
        scene->addChild(TouchColorLayer::create(name, color, &touched));
        return scene;
    }

    // Runs frames 0.125 s apart until `scene` runs; false when it does not within `frames` frames.
    bool runUntil(GEScene* scene, int frames) {
        for (int i = 0; i < frames && director->getRunningScene() != scene; ++i) {
            frameAt(now + 0.125);
        }
        return director->getRunningScene() == scene;
    }

    // A touch going down and up again in the middle of the window; returns who received it.
    Names touch() {
        touched.clear();
        GETouch* finger = new GETouch();
        finger->setTouchInfo(0, 400.0f, 240.0f);
        GESet* set = new GESet();
        set->addObject(finger);
        finger->release();
        dispatcher->touchesBegan(set, nullptr);
        dispatcher->touchesEnded(set, nullptr);
        set->release();
        return touched;
    }

    // The colour in the middle of the window; the framebuffer's alpha (blended too) is not compared.
    RGBA centre() {
        RGBA pixel = readPixel(kWidth / 2, kHeight / 2);
        pixel.a = 255;
        return pixel;
    }

    GETouchDispatcher* dispatcher = nullptr;
    Log log;
    Names touched;
};

const geColor4B kRed = {255, 0, 0, 255};
const geColor4B kGreen = {0, 255, 0, 255};

TEST_F(TransitionTest, FadeScriptedFrameByFrame) {
    RecordingScene* a = makeScene("A", kRed);
    director->runWithScene(a);
    frameAt(0.5);
    EXPECT_EQ(touch(), Names({"A"}));

    RecordingScene* b = makeScene("B", kGreen);

    auto* fade = new Recording<GETransitionFade>("T", &log);
    ASSERT_TRUE(fade->initWithDuration(1.0f, b));
    fade->autorelease();
    EXPECT_FALSE(dispatcher->isDispatchEvents()) << "touches stop as soon as the transition is made";
    director->replaceScene(fade);

    struct Frame {
        double time;
        RGBA pixel;
    };
    // The fade's clock starts at the first frame after the switch; the scenes swap at its middle.
    const std::vector<Frame> frames = {
        {1.0, {255, 0, 0, 255}}, {1.125, {255, 0, 0, 255}}, {1.25, {192, 0, 0, 255}}, {1.375, {128, 0, 0, 255}},
        {1.5, {64, 0, 0, 255}},  {1.625, {0, 0, 0, 255}},   {1.75, {0, 64, 0, 255}},  {1.875, {0, 128, 0, 255}},
        {2.0, {0, 192, 0, 255}}, {2.125, {0, 255, 0, 255}},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.time);
        frameAt(f.time);
        EXPECT_EQ(director->getRunningScene(), fade);
        EXPECT_TRUE(pixelNear(centre(), f.pixel, 3));
        EXPECT_EQ(touch(), Names()) << "no touch reaches either scene during the transition";
    }

    log.clear();
    ASSERT_TRUE(runUntil(b, 3)) << "the transition hands over within a few frames of its end";
    Names calls;
    for (const std::string& entry : log) {
        if (entry.find(".draw") == std::string::npos) {
            calls.push_back(entry);
        }
    }
    EXPECT_EQ(calls, Names({"T.onExit", "A.onExit", "B.onEnterTransitionDidFinish", "T.cleanup", "A.cleanup",
                            "T.destroyed", "A.destroyed"}));
    EXPECT_TRUE(dispatcher->isDispatchEvents());
    EXPECT_EQ(touch(), Names({"B"})) << "touches reach the new scene, and the old one is gone";
    EXPECT_TRUE(pixelNear(centre(), {0, 255, 0, 255}, 3));
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(director->getSceneStackCount(), 1u);

    frameAt(now + 0.125);
    EXPECT_EQ(entriesEndingWith(log, ".onEnter"), Names()) << "the director does not enter B again";
}

TEST_F(TransitionTest, PushedDroppedAndRefusedFades) {
    // Without a running scene the out scene is a new empty one.
    RecordingScene* a = makeScene("A", kRed);
    EXPECT_EQ(GETransitionFade::create(1.0f, nullptr), nullptr);
    EXPECT_TRUE(dispatcher->isDispatchEvents()) << "a refused transition leaves touches on";
    GETransitionFade* first = GETransitionFade::create(0.5f, a);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->getOutScene(), nullptr);
    EXPECT_NE(first->getOutScene(), a);
    director->runWithScene(first);
    ASSERT_TRUE(runUntil(a, 12));
    EXPECT_EQ(entriesEndingWith(log, ".onEnter"), Names({"A"}));
    EXPECT_EQ(GETransitionFade::create(0.5f, a), nullptr) << "the scene to show is already running";
    EXPECT_TRUE(dispatcher->isDispatchEvents());

    // Pushed: A leaves but is not cleaned up, and waits under B.
    RecordingScene* b = makeScene("B", kGreen);
    director->pushScene(GETransitionFade::create(0.5f, b, geColor3B{255, 255, 255}));
    frameAt(now + 0.125);
    frameAt(now + 0.125);
    frameAt(now + 0.25); // half-way: the white layer covers everything
    EXPECT_TRUE(pixelNear(centre(), {255, 255, 255, 255}, 3));
    ASSERT_TRUE(runUntil(b, 12));
    EXPECT_EQ(entriesEndingWith(log, ".onExit"), Names({"A"}));
    EXPECT_EQ(entriesEndingWith(log, ".cleanup"), Names());
    EXPECT_EQ(director->getSceneStackCount(), 2u);
    EXPECT_EQ(touch(), Names({"B"}));
    director->popScene();
    frameAt(now + 0.125);
    EXPECT_EQ(entriesEndingWith(log, ".onEnter"), Names({"A", "B", "A"}));
    EXPECT_EQ(touch(), Names({"A"}));

    // A transition dropped before it ran gives touches back.
    director->replaceScene(GETransitionFade::create(0.5f, makeScene("C", kGreen)));
    EXPECT_FALSE(dispatcher->isDispatchEvents());
    RecordingScene* d = makeScene("D", kGreen);
    director->replaceScene(d);
    frameAt(now + 0.125);
    EXPECT_EQ(director->getRunningScene(), d);
    // The dropped transition goes with the frame's autorelease pool, after A left for D.
    EXPECT_EQ(entriesEndingWith(log, ".destroyed"), Names({"B", "A", "C"}));
    EXPECT_TRUE(dispatcher->isDispatchEvents());
    EXPECT_EQ(touch(), Names({"D"}));

    // A cross-fade whose scenes cannot be pictured (a window wider than any texture) hands over at once
    // instead of holding touches off for good.
    const GESize design = view->getDesignResolutionSize();
    view->setDesignResolutionSize(20000.0f, design.height, kResolutionExactFit);
    testing::internal::CaptureStdout();
    RecordingScene* f = makeScene("F", kGreen);
    director->replaceScene(GETransitionCrossFade::create(5.0f, f));
    ASSERT_TRUE(runUntil(f, 3));
    const std::string crossFadeLog = testing::internal::GetCapturedStdout();
    EXPECT_NE(crossFadeLog.find("no render texture for the scenes"), std::string::npos) << crossFadeLog;
    EXPECT_TRUE(dispatcher->isDispatchEvents());
    view->setDesignResolutionSize(design.width, design.height, kResolutionExactFit);
    frameAt(now + 0.125);
    EXPECT_EQ(touch(), Names({"F"}));

    // Ending the director in the middle of a fade takes every scene down and gives touches back.
    director->replaceScene(GETransitionFade::create(1.0f, makeScene("E", kGreen)));
    frameAt(now + 0.125);
    frameAt(now + 0.125);
    log.clear();
    dispatcher->retain(); // kept past the director for the check below
    director->purgeDirector();
    purged = true;
    EXPECT_EQ(entriesEndingWith(log, ".destroyed"), Names({"E", "F"}));
    EXPECT_TRUE(dispatcher->isDispatchEvents());
    dispatcher->release();
}

// A transition of class T that records its own life-cycle calls as "T".
template <class T> GETransitionScene* recorded(float duration, GEScene* scene, Log* log) {
    auto* transition = new Recording<T>("T", log);
    const bool initialised = transition->initWithDuration(duration, scene);
    transition->autorelease();
    return initialised ? transition : nullptr;
}

// The number of times each life-cycle call appears in the log, drawing left out.
std::map<std::string, int> lifeCycle(const Log& log) {
    std::map<std::string, int> calls;
    for (const std::string& entry : log) {
        if (entry.find(".draw") == std::string::npos) {
            ++calls[entry];
        }
    }
    return calls;
}

using Make = std::function<GETransitionScene*(float, GEScene*, Log*)>;
struct Kind {
    const char* name;
    Make make;
};

// Every transition kind of the engine.
const std::vector<Kind>& transitionKinds() {
    static const std::vector<Kind> kinds = {
        {"RotoZoom", recorded<GETransitionRotoZoom>},
        {"JumpZoom", recorded<GETransitionJumpZoom>},
        {"MoveInL", recorded<GETransitionMoveInL>},
        {"MoveInR", recorded<GETransitionMoveInR>},
        {"MoveInT", recorded<GETransitionMoveInT>},
        {"MoveInB", recorded<GETransitionMoveInB>},
        {"SlideInL", recorded<GETransitionSlideInL>},
        {"SlideInR", recorded<GETransitionSlideInR>},
        {"SlideInT", recorded<GETransitionSlideInT>},
        {"SlideInB", recorded<GETransitionSlideInB>},
        {"ShrinkGrow", recorded<GETransitionShrinkGrow>},
        {"FlipX", recorded<GETransitionFlipX>},
        {"FlipY", recorded<GETransitionFlipY>},
        {"FlipAngular", recorded<GETransitionFlipAngular>},
        {"ZoomFlipX", recorded<GETransitionZoomFlipX>},
        {"ZoomFlipY", recorded<GETransitionZoomFlipY>},
        {"ZoomFlipAngular", recorded<GETransitionZoomFlipAngular>},
        {"Fade", recorded<GETransitionFade>},
        {"CrossFade", recorded<GETransitionCrossFade>},
        {"TurnOffTiles", recorded<GETransitionTurnOffTiles>},
        {"SplitCols", recorded<GETransitionSplitCols>},
        {"SplitRows", recorded<GETransitionSplitRows>},
        {"FadeTR", recorded<GETransitionFadeTR>},
        {"FadeBL", recorded<GETransitionFadeBL>},
        {"FadeUp", recorded<GETransitionFadeUp>},
        {"FadeDown", recorded<GETransitionFadeDown>},
    };
    return kinds;
}

TEST_F(TransitionTest, EveryKindSwapsItsScenesOnceWithTouchesOffMeanwhile) {
    // Half-way checks of some kinds; the scene on the left half of the window, and so on.
    using Midway = std::function<void(GETransitionScene*)>;
    auto leftGreenRightRed = [this](GETransitionScene*) {
        EXPECT_TRUE(pixelNear(readPixel(100, 240), {0, 255, 0, 255}, 3)) << "the in scene is half-way in";
        EXPECT_TRUE(pixelNear(readPixel(700, 240), {255, 0, 0, 255}, 3));
    };
    // Ease-out of rate 2 at 0.5: the move is at sqrt(0.5) of its way.
    const float eased = (1.0f - sqrtf(0.5f)) * 800.0f;
    auto tilesGreen = [this]() {
        int green = 0;
        for (int x = 0; x < 20; ++x) {
            for (int y = 0; y < 12; ++y) {
                green += readPixel(x * 40 + 20, y * 40 + 20).g == 255 ? 1 : 0;
            }
        }
        return green;
    };
    const std::map<std::string, Midway> midways = {
        {"MoveInL",
         [&](GETransitionScene* t) {
             EXPECT_NEAR(t->getInScene()->getPositionX(), -eased, 0.01f);
             EXPECT_EQ(t->getOutScene()->getPositionX(), 0.0f) << "the out scene stays";
             leftGreenRightRed(t);
         }},
        {"MoveInR", [&](GETransitionScene* t) { EXPECT_NEAR(t->getInScene()->getPositionX(), eased, 0.01f); }},
        {"MoveInT", [&](GETransitionScene* t) { EXPECT_NEAR(t->getInScene()->getPositionY(), eased * 0.6f, 0.01f); }},
        {"MoveInB", [&](GETransitionScene* t) { EXPECT_NEAR(t->getInScene()->getPositionY(), -eased * 0.6f, 0.01f); }},
        {"SlideInL",
         [&](GETransitionScene* t) {
             EXPECT_FALSE(t->isInSceneOnTop());
             EXPECT_NEAR(t->getOutScene()->getPositionX(), 799.5f - (1.0f - sqrtf(0.5f)) * 799.5f, 0.01f);
             leftGreenRightRed(t);
         }},
        {"CrossFade",
         [this](GETransitionScene*) {
             const RGBA mix = centre();
             EXPECT_GT(mix.r, 40) << mix;
             EXPECT_LT(mix.r, 215) << mix;
             EXPECT_GT(mix.g, 40) << "the in scene shows through the fading out scene: " << mix;
         }},
        {"TurnOffTiles",
         [&](GETransitionScene*) { EXPECT_EQ(tilesGreen(), 120) << "half the out scene's tiles are off"; }},
        {"FadeTR",
         [this](GETransitionScene*) {
             EXPECT_TRUE(pixelNear(readPixel(20, 20), {0, 255, 0, 255}, 3)) << "the bottom-left tile is gone";
             EXPECT_TRUE(pixelNear(readPixel(780, 460), {255, 0, 0, 255}, 3)) << "the top-right tile is whole";
         }},
    };
    ASSERT_EQ(transitionKinds().size(), 26u);
    size_t midwaysChecked = 0;

    director->runWithScene(GEScene::create());
    frameAt(0.0);
    const kmMat4 projection = topMatrix(KM_GL_PROJECTION);
    for (const Kind& kind : transitionKinds()) {
        SCOPED_TRACE(kind.name);
        RecordingScene* a = makeScene("A", kRed);
        director->replaceScene(a);
        frameAt(now + 0.125);
        log.clear();

        GETransitionScene* transition = kind.make(0.5f, makeScene("B", kGreen), &log);
        ASSERT_NE(transition, nullptr);
        GEScene* b = transition->getInScene();
        EXPECT_EQ(transition->getOutScene(), a);
        director->replaceScene(transition);
        // Entered at the first frame, the actions' clocks start at the second; the third and fourth
        // bring them half-way.
        for (int i = 0; i < 4; ++i) {
            frameAt(now + 0.125);
        }
        ASSERT_EQ(director->getRunningScene(), transition);
        EXPECT_FALSE(dispatcher->isDispatchEvents());
        const auto midway = midways.find(kind.name);
        if (midway != midways.end()) {
            midway->second(transition);
            ++midwaysChecked;
        }
        EXPECT_EQ(touch(), Names()) << "no touch reaches a scene during the transition";

        ASSERT_TRUE(runUntil(b, 8));
        frameAt(now + 0.125);
        const std::map<std::string, int> expected = {
            {"T.onEnter", 1},   {"T.onEnterTransitionDidFinish", 1},
            {"T.onExit", 1},    {"T.cleanup", 1},
            {"T.destroyed", 1}, {"A.onExit", 1},
            {"A.cleanup", 1},   {"A.destroyed", 1},
            {"B.onEnter", 1},   {"B.onEnterTransitionDidFinish", 1},
        };
        EXPECT_EQ(lifeCycle(log), expected);
        EXPECT_TRUE(dispatcher->isDispatchEvents());
        EXPECT_EQ(touch(), Names({"B"}));
        // The in scene stands whole where it belongs, under the projection the director set.
        for (const auto& point : {std::make_pair(400, 240), std::make_pair(2, 2), std::make_pair(797, 477)}) {
            RGBA pixel = readPixel(point.first, point.second);
            pixel.a = 255;
            EXPECT_TRUE(pixelNear(pixel, {0, 255, 0, 255}, 3)) << point.first << ", " << point.second;
        }
        EXPECT_EQ(director->getProjection(), kGEDirectorProjection3D);
        EXPECT_TRUE(sameMatrix(topMatrix(KM_GL_PROJECTION), projection));
    }
    EXPECT_EQ(midwaysChecked, midways.size()) << "every half-way check names a kind";
}

// ---------------------------------------------------------------------------------------------
// Scene changes while a transition runs

// A layer that ticks by a timer every frame, as a screen's main layer does, and writes the frame of
// each tick; `onTick` runs after that.
class TickingLayer : public GELayer {
public:
    static TickingLayer* create(const int* frame, std::vector<int>* ticks) {
        auto* layer = new TickingLayer();
        layer->init();
        layer->m_frame = frame;
        layer->m_ticks = ticks;
        layer->schedule(schedule_selector(TickingLayer::tick));
        layer->autorelease();
        return layer;
    }
    void tick(float) {
        m_ticks->push_back(*m_frame);
        if (onTick) {
            onTick();
        }
    }

    std::function<void()> onTick;

private:
    const int* m_frame = nullptr;
    std::vector<int>* m_ticks = nullptr;
};

// A recording scene with a ticking layer, that runs `onTransitionFinished` once when it is told its
// transition finished.
class ProbeScene : public RecordingScene {
public:
    using RecordingScene::RecordingScene;
    void onEnterTransitionDidFinish() override {
        RecordingScene::onEnterTransitionDidFinish();
        if (onTransitionFinished) {
            const std::function<void()> hook = onTransitionFinished;
            onTransitionFinished = nullptr;
            hook();
        }
    }

    std::function<void()> onTransitionFinished;
    TickingLayer* layer = nullptr;
};

const geColor4B kBlue = {0, 0, 255, 255};

class SceneChangeDuringTransitionTest : public TransitionTest {
protected:
    // A scene of one colour filled by a touch-taking layer, whose ticking layer writes into
    // ticks[name].
    ProbeScene* probe(const std::string& name, const geColor4B& color) {
        auto* scene = new ProbeScene(name, &log);
        scene->init();
        scene->autorelease();
        scene->addChild(TouchColorLayer::create(name, color, &touched));
        scene->layer = TickingLayer::create(&frame, &ticks[name]);
        scene->addChild(scene->layer);
        return scene;
    }
    // One frame, `seconds` after the last, drawn confined (a pixel read draws the scene again in full).
    void step(double seconds = 1.0 / 30) {
        ++frame;
        testsupport::drawConfined([this, seconds] { frameAt(now + seconds); });
    }
    // Frames until `done`; false when it does not come within `frames` frames.
    bool stepUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) {
            step();
        }
        return done();
    }
    bool runsWithin(GEScene* scene, int frames) {
        return stepUntil([this, scene] { return director->getRunningScene() == scene; }, frames);
    }
    void forgetTicks() {
        for (auto& entry : ticks) {
            entry.second.clear();
        }
    }
    // The layer of `name` ticked once on every frame from `first` to `last`, and on no other frame.
    testing::AssertionResult ticksOnEachFrame(const std::string& name, int first, int last) {
        std::vector<int> expected;
        for (int f = first; f <= last; ++f) {
            expected.push_back(f);
        }
        const std::vector<int>& got = ticks[name];
        if (got == expected) {
            return testing::AssertionSuccess();
        }
        testing::AssertionResult failure = testing::AssertionFailure();
        failure << name << " ticked at frames";
        for (int f : got) {
            failure << " " << f;
        }
        return failure << "; expected once on each frame from " << first << " to " << last;
    }
    // The window shows `color` whole: the scene stands at rest, unmoved, unscaled and drawn directly.
    void expectWholeWindow(const RGBA& color) {
        for (const auto& point : {std::make_pair(400, 240), std::make_pair(2, 2), std::make_pair(797, 477)}) {
            RGBA pixel = readPixel(point.first, point.second);
            pixel.a = 255;
            EXPECT_TRUE(pixelNear(pixel, color, 3)) << point.first << ", " << point.second;
        }
    }

    int frame = 0;
    std::map<std::string, std::vector<int>> ticks;
};

// How far the transition from A to B has come when C is asked for.
enum class Moment {
    kBeforeItRuns,
    kAtItsFirstFrame,
    kHalfWay,
    kHalfWayFromTheInScenesTick,
    kAtItsEnd,
    kAtItsEndAfterItAskedToHandOver,
    kAsTheInSceneIsToldItFinished,
    kAfterItHandedOver,
};

TEST_F(SceneChangeDuringTransitionTest, AReplacingSceneRunsAndEverySceneEntersAndExitsOnceWhateverTheTransitionDid) {
    const struct {
        const char* name;
        Moment moment;
    } moments[] = {
        {"before it runs", Moment::kBeforeItRuns},
        {"at its first frame", Moment::kAtItsFirstFrame},
        {"half-way", Moment::kHalfWay},
        {"half-way, from the in scene's tick", Moment::kHalfWayFromTheInScenesTick},
        {"at its end", Moment::kAtItsEnd},
        {"at its end, after it asked to hand over", Moment::kAtItsEndAfterItAskedToHandOver},
        {"as the in scene is told its transition finished", Moment::kAsTheInSceneIsToldItFinished},
        {"after it handed over", Moment::kAfterItHandedOver},
    };
    director->runWithScene(GEScene::create());
    step();
    for (const Kind& kind : transitionKinds()) {
        for (const auto& m : moments) {
            SCOPED_TRACE(std::string(kind.name) + ", " + m.name);
            ProbeScene* a = probe("A", kRed);
            director->replaceScene(a);
            step();
            const int aEntered = frame;
            log.clear();
            forgetTicks();

            ProbeScene* b = probe("B", kGreen);
            ProbeScene* c = probe("C", kBlue);
            c->retain(); // until it is asked for, which may come from within a frame
            const std::function<void()> askForC = [this, c] { director->replaceScene(c); };
            GETransitionScene* t = kind.make(0.5f, b, &log);
            ASSERT_NE(t, nullptr);
            director->replaceScene(t);
            const int tEntered = frame + 1;
            int aLeft = -1; // the frame A leaves at: when C enters, unless the transition ended before
            const auto finished = [this, t] { return director->getRunningScene() == t && t->isFinished(); };
            switch (m.moment) {
            case Moment::kBeforeItRuns:
                askForC();
                break;
            case Moment::kAtItsFirstFrame:
                step();
                askForC();
                break;
            case Moment::kHalfWay:
                // Entered at the first frame, its clock starts at the second: 0.25 s is 7.5 frames on.
                for (int i = 0; i < 10; ++i) {
                    step();
                }
                ASSERT_EQ(director->getRunningScene(), t);
                askForC();
                break;
            case Moment::kHalfWayFromTheInScenesTick:
                b->layer->onTick = [this, askForC] {
                    if (ticks["B"].size() == 7) {
                        askForC();
                    }
                };
                break;
            case Moment::kAtItsEnd:
                ASSERT_TRUE(stepUntil(finished, 30));
                askForC();
                break;
            case Moment::kAtItsEndAfterItAskedToHandOver:
                ASSERT_TRUE(stepUntil(finished, 30));
                t->setNewScene(0.0f); // as its timer does, in the same frame as the request for C
                EXPECT_EQ(director->getNextScene(), b);
                askForC();
                break;
            case Moment::kAsTheInSceneIsToldItFinished:
                b->onTransitionFinished = askForC;
                break;
            case Moment::kAfterItHandedOver:
                ASSERT_TRUE(runsWithin(b, 30));
                aLeft = frame;
                askForC();
                break;
            }
            ASSERT_TRUE(runsWithin(c, 30));
            const int cEntered = frame;
            if (aLeft < 0) {
                aLeft = cEntered;
            }
            c->release();
            for (int i = 0; i < 30; ++i) {
                step();
            }

            EXPECT_EQ(director->getRunningScene(), c);
            EXPECT_TRUE(c->isRunning());
            EXPECT_EQ(director->getSceneStackCount(), 1u);
            // Each scene entered once and left once (C stays), each cleaned up once and freed: nothing
            // holds on to any of them.
            const int ran = m.moment == Moment::kBeforeItRuns ? 0 : 1;
            std::map<std::string, int> expected = {
                {"A.onExit", 1},    {"A.cleanup", 1},   {"A.destroyed", 1},
                {"B.cleanup", 1},   {"B.destroyed", 1}, {"T.cleanup", 1},
                {"T.destroyed", 1}, {"C.onEnter", 1},   {"C.onEnterTransitionDidFinish", 1},
            };
            if (ran) {
                for (const char* call : {"B.onEnter", "B.onEnterTransitionDidFinish", "B.onExit", "T.onEnter",
                                         "T.onEnterTransitionDidFinish", "T.onExit"}) {
                    expected[call] = 1;
                }
            }
            EXPECT_EQ(lifeCycle(log), expected);
            // A timer's first frame starts its clock; then the layer of every entered scene ticks on
            // each frame until its scene leaves, A's and B's through the transition as well.
            EXPECT_TRUE(ticksOnEachFrame("A", aEntered + 2, aLeft));
            EXPECT_TRUE(ran ? ticksOnEachFrame("B", tEntered + 2, cEntered) : ticks["B"].empty());
            EXPECT_TRUE(ticksOnEachFrame("C", cEntered + 2, frame));
            EXPECT_TRUE(dispatcher->isDispatchEvents());
            EXPECT_EQ(touch(), Names({"C"}));
            expectWholeWindow({0, 0, 255, 255});
        }
    }
}

TEST_F(SceneChangeDuringTransitionTest, AFadeReplacedAfter5_30Or90FramesLetsTheNewSceneTickOnEachFrame) {
    director->runWithScene(GEScene::create());
    step();
    for (int frames : {5, 30, 90}) {
        SCOPED_TRACE(frames);
        director->replaceScene(probe("A", kRed));
        step(1.0 / 60);
        ProbeScene* c = probe("C", kBlue);
        c->retain();
        director->replaceScene(GETransitionFade::create(1.0f, probe("B", kGreen)));
        for (int i = 0; i < frames; ++i) {
            step(1.0 / 60);
        }
        forgetTicks();
        director->replaceScene(c);
        c->release();
        step(1.0 / 60);
        const int cEntered = frame;
        EXPECT_EQ(director->getRunningScene(), c);
        EXPECT_TRUE(c->isRunning());
        // The frame after the switch starts the layer's clock; it ticks on each of the 30 after.
        for (int i = 0; i < 31; ++i) {
            step(1.0 / 60);
        }
        EXPECT_TRUE(ticksOnEachFrame("C", cEntered + 2, cEntered + 31));
        for (const char* left : {"A", "B"}) {
            EXPECT_TRUE(ticks[left].empty() || ticks[left].back() <= cEntered) << left << " ticks after it left";
        }
    }
}

// How a transition half-way is left other than by a scene replacing it.
enum class Way { kPushedOver, kPopped, kReplacedByAnotherTransition };

TEST_F(SceneChangeDuringTransitionTest, ATransitionPushedOverPoppedOrReplacedByAnotherIsFinishedWithItsScenesAtRest) {
    const struct {
        const char* name;
        Way way;
    } ways[] = {
        {"pushed over", Way::kPushedOver},
        {"popped", Way::kPopped},
        {"replaced by another transition", Way::kReplacedByAnotherTransition},
    };
    director->runWithScene(GEScene::create());
    step();
    for (const Kind& kind : transitionKinds()) {
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(kind.name) + ", " + w.name);
            ProbeScene* a = probe("A", kRed);
            director->replaceScene(a);
            step();
            log.clear();
            forgetTicks();
            ProbeScene* b = probe("B", kGreen);
            GETransitionScene* t = kind.make(0.5f, b, &log);
            ASSERT_NE(t, nullptr);
            if (w.way == Way::kPopped) {
                director->pushScene(t);
            } else {
                director->replaceScene(t);
            }
            for (int i = 0; i < 10; ++i) {
                step();
            }
            ASSERT_EQ(director->getRunningScene(), t);

            switch (w.way) {
            case Way::kPushedOver: {
                // The in scene takes the transition's place on the stack and waits under C.
                ProbeScene* c = probe("C", kBlue);
                director->pushScene(c);
                ASSERT_TRUE(runsWithin(c, 2));
                EXPECT_EQ(director->getSceneStackCount(), 2u);
                EXPECT_EQ(touch(), Names({"C"}));
                director->popScene();
                ASSERT_TRUE(runsWithin(b, 2));
                const int bBack = frame;
                for (int i = 0; i < 5; ++i) {
                    step();
                }
                EXPECT_EQ(lifeCycle(log), (std::map<std::string, int>{
                                              {"A.onExit", 1},
                                              {"A.cleanup", 1},
                                              {"A.destroyed", 1},
                                              {"T.onEnter", 1},
                                              {"T.onEnterTransitionDidFinish", 1},
                                              {"T.onExit", 1},
                                              {"T.cleanup", 1},
                                              {"T.destroyed", 1},
                                              {"B.onEnter", 2},
                                              {"B.onEnterTransitionDidFinish", 2},
                                              {"B.onExit", 1},
                                              {"C.onEnter", 1},
                                              {"C.onEnterTransitionDidFinish", 1},
                                              {"C.onExit", 1},
                                              {"C.cleanup", 1},
                                              {"C.destroyed", 1},
                                          }));
                EXPECT_EQ(ticks["B"].back(), frame) << "B ticks again";
                EXPECT_GE(ticks["B"].size(), 5u);
                EXPECT_TRUE(ticks["C"].empty() || ticks["C"].back() <= bBack);
                EXPECT_EQ(touch(), Names({"B"}));
                expectWholeWindow({0, 255, 0, 255});
                break;
            }
            case Way::kPopped:
                // The scene below, which the transition was leaving, runs again as it was.
                director->popScene();
                ASSERT_TRUE(runsWithin(a, 2));
                for (int i = 0; i < 5; ++i) {
                    step();
                }
                EXPECT_EQ(lifeCycle(log), (std::map<std::string, int>{
                                              {"A.onExit", 1},
                                              {"A.onEnter", 1},
                                              {"A.onEnterTransitionDidFinish", 1},
                                              {"T.onEnter", 1},
                                              {"T.onEnterTransitionDidFinish", 1},
                                              {"T.onExit", 1},
                                              {"T.cleanup", 1},
                                              {"T.destroyed", 1},
                                              {"B.onEnter", 1},
                                              {"B.onEnterTransitionDidFinish", 1},
                                              {"B.onExit", 1},
                                              {"B.cleanup", 1},
                                              {"B.destroyed", 1},
                                          }));
                EXPECT_EQ(ticks["A"].back(), frame) << "A ticks again";
                EXPECT_EQ(touch(), Names({"A"}));
                expectWholeWindow({255, 0, 0, 255});
                break;
            case Way::kReplacedByAnotherTransition: {
                // Made while the first runs, the second one leaves the scene the first brought in.
                auto* second = new Recording<GETransitionFade>("T2", &log);
                ProbeScene* c = probe("C", kBlue);
                ASSERT_TRUE(second->initWithDuration(0.5f, c));
                second->autorelease();
                EXPECT_EQ(second->getOutScene(), t);
                director->replaceScene(second);
                step();
                EXPECT_EQ(second->getOutScene(), b);
                ASSERT_TRUE(runsWithin(c, 30));
                for (int i = 0; i < 5; ++i) {
                    step();
                }
                EXPECT_EQ(lifeCycle(log), (std::map<std::string, int>{
                                              {"A.onExit", 1},
                                              {"A.cleanup", 1},
                                              {"A.destroyed", 1},
                                              {"T.onEnter", 1},
                                              {"T.onEnterTransitionDidFinish", 1},
                                              {"T.onExit", 1},
                                              {"T.cleanup", 1},
                                              {"T.destroyed", 1},
                                              {"B.onEnter", 1},
                                              {"B.onEnterTransitionDidFinish", 1},
                                              {"B.onExit", 1},
                                              {"B.cleanup", 1},
                                              {"B.destroyed", 1},
                                              {"T2.onEnter", 1},
                                              {"T2.onEnterTransitionDidFinish", 1},
                                              {"T2.onExit", 1},
                                              {"T2.cleanup", 1},
                                              {"T2.destroyed", 1},
                                              {"C.onEnter", 1},
                                              {"C.onEnterTransitionDidFinish", 1},
                                          }));
                EXPECT_EQ(touch(), Names({"C"}));
                expectWholeWindow({0, 0, 255, 255});
                break;
            }
            }
            EXPECT_TRUE(dispatcher->isDispatchEvents());
        }
    }
}

} // namespace
