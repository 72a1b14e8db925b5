/*
 * Checks how a GENode places itself, draws its children, and behaves as it enters, leaves and is
 * destroyed. Nodes made through the fixture append their callbacks to one shared log, and the
 * tests compare that log with an exact list of names, so order matters as much as content.
 * Ownership is checked with retain counts and with the "destroyed" entries. Timers and actions run
 * on the director's own scheduler, which the tests step by hand.
 */
#include "nodes/GENode.h"

#include "RecordingNode.h"
#include "nodes/GEAction.h"
#include "nodes/GEActionManager.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScheduler.h"
#include "render/GEMatrixStack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ge;
using testsupport::entriesEndingWith;
using testsupport::Log;
using testsupport::Recording;

namespace {

using Names = std::vector<std::string>;
using RecordingNode = Recording<GENode>;

// Recording nodes keep a pointer to `log`, so the log has to outlive them. TearDown runs before
// the fixture's members are destroyed, which means that whatever a node records during the purge
// still has a place to go.
class NodeTest : public ::testing::Test {
protected:
    void TearDown() override { GEDirector::sharedDirector()->purgeDirector(); }

    // Nodes made here stay alive after their parent lets go of them, as the logs without a
    // "destroyed" entry show. A test that needs a node to die on removal uses `new` and then
    // releases its own reference.
    RecordingNode* make(const std::string& name) { return RecordingNode::create(name, &log); }
    // The scheduler and the action manager are fetched at each call and not stored, because
    // TearDown purges the director that hands them out.
    GEScheduler* scheduler() { return GEDirector::sharedDirector()->getScheduler(); }
    GEActionManager* actions() { return GEDirector::sharedDirector()->getActionManager(); }

    Log log;
};

::testing::AssertionResult transformNear(const GEAffineTransform& actual, const GEAffineTransform& expected) {
    // Both matrices are copied in the order a, b, c, d, tx, ty so that one loop compares them. A
    // point maps as x' = a*x + c*y + tx and y' = b*x + d*y + ty, which is how the expected tables
    // are to be read.
    const float a[6] = {actual.a, actual.b, actual.c, actual.d, actual.tx, actual.ty};
    const float e[6] = {expected.a, expected.b, expected.c, expected.d, expected.tx, expected.ty};
    for (int i = 0; i < 6; ++i) {
        if (std::fabs(a[i] - e[i]) > 1e-3f) {
            return ::testing::AssertionFailure()
                   << "got (" << a[0] << ", " << a[1] << ", " << a[2] << ", " << a[3] << ", " << a[4] << ", " << a[5]
                   << "), expected (" << e[0] << ", " << e[1] << ", " << e[2] << ", " << e[3] << ", " << e[4] << ", "
                   << e[5] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult pointNear(const GEPoint& actual, float x, float y, float tolerance = 1e-3f) {
    // The tolerance applies to each axis by itself and a difference equal to it passes, so a
    // tolerance of 0 demands exactly the same floats.
    if (std::fabs(actual.x - x) > tolerance || std::fabs(actual.y - y) > tolerance) {
        return ::testing::AssertionFailure()
               << "got (" << actual.x << ", " << actual.y << "), expected (" << x << ", " << y << ")";
    }
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------
// Transforms

TEST_F(NodeTest, TransformTable) {
    // The last field is the full matrix, with the anchor already worked into tx and ty.
    struct Case {
        const char* name;
        GEPoint anchor;
        GESize size;
        GEPoint position;
        float scaleX, scaleY, rotation, skewX, skewY;
        bool ignoreAnchor;
        GEAffineTransform expected;
    };
    // The translation is the position minus the anchor after scale, rotation and skew. For scale 2
    // and 3 with rotation 90 the anchor (5, 10) maps to (3 * 10, -2 * 5) = (30, -10), so position
    // (100, 100) gives (70, 110). For the skew about the anchor, (50, 25) maps to (50 + 25, 25),
    // which gives (-75, -25).
    const std::vector<Case> cases = {
        {"identity", GEPoint(0, 0), GESize(0, 0), GEPoint(0, 0), 1, 1, 0, 0, 0, false, {1, 0, 0, 1, 0, 0}},
        {"anchor centre, scale 2",
         GEPoint(0.5f, 0.5f),
         GESize(100, 50),
         GEPoint(200, 100),
         2,
         2,
         0,
         0,
         0,
         false,
         {2, 0, 0, 2, 100, 50}},
        {"rotation 90 turns clockwise",
         GEPoint(0, 0),
         GESize(10, 10),
         GEPoint(10, 20),
         1,
         1,
         90,
         0,
         0,
         false,
         {0, -1, 1, 0, 10, 20}},
        {"ignore anchor: position is the lower-left corner",
         GEPoint(0.5f, 0.5f),
         GESize(100, 50),
         GEPoint(0, 0),
         1,
         1,
         0,
         0,
         0,
         true,
         {1, 0, 0, 1, 0, 0}},
        {"scale x 2, y 3, rotation 90 about the anchor",
         GEPoint(0.5f, 0.5f),
         GESize(10, 20),
         GEPoint(100, 100),
         2,
         3,
         90,
         0,
         0,
         false,
         {0, -2, 3, 0, 70, 110}},
        {"skew x 45", GEPoint(0, 0), GESize(10, 10), GEPoint(5, 6), 1, 1, 0, 45, 0, false, {1, 0, 1, 1, 5, 6}},
        {"skew x 45 about the anchor",
         GEPoint(0.5f, 0.5f),
         GESize(100, 50),
         GEPoint(0, 0),
         1,
         1,
         0,
         45,
         0,
         false,
         {1, 0, 1, 1, -75, -25}},
        {"skew y 45, scale 2", GEPoint(0, 0), GESize(10, 10), GEPoint(0, 0), 2, 2, 0, 0, 45, false, {2, 2, 0, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GENode* node = GENode::create();
        node->setAnchorPoint(c.anchor);
        node->setContentSize(c.size);
        node->setPosition(c.position);
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        node->setRotation(c.rotation);
        node->setSkewX(c.skewX);
        node->setSkewY(c.skewY);
        node->ignoreAnchorPointForPosition(c.ignoreAnchor);
        EXPECT_TRUE(transformNear(node->nodeToParentTransform(), c.expected));

        // The anchor lands on the position (on the anchor-offset position when the anchor is ignored).
        const GEPoint anchorInParent =
            GEPointApplyAffineTransform(node->getAnchorPointInPoints(), node->nodeToParentTransform());
        // In the ignored-anchor case the position (0, 0) plus the offset (50, 25) is (50, 25),
        // just where the identity matrix leaves the anchor.
        const GEPoint expectedAnchor = c.ignoreAnchor ? c.position + node->getAnchorPointInPoints() : c.position;
        EXPECT_TRUE(pointNear(anchorInParent, expectedAnchor.x, expectedAnchor.y));

        // The inverse undoes the transform.
        const GEPoint p(13.0f, -7.0f);
        const GEPoint back = GEPointApplyAffineTransform(GEPointApplyAffineTransform(p, node->nodeToParentTransform()),
                                                         node->parentToNodeTransform());
        EXPECT_TRUE(pointNear(back, p.x, p.y));
    }
}

// Both matrices are read after nearly every change, so each later setter meets values that were
// already computed. A setter that forgot to mark them stale would hand back the previous matrix
// here.
TEST_F(NodeTest, SettersRecomputeTheCachedTransform) {
    GENode* node = GENode::create();
    node->setPosition(10, 20);
    EXPECT_TRUE(transformNear(node->nodeToParentTransform(), {1, 0, 0, 1, 10, 20}));
    EXPECT_TRUE(transformNear(node->parentToNodeTransform(), {1, 0, 0, 1, -10, -20}));
    node->setScale(2);
    EXPECT_TRUE(transformNear(node->nodeToParentTransform(), {2, 0, 0, 2, 10, 20}));
    // The inverse halves the scale and the offset: -10 / 2 = -5 and -20 / 2 = -10.
    EXPECT_TRUE(transformNear(node->parentToNodeTransform(), {0.5f, 0, 0, 0.5f, -5, -10}));
    node->setContentSize(GESize(10, 10));
    node->setAnchorPoint(GEPoint(1, 1));
    // The anchor is now (10, 10) in points and doubles to (20, 20), so position (10, 20) gives the
    // offset (-10, 0).
    EXPECT_TRUE(transformNear(node->nodeToParentTransform(), {2, 0, 0, 2, -10, 0}));
    node->setPositionX(0);
    node->setPositionY(0);
    EXPECT_TRUE(transformNear(node->nodeToParentTransform(), {2, 0, 0, 2, -20, -20}));
}

// Three levels with rotation, skew, uneven scale and an anchor are combined, so a conversion that
// skips a level or multiplies in the wrong order cannot come out right.
TEST_F(NodeTest, WorldAndNodeSpaceRoundTrip) {
    GENode* root = GENode::create();
    root->setPosition(100, 50);
    root->setRotation(30);
    root->setScale(1.5f);
    GENode* child = GENode::create();
    child->setContentSize(GESize(40, 40));
    child->setAnchorPoint(GEPoint(0.5f, 0.5f));
    child->setPosition(20, 10);
    child->setRotation(-45);
    child->setSkewY(10);
    root->addChild(child);
    GENode* grandchild = GENode::create();
    grandchild->setPosition(5, 5);
    grandchild->setScaleX(0.5f);
    child->addChild(grandchild);

    // The child's anchor is at its position in the root's space.
    const GEPoint anchorWorld = child->convertToWorldSpace(child->getAnchorPointInPoints());
    // The root has no parent, so its own transform already leads to world space. The child's
    // position (20, 10) sent through it must match the child's anchor converted from the child's
    // space.
    const GEPoint expected = GEPointApplyAffineTransform(GEPoint(20, 10), root->nodeToParentTransform());
    EXPECT_TRUE(pointNear(anchorWorld, expected.x, expected.y));

    const GEPoint points[] = {GEPoint(0, 0), GEPoint(13, -7), GEPoint(400, 300)};
    for (GENode* node : {root, child, grandchild}) {
        for (const GEPoint& p : points) {
            // The tolerance is wider here because matrices of up to three levels and their
            // inverses are applied to values as large as 400, and the float rounding adds up. Both
            // directions are checked, since each starts from a different space.
            EXPECT_TRUE(pointNear(node->convertToWorldSpace(node->convertToNodeSpace(p)), p.x, p.y, 1e-2f));
            EXPECT_TRUE(pointNear(node->convertToNodeSpace(node->convertToWorldSpace(p)), p.x, p.y, 1e-2f));
        }
    }
    // Measured from the anchor: the anchor itself is the origin.
    EXPECT_TRUE(pointNear(child->convertToNodeSpaceAR(anchorWorld), 0, 0, 1e-3f));
}

// The button's position is given in the panel, so it goes up to the root and then down into the
// layer: (10 + 30, 20 + 0) = (40, 20), then ((40 - 100) / 2, (20 - 50) / 2) = (-30, -15).
TEST_F(NodeTest, APositionIsSeenFromAnotherBranchOfTheTree) {
    GENode* root = GENode::create();
    GENode* layer = GENode::create();
    layer->setPosition(100, 50);
    layer->setScale(2.0f);
    root->addChild(layer);
    GENode* panel = GENode::create();
    panel->setPosition(10, 20);
    root->addChild(panel);
    GENode* button = GENode::create();
    button->setPosition(30, 0);
    panel->addChild(button);
    GENode* loose = GENode::create();
    loose->setPosition(7, 8);
    // The button stands at (40, 20) in the root: half of that from the layer's origin in the layer.
    EXPECT_TRUE(pointNear(layer->convertPositionOf(button), -30, -15, 1e-4f));
    EXPECT_TRUE(pointNear(root->convertPositionOf(button), 40, 20, 1e-4f));
    // From its own parent, and without a parent, a node's position is as it is.
    EXPECT_TRUE(pointNear(panel->convertPositionOf(button), 30, 0, 0.0f));
    // Treating the loose node as if it stood in the root would give ((7 - 100) / 2, (8 - 50) / 2)
    // = (-46.5, -21), so the exact comparison shows that no matrix was applied.
    EXPECT_TRUE(pointNear(layer->convertPositionOf(loose), 7, 8, 0.0f));
}

// Rotation is clockwise about the lower-left corner at (10, 10). The corner (100, 0) goes to (10,
// -90) and (0, 40) goes to (50, 10), so the box starts at (10, -90) and is 40 wide and 100 high.
TEST_F(NodeTest, BoundingBoxOfARotatedNodeSwapsItsSides) {
    GENode* node = GENode::create();
    node->setContentSize(GESize(100, 40));
    node->setRotation(90);
    node->setPosition(10, 10);
    const GERect box = node->boundingBox();
    EXPECT_NEAR(box.size.width, 40, 1e-3);
    EXPECT_NEAR(box.size.height, 100, 1e-3);
    EXPECT_NEAR(box.origin.x, 10, 1e-3);
    EXPECT_NEAR(box.origin.y, -90, 1e-3);
}

// ---------------------------------------------------------------------------------------------
// Children and draw order

TEST_F(NodeTest, DrawOrderByZThenArrival) {
    // Children are added out of z order on purpose. Those with a negative z draw before the parent
    // itself, those with z 0 or more after it, and z1a stays ahead of z1b because it arrived
    // first.
    RecordingNode* parent = make("parent");
    RecordingNode* z1a = make("z1a");
    parent->addChild(z1a, 1);
    parent->addChild(make("zm1"), -1);
    parent->addChild(make("z0"), 0);
    parent->addChild(make("z1b"), 1);
    parent->addChild(make("zm5"), -5);
    parent->visit();
    EXPECT_EQ(entriesEndingWith(log, ".draw"), Names({"zm5", "zm1", "parent", "z0", "z1a", "z1b"}));

    // Reordering to the same z moves a child behind its equal-z siblings at the next visit.
    log.clear();
    // The z does not change, so only a fresh arrival number can move z1a behind z1b.
    parent->reorderChild(z1a, 1);
    parent->visit();
    EXPECT_EQ(entriesEndingWith(log, ".draw"), Names({"zm5", "zm1", "parent", "z0", "z1b", "z1a"}));

    // A child added later with an equal z goes after the siblings already drawn.
    log.clear();
    // A visit sets the arrival of drawn children back to 0, as the next test checks, so a newcomer
    // with a nonzero arrival sorts behind them.
    parent->addChild(make("z0late"), 0);
    parent->visit();
    EXPECT_EQ(entriesEndingWith(log, ".draw"), Names({"zm5", "zm1", "parent", "z0", "z0late", "z1b", "z1a"}));
}

// Hiding a node hides its subtree as well: "inner" is never made invisible itself, yet it must not
// appear in the log.
TEST_F(NodeTest, InvisibleNodeDrawsNothingAndKeepsItsArrival) {
    RecordingNode* parent = make("parent");
    RecordingNode* hidden = make("hidden");
    RecordingNode* shown = make("shown");
    hidden->addChild(make("inner"));
    parent->addChild(hidden);
    parent->addChild(shown);
    hidden->setVisible(false);
    // The value is read before the visit, because the visit resets the arrival of a node that
    // draws. The hidden node has to keep this one.
    const unsigned int arrival = hidden->getOrderOfArrival();
    EXPECT_NE(arrival, 0u);
    EXPECT_NE(shown->getOrderOfArrival(), 0u);
    parent->visit();
    EXPECT_EQ(entriesEndingWith(log, ".draw"), Names({"parent", "shown"}));
    EXPECT_EQ(hidden->getOrderOfArrival(), arrival);
    EXPECT_EQ(shown->getOrderOfArrival(), 0u);
}

// One child lies behind the parent and one in front, so both halves of the visit run. The depth is
// compared with its value just before, which makes the check independent of what is already on the
// stack.
TEST_F(NodeTest, VisitLeavesTheMatrixStackBalanced) {
    GENode* parent = GENode::create();
    parent->addChild(GENode::create(), -1);
    parent->addChild(GENode::create(), 1);
    const int depth = kmGLGetStackDepth(KM_GL_MODELVIEW);
    parent->visit();
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), depth);
}

TEST_F(NodeTest, ChildRemovedDuringTheVisitIsNotFreedWhileWalked) {
    RecordingNode* parent = make("parent");
    // `new` starts with one reference and addChild adds another, so the release further down
    // leaves the parent as the only owner. Removing the child can then really destroy it.
    RecordingNode* first = new RecordingNode("first", &log);
    RecordingNode* second = new RecordingNode("second", &log);
    RecordingNode* third = make("third");
    parent->addChild(first, 1);
    parent->addChild(second, 2);
    parent->addChild(third, 3);
    first->release();
    second->release(); // the parent is their only owner now
    // The first child removes the next sibling and then itself while it draws.
    first->onDraw = [&] {
        // `second` has not been reached by the walk and nobody else holds it, so it is destroyed
        // inside this call. The walk must not touch it afterwards.
        parent->removeChild(second, true);
        parent->removeChild(first, true);
        // The running closure is stored in `first` itself. If removal freed `first` at once, the
        // closure would go with it, so this entry has to come before "first.destroyed".
        log.push_back("first.stillAlive");
    };
    // The expected log has no "third.draw" for this pass. With both siblings gone, `third` is the
    // only child left, and it draws again from the next visit on.
    parent->visit();
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    // `second` went at once; `first` only once its own visit was over.
    EXPECT_EQ(log, Names({"parent.draw", "first.draw", "second.cleanup", "second.destroyed", "first.cleanup",
                          "first.stillAlive", "first.destroyed"}));
    log.clear();
    parent->visit();
    EXPECT_EQ(log, Names({"parent.draw", "third.draw"}));
}

TEST_F(NodeTest, ChildrenByTagAndRemoval) {
    GENode* parent = GENode::create();
    GENode* untagged = GENode::create();
    GENode* tagged = GENode::create();
    // The arguments after the child are its z and its tag. The other child is added without a tag
    // and keeps kGENodeTagInvalid, so a search for that value finds it.
    parent->addChild(tagged, 0, 5);
    parent->addChild(untagged);
    EXPECT_EQ(parent->getChildByTag(5), tagged);
    EXPECT_EQ(parent->getChildByTag(kGENodeTagInvalid), untagged);
    EXPECT_EQ(parent->getChildByTag(6), nullptr);
    EXPECT_EQ(tagged->getParent(), parent);

    // A node that already has a parent is not added a second time.
    GENode* other = GENode::create();
    // The refused call must leave both sides alone: `other` stays empty and the first parent
    // remains the parent.
    other->addChild(tagged);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(tagged->getParent(), parent);

    // The absolute count depends on who else holds the node, so only the difference is checked.
    // Removal must give back exactly the parent's one reference.
    const unsigned int count = tagged->retainCount();
    parent->removeChildByTag(5, true);
    EXPECT_EQ(tagged->retainCount(), count - 1);
    EXPECT_EQ(tagged->getParent(), nullptr);
    untagged->removeFromParentAndCleanup(true);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // Removing a node that is not a child changes nothing.
    parent->removeChild(tagged, true);
    // A second release for a node that is no longer a child would bring the count to count - 2.
    EXPECT_EQ(tagged->retainCount(), count - 1);
}

// The release destroys the parent at once, since `new` gave it its only reference, while the child
// lives on. A parent pointer that was not cleared would then point to freed memory.
TEST_F(NodeTest, DestroyedParentLeavesSurvivingChildrenWithoutParent) {
    GENode* parent = new GENode();
    GENode* child = GENode::create();
    parent->addChild(child);
    parent->release();
    EXPECT_EQ(child->getParent(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Entering, leaving, actions and timers

TEST_F(NodeTest, EnterAndExitCallbackOrder) {
    RecordingNode* parent = make("parent");
    RecordingNode* child = make("child");
    parent->addChild(child);
    EXPECT_TRUE(log.empty()); // a node that is not running does not enter its children

    // The test calls the entering callbacks by hand, taking the place of a running scene. Each one
    // reaches the parent first and then its children.
    parent->onEnter();
    parent->onEnterTransitionDidFinish();
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(log, Names({"parent.onEnter", "child.onEnter", "parent.onEnterTransitionDidFinish",
                          "child.onEnterTransitionDidFinish"}));

    // A child added to a running node enters at once.
    log.clear();
    parent->addChild(make("late"));
    EXPECT_EQ(log, Names({"late.onEnter", "late.onEnterTransitionDidFinish"}));

    log.clear();
    // Removing from a running parent first takes the child through its two exit callbacks and only
    // then cleans it up. The later removal without cleanup gives the same pair and no "cleanup"
    // entry.
    parent->removeChild(child, true);
    EXPECT_EQ(log, Names({"child.onExitTransitionDidStart", "child.onExit", "child.cleanup"}));
    EXPECT_FALSE(child->isRunning());

    log.clear();
    parent->removeAllChildrenWithCleanup(false);
    EXPECT_EQ(log, Names({"late.onExitTransitionDidStart", "late.onExit"}));
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NodeTest, RemoveAllChildrenSurvivesAChildRemovingASibling) {
    RecordingNode* parent = make("parent");
    RecordingNode* a = make("a");
    // Made with `new` so that removing it during a's exit destroys it while the parent is still
    // going through its children.
    RecordingNode* b = new RecordingNode("b", &log);
    RecordingNode* c = make("c");
    parent->addChild(a);
    parent->addChild(b);
    parent->addChild(c);
    b->release(); // the parent is its only owner
    parent->onEnter();
    // a's exit takes b away with it.
    a->onExitCall = [&] { parent->removeChild(b, true); };
    log.clear();
    // `a` logs its exit before its hook runs, so the exits read a, b, c. The hook removes `b`
    // completely, cleanup included, before `a` gets to its own cleanup, which is why the cleanups
    // read b, a, c.
    parent->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(entriesEndingWith(log, ".onExit"), Names({"a", "b", "c"}));
    EXPECT_EQ(entriesEndingWith(log, ".cleanup"), Names({"b", "a", "c"}));
    EXPECT_EQ(entriesEndingWith(log, ".destroyed"), Names({"b"}));
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(c->getParent(), nullptr);
}

// A child's exit that takes an earlier sibling away moves the child within the children: removing it
// still removes that child and no other.
TEST_F(NodeTest, RemoveChildTakesTheRightChildWhenItsExitRemovesAnEarlierSibling) {
    // The children stand at 0, 1 and 2. When b's exit removes `a`, `b` moves to 0 and `c` to 1, so
    // deleting at the index found before the exit would take `c`.
    RecordingNode* parent = make("parent");
    RecordingNode* a = make("a");
    RecordingNode* b = make("b");
    RecordingNode* c = make("c");
    for (RecordingNode* child : {a, b, c}) {
        parent->addChild(child);
    }
    parent->onEnter();
    b->onExitCall = [&] { parent->removeChild(a, true); };
    parent->removeChild(b, true);
    // A fatal check, because the next line reads index 0 and must not do so on an empty array.
    ASSERT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(parent->getChildren()->objectAtIndex(0), c);
    EXPECT_EQ(c->getParent(), parent);
    EXPECT_TRUE(c->isRunning());
    EXPECT_EQ(b->getParent(), nullptr);
}

// An update, a timer and an action are all attached before the node runs. They must wait for
// onEnter, pause at onExit and be gone after cleanup.
TEST_F(NodeTest, TimersAndActionsFollowTheRunningState) {
    RecordingNode* node = make("n");
    node->scheduleUpdate();
    node->schedule(schedule_selector(RecordingNode::tick));
    GEActionInterval* action = new GEActionInterval();
    action->initWithDuration(10);
    action->autorelease();
    node->runAction(action);

    // Not running: everything starts paused.
    scheduler()->update(0.1f);
    scheduler()->update(0.1f);
    EXPECT_TRUE(entriesEndingWith(log, ".update").empty());
    EXPECT_TRUE(entriesEndingWith(log, ".tick").empty());
    EXPECT_EQ(action->getElapsed(), 0.0f);

    node->onEnter();
    // The timer and the action each use their first running step only to start. Two steps of 0.1
    // therefore give two updates but one tick and 0.1 of elapsed time, and the paused steps before
    // onEnter have not used up that start.
    scheduler()->update(0.1f);
    scheduler()->update(0.1f);
    EXPECT_EQ(entriesEndingWith(log, ".update").size(), 2u);
    EXPECT_EQ(entriesEndingWith(log, ".tick").size(), 1u);
    EXPECT_NEAR(action->getElapsed(), 0.1f, 1e-6);

    // The log is cleared after the exit, because onExit writes an entry of its own.
    node->onExit();
    log.clear();
    scheduler()->update(0.1f);
    EXPECT_TRUE(log.empty());

    // Cleanup stops everything and lets go of the node.
    node->onEnter();
    // The count is taken while all three references are held, so cleanup has to drop exactly
    // three.
    const unsigned int count = node->retainCount();
    node->cleanup();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(node->retainCount(), count - 3); // update entry, timer record, action entry
    log.clear();
    scheduler()->update(0.1f);
    EXPECT_TRUE(log.empty());
}

TEST_F(NodeTest, RemovingWithoutCleanupKeepsTheChildScheduledAndAlive) {
    RecordingNode* parent = make("parent");
    RecordingNode* child = new RecordingNode("child", &log);
    parent->addChild(child);
    // From here on the parent is the only owner, until scheduleUpdate adds the scheduler as a
    // second one.
    child->release();
    parent->onEnter();
    child->scheduleUpdate();

    parent->removeChild(child, false);
    EXPECT_EQ(entriesEndingWith(log, ".destroyed"), Names({}));
    EXPECT_EQ(child->retainCount(), 1u); // the scheduler holds it, paused by onExit
    log.clear();
    scheduler()->update(0.1f);
    EXPECT_TRUE(log.empty());
    // This gives up the last reference, so the child is destroyed within its own call. The pointer
    // must not be used after this line.
    child->unscheduleUpdate();
    EXPECT_EQ(log, Names({"child.destroyed"}));
}

TEST_F(NodeTest, MovingToAnotherSchedulerUnschedulesFromTheOldOne) {
    RecordingNode* node = make("n");
    node->onEnter();
    node->schedule(schedule_selector(RecordingNode::tick), 0.5f);
    const unsigned int scheduled = node->retainCount();
    GEScheduler* other = new GEScheduler();
    node->setScheduler(other);
    // The one reference lost is that of the old scheduler's timer record, which shows that the
    // timer was dropped and not carried over.
    EXPECT_EQ(node->retainCount(), scheduled - 1);
    EXPECT_EQ(node->getScheduler(), other);
    const unsigned int count = node->retainCount();
    // Scheduling again must go to the new scheduler, and unscheduling must return its reference.
    node->scheduleUpdate();
    EXPECT_EQ(node->retainCount(), count + 1);
    node->unscheduleAllSelectors();
    EXPECT_EQ(node->retainCount(), count);
    // No check follows: the call with a null selector only has to return without harm.
    node->unschedule(nullptr);
    other->release();
}

} // namespace
