#pragma once
// GENode is the base of everything in the scene graph: a position, anchor, size, scale, rotation and
// skew relative to its parent, an ordered list of children drawn around its own `draw` by z order,
// and the entry point for running actions and scheduling timers. A parent retains its children; a
// child does not retain its parent. Nodes are created autoreleased by `create`.

#include "base/GEArray.h"
#include "base/GEGeometry.h"
#include "base/GEObject.h"
#include "nodes/GEScheduler.h"
#include "render/GEAffineTransform.h"

#include <cmath>

namespace ge {

class GEAction;
class GEActionManager;
class GECamera;
class GEGLProgram;
class GEGridBase;
class GERGBAProtocol;
class GESprite;
class GETouch;

// The tag of a node that was given none.
constexpr int kGENodeTagInvalid = -1;

// Node rotation and skew are in degrees.
constexpr float kGENodeDegreesToRadians = 0.017453292f;

class GENode : public GEObject {
public:
    GENode();
    ~GENode() override;

    static GENode* create();
    virtual bool init();

    // Properties ---------------------------------------------------------------------------
    // Set by the parent's `addChild` and `reorderChild`.
    virtual int getZOrder() const { return m_zOrder; }
    virtual float getVertexZ() const { return m_vertexZ; }
    // The GL z written into the node's matrix at each visit.
    virtual void setVertexZ(float vertexZ) { m_vertexZ = vertexZ; }
    // Degrees; positive turns clockwise on screen.
    virtual float getRotation() const { return m_rotation; }
    // Inline, like setPosition: moving nodes (sprites above all) call it every frame.
    virtual void setRotation(float rotation) {
        m_rotation = rotation;
        m_transformDirty = m_inverseDirty = true;
    }
    virtual float getScaleX() const { return m_scaleX; }
    virtual void setScaleX(float scaleX);
    virtual float getScaleY() const { return m_scaleY; }
    virtual void setScaleY(float scaleY);
    // Both scales; reads the x scale (the two are expected to be equal).
    float getScale() const { return m_scaleX; }
    void setScale(float scale);
    virtual const GEPoint& getPosition() const { return m_position; }
    // The coordinates only: the member keeps its own object identity.
    virtual void setPosition(const GEPoint& position) {
        m_position.setPoint(position.x, position.y);
        m_transformDirty = m_inverseDirty = true;
    }
    void setPosition(float x, float y);
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x);
    void setPositionY(float y);
    virtual float getSkewX() const { return m_skewX; }
    virtual void setSkewX(float skewX);
    virtual float getSkewY() const { return m_skewY; }
    virtual void setSkewY(float skewY);

    // Null until the first child is added.
    virtual GEArray* getChildren() const { return m_children; }
    unsigned int getChildrenCount() const;
    // Created on first use; owned by the node.
    virtual GECamera* getCamera();
    // The grid the node is drawn through while it is active (retained; null when none).
    virtual GEGridBase* getGrid() const { return m_grid; }
    virtual void setGrid(GEGridBase* grid);
    // The node as a sprite, or as a node that takes a colour and an opacity; null for other nodes. What
    // runs every frame asks these: the engine's sprites and coloured nodes answer with one virtual call
    // (a class of another library that takes colours is still found, by a search of the class tree).
    virtual GESprite* asSprite() { return nullptr; }
    virtual GERGBAProtocol* asRGBAProtocol();
    // The family a library built on the engine gives all of its node classes (the address of a tag of
    // its own), so that its walks that run every frame tell its nodes from others with one virtual call;
    // null for the engine's nodes.
    virtual const void* nodeFamily() const { return nullptr; }

    virtual bool isVisible() const { return m_visible; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    // Normalised: (0, 0) is the lower-left corner, (1, 1) the upper-right one.
    virtual const GEPoint& getAnchorPoint() const { return m_anchorPoint; }
    virtual void setAnchorPoint(const GEPoint& anchorPoint);
    virtual const GEPoint& getAnchorPointInPoints() const { return m_anchorPointInPoints; }
    virtual const GESize& getContentSize() const { return m_contentSize; }
    virtual void setContentSize(const GESize& size);
    // With the flag set, the position names the node's lower-left corner instead of its anchor.
    void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }
    bool isRunning() const { return m_running; }

    virtual GENode* getParent() const { return m_parent; }
    virtual void setParent(GENode* parent) { m_parent = parent; }
    virtual int getTag() const { return m_tag; }
    virtual void setTag(int tag) { m_tag = tag; }
    // Not owned.
    virtual void* getUserData() const { return m_userData; }
    virtual void setUserData(void* userData) { m_userData = userData; }
    // Retained.
    virtual GEObject* getUserObject() const { return m_userObject; }
    virtual void setUserObject(GEObject* userObject);
    // Retained.
    virtual GEGLProgram* getShaderProgram() const { return m_shaderProgram; }
    virtual void setShaderProgram(GEGLProgram* program);
    virtual unsigned int getOrderOfArrival() const { return m_orderOfArrival; }
    virtual void setOrderOfArrival(unsigned int order) { m_orderOfArrival = order; }
    virtual int getGLServerState() const { return m_glServerState; }
    virtual void setGLServerState(int state) { m_glServerState = state; }
    virtual GEActionManager* getActionManager() const { return m_actionManager; }
    // Moving to another manager first drops the node's actions from the old one.
    virtual void setActionManager(GEActionManager* actionManager);
    virtual GEScheduler* getScheduler() const { return m_scheduler; }
    // Moving to another scheduler first unschedules everything of the node from the old one.
    virtual void setScheduler(GEScheduler* scheduler);

    // Entering and leaving the running scene ----------------------------------------------
    // Children enter first; then the node's timers and actions resume.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    // The node's timers and actions pause first; then the children leave.
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    virtual void registerScriptHandler(int handler) { m_scriptHandler = handler; }
    virtual void unregisterScriptHandler() { m_scriptHandler = 0; }

    // Children ------------------------------------------------------------------------------
    virtual void addChild(GENode* child);
    virtual void addChild(GENode* child, int zOrder);
    // The child must not have a parent yet. A child added to a running node enters at once.
    virtual void addChild(GENode* child, int zOrder, int tag);
    // With cleanup, the child's actions and timers stop. The child is released.
    virtual void removeChild(GENode* child, bool cleanup);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParentAndCleanup(bool cleanup);
    void removeChildByTag(int tag, bool cleanup);
    // The first child carrying `tag`, or null.
    GENode* getChildByTag(int tag) const;
    // Gives the child a new z order; it goes after its equal-z siblings at the next sort.
    virtual void reorderChild(GENode* child, int zOrder);
    // Sorts the children by z order, then order of arrival, when a change asks for it.
    virtual void sortAllChildren();
    // Stops the node's actions and unschedules its timers and update, then the children's.
    virtual void cleanup();

    // Drawing -------------------------------------------------------------------------------
    // Draws the node itself in its own space; nothing here.
    virtual void draw();
    // Draws the node and its children: negative z below the node, the others above it. While the
    // node's grid is active, all of it is drawn into the grid's texture, which the grid then draws.
    virtual void visit();
    // Multiplies the node's transform onto the current model-view matrix, and the camera's unless an
    // active grid applies it.
    void transform();
    virtual void updateTransform();
    GERect boundingBox();

    // Transforms ----------------------------------------------------------------------------
    virtual GEAffineTransform nodeToParentTransform();
    virtual GEAffineTransform parentToNodeTransform();
    virtual GEAffineTransform nodeToWorldTransform();
    virtual GEAffineTransform worldToNodeTransform();
    GEPoint convertToNodeSpace(const GEPoint& worldPoint);
    GEPoint convertToWorldSpace(const GEPoint& nodePoint);
    // Where `node` stands (its position in its parent's space) in this node's space: its position as it
    // is when this node is its parent or it has none.
    GEPoint convertPositionOf(GENode* node);
    // Node space measured from the anchor point.
    GEPoint convertToNodeSpaceAR(const GEPoint& worldPoint);
    GEPoint convertTouchToNodeSpaceAR(GETouch* touch);

    // Actions and timers --------------------------------------------------------------------
    // Actions and timers of a node that is not running start paused and resume when it enters.
    GEAction* runAction(GEAction* action);
    void stopAllActions();
    void stopAction(GEAction* action);
    void stopActionByTag(int tag);
    GEAction* getActionByTag(int tag);
    unsigned int numberOfRunningActions();

    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Calls `selector` every frame, or every `interval` seconds.
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors();

protected:
    // Takes off the child found at `index` of the children (exit callbacks, cleanup, parent link).
    void detachChild(GENode* child, unsigned int index, bool cleanup);
    // The node-to-parent transform of the current position, rotation, scale, skew and anchor, computed
    // afresh (nodeToParentTransform caches it). Inline for a node without skew: a batch node computes it
    // for every sprite that moved, every frame.
    GEAffineTransform computeNodeToParentTransform() const {
        if (m_skewX != 0.0f || m_skewY != 0.0f) {
            return computeSkewedNodeToParentTransform();
        }
        const Turn r = turn();
        return placed({r.c * m_scaleX, r.s * m_scaleX, -r.s * m_scaleY, r.c * m_scaleY, 0.0f, 0.0f});
    }
    // The cosine and sine of the rotation.
    struct Turn {
        float c;
        float s;
    };
    Turn turn() const {
        if (m_rotation == 0.0f) {
            return {1.0f, 0.0f};
        }
        const float radians = -m_rotation * kGENodeDegreesToRadians;
        return {std::cos(radians), std::sin(radians)};
    }
    // `t`'s turn, scale and skew (its translation is replaced) placed at the position (moved by the
    // anchor when the anchor is ignored for position), then moved back by the anchor point through `t`.
    // Every node-to-parent transform ends here, so that a node that only moved can be placed again from
    // its previous transform and get what a full computation gives.
    GEAffineTransform placed(GEAffineTransform t) const {
        float x = m_position.x;
        float y = m_position.y;
        const float ax = m_anchorPointInPoints.x;
        const float ay = m_anchorPointInPoints.y;
        if (m_ignoreAnchorPointForPosition) {
            x += ax;
            y += ay;
        }
        if (ax != 0.0f || ay != 0.0f) {
            x = x + t.a * -ax + t.c * -ay;
            y = y + t.b * -ax + t.d * -ay;
        }
        t.tx = x;
        t.ty = y;
        return t;
    }
    // The same with skew: the rotated and scaled transform after the skew, then placed.
    GEAffineTransform computeSkewedNodeToParentTransform() const;

    // What a node that moves every frame reads and writes comes first, so that moving it and drawing
    // it touch the same one or two cache lines of the node; the rest follows.
    bool m_transformDirty = true;
    bool m_inverseDirty = true;
    bool m_visible = true;
    bool m_ignoreAnchorPointForPosition = false;
    GEPoint m_position;
    float m_rotation = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_skewX = 0.0f;
    float m_skewY = 0.0f;
    float m_vertexZ = 0.0f;
    GEPoint m_anchorPointInPoints;
    GENode* m_parent = nullptr;

    // The depth and its tie-break side by side: the depth sort sets both on every view it orders and
    // sorting children compares both.
    int m_zOrder = 0;
    unsigned int m_orderOfArrival = 0;
    GEArray* m_children = nullptr;
    bool m_running = false;
    bool m_reorderChildDirty = false;
    GECamera* m_camera = nullptr;
    GEGridBase* m_grid = nullptr;
    GEPoint m_anchorPoint;
    GESize m_contentSize;
    int m_tag = kGENodeTagInvalid;
    int m_scriptHandler = 0;
    void* m_userData = nullptr;
    GEObject* m_userObject = nullptr;
    GEGLProgram* m_shaderProgram = nullptr;
    int m_glServerState;
    GEActionManager* m_actionManager = nullptr;
    GEScheduler* m_scheduler = nullptr;
    GEAffineTransform m_transform;
    GEAffineTransform m_inverse;
};

} // namespace ge
