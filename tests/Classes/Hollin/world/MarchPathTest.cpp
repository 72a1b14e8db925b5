/*
 * Drives a MarchPath on a held battlefield through laying dots, showing them, timing out and being
 * destroyed. setPath() decides how many dots show and where, show() starts their actions, and
 * update() counts down the time on show. The path's container hangs in the battlefield's object
 * layer, so the field must outlive the path.
 */
#include "world/MarchPath.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "ImageFixtures.h"
#include "app/GameSettings.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteBatchNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class MarchPathTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        root.write("ui/ball.png", imagefixtures::encodeRgbaPng(4, 4, std::vector<uint8_t>(64, 255)));
        gameSettings().image_paths[BATTLEFIELD_BLUE_BALL] = "ui/ball.png";
    }
    void TearDown() override {
        // The pool is emptied before the base fixture's teardown, so autoreleased objects go
        // first.
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
    battletest::ResourceRoot root;
};

TEST_F(MarchPathTest, DotsEveryTenPointsGlideForThreeSecondsAndTheListOnlyGrows) {
    battletest::HeldBattlefield field;
    {
        // The inner scope ends the path while the field still lives, so the layer can be checked
        // for a container left behind.
        MarchPath path;
        ASSERT_TRUE(path.init());
        EXPECT_EQ(path.getContainer()->getParent(), field->getLayer(Battlefield::kLayerObjects));
        EXPECT_EQ(path.getContainer()->getZOrder(), Battlefield::kOnTopZ);

        // A length of 35 gives 35 / 10 = 3 whole dots, spread 35 / 3 = 11.6667 apart from the
        // start; the end point gets no dot.
        path.setPath(ge::GEPoint(100, 100), ge::GEPoint(100, 135));
        ASSERT_EQ(path.getDots().size(), 3u);
        const float ys[] = {100.0f, 111.6667f, 123.3333f};
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(path.getDots()[i]->isVisible());
            EXPECT_NEAR(path.getDots()[i]->getPositionY(), ys[i], 1e-3f) << "dot " << i;
        }
        path.show();
        EXPECT_EQ(path.getDots()[0]->numberOfRunningActions(), 1u);
        EXPECT_EQ(path.getDots()[2]->numberOfRunningActions(), 0u) << "the last dot stays";
        // Five blocks make 2.5 s, still on show; the sixth reaches 3 s and hides the container.
        for (int block = 0; block < 5; ++block) {
            path.update(0.5f);
        }
        EXPECT_TRUE(path.isShown());
        path.update(0.5f);
        EXPECT_FALSE(path.isShown());
        EXPECT_FALSE(path.getContainer()->isVisible());

        path.setPath(ge::GEPoint(0, 0), ge::GEPoint(100, 0));
        EXPECT_EQ(path.getDots().size(), 10u);
        // Nine points are too short for one dot, so the ten existing dots stay in the list but
        // turn invisible.
        path.setPath(ge::GEPoint(0, 0), ge::GEPoint(9, 0));
        EXPECT_EQ(path.getDots().size(), 10u) << "the list never shrinks";
        for (ge::GESprite* dot : path.getDots()) {
            EXPECT_FALSE(dot->isVisible());
        }
        path.hide();
        EXPECT_TRUE(path.getContainer()->isVisible());
    }
    EXPECT_EQ(field->getLayer(Battlefield::kLayerObjects)->getChildrenCount(), 0u)
        << "the container went with the path";
}

} // namespace
