// Grid actions: a grid action installs a fresh active grid and switches the node's earlier one off; a
// stop-grid action in a sequence switches the grid off when the sequence reaches it and the director's
// projection comes back; a grid that cannot be made leaves the node drawn as it is.
#include "actions/GEActionGrid.h"

#include "DirectorFixture.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionTiledGrid.h"
#include "nodes/GELayer.h"
#include "nodes/GEScene.h"
#include "render/GEMatrixStack.h"

#include <gtest/gtest.h>

#include <string>

using namespace ge;

namespace {

using GridActionTest = testsupport::DirectorFixture;

TEST_F(GridActionTest, GridsComeWithTheirActionsAndGoWithStopGrid) {
    GEScene* scene = GEScene::create();
    GELayerColor* layer = GELayerColor::create(geColor4B{255, 0, 0, 255});
    scene->addChild(layer);
    director->runWithScene(scene);
    frameAt(0.0);
    const kmMat4 projection = topMatrix(KM_GL_PROJECTION);

    // A second grid action replaces the first one's grid and switches it off.
    GEFadeOutTRTiles* first = GEFadeOutTRTiles::create(geGridSize{4, 3}, 1.0f);
    first->startWithTarget(layer);
    GEGridBase* firstGrid = layer->getGrid();
    ASSERT_NE(firstGrid, nullptr);
    firstGrid->retain();
    EXPECT_TRUE(firstGrid->isActive());
    EXPECT_EQ(firstGrid->getGridSize(), (geGridSize{4, 3}));
    GEFadeOutTRTiles* copy = static_cast<GEFadeOutTRTiles*>(first->copy()->autorelease());
    EXPECT_EQ(copy->getGridSize(), (geGridSize{4, 3}));
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.0f);
    copy->startWithTarget(layer);
    EXPECT_NE(layer->getGrid(), firstGrid);
    EXPECT_FALSE(firstGrid->isActive());
    EXPECT_TRUE(layer->getGrid()->isActive());
    firstGrid->release();

    // Run through the action manager: the grid stays active after the fade, until the stop-grid.
    layer->runAction(GESequence::create(GEFadeOutUpTiles::create(geGridSize{8, 6}, 0.5f), GEDelayTime::create(0.5f),
                                        GEStopGrid::create()));
    frameAt(0.1);
    GEGridBase* grid = layer->getGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getGridSize(), (geGridSize{8, 6}));
    EXPECT_TRUE(grid->isActive());
    frameAt(0.7);
    EXPECT_TRUE(grid->isActive()) << "the fade ended, the grid stays";
    EXPECT_EQ(readPixel(400, 240).r, 0) << "every tile is gone";
    frameAt(1.2);
    EXPECT_FALSE(grid->isActive());
    EXPECT_EQ(layer->getGrid(), grid) << "an inactive grid stays with the node";
    EXPECT_EQ(layer->numberOfRunningActions(), 0u);
    EXPECT_TRUE(sameMatrix(topMatrix(KM_GL_PROJECTION), projection));
    EXPECT_EQ(readPixel(400, 240).r, 255) << "the node is drawn directly again";

    // A stop-grid on a node without an active grid does nothing.
    GEStopGrid* stop = GEStopGrid::create();
    stop->startWithTarget(GENode::create());
    static_cast<GEStopGrid*>(stop->reverse())->startWithTarget(layer);
    EXPECT_FALSE(grid->isActive());

    // A grid that cannot be made: logged, the node is drawn as it is and the action only takes time.
    testing::internal::CaptureStdout();
    GEFadeOutTRTiles* refused = GEFadeOutTRTiles::create(geGridSize{0, 3}, 0.2f);
    layer->runAction(refused);
    frameAt(1.3);
    frameAt(1.6);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("no grid of 0 x 3 cells"), std::string::npos) << log;
    EXPECT_EQ(layer->getGrid(), nullptr);
    EXPECT_EQ(layer->numberOfRunningActions(), 0u);
    EXPECT_EQ(readPixel(400, 240).r, 255);
    EXPECT_TRUE(noGLError());
}

} // namespace
