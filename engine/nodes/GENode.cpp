/*
 * Keeps the tree of nodes: each node owns an array of retained children and passes entering,
 * leaving, cleanup and drawing down to them. Setters only store a value and mark the cached
 * transforms stale; the matrices are worked out again when someone asks for them. Child order is
 * lazy too: adding or reordering marks the array, and the next visit sorts it before drawing.
 * Lifecycle calls and updateTransform walk a retained snapshot of the children, while visit walks
 * the live array. Actions and timers are handed to the manager and scheduler the node holds,
 * paused while the node is not running.
 */
#include "nodes/GENode.h"

#include "base/GELog.h"
#include "nodes/GEAction.h"
#include "nodes/GEActionManager.h"
#include "nodes/GEDirector.h"
#include "nodes/GEGrid.h"
#include "nodes/GEProtocols.h"
#include "platform/GETouch.h"
#include "render/GECamera.h"
#include "render/GEGLProgram.h"
#include "render/GEGLStateCache.h"
#include "render/GEMatrixStack.h"

#include <cmath>
#include <vector>

namespace ge {

namespace {

// Given to each child by addChild and reorderChild; orders siblings of equal z.
unsigned int s_globalOrderOfArrival = 1;

// The children present now, each retained, so that callbacks may add and remove children while the
// list is walked. Nodes that left the parent meanwhile are skipped by the callers.
class ChildSnapshot {
public:
    explicit ChildSnapshot(GEArray* children) {
        // A node has no array until its first child is added; the snapshot is then empty and the
        // callers' loops do nothing.
        if (!children) {
            return;
        }
        const unsigned int count = children->count();
        m_nodes.reserve(count);
        for (unsigned int i = 0; i < count; ++i) {
            GENode* child = static_cast<GENode*>(children->objectAtIndex(i));
            child->retain();
            m_nodes.push_back(child);
        }
    }
    ~ChildSnapshot() {
        for (GENode* child : m_nodes) {
            child->release();
        }
    }
    // A copy would hold the same pointers without retains of its own, and its destructor would
    // release every node a second time.
    ChildSnapshot(const ChildSnapshot&) = delete;
    ChildSnapshot& operator=(const ChildSnapshot&) = delete;

    const std::vector<GENode*>& nodes() const { return m_nodes; }

private:
    std::vector<GENode*> m_nodes;
};

} // namespace

// Both services come from the director as it is now and are retained until the destructor or a
// setter lets them go. Either may be null, which is why later uses test them first.
GENode::GENode() : m_glServerState(GE_GL_BLEND) {
    GEDirector* director = GEDirector::sharedDirector();
    m_actionManager = director->getActionManager();
    if (m_actionManager) {
        m_actionManager->retain();
    }
    m_scheduler = director->getScheduler();
    if (m_scheduler) {
        m_scheduler->retain();
    }
}

GENode::~GENode() {
    unregisterScriptHandler();
    if (m_actionManager) {
        m_actionManager->release();
    }
    if (m_scheduler) {
        m_scheduler->release();
    }
    if (m_camera) {
        m_camera->release();
    }
    if (m_grid) {
        m_grid->release();
    }
    if (m_shaderProgram) {
        m_shaderProgram->release();
    }
    if (m_userObject) {
        m_userObject->release();
    }
    if (m_children) {
        const unsigned int count = m_children->count();
        for (unsigned int i = 0; i < count; ++i) {
            // A child may outlive this node if something else retains it. Its parent link is not a
            // reference, so it must be cleared here or it would point at freed memory.
            static_cast<GENode*>(m_children->objectAtIndex(i))->setParent(nullptr);
        }
        m_children->release();
    }
}

GERGBAProtocol* GENode::asRGBAProtocol() {
    // GERGBAProtocol is not a base of GENode, so this casts across the class tree: it succeeds
    // only when the object's full class derives from both, and gives null otherwise.
    return dynamic_cast<GERGBAProtocol*>(this);
}

GENode* GENode::create() {
    GENode* node = new GENode();
    return finishCreate(node, node->init());
}

bool GENode::init() {
    return true;
}

// Properties -----------------------------------------------------------------------------------

void GENode::setScaleX(float scaleX) {
    m_scaleX = scaleX;
    // The two cached matrices go stale together but are refreshed separately, so both flags must
    // be set. A node that is only drawn never has to pay for the inverse.
    m_transformDirty = m_inverseDirty = true;
}

void GENode::setScaleY(float scaleY) {
    m_scaleY = scaleY;
    m_transformDirty = m_inverseDirty = true;
}

void GENode::setScale(float scale) {
    // Through the virtual setters, so that nodes that follow their scale (sprites in a batch) see it.
    setScaleX(scale);
    setScaleY(scale);
}

void GENode::setPosition(float x, float y) {
    // Goes through the virtual overload, so a subclass that overrides it also sees moves made by
    // coordinates, setPositionX and setPositionY.
    setPosition(GEPoint(x, y));
}

void GENode::setPositionX(float x) {
    setPosition(GEPoint(x, m_position.y));
}

void GENode::setPositionY(float y) {
    setPosition(GEPoint(m_position.x, y));
}

void GENode::setSkewX(float skewX) {
    m_skewX = skewX;
    m_transformDirty = m_inverseDirty = true;
}

void GENode::setSkewY(float skewY) {
    m_skewY = skewY;
    m_transformDirty = m_inverseDirty = true;
}

unsigned int GENode::getChildrenCount() const {
    return m_children ? m_children->count() : 0;
}

GECamera* GENode::getCamera() {
    if (!m_camera) {
        m_camera = new GECamera();
    }
    return m_camera;
}

void GENode::setGrid(GEGridBase* grid) {
    // There is no test for the same grid here, so the order matters: releasing first could free a
    // grid that is passed in again while the node holds its last reference.
    if (grid) {
        grid->retain();
    }
    if (m_grid) {
        m_grid->release();
    }
    m_grid = grid;
}

void GENode::setAnchorPoint(const GEPoint& anchorPoint) {
    if (anchorPoint.equals(m_anchorPoint)) {
        return;
    }
    m_anchorPoint = anchorPoint;
    // This product must follow both of its factors, so setContentSize computes it too. An anchor
    // of (0.5, 0.5) on a 100 x 40 node gives (50, 20).
    m_anchorPointInPoints = GEPoint(m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height);
    m_transformDirty = m_inverseDirty = true;
}

void GENode::setContentSize(const GESize& size) {
    if (size.equals(m_contentSize)) {
        return;
    }
    m_contentSize = size;
    // The anchor keeps its fraction and its distance in points changes: with anchor x 0.5,
    // widening from 100 to 200 moves the anchor point from 50 to 100, so the node grows evenly to
    // both sides of its position.
    m_anchorPointInPoints = GEPoint(m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height);
    m_transformDirty = m_inverseDirty = true;
}

void GENode::ignoreAnchorPointForPosition(bool ignore) {
    if (ignore == m_ignoreAnchorPointForPosition) {
        return;
    }
    m_ignoreAnchorPointForPosition = ignore;
    // The flag changes the translation that placed() computes. At position (10, 10) with an anchor
    // point of (50, 20) and no turn or scale, the lower-left corner stands at (-40, -10) without
    // the flag and at (10, 10) with it.
    m_transformDirty = m_inverseDirty = true;
}

void GENode::setUserObject(GEObject* userObject) {
    if (userObject == m_userObject) {
        return;
    }
    if (userObject) {
        userObject->retain();
    }
    if (m_userObject) {
        m_userObject->release();
    }
    m_userObject = userObject;
}

void GENode::setShaderProgram(GEGLProgram* program) {
    if (program == m_shaderProgram) {
        return;
    }
    if (program) {
        program->retain();
    }
    if (m_shaderProgram) {
        m_shaderProgram->release();
    }
    m_shaderProgram = program;
}

void GENode::setActionManager(GEActionManager* actionManager) {
    if (actionManager == m_actionManager) {
        return;
    }
    // stopAllActions acts on m_actionManager, so it must run before the member changes; afterwards
    // the node could no longer reach its actions in the old manager.
    stopAllActions();
    if (actionManager) {
        actionManager->retain();
    }
    if (m_actionManager) {
        m_actionManager->release();
    }
    m_actionManager = actionManager;
}

void GENode::setScheduler(GEScheduler* scheduler) {
    if (scheduler == m_scheduler) {
        return;
    }
    // Timers are dropped, not carried over: whoever changes the scheduler has to schedule them
    // again.
    unscheduleAllSelectors();
    if (scheduler) {
        scheduler->retain();
    }
    if (m_scheduler) {
        m_scheduler->release();
    }
    m_scheduler = scheduler;
}

// Entering and leaving -------------------------------------------------------------------------

void GENode::onEnter() {
    ChildSnapshot children(m_children);
    for (GENode* child : children.nodes()) {
        // An earlier child's callback may have removed this one. The snapshot still keeps it
        // alive, but its parent link no longer names this node, so it is passed over.
        if (child->m_parent == this) {
            child->onEnter();
        }
    }
    if (m_scheduler) {
        m_scheduler->resumeTarget(this);
    }
    if (m_actionManager) {
        m_actionManager->resumeTarget(this);
    }
    m_running = true;
}

void GENode::onEnterTransitionDidFinish() {
    ChildSnapshot children(m_children);
    for (GENode* child : children.nodes()) {
        if (child->m_parent == this) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void GENode::onExitTransitionDidStart() {
    ChildSnapshot children(m_children);
    for (GENode* child : children.nodes()) {
        if (child->m_parent == this) {
            child->onExitTransitionDidStart();
        }
    }
}

void GENode::onExit() {
    if (m_scheduler) {
        m_scheduler->pauseTarget(this);
    }
    if (m_actionManager) {
        m_actionManager->pauseTarget(this);
    }
    // Cleared before the children leave, so a child that one of their callbacks adds here is not
    // entered into a node that is itself leaving.
    m_running = false;
    ChildSnapshot children(m_children);
    for (GENode* child : children.nodes()) {
        if (child->m_parent == this) {
            child->onExit();
        }
    }
}

void GENode::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    ChildSnapshot children(m_children);
    for (GENode* child : children.nodes()) {
        if (child->m_parent == this) {
            child->cleanup();
        }
    }
}

// Children -------------------------------------------------------------------------------------

void GENode::addChild(GENode* child) {
    if (child) {
        addChild(child, child->m_zOrder, child->m_tag);
    }
}

void GENode::addChild(GENode* child, int zOrder) {
    if (child) {
        addChild(child, zOrder, child->m_tag);
    }
}

void GENode::addChild(GENode* child, int zOrder, int tag) {
    if (!child) {
        return;
    }
    // A node can sit in one parent only, because m_parent holds a single link and the child walks
    // rely on it. A refused child is left exactly as it was, still with its first parent.
    if (child->m_parent) {
        GELog("GENode::addChild: the child already has a parent");
        return;
    }
    if (!m_children) {
        m_children = new GEArray();
        m_children->initWithCapacity(4);
    }
    m_reorderChildDirty = true;
    m_children->addObject(child);
    child->m_zOrder = zOrder;
    child->setTag(tag);
    child->setParent(this);
    // The number grows with each call, so among siblings of equal z the newest sorts last and is
    // drawn on top.
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    // A running parent has already passed onEnter to its children, so a late child gets its entry
    // calls here. The parent link is set by now, so those callbacks can use getParent. Under a
    // parent that is not running, they come when the parent enters.
    if (m_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void GENode::removeChild(GENode* child, bool cleanup) {
    if (!child || !m_children) {
        return;
    }
    // A node is among its parent's children once; the search runs from the end, where the children
    // most often taken off (shots, effects, anything short-lived) were added last.
    const geArray* children = m_children->data();
    // The index stays one past the slot being tested, so 0 can mean "not found" in an unsigned
    // value. Removing B from A, B, C starts at 3, steps to 2, finds B in slot 1 and passes 1 on.
    unsigned int index = children->num;
    while (index > 0 && children->arr[index - 1] != child) {
        --index;
    }
    if (index == 0) {
        return;
    }
    detachChild(child, index - 1, cleanup);
}

void GENode::detachChild(GENode* child, unsigned int index, bool cleanup) {
    // The callbacks below may remove the child again; it must outlive them.
    child->retain();
    // The exit callbacks and cleanup run while the child is still linked to this node, so they can
    // still reach the parent.
    if (m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    // A callback may already have taken the child off and given it to another parent; that new
    // link must not be wiped.
    if (child->m_parent == this) {
        child->setParent(nullptr);
    }
    // The callbacks may also have moved the children: the index found before them is only trusted
    // while it still holds the child.
    if (index < m_children->count() && m_children->objectAtIndex(index) == child) {
        m_children->removeObjectAtIndex(index);
    } else {
        m_children->removeObject(child);
    }
    child->release();
}

void GENode::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) {
        m_parent->removeChild(this, cleanup);
    }
}

void GENode::removeChildByTag(int tag, bool cleanup) {
    GENode* child = getChildByTag(tag);
    if (child) {
        removeChild(child, cleanup);
    }
}

void GENode::removeAllChildrenWithCleanup(bool cleanup) {
    if (!m_children || m_children->count() == 0) {
        return;
    }
    // The work takes two passes over one snapshot. The first runs the callbacks and clears parent
    // links but leaves the array alone; the second takes out the children whose link is null. The
    // snapshot's references keep the nodes alive through both.
    ChildSnapshot children(m_children);
    for (GENode* child : children.nodes()) {
        if (child->m_parent != this) {
            continue; // already removed by a callback
        }
        if (m_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) {
            child->cleanup();
        }
        child->setParent(nullptr);
    }
    // Children added by the callbacks stay; every child that was detached leaves the array.
    for (GENode* child : children.nodes()) {
        if (child->m_parent == nullptr) {
            m_children->removeObject(child);
        }
    }
}

GENode* GENode::getChildByTag(int tag) const {
    if (!m_children) {
        return nullptr;
    }
    const unsigned int count = m_children->count();
    // The search follows array order, which sorting can change, so when siblings share a tag the
    // one returned may differ after a sort. Asking for kGENodeTagInvalid finds the first child
    // without a tag.
    for (unsigned int i = 0; i < count; ++i) {
        GENode* child = static_cast<GENode*>(m_children->objectAtIndex(i));
        if (child && child->m_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

void GENode::reorderChild(GENode* child, int zOrder) {
    if (!child) {
        return;
    }
    // The array itself is untouched until the next sort. The child must be one of this node's,
    // since only this node is marked. A fresh arrival number is given even when z stays the same,
    // which moves the child behind its equal-z siblings.
    m_reorderChildDirty = true;
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->m_zOrder = zOrder;
}

void GENode::sortAllChildren() {
    if (!m_reorderChildDirty || !m_children) {
        return;
    }
    // Insertion sort in place: the array is nearly sorted between changes, and equal keys keep their
    // order. Only the order of the elements changes, so their references stay as they are.
    auto sortsBefore = [](const GEObject* a, const GEObject* b) {
        const GENode* x = static_cast<const GENode*>(a);
        const GENode* y = static_cast<const GENode*>(b);
        return x->m_zOrder < y->m_zOrder || (x->m_zOrder == y->m_zOrder && x->m_orderOfArrival < y->m_orderOfArrival);
    };
    geArray* children = m_children->data();
    for (unsigned int i = 1; i < children->num; ++i) {
        GEObject* node = children->arr[i];
        unsigned int j = i;
        // With z orders 0, 2, 1, the pass at i = 2 shifts the 2 one slot right, stops at the 0 and
        // puts the 1 in slot 1. The comparison is strict, so equal keys never pass each other;
        // visit depends on that.
        while (j > 0 && sortsBefore(node, children->arr[j - 1])) {
            children->arr[j] = children->arr[j - 1];
            --j;
        }
        children->arr[j] = node;
    }
    m_reorderChildDirty = false;
}

// Drawing --------------------------------------------------------------------------------------

void GENode::draw() {}

void GENode::visit() {
    // Children are visited only from here, so hiding a node hides its whole subtree.
    if (!m_visible) {
        return;
    }
    // transform() multiplies onto the current matrix, so children inherit it; the matching pop
    // keeps it from reaching the siblings drawn next.
    kmGLPushMatrix();
    // The grid is held until its afterDraw: whatever is drawn in between may replace the node's grid,
    // and the framebuffer must still be given back.
    GEGridBase* grid = (m_grid && m_grid->isActive()) ? m_grid : nullptr;
    if (grid) {
        grid->retain();
        grid->beforeDraw();
    }
    transform();

    if (m_children && m_children->count() > 0) {
        sortAllChildren();
        // Each child is retained while it is visited: a child removed during the visit must not be
        // freed while it is being walked. The count is read afresh after every child.
        unsigned int i = 0;
        // Relies on the sort: the loop stops at the first child with z of 0 or more, and the loop
        // after draw() goes on from the same index. With z orders -2, -1, 0, 3, two children are
        // drawn, then the node, then the other two.
        for (; i < m_children->count(); ++i) {
            GENode* child = static_cast<GENode*>(m_children->objectAtIndex(i));
            if (!child || child->m_zOrder >= 0) {
                break;
            }
            child->retain();
            child->visit();
            child->release();
        }
        draw();
        for (; i < m_children->count(); ++i) {
            GENode* child = static_cast<GENode*>(m_children->objectAtIndex(i));
            if (!child) {
                break;
            }
            child->retain();
            child->visit();
            child->release();
        }
    } else {
        draw();
    }

    // The parent has sorted this node into place, so its number is no longer needed. Visited
    // siblings tie at 0 and the stable sort keeps their order, while one added or reordered later
    // carries a larger number and goes behind those of equal z.
    m_orderOfArrival = 0;
    if (grid) {
        grid->afterDraw(this);
        grid->release();
    }
    kmGLPopMatrix();
}

void GENode::transform() {
    kmMat4 matrix;
    GEAffineTransform t = nodeToParentTransform();
    CGAffineToGL(t, &matrix);
    // The affine transform is two-dimensional; element 14 of the column-major matrix is its z
    // translation, which is where the node's depth goes.
    matrix.mat[14] = m_vertexZ;
    kmGLMultMatrix(&matrix);

    if (m_camera && !(m_grid && m_grid->isActive())) {
        const GEPoint& anchor = m_anchorPointInPoints;
        if (anchor.x == 0.0f && anchor.y == 0.0f) {
            m_camera->locate();
        } else {
            // Moves the origin to the anchor point and back around the camera, so that the
            // camera's view pivots about the anchor instead of the lower-left corner.
            kmGLTranslatef(anchor.x, anchor.y, 0.0f);
            m_camera->locate();
            kmGLTranslatef(-anchor.x, -anchor.y, 0.0f);
        }
    }
}

void GENode::updateTransform() {
    ChildSnapshot children(m_children);
    for (GENode* child : children.nodes()) {
        if (child->m_parent == this) {
            child->updateTransform();
        }
    }
}

GERect GENode::boundingBox() {
    // Only the node's own content size counts, not its children. The result is in the parent's
    // space: a 100 x 40 node turned by 90 degrees gives a box 40 wide and 100 high.
    GERect rect(0.0f, 0.0f, m_contentSize.width, m_contentSize.height);
    return GERectApplyAffineTransform(rect, nodeToParentTransform());
}

// Transforms -----------------------------------------------------------------------------------

GEAffineTransform GENode::computeSkewedNodeToParentTransform() const {
    const Turn r = turn();
    // turn() negates the angle, which makes positive rotation clockwise: at 90 degrees c is 0 and
    // s is -1, so at scale 1 the point (1, 0) goes to (0, -1).
    const GEAffineTransform t = {r.c * m_scaleX, r.s * m_scaleX, -r.s * m_scaleY, r.c * m_scaleY, 0.0f, 0.0f};
    // Skew X slides points sideways by their height: at 45 degrees (0, 10) becomes (10, 10). Being
    // the first argument of the concatenation, the skew is applied before scale and rotation.
    const GEAffineTransform skew = GEAffineTransformMake(1.0f, std::tan(m_skewY * kGENodeDegreesToRadians),
                                                         std::tan(m_skewX * kGENodeDegreesToRadians), 1.0f, 0.0f, 0.0f);
    return placed(GEAffineTransformConcat(skew, t));
}

GEAffineTransform GENode::nodeToParentTransform() {
    // The cache is only as good as the flag: code that changes position, rotation, scale, skew or
    // anchor fields directly must set both flags, or the old matrix stays in use.
    if (m_transformDirty) {
        m_transform = computeNodeToParentTransform();
        m_transformDirty = false;
    }
    return m_transform;
}

GEAffineTransform GENode::parentToNodeTransform() {
    if (m_inverseDirty) {
        // Inverts what nodeToParentTransform returns, not m_transform, so a stale forward matrix
        // is refreshed first.
        m_inverse = GEAffineTransformInvert(nodeToParentTransform());
        m_inverseDirty = false;
    }
    return m_inverse;
}

GEAffineTransform GENode::nodeToWorldTransform() {
    GEAffineTransform t = nodeToParentTransform();
    // Each step applies the next ancestor after what is already gathered. This is computed on
    // every call because a moving ancestor marks only its own flags, so a node could not tell that
    // a stored world matrix had gone stale.
    for (GENode* p = m_parent; p; p = p->getParent()) {
        t = GEAffineTransformConcat(t, p->nodeToParentTransform());
    }
    return t;
}

GEAffineTransform GENode::worldToNodeTransform() {
    return GEAffineTransformInvert(nodeToWorldTransform());
}

GEPoint GENode::convertToNodeSpace(const GEPoint& worldPoint) {
    return GEPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

GEPoint GENode::convertToWorldSpace(const GEPoint& nodePoint) {
    return GEPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

GEPoint GENode::convertPositionOf(GENode* node) {
    GENode* parent = node->getParent();
    if (parent == nullptr || parent == this) {
        return node->getPosition();
    }
    // The position is in the space of the node's parent, so it goes through world space. With
    // plain offsets, a node at x 5 under a parent at world x 100 is at world x 105, which is 85
    // for a node whose origin is at 20.
    return convertToNodeSpace(parent->convertToWorldSpace(node->getPosition()));
}

GEPoint GENode::convertToNodeSpaceAR(const GEPoint& worldPoint) {
    GEPoint point = convertToNodeSpace(worldPoint);
    return GEPoint(point.x - m_anchorPointInPoints.x, point.y - m_anchorPointInPoints.y);
}

GEPoint GENode::convertTouchToNodeSpaceAR(GETouch* touch) {
    if (!touch) {
        return GEPoint();
    }
    return convertToNodeSpaceAR(touch->getLocation());
}

// Actions and timers ---------------------------------------------------------------------------

GEAction* GENode::runAction(GEAction* action) {
    if (action && m_actionManager) {
        m_actionManager->addAction(action, this, !m_running);
    }
    // The action is returned even when it was not started for lack of a manager, so a result that
    // is not null does not prove that it runs.
    return action;
}

void GENode::stopAllActions() {
    if (m_actionManager) {
        m_actionManager->removeAllActionsFromTarget(this);
    }
}

void GENode::stopAction(GEAction* action) {
    if (m_actionManager) {
        m_actionManager->removeAction(action);
    }
}

void GENode::stopActionByTag(int tag) {
    if (m_actionManager) {
        m_actionManager->removeActionByTag(tag, this);
    }
}

GEAction* GENode::getActionByTag(int tag) {
    return m_actionManager ? m_actionManager->getActionByTag(tag, this) : nullptr;
}

unsigned int GENode::numberOfRunningActions() {
    return m_actionManager ? m_actionManager->numberOfRunningActionsInTarget(this) : 0;
}

void GENode::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void GENode::scheduleUpdateWithPriority(int priority) {
    if (m_scheduler) {
        m_scheduler->scheduleUpdateForTarget(this, priority, !m_running);
    }
}

void GENode::unscheduleUpdate() {
    if (m_scheduler) {
        m_scheduler->unscheduleUpdateForTarget(this);
    }
}

void GENode::schedule(SEL_SCHEDULE selector) {
    schedule(selector, 0.0f);
}

void GENode::schedule(SEL_SCHEDULE selector, float interval) {
    if (selector && m_scheduler) {
        // The overload without an interval passes 0 to be called every frame. The timer repeats
        // until it is unscheduled, by name or through unscheduleAllSelectors or cleanup.
        m_scheduler->scheduleSelector(selector, this, interval, !m_running, kGERepeatForever, 0.0f);
    }
}

void GENode::unschedule(SEL_SCHEDULE selector) {
    if (selector && m_scheduler) {
        m_scheduler->unscheduleSelector(selector, this);
    }
}

void GENode::unscheduleAllSelectors() {
    if (m_scheduler) {
        m_scheduler->unscheduleAllSelectorsForTarget(this);
    }
}

} // namespace ge
