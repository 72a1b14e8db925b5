/*
 * Checks how an ObjectView ties together a stored place, an optional node and an optional blood
 * bar. While a node is held, the view's coordinates are read from the node, so moves made by
 * actions show through; without one they come from the stored place. setPosition() updates the
 * stored place, the node and the bar together, while setNode(), setBarHeight() and direct node
 * moves leave the rest unsynchronised until placeNode() or placeBar() is called. The view also
 * owns one reference to its node, which the reference counts verify.
 */
#include "world/ObjectView.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "Group.h"
#include "ImageFixtures.h"
#include "ObjectCD.h"
#include "base/GEAutoreleasePool.h"
#include "world/BloodBar.h"

#include <gtest/gtest.h>

namespace {

// A node as a description makes it: autoreleased, at (x, y).
GK::Object* nodeAt(float x, float y) {
    // The new node is already in the autorelease pool, so a test that wants it beyond the next pop
    // must retain it.
    auto* node = new GK::Group();
    node->setPosition(x, y);
    return node;
}

class ObjectViewTest : public testsupport::DirectorFixture {
protected:
    void TearDown() override {
        // Cached descriptions and pooled nodes are dropped here so that they do not carry over
        // into the next test.
        GK::clearCDCache();
        ge::GEPoolManager::sharedPoolManager()->pop();
        DirectorFixture::TearDown();
    }
};

TEST_F(ObjectViewTest, TheViewIsWhereItsNodeIsAndKeepsThatPlaceWhenTheNodeLeaves) {
    ObjectView view;
    view.setPosition(3.0f, 4.0f);
    EXPECT_FLOAT_EQ(view.getPositionX(), 3.0f) << "without a node, where the object was put";
    EXPECT_FLOAT_EQ(view.getPositionY(), 4.0f);

    GK::Object* node = nodeAt(50.0f, 60.0f);
    view.setNode(node);
    EXPECT_EQ(view.getNode(), node);
    EXPECT_FLOAT_EQ(view.getPositionX(), 50.0f) << "a node taken stays where it is";
    // isAt() compares with the stored place, not the node's: it still answers (3, 4) while
    // getPositionX() gives the node's 50.
    EXPECT_TRUE(view.isAt(3.0f, 4.0f));
    view.placeNode();
    EXPECT_FLOAT_EQ(node->getPositionX(), 3.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 4.0f);

    view.setPosition(10.0f, 20.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);
    EXPECT_TRUE(view.isAt(10.0f, 20.0f));
    // An action moves the node: the view answers the node's place.
    node->setPosition(15.0f, 25.0f);
    EXPECT_FLOAT_EQ(view.getPositionX(), 15.0f);
    EXPECT_FLOAT_EQ(view.getPositionY(), 25.0f);

    // Detaching copies the node's place into the stored one before letting go, so isAt() now
    // agrees with (15, 25), where before it held (10, 20).
    view.detach();
    EXPECT_EQ(view.getNode(), nullptr);
    EXPECT_FLOAT_EQ(view.getPositionX(), 15.0f) << "the node's last place is kept";
    EXPECT_FLOAT_EQ(view.getPositionY(), 25.0f);
    EXPECT_TRUE(view.isAt(15.0f, 25.0f));
    view.setPosition(1.0f, 2.0f);
    EXPECT_FLOAT_EQ(view.getPositionX(), 1.0f);
    view.detach();
    EXPECT_FLOAT_EQ(view.getPositionX(), 1.0f) << "a detach without a node changes nothing";
}

TEST_F(ObjectViewTest, TheViewHoldsOneReferenceToItsNode) {
    GK::Object* first = nodeAt(0.0f, 0.0f);
    GK::Object* second = nodeAt(0.0f, 0.0f);
    first->retain();
    second->retain();
    // Released by the pool: one reference each is the test's own.
    ge::GEPoolManager::sharedPoolManager()->pop();
    ASSERT_EQ(first->retainCount(), 1u);
    {
        ObjectView view;
        view.setNode(first);
        EXPECT_EQ(first->retainCount(), 2u);
        // Setting the held node again must not add a reference, or the single release at the end
        // would leave it leaked.
        view.setNode(first);
        EXPECT_EQ(first->retainCount(), 2u) << "the same node again";
        view.setNode(second);
        EXPECT_EQ(first->retainCount(), 1u) << "a node replaced is let go";
        EXPECT_EQ(second->retainCount(), 2u);
        view.detach();
        EXPECT_EQ(second->retainCount(), 1u);
        view.setNode(second);
        // Setting null releases the held node just as detach() does.
        view.setNode(nullptr);
        EXPECT_EQ(second->retainCount(), 1u);
        // A node is left in the view on purpose, so that the end of the scope tests the
        // destructor's release.
        view.setNode(first);
    }
    EXPECT_EQ(first->retainCount(), 1u) << "the view lets its node go when it ends";
    first->release();
    second->release();
}

TEST_F(ObjectViewTest, TheBarFollowsAtItsHeightWithOrWithoutANode) {
    battletest::ResourceRoot root;
    root.write("bar/slot.png", imagefixtures::encodeSolidPng(40, 6, 200, 200, 200));
    root.write("bar/bar.png", imagefixtures::encodeSolidPng(38, 4, 200, 0, 0));
    root.write("bar/unit.gk", "<begin=Root>\n<begin=Sprite>\nname=slot\npath=bar/slot.png\n<end>\n"
                              "<begin=Sprite>\nname=bar\npath=bar/bar.png\n<end>\n<end>\n");
    BloodBar bar;
    ASSERT_TRUE(bar.init("bar/unit.gk", 10, 10));
    // The view keeps a pointer to the bar, which is declared first and so is destroyed after the
    // view. The height is added to y: 50 + 30 = 80.
    ObjectView view(&bar, 30.0f);
    view.setPosition(100.0f, 50.0f);
    EXPECT_FLOAT_EQ(bar.getPositionX(), 100.0f);
    EXPECT_FLOAT_EQ(bar.getPositionY(), 80.0f);

    GK::Object* node = nodeAt(0.0f, 0.0f);
    view.setNode(node);
    view.setPosition(120.0f, 40.0f);
    EXPECT_FLOAT_EQ(bar.getPositionY(), 70.0f);
    // A new height shows when the bar is placed again, above where the node now is.
    node->setPosition(130.0f, 45.0f);
    // Changing the height moves nothing by itself, so y stays at 40 + 30 = 70 until placeBar()
    // puts it at 45 + 10 = 55.
    view.setBarHeight(10.0f);
    EXPECT_FLOAT_EQ(bar.getPositionY(), 70.0f);
    view.placeBar();
    EXPECT_FLOAT_EQ(bar.getPositionX(), 130.0f);
    EXPECT_FLOAT_EQ(bar.getPositionY(), 55.0f);

    view.detach();
    // With the node gone the bar follows the stored place, with the new height: 6 + 10 = 16.
    view.setPosition(5.0f, 6.0f);
    EXPECT_FLOAT_EQ(bar.getPositionX(), 5.0f);
    EXPECT_FLOAT_EQ(bar.getPositionY(), 16.0f);

    // A view without a bar only moves its node.
    ObjectView plain;
    plain.setPosition(1.0f, 1.0f);
    plain.placeBar();
    EXPECT_FLOAT_EQ(bar.getPositionY(), 16.0f);
}

} // namespace
