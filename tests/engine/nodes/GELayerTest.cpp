/*
 * Checks layers and colour layers by drawing real frames and reading pixels back, then checks how
 * a layer joins and leaves the touch, keypad and accelerometer services. The first fixture puts a
 * test view under the shared director, and the second adds the director's touch dispatcher to it.
 * The tests build a scene and draw a frame through the director, which starts the scene on the
 * first call; in the dispatch tests that start is what makes enabled layers register. Touches are
 * then sent straight to the dispatcher, and a recording layer keeps the callbacks it got.
 */
#include "nodes/GELayer.h"

#include "../platform/TestView.h"
#include "GLTestFixture.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "platform/GEAccelerometer.h"
#include "platform/GEKeypadDispatcher.h"
#include "platform/GETouch.h"
#include "platform/GETouchDispatcher.h"
#include "platform/GETouchHandler.h"
#include "base/GESet.h"
#include "render/GEGLStateCache.h"
#include "render/GEShaderCache.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace ge;
using testsupport::pixelNear;
using testsupport::RGBA;
using testsupport::TestView;

namespace {

class LayerTest : public testsupport::GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        director = GEDirector::sharedDirector();
        view = new TestView(kWidth, kHeight);
        director->setOpenGLView(view);
    }
    void TearDown() override {
        // The director was handed the view as a plain pointer, so it is purged while the view
        // still exists; the fixture owns the view and deletes it afterwards.
        director->purgeDirector();
        delete view;
    }

    // Runs `scene` and draws one frame.
    void drawFrame(GEScene* scene) {
        // Only the first call starts the scene. While a scene is running the argument is ignored
        // and the running one is drawn again, so a test cannot switch scenes through this helper.
        if (!director->getRunningScene()) {
            director->runWithScene(scene);
        }
        // The cast is unchecked: it relies on the shared director being a GEDisplayLinkDirector.
        static_cast<GEDisplayLinkDirector*>(director)->mainLoop();
    }

    GEDirector* director = nullptr;
    TestView* view = nullptr;
};

TEST_F(LayerTest, ScenesAndLayersFillTheWindowFromTheirLowerLeftCorner) {
    GEScene* scene = GEScene::create();
    GELayer* layer = GELayer::create();
    // The casts give both list elements one type, without which the loop's braced list would not
    // compile.
    for (GENode* node : {static_cast<GENode*>(scene), static_cast<GENode*>(layer)}) {
        EXPECT_FLOAT_EQ(node->getContentSize().width, 800);
        EXPECT_FLOAT_EQ(node->getContentSize().height, 480);
        EXPECT_TRUE(node->getAnchorPoint().equals(GEPoint(0.5f, 0.5f)));
        node->setPosition(10, 20);
        // The anchor is the centre, yet the node's origin must land on its position. Were the
        // anchor applied, the corner would be at 10 - 400 = -390 and 20 - 240 = -220.
        const GEPoint corner = GEPointApplyAffineTransform(GEPoint(0, 0), node->nodeToParentTransform());
        EXPECT_FLOAT_EQ(corner.x, 10);
        EXPECT_FLOAT_EQ(corner.y, 20);
    }
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_TRUE(layer->geTouchBegan(nullptr, nullptr)); // a plain layer claims every touch
}

TEST_F(LayerTest, ColourLayerVerticesColoursAndBlend) {
    GELayerColor* layer = GELayerColor::create(geColor4B{255, 0, 0, 128});
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getOpacity(), 128);
    EXPECT_EQ(layer->getColor(), (geColor3B{255, 0, 0}));
    EXPECT_EQ(layer->getBlendFunc(), (geBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_FLOAT_EQ(layer->getContentSize().width, 800);
    EXPECT_EQ(layer->getShaderProgram(), GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionColor));
    // Colours are four floats per corner, four corners in a row, so i * 4 + 3 is the alpha of
    // corner i. Opacity 128 becomes 128 / 255, about 0.502.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(layer->getSquareColors()[i * 4 + 0], 1.0f);
        EXPECT_FLOAT_EQ(layer->getSquareColors()[i * 4 + 1], 0.0f);
        EXPECT_NEAR(layer->getSquareColors()[i * 4 + 3], 0.502f, 1e-3);
    }

    layer->setContentSize(GESize(100, 40));
    // The x, y pairs run lower left, lower right, upper left, upper right, and must follow a
    // change of content size.
    const GLfloat expected[8] = {0, 0, 100, 0, 0, 40, 100, 40};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(layer->getSquareVertices()[i], expected[i]) << "coordinate " << i;
    }

    layer->setColor(geColor3B{0, 51, 255});
    layer->setOpacity(255);
    // Index 13 is 3 * 4 + 1, the green of the last corner: 51 / 255 = 0.2. Index 15 is the same
    // corner's alpha. Checking the last corner shows that the change reached the end of the array.
    EXPECT_FLOAT_EQ(layer->getSquareColors()[13], 0.2f);
    EXPECT_FLOAT_EQ(layer->getSquareColors()[15], 1.0f);

    GELayerColor* transparent = GELayerColor::create();
    EXPECT_EQ(transparent->getOpacity(), 0);
}

TEST_F(LayerTest, HalfOpaqueRedOverBlackReadsBackAsHalfRed) {
    GEScene* scene = GEScene::create();
    scene->addChild(GELayerColor::create(geColor4B{255, 0, 0, 128}));
    drawFrame(scene);
    EXPECT_TRUE(noGLError());
    // The colour channels blend by the source alpha; the surface's own alpha is not shown, and the
    // same blend leaves it at 0.5 * 0.5 + 1 * 0.5.
    for (const auto& at : {std::make_pair(400, 240), std::make_pair(5, 5), std::make_pair(795, 475)}) {
        // Red comes to 255 * 128 / 255 = 128. The two points near opposite corners show that the
        // default size covers the window, not just its middle.
        EXPECT_TRUE(pixelNear(readPixel(at.first, at.second), RGBA{128, 0, 0, 191})) << at.first << "," << at.second;
    }
}

TEST_F(LayerTest, ColourLayerDrawsAfterAVertexArrayObjectWasLeftBound) {
    // A node drawing from a vertex-array object may leave it bound; the colour layer draws from client
    // memory and must set up the default object's attribute arrays, not the one left bound.
    ASSERT_TRUE(geGLVertexArraysSupported());
    const GLuint vao = geGLGenVertexArray();
    // Bound before the frame, so that the layer's draw is what meets the foreign binding.
    geGLBindVertexArray(vao);
    GEScene* scene = GEScene::create();
    scene->addChild(GELayerColor::create(geColor4B{255, 0, 0, 255}));
    drawFrame(scene);
    EXPECT_TRUE(pixelNear(readPixel(400, 240), RGBA{255, 0, 0, 255}));
    geGLDeleteVertexArray(vao);
    EXPECT_TRUE(noGLError());
}

TEST_F(LayerTest, ColourLayerCoversOnlyItsRectangleAndFollowsChanges) {
    GEScene* scene = GEScene::create();
    GELayerColor* layer = GELayerColor::create(geColor4B{0, 255, 0, 255}, 100, 40);
    // The rectangle spans x 200 to 300 and y 100 to 140. The four black samples below each lie
    // five pixels beyond one edge.
    layer->setPosition(200, 100);
    scene->addChild(layer);
    drawFrame(scene);
    EXPECT_TRUE(pixelNear(readPixel(250, 120), RGBA{0, 255, 0, 255}));
    EXPECT_TRUE(pixelNear(readPixel(195, 120), RGBA{0, 0, 0, 255}));
    EXPECT_TRUE(pixelNear(readPixel(305, 120), RGBA{0, 0, 0, 255}));
    EXPECT_TRUE(pixelNear(readPixel(250, 95), RGBA{0, 0, 0, 255}));
    EXPECT_TRUE(pixelNear(readPixel(250, 145), RGBA{0, 0, 0, 255}));

    // A second layer on top in another colour, and the first one recoloured.
    GELayerColor* top = GELayerColor::create(geColor4B{0, 0, 255, 255}, 50, 40);
    // The top layer covers x 250 to 300, the right half of the first, so x = 225 shows the
    // recoloured layer and x = 275 the one above it.
    top->setPosition(250, 100);
    scene->addChild(top, 1);
    layer->setColor(geColor3B{255, 255, 0});
    // Zeroed by hand because statistics are off here; the frame must then add exactly one draw for
    // each of the two layers.
    g_numberOfDraws = 0;
    drawFrame(scene);
    EXPECT_EQ(g_numberOfDraws, 2u);
    EXPECT_TRUE(pixelNear(readPixel(225, 120), RGBA{255, 255, 0, 255}));
    EXPECT_TRUE(pixelNear(readPixel(275, 120), RGBA{0, 0, 255, 255}));

    // With statistics on, the counter starts again every frame.
    director->setDisplayStats(true);
    drawFrame(scene);
    EXPECT_EQ(g_numberOfDraws, 0u);
    EXPECT_TRUE(noGLError());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Registration with the dispatchers

namespace {

// A layer that records the touch callbacks it receives.
class TouchLayer : public GELayer {
public:
    // The new layer is handed to the autorelease pool, so the caller does not release it; a parent
    // has to retain it if it is to last.
    static TouchLayer* create() {
        TouchLayer* layer = new TouchLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    bool geTouchBegan(GETouch*, GEEvent*) override {
        // Returning true claims the touch, which the swallowing test depends on.
        calls.push_back("began");
        return true;
    }
    void geTouchesBegan(GESet*, GEEvent*) override { calls.push_back("touchesBegan"); }
    void keyBackClicked() override { calls.push_back("back"); }

    // Kept in order of arrival. Tests compare the whole list, so an extra callback fails as surely
    // as a missing one.
    std::vector<std::string> calls;
};

class LayerDispatchTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        // Must follow the base set-up, which is where the director is fetched.
        dispatcher = director->getTouchDispatcher();
    }

    // Sends one touch through the dispatcher in the began phase.
    void touchDown() {
        GETouch* touch = new GETouch();
        touch->setTouchInfo(0, 10, 10);
        GESet* touches = new GESet();
        touches->addObject(touch);
        // The set holds its own reference to the touch, so the one from new is given up here;
        // releasing the set after the dispatch lets go of the rest.
        touch->release();
        dispatcher->touchesBegan(touches, nullptr);
        touches->release();
    }

    GETouchDispatcher* dispatcher = nullptr;
};

TEST_F(LayerDispatchTest, TouchRegistrationFollowsRunningAndTheFlag) {
    GEScene* scene = GEScene::create();
    TouchLayer* layer = TouchLayer::create();
    layer->setTouchEnabled(true);
    EXPECT_EQ(dispatcher->findHandler(layer), nullptr) << "not running: nothing registered yet";

    scene->addChild(layer);
    drawFrame(scene);
    ASSERT_NE(dispatcher->findHandler(layer), nullptr);
    EXPECT_EQ(dispatcher->getStandardHandlers()->count(), 1u);
    EXPECT_EQ(dispatcher->findHandler(layer)->getPriority(), 0);

    layer->setTouchEnabled(true);
    EXPECT_EQ(dispatcher->getStandardHandlers()->count(), 1u) << "enabling twice registers once";

    touchDown();
    // In the default mode the layer is a standard delegate and gets the whole set through
    // geTouchesBegan, not single touches through geTouchBegan.
    EXPECT_EQ(layer->calls, (std::vector<std::string>{"touchesBegan"}));

    layer->setTouchEnabled(false);
    EXPECT_EQ(dispatcher->findHandler(layer), nullptr) << "disabling while running leaves at once";
    layer->setTouchEnabled(true);
    EXPECT_NE(dispatcher->findHandler(layer), nullptr);

    layer->removeFromParentAndCleanup(true);
    EXPECT_EQ(dispatcher->findHandler(layer), nullptr) << "leaving the scene leaves the dispatcher";
}

TEST_F(LayerDispatchTest, OneByOneLayerIsATargetedSwallowingDelegateAtItsPriority) {
    GEScene* scene = GEScene::create();
    TouchLayer* menu = TouchLayer::create();
    // Mode and priority are set before the layer runs, so they are in place when the first frame
    // registers it.
    menu->setTouchMode(1);
    menu->setTouchPriority(-128);
    menu->setTouchEnabled(true);
    TouchLayer* below = TouchLayer::create();
    below->setTouchEnabled(true);
    scene->addChild(menu);
    scene->addChild(below);
    drawFrame(scene);

    ASSERT_EQ(dispatcher->getTargetedHandlers()->count(), 1u);
    // The swallow flag is read through the targeted handler type; the cast gives null if the layer
    // was registered as a standard delegate.
    auto* handler = dynamic_cast<GETargetedTouchHandler*>(dispatcher->findHandler(menu));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getPriority(), -128);
    EXPECT_TRUE(handler->isSwallowsTouches());

    touchDown();
    EXPECT_EQ(menu->calls, (std::vector<std::string>{"began"}));
    EXPECT_TRUE(below->calls.empty()) << "the claimed touch is swallowed";
}

TEST_F(LayerDispatchTest, KeypadAndAccelerometerOnlyWhileRunning) {
    GEScene* scene = GEScene::create();
    TouchLayer* layer = TouchLayer::create();
    layer->setKeypadEnabled(true);
    layer->setAccelerometerEnabled(true);
    EXPECT_EQ(director->getKeypadDispatcher()->getDelegates()->count(), 0u);
    // The accelerometer has a single delegate rather than a list, so the test compares pointers
    // where the keypad is checked by count.
    EXPECT_EQ(GEAccelerometer::getFeedDelegate(), nullptr);

    scene->addChild(layer);
    drawFrame(scene);
    EXPECT_EQ(director->getKeypadDispatcher()->getDelegates()->count(), 1u);
    EXPECT_EQ(GEAccelerometer::getFeedDelegate(), layer);

    layer->removeFromParentAndCleanup(true);
    EXPECT_EQ(director->getKeypadDispatcher()->getDelegates()->count(), 0u);
    EXPECT_EQ(GEAccelerometer::getFeedDelegate(), nullptr);
}

TEST_F(LayerDispatchTest, DirectorPurgeDropsEveryTouchDelegate) {
    GEScene* scene = GEScene::create();
    TouchLayer* layer = TouchLayer::create();
    layer->setTouchEnabled(true);
    scene->addChild(layer);
    drawFrame(scene);
    ASSERT_EQ(dispatcher->getStandardHandlers()->count(), 1u);
    // The extra reference keeps the dispatcher alive through the purge, so that its handler list
    // can still be inspected.
    dispatcher->retain();
    director->purgeDirector();
    EXPECT_EQ(dispatcher->getStandardHandlers()->count(), 0u);
    dispatcher->release();
    // TearDown purges the director and deletes the view, so a fresh director is fetched and given
    // the same view. The dispatcher member still points at the old dispatcher and must not be used
    // after the release above.
    director = GEDirector::sharedDirector();
    director->setOpenGLView(view);
}

} // namespace
