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

TEST_F(TransitionTest, EveryKindSwapsItsScenesOnceWithTouchesOffMeanwhile) {
    using Make = std::function<GETransitionScene*(float, GEScene*, Log*)>;
    // Half-way checks of some kinds; the scene on the left half of the window, and so on.
    using Midway = std::function<void(GETransitionScene*)>;
    struct Kind {
        const char* name;
        Make make;
        Midway midway;
    };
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
    const std::vector<Kind> kinds = {
        {"RotoZoom", recorded<GETransitionRotoZoom>, nullptr},
        {"JumpZoom", recorded<GETransitionJumpZoom>, nullptr},
        {"MoveInL", recorded<GETransitionMoveInL>,
         [&](GETransitionScene* t) {
             EXPECT_NEAR(t->getInScene()->getPositionX(), -eased, 0.01f);
             EXPECT_EQ(t->getOutScene()->getPositionX(), 0.0f) << "the out scene stays";
             leftGreenRightRed(t);
         }},
        {"MoveInR", recorded<GETransitionMoveInR>,
         [&](GETransitionScene* t) { EXPECT_NEAR(t->getInScene()->getPositionX(), eased, 0.01f); }},
        {"MoveInT", recorded<GETransitionMoveInT>,
         [&](GETransitionScene* t) { EXPECT_NEAR(t->getInScene()->getPositionY(), eased * 0.6f, 0.01f); }},
        {"MoveInB", recorded<GETransitionMoveInB>,
         [&](GETransitionScene* t) { EXPECT_NEAR(t->getInScene()->getPositionY(), -eased * 0.6f, 0.01f); }},
        {"SlideInL", recorded<GETransitionSlideInL>,
         [&](GETransitionScene* t) {
             EXPECT_FALSE(t->isInSceneOnTop());
             EXPECT_NEAR(t->getOutScene()->getPositionX(), 799.5f - (1.0f - sqrtf(0.5f)) * 799.5f, 0.01f);
             leftGreenRightRed(t);
         }},
        {"SlideInR", recorded<GETransitionSlideInR>, nullptr},
        {"SlideInT", recorded<GETransitionSlideInT>, nullptr},
        {"SlideInB", recorded<GETransitionSlideInB>, nullptr},
        {"ShrinkGrow", recorded<GETransitionShrinkGrow>, nullptr},
        {"FlipX", recorded<GETransitionFlipX>, nullptr},
        {"FlipY", recorded<GETransitionFlipY>, nullptr},
        {"FlipAngular", recorded<GETransitionFlipAngular>, nullptr},
        {"ZoomFlipX", recorded<GETransitionZoomFlipX>, nullptr},
        {"ZoomFlipY", recorded<GETransitionZoomFlipY>, nullptr},
        {"ZoomFlipAngular", recorded<GETransitionZoomFlipAngular>, nullptr},
        {"Fade", recorded<GETransitionFade>, nullptr},
        {"CrossFade", recorded<GETransitionCrossFade>,
         [this](GETransitionScene*) {
             const RGBA mix = centre();
             EXPECT_GT(mix.r, 40) << mix;
             EXPECT_LT(mix.r, 215) << mix;
             EXPECT_GT(mix.g, 40) << "the in scene shows through the fading out scene: " << mix;
         }},
        {"TurnOffTiles", recorded<GETransitionTurnOffTiles>,
         [&](GETransitionScene*) { EXPECT_EQ(tilesGreen(), 120) << "half the out scene's tiles are off"; }},
        {"SplitCols", recorded<GETransitionSplitCols>, nullptr},
        {"SplitRows", recorded<GETransitionSplitRows>, nullptr},
        {"FadeTR", recorded<GETransitionFadeTR>,
         [this](GETransitionScene*) {
             EXPECT_TRUE(pixelNear(readPixel(20, 20), {0, 255, 0, 255}, 3)) << "the bottom-left tile is gone";
             EXPECT_TRUE(pixelNear(readPixel(780, 460), {255, 0, 0, 255}, 3)) << "the top-right tile is whole";
         }},
        {"FadeBL", recorded<GETransitionFadeBL>, nullptr},
        {"FadeUp", recorded<GETransitionFadeUp>, nullptr},
        {"FadeDown", recorded<GETransitionFadeDown>, nullptr},
    };
    ASSERT_EQ(kinds.size(), 26u);

    director->runWithScene(GEScene::create());
    frameAt(0.0);
    const kmMat4 projection = topMatrix(KM_GL_PROJECTION);
    for (const Kind& kind : kinds) {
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
        if (kind.midway) {
            kind.midway(transition);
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
}

} // namespace
