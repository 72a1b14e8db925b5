#pragma once
// GESpriteBatchNode draws every sprite below it, at any depth, with one draw call. The sprites must use
// its texture; their quads live in its texture atlas in drawing order, and a flat list of descendants
// keeps each sprite at the position equal to its atlas index. The batch node owns its atlas and
// retains its children and descendants; create* return autoreleased nodes, null when the init fails.

#include "nodes/GENode.h"
#include "nodes/GEProtocols.h"
#include "render/GETypes.h"

namespace ge {

class GEArray;
class GESprite;
class GETexture2D;
class GETextureAtlas;

class GESpriteBatchNode : public GENode, public GETextureProtocol {
public:
    // The capacity of a batch node created with capacity 0.
    static constexpr unsigned int kDefaultCapacity = 29;

    GESpriteBatchNode();
    ~GESpriteBatchNode() override;
    GESpriteBatchNode(const GESpriteBatchNode&) = delete;
    GESpriteBatchNode& operator=(const GESpriteBatchNode&) = delete;

    static GESpriteBatchNode* createWithTexture(GETexture2D* texture, unsigned int capacity = kDefaultCapacity);
    // The older name of createWithTexture.
    static GESpriteBatchNode* batchNodeWithTexture(GETexture2D* texture, unsigned int capacity = kDefaultCapacity) {
        return createWithTexture(texture, capacity);
    }
    // The texture of an image file, through the texture cache; null when it cannot be loaded.
    static GESpriteBatchNode* create(const char* file, unsigned int capacity = kDefaultCapacity);

    // Room for `capacity` sprites (0: the default) before the atlas grows. False (logged) for a null
    // texture or a capacity beyond what the atlas can address.
    bool initWithTexture(GETexture2D* texture, unsigned int capacity);
    bool initWithFile(const char* file, unsigned int capacity);

    GETexture2D* getTexture() const override;
    // The atlas draws the new texture; the blend function follows its alpha.
    void setTexture(GETexture2D* texture) override;
    const geBlendFunc& getBlendFunc() const override { return m_blendFunc; }
    void setBlendFunc(const geBlendFunc& blendFunc) override { m_blendFunc = blendFunc; }
    GETextureAtlas* getTextureAtlas() const { return m_textureAtlas; }
    // Every sprite below the node, each at the position equal to its atlas index.
    GEArray* getDescendants() const { return m_descendants; }

    // Children must be sprites of the batch's texture; anything else is refused and logged, and so is
    // a sprite whose quads (its own and its children's) the atlas has no room left for.
    void addChild(GENode* child) override;
    void addChild(GENode* child, int zOrder) override;
    void addChild(GENode* child, int zOrder, int tag) override;
    void removeChild(GENode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(GENode* child, int zOrder) override;
    // After a z-order change: sorts the children and every sprite's children, then reassigns atlas
    // indices in drawing order (negative z before the parent, the rest after it), moving the quads.
    void sortAllChildren() override;
    // Recomputes the changed quads and draws the whole atlas in one call.
    void draw() override;
    // Draws the node itself only: the descendants are in its atlas.
    void visit() override;

    // Called by sprites of this batch ------------------------------------------------------------
    // Whether `child` may join the batch under a parent already in it (or the batch itself): a sprite
    // without a parent, of the batch's texture, whose quads fit (the atlas grows when it must).
    // Logs the reason when not.
    bool canAdopt(GENode* child);
    // Puts the sprite and its children, depth first, at the end of the descendants and the atlas.
    void appendChild(GESprite* sprite);
    // Takes the sprite's quad and its children's out of the atlas and the descendants.
    void removeSpriteFromAtlas(GESprite* sprite);
    // A grandchild changed z order: re-sort before the next draw.
    void reorderBatch(bool reorder) { m_reorderChildDirty = reorder; }
    // A sprite of the batch was marked dirty: the next draw visits the sprites to recompute their quads
    // (a draw with none marked since the last one visits none).
    void spriteMarkedDirty() { m_spriteMarkedDirty = true; }

private:
    // Grows the atlas by a third at a time until `quads` more fit; false when they cannot.
    bool reserveQuads(unsigned int quads);
    void updateBlendFunc();
    // Gives `sprite` and its subtree atlas indices from `*index` on, in drawing order.
    void updateAtlasIndex(GESprite* sprite, unsigned int* index);
    // Puts `sprite` at `index`, swapping it with whatever sprite and quad were there.
    void takeAtlasIndex(GESprite* sprite, unsigned int index);
    void swap(unsigned int oldIndex, unsigned int newIndex);

    GETextureAtlas* m_textureAtlas = nullptr;
    geBlendFunc m_blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    GEArray* m_descendants = nullptr;
    bool m_spriteMarkedDirty = false;
};

} // namespace ge
