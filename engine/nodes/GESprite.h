#pragma once
// GESprite: the textured rectangle of the engine, a node that shows one region of a texture as a quad
// of four coloured, textured vertices. Alone it draws itself (one draw call); inside a sprite batch node
// it only keeps its quad up to date in the batch's texture atlas and the batch draws it. A sprite
// retains its texture; its batch node and that node's atlas are not retained (a batch node that goes
// first detaches the sprites that outlive it). create* return autoreleased sprites, null when the init fails.

#include "base/GEGeometry.h"
#include "nodes/GENode.h"
#include "nodes/GEProtocols.h"
#include "render/GEAffineTransform.h"
#include "render/GETypes.h"

namespace ge {

class GESpriteBatchNode;
class GESpriteFrame;
class GETexture2D;
class GETextureAtlas;

// The atlas index of a sprite not placed in an atlas.
constexpr unsigned int GESpriteIndexNotInitialized = 0xffffffffu;

// Aligned to a cache line, so that the members a moving batched sprite touches each frame (the front of
// the node and the front of the sprite's own members) fill as few lines as they can.
class alignas(64) GESprite : public GENode, public GETextureProtocol, public GERGBAProtocol {
public:
    GESprite* asSprite() override { return this; }
    GERGBAProtocol* asRGBAProtocol() override { return this; }
    GESprite();
    ~GESprite() override;
    GESprite(const GESprite&) = delete;
    GESprite& operator=(const GESprite&) = delete;

    // Without texture and with a zero rectangle.
    static GESprite* create();
    // The whole image of a file, or a rectangle of it (points), through the texture cache.
    static GESprite* create(const char* file);
    static GESprite* create(const char* file, const GERect& rect);
    // The whole texture.
    static GESprite* createWithTexture(GETexture2D* texture);
    // Null for a null frame.
    static GESprite* createWithSpriteFrame(GESpriteFrame* frame);

    // Inits, all reaching initWithTexture(texture, rect, rotated) --------------------------------
    // No texture, zero rectangle.
    bool init() override;
    // The whole texture; false for a null texture.
    virtual bool initWithTexture(GETexture2D* texture);
    virtual bool initWithTexture(GETexture2D* texture, const GERect& rect);
    // `rect` in points; `rotated` when the region is stored rotated 90° clockwise. Resets colour, blend,
    // flips, anchor (0.5, 0.5) and batch membership. Always true.
    virtual bool initWithTexture(GETexture2D* texture, const GERect& rect, bool rotated);
    // False for a null frame.
    virtual bool initWithSpriteFrame(GESpriteFrame* frame);
    // The frame of that name in the sprite-frame cache; false when there is none.
    virtual bool initWithSpriteFrameName(const char* name);
    // False when the image cannot be loaded.
    virtual bool initWithFile(const char* file);
    virtual bool initWithFile(const char* file, const GERect& rect);

    // Colour and opacity ---------------------------------------------------------------------------
    GLubyte getOpacity() const override { return m_opacity; }
    // With opacity-modifies-RGB, the colour is scaled by the opacity again.
    void setOpacity(GLubyte opacity) override;
    // The colour as set (opacity-modifies-RGB) or as drawn.
    const geColor3B& getColor() const override;
    // With opacity-modifies-RGB, the vertices get each component × opacity ÷ 255 (truncated).
    void setColor(const geColor3B& color) override;
    // Stores the flag only; the colours follow at the next setColor or setOpacity.
    void setOpacityModifyRGB(bool modify) override { m_opacityModifyRGB = modify; }
    bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }

    // Texture and blending ------------------------------------------------------------------------
    // Retains the new texture and updates the blend function; ignored while in a batch node (the
    // batch's texture is drawn) and for the current texture.
    void setTexture(GETexture2D* texture) override;
    GETexture2D* getTexture() const override { return m_texture; }
    const geBlendFunc& getBlendFunc() const override { return m_blendFunc; }
    void setBlendFunc(const geBlendFunc& blendFunc) override { m_blendFunc = blendFunc; }
    // Premultiplied texture: (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) and opacity-modifies-RGB; otherwise
    // (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) without it.
    virtual void updateBlendFunc();

    // Geometry and frames -------------------------------------------------------------------------
    // The region shown (points), not rotated, its own size untrimmed.
    virtual void setTextureRect(const GERect& rect);
    // The region shown (points) and the untrimmed size that becomes the content size; the trimmed
    // region sits at the frame's offset from the untrimmed center.
    virtual void setTextureRect(const GERect& rect, bool rotated, const GESize& untrimmedSize);
    // The rectangle member only.
    virtual void setVertexRect(const GERect& rect);
    // Texture coordinates of a region (points) of the texture drawn (the batch's when batched).
    virtual void setTextureCoords(const GERect& rect);
    // Shows a frame: its texture (unless batched), region, rotation, offset and untrimmed size.
    virtual void setDisplayFrame(GESpriteFrame* frame);
    // True when the frame's rectangle, texture and offset are the ones shown.
    virtual bool isFrameDisplayed(GESpriteFrame* frame);
    // A new autoreleased frame of what is shown.
    virtual GESpriteFrame* displayFrame();
    // Shows frame `frameIndex` of the animation `name` from the animation cache; an unknown name or an
    // index past the end is logged and ignored.
    virtual void setDisplayFrameWithAnimationName(const char* name, int frameIndex);

    // Flips mirror the region inside the untrimmed rectangle.
    void setFlipX(bool flipX);
    void setFlipY(bool flipY);
    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }

    // The region shown (points), its rotation, and the quad's lower-left corner in the node.
    const GERect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }
    const GEPoint& getOffsetPosition() const { return m_offsetPosition; }
    const GEPoint& getUnflippedOffsetPositionFromCenter() const { return m_unflippedOffsetPositionFromCenter; }
    // The four vertices: the sprite's own space alone, the batch node's space when batched. A sprite
    // placed in a batch keeps its corners only in the batch's atlas (drawing writes them there and
    // nowhere else), so that quad is the one given.
    const geV3F_C4B_T2F_Quad& getQuad() const {
        const geV3F_C4B_T2F_Quad* placed = placedQuad();
        return placed ? *placed : m_quad;
    }

    // Batch membership --------------------------------------------------------------------------
    virtual GESpriteBatchNode* getBatchNode() const { return m_batchNode; }
    // Joins (the batch's atlas becomes the sprite's) or, with null, leaves a batch node; the batch node
    // calls it.
    virtual void setBatchNode(GESpriteBatchNode* batchNode);
    // Batched sprites: the quad must be recomputed before the batch draws.
    virtual bool isDirty() const { return m_dirty; }
    // Marking a sprite dirty also tells its batch node that it has a sprite to recompute.
    virtual void setDirty(bool dirty);
    // Marks this sprite and every sprite below it for recomputing.
    virtual void setDirtyRecursively(bool dirty);
    // Marks this sprite and its ancestors up to the batch node for re-sorting their children.
    virtual void setReorderChildDirtyRecursively();
    GETextureAtlas* getTextureAtlas() const { return m_textureAtlas; }
    void setTextureAtlas(GETextureAtlas* atlas) { m_textureAtlas = atlas; }
    // The quad's index in the batch's atlas; GESpriteIndexNotInitialized when not placed.
    unsigned int getAtlasIndex() const { return m_atlasIndex; }
    void setAtlasIndex(unsigned int index) { m_atlasIndex = index; }
    // This sprite's transform relative to the batch node, as of the last updateTransform.
    const GEAffineTransform& getTransformToBatch() const { return m_transformToBatch; }

    // Node operations. In a batch node, transform changes mark the quad for recomputing, and children
    // (sprites only) join and leave the batch's atlas with the sprite.
    void setVertexZ(float vertexZ) override;
    void setRotation(float rotation) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    // Both scales.
    virtual void setScale(float scale);
    // Moves the quad as a new position does.
    virtual void ignoreAnchorPointForPosition(bool ignore);
    using GENode::setPosition;
    void setPosition(const GEPoint& position) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setVisible(bool visible) override;
    void setAnchorPoint(const GEPoint& anchorPoint) override;
    void addChild(GENode* child) override;
    void addChild(GENode* child, int zOrder) override;
    void addChild(GENode* child, int zOrder, int tag) override;
    void removeChild(GENode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(GENode* child, int zOrder) override;
    void sortAllChildren() override;
    void draw() override;
    // Batched: recomputes a dirty quad into the atlas, then passes the call on to the children.
    void updateTransform() override;
    // Asks the processor to start loading the node's lines that updateTransform and the transform
    // setters read: the batch calls it a few sprites ahead of updateTransform, setPosition on entry.
    void prefetchForUpdate() const {
        __builtin_prefetch(this);
        __builtin_prefetch(&m_parent);
        __builtin_prefetch(&m_dirty);
        __builtin_prefetch(&m_transformToBatch.ty, 1);
    }

protected:
    // All four vertex colours from the colour and opacity; written into the atlas when batched.
    void updateColor();
    // Quad positions of a sprite that draws itself: the rectangle at the offset position, z 0.
    void updateQuadPositions();
    // The corners from the offset position and the rectangle's size.
    void updateQuadExtent();
    // In a batch: marks the quad (and the children's) for recomputing, once per change. Stores the flags
    // directly: a transform setter of a batched sprite stays a few stores.
    void markTransformDirty();
    // After a move (`movedOnly`) or a turn. A placed, visible sprite without children that stands
    // straight in its batch (not below another sprite) and has nothing else waiting to be recomputed
    // rewrites its atlas quad at once: its corners depend on its own transform only, the sprite's fields
    // are in the cache now, and the batch's next draw then need not visit it. Such a sprite's transform to
    // the batch is its node-to-parent transform, so a move only places it again. Any other sprite is
    // marked dirty.
    void transformChanged(bool movedOnly);
    // The four corners of the rectangle at the offset position through `t`, at the node's vertex z, into `quad`.
    void writeQuadCorners(const GEAffineTransform& t, geV3F_C4B_T2F_Quad* quad) const;
    // The atlas's quad of a sprite placed in a batch; null when it draws itself or is not placed yet.
    const geV3F_C4B_T2F_Quad* placedQuad() const;
    // The same quad for rewriting in place (it goes up at the next draw); null when not placed.
    geV3F_C4B_T2F_Quad* placedQuadForUpdate();
    // Copies the colours and texture coordinates of the own quad into the atlas's quad of a placed
    // sprite (its corners there stay as drawn); a batched sprite not yet placed is marked dirty instead.
    void writeQuadLookIntoAtlas();

    // What a moved sprite in a batch reads and writes each frame comes first, in one cache line of its
    // own (the alignment makes the sprite start on a line too, so the node's moving part fills its first
    // two lines): the flags, its place in the atlas, the quad's corners and the transform to the batch,
    // which drawing only writes (children read their parent's). Then the sprite's own quad, which a
    // batched sprite only reads when it joins the batch or its colour or texture region changes; then
    // the rest.
    alignas(64) bool m_dirty = false;
    bool m_recursiveDirty = false;
    bool m_hasChildren = false;
    bool m_shouldBeHidden = false;
    unsigned int m_atlasIndex = GESpriteIndexNotInitialized;
    GETextureAtlas* m_textureAtlas = nullptr;
    GESpriteBatchNode* m_batchNode = nullptr;
    // The quad's corners in the node before any transform: the offset position and the offset plus the
    // rectangle's size. Kept by setTextureRect and setVertexRect, so that drawing reads them beside the
    // flags instead of from the offset and the rectangle.
    float m_quadLeft = 0.0f;
    float m_quadBottom = 0.0f;
    float m_quadRight = 0.0f;
    float m_quadTop = 0.0f;
    GEAffineTransform m_transformToBatch = GEAffineTransformIdentity;
    // Corners, colours and texture coordinates as drawn alone; while placed in a batch, the colours and
    // texture coordinates only (the corners live in the atlas).
    geV3F_C4B_T2F_Quad m_quad = {};
    GEPoint m_offsetPosition;
    GERect m_rect;

    GLubyte m_opacity = 255;
    geColor3B m_color = {255, 255, 255};
    geBlendFunc m_blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    GETexture2D* m_texture = nullptr;
    bool m_rectRotated = false;
    GEPoint m_unflippedOffsetPositionFromCenter;
    geColor3B m_colorUnmodified = {255, 255, 255};
    bool m_opacityModifyRGB = true;
    bool m_flipX = false;
    bool m_flipY = false;
};

} // namespace ge
