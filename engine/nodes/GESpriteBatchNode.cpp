/*
 * Gathers sprites that share one texture into a single atlas, so that they reach the screen
 * together. Adding a sprite first checks its whole subtree and reserves room, then appends the
 * quads at the end without regard to z order and marks the order as stale. The next visit sorts
 * the tree, swaps quads into drawing order, has marked sprites refresh their quads, and draws.
 * Three things must change together throughout: a sprite's place in the flat descendants list, the
 * place of its quad in the atlas, and the atlas index the sprite itself stores.
 */
#include "nodes/GESpriteBatchNode.h"

#include "base/GEArray.h"
#include "base/GELog.h"
#include "nodes/GESprite.h"
#include "render/GEGLProgram.h"
#include "render/GEGLStateCache.h"
#include "render/GEMatrixStack.h"
#include "render/GEShaderCache.h"
#include "render/GETexture2D.h"
#include "render/GETextureAtlas.h"
#include "render/GETextureCache.h"

#include <algorithm>
#include <utility>

namespace ge {

namespace {

GLuint textureName(GETexture2D* texture) {
    return texture ? texture->getName() : 0;
}

// How many children ahead of the one being updated the batch asks for the next ones' memory.
constexpr unsigned int kPrefetchAhead = 4;

// Neither the index nor the type is checked: callers keep the index below num, and
// countBatchableQuads lets nothing but sprites in.
GESprite* spriteAt(const geArray* array, unsigned int index) {
    return static_cast<GESprite*>(array->arr[index]);
}

} // namespace

GESpriteBatchNode::GESpriteBatchNode() = default;

GESpriteBatchNode::~GESpriteBatchNode() {
    // A sprite that someone else keeps alive must not reach this node's atlas any more.
    if (m_descendants) {
        const geArray* descendants = m_descendants->data();
        for (unsigned int i = 0; i < descendants->num; ++i) {
            spriteAt(descendants, i)->setBatchNode(nullptr);
        }
        m_descendants->release();
    }
    retainInto<GETextureAtlas>(m_textureAtlas, nullptr);
}

GESpriteBatchNode* GESpriteBatchNode::createWithTexture(GETexture2D* texture, unsigned int capacity) {
    GESpriteBatchNode* node = new GESpriteBatchNode();
    return finishCreate(node, node->initWithTexture(texture, capacity));
}

GESpriteBatchNode* GESpriteBatchNode::create(const char* file, unsigned int capacity) {
    GESpriteBatchNode* node = new GESpriteBatchNode();
    return finishCreate(node, node->initWithFile(file, capacity));
}

bool GESpriteBatchNode::initWithFile(const char* file, unsigned int capacity) {
    GETexture2D* texture = GETextureCache::sharedTextureCache()->addImage(file);
    if (!texture) {
        GELog("GESpriteBatchNode: could not load the image %s", file ? file : "(null)");
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool GESpriteBatchNode::initWithTexture(GETexture2D* texture, unsigned int capacity) {
    // The atlas pointer marks a completed init. A second run would overwrite the owned atlas and
    // descendants without releasing them.
    if (m_textureAtlas) {
        GELog("GESpriteBatchNode: already initialised");
        return false;
    }
    // Start from the premultiplied setting; updateBlendFunc replaces it further down if the
    // texture's alpha is not premultiplied.
    m_blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    if (capacity == 0) {
        capacity = kDefaultCapacity;
    }
    GETextureAtlas* atlas = new GETextureAtlas();
    if (!atlas->initWithTexture(texture, capacity)) {
        atlas->release();
        return false;
    }
    // Stored only after its init succeeded, so a failed init leaves the pointer null and canAdopt,
    // setTexture and draw refuse to work. The reference from new becomes the node's own.
    m_textureAtlas = atlas;
    updateBlendFunc();

    if (!m_children) {
        m_children = new GEArray();
        m_children->initWithCapacity(capacity);
    }
    m_descendants = new GEArray();
    m_descendants->initWithCapacity(capacity);
    setShaderProgram(GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionTextureColor));
    return true;
}

GETexture2D* GESpriteBatchNode::getTexture() const {
    return m_textureAtlas ? m_textureAtlas->getTexture() : nullptr;
}

void GESpriteBatchNode::setTexture(GETexture2D* texture) {
    if (!m_textureAtlas) {
        return;
    }
    m_textureAtlas->setTexture(texture);
    updateBlendFunc();
}

void GESpriteBatchNode::updateBlendFunc() {
    GETexture2D* texture = getTexture();
    if (texture && !texture->hasPremultipliedAlpha()) {
        // Colours that are not premultiplied must be scaled by alpha while blending: a red of 200
        // at half alpha contributes 100.
        m_blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

// Children ------------------------------------------------------------------------------------------

namespace {

// Counts `sprite` and every node below it into `quads`; false (logged) when one of them is not a sprite
// of the texture named `texture`.
bool countBatchableQuads(GENode* node, GLuint texture, unsigned int* quads) {
    // This check is what makes the unchecked static_casts to GESprite elsewhere in the class
    // valid, at every depth of the tree.
    GESprite* sprite = dynamic_cast<GESprite*>(node);
    if (!sprite) {
        GELog("GESpriteBatchNode: only sprites can be drawn by a batch node");
        return false;
    }
    // GL names are compared rather than pointers, so two texture objects with the same name match,
    // and a null texture counts as name 0.
    if (textureName(sprite->getTexture()) != texture) {
        GELog("GESpriteBatchNode: a sprite of texture %u cannot join a batch of texture %u",
              textureName(sprite->getTexture()), texture);
        return false;
    }
    ++*quads;
    if (GEArray* children = sprite->getChildren()) {
        const geArray* array = children->data();
        for (unsigned int i = 0; i < array->num; ++i) {
            if (!countBatchableQuads(static_cast<GENode*>(array->arr[i]), texture, quads)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Runs before anything is attached, so a refusal leaves both the child and the batch's contents as
// they were. Success may already have grown the atlas.
bool GESpriteBatchNode::canAdopt(GENode* child) {
    if (!m_textureAtlas || !child) {
        return false;
    }
    if (child->getParent()) {
        GELog("GESpriteBatchNode: the sprite already has a parent");
        return false;
    }
    // Room is reserved for the whole subtree at once, so that it is never left half appended. A
    // sprite with three children joining 27 quads at capacity 29 needs 31, which grows the atlas
    // to 40.
    unsigned int quads = 0;
    if (!countBatchableQuads(child, textureName(getTexture()), &quads)) {
        return false;
    }
    return reserveQuads(quads);
}

bool GESpriteBatchNode::reserveQuads(unsigned int quads) {
    const unsigned int needed = m_textureAtlas->getTotalQuads() + quads;
    unsigned int capacity = m_textureAtlas->getCapacity();
    if (needed <= capacity) {
        return true;
    }
    // Refusing here also guarantees that the loop below ends: its cap is then never smaller than
    // what is needed.
    if (needed > GETextureAtlas::kMaxCapacity) {
        GELog("GESpriteBatchNode: no room for %u more sprites (%u of at most %u in use)", quads,
              m_textureAtlas->getTotalQuads(), GETextureAtlas::kMaxCapacity);
        return false;
    }
    // A third more each time: 29, 40, 54, 73, ...
    while (capacity < needed) {
        // The + 1 keeps tiny capacities growing: 1 becomes 2 * 4 / 3 = 2, whereas 1 * 4 / 3 would
        // stay at 1 forever.
        capacity = std::min((capacity + 1) * 4 / 3, GETextureAtlas::kMaxCapacity);
    }
    return m_textureAtlas->resizeCapacity(capacity);
}

void GESpriteBatchNode::addChild(GENode* child) {
    if (child) {
        addChild(child, child->getZOrder(), child->getTag());
    }
}

void GESpriteBatchNode::addChild(GENode* child, int zOrder) {
    if (child) {
        addChild(child, zOrder, child->getTag());
    }
}

void GESpriteBatchNode::addChild(GENode* child, int zOrder, int tag) {
    if (!child || !canAdopt(child)) {
        return;
    }
    // Must follow canAdopt, which rejects a child that already has a parent.
    GENode::addChild(child, zOrder, tag);
    appendChild(static_cast<GESprite*>(child));
}

void GESpriteBatchNode::appendChild(GESprite* sprite) {
    if (!reserveQuads(1)) {
        return;
    }
    // The sprite goes to the end whatever its z order, so even a child with z -1 sits after its
    // parent until sortAllChildren has run.
    m_reorderChildDirty = true;
    // The batch is set before the dirty mark, so that the sprite can pass the mark on to this
    // batch.
    sprite->setBatchNode(this);
    sprite->setDirty(true);

    m_descendants->addObject(sprite);
    // The new last position in the list is also the first free quad in the atlas, which keeps the
    // two in step.
    const unsigned int index = m_descendants->count() - 1;
    // The sprite's own quad goes in while it is not placed yet; from then on its atlas quad is the one drawn.
    m_textureAtlas->insertQuad(&sprite->getQuad(), index);
    sprite->setAtlasIndex(index);

    if (GEArray* children = sprite->getChildren()) {
        const geArray* array = children->data();
        for (unsigned int i = 0; i < array->num; ++i) {
            appendChild(spriteAt(array, i));
        }
    }
}

void GESpriteBatchNode::removeChild(GENode* child, bool cleanup) {
    if (!child || child->getParent() != this) {
        return;
    }
    // Done while the child is still attached, because the base class may drop the last reference
    // to it.
    removeSpriteFromAtlas(static_cast<GESprite*>(child));
    GENode::removeChild(child, cleanup);
}

// Removes the sprite first and then its children, one at a time. With a parent at 0, its child at
// 1 and another sprite at 2, removing the parent moves the others to 0 and 1; the child is then
// removed at its corrected index 0, and the other sprite ends at 0.
void GESpriteBatchNode::removeSpriteFromAtlas(GESprite* sprite) {
    // Leaving the descendants may drop a reference the walk below still needs.
    sprite->retain();
    if (sprite->getAtlasIndex() < m_textureAtlas->getTotalQuads()) {
        m_textureAtlas->removeQuadAtIndex(sprite->getAtlasIndex());
    }
    sprite->setBatchNode(nullptr);

    const unsigned int position = m_descendants->indexOfObject(sprite);
    if (position != kInvalidIndex) {
        m_descendants->removeObjectAtIndex(position);
        const geArray* descendants = m_descendants->data();
        // Everything behind the gap has moved down one place, so the stored indices must follow
        // before the next removal reads them.
        for (unsigned int i = position; i < descendants->num; ++i) {
            GESprite* later = spriteAt(descendants, i);
            later->setAtlasIndex(later->getAtlasIndex() - 1);
        }
    }

    if (GEArray* children = sprite->getChildren()) {
        const geArray* array = children->data();
        for (unsigned int i = 0; i < array->num; ++i) {
            removeSpriteFromAtlas(spriteAt(array, i));
        }
    }
    sprite->release();
}

void GESpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Covers sprites at every depth, not just direct children, and runs while the list still holds
    // them.
    const geArray* descendants = m_descendants->data();
    for (unsigned int i = 0; i < descendants->num; ++i) {
        spriteAt(descendants, i)->setBatchNode(nullptr);
    }
    GENode::removeAllChildrenWithCleanup(cleanup);
    m_descendants->removeAllObjects();
    m_textureAtlas->removeAllQuads();
}

void GESpriteBatchNode::reorderChild(GENode* child, int zOrder) {
    if (!child || zOrder == child->getZOrder()) {
        return;
    }
    GENode::reorderChild(child, zOrder);
}

// Drawing order -------------------------------------------------------------------------------------

void GESpriteBatchNode::sortAllChildren() {
    if (!m_reorderChildDirty) {
        return;
    }
    GENode::sortAllChildren();
    if (m_children && m_children->count() > 0) {
        const geArray* children = m_children->data();
        // Each sprite's own children must be in order before the second loop, because
        // updateAtlasIndex expects the negative z orders first.
        for (unsigned int i = 0; i < children->num; ++i) {
            spriteAt(children, i)->sortAllChildren();
        }
        unsigned int index = 0;
        for (unsigned int i = 0; i < children->num; ++i) {
            updateAtlasIndex(spriteAt(children, i), &index);
        }
    }
    m_reorderChildDirty = false;
}

// Numbers a subtree in drawing order. For a sprite with children at z -1 and 2, starting from
// index 5, the first child gets 5, the sprite itself 6 and the second child 7.
void GESpriteBatchNode::updateAtlasIndex(GESprite* sprite, unsigned int* index) {
    GEArray* children = sprite->getChildren();
    const unsigned int count = children ? children->count() : 0;
    if (count == 0) {
        takeAtlasIndex(sprite, (*index)++);
        return;
    }
    // Children with negative z come before their parent, the others after it.
    const geArray* array = children->data();
    bool needsIndex = true;
    // The children are sorted, so if the first is not negative none is, and the parent goes before
    // them all.
    if (spriteAt(array, 0)->getZOrder() >= 0) {
        takeAtlasIndex(sprite, (*index)++);
        needsIndex = false;
    }
    for (unsigned int i = 0; i < array->num; ++i) {
        GESprite* child = spriteAt(array, i);
        if (needsIndex && child->getZOrder() >= 0) {
            takeAtlasIndex(sprite, (*index)++);
            needsIndex = false;
        }
        updateAtlasIndex(child, index);
    }
    // All children had a negative z, so the parent is drawn last.
    if (needsIndex) {
        takeAtlasIndex(sprite, (*index)++);
    }
}

// Indices are handed out upwards from 0, so a swap never disturbs a settled slot. To turn A B C
// into C A B, C swaps with A, giving C B A, then A swaps with B, and B already stands at 2.
void GESpriteBatchNode::takeAtlasIndex(GESprite* sprite, unsigned int index) {
    const unsigned int oldIndex = sprite->getAtlasIndex();
    sprite->setAtlasIndex(index);
    sprite->setOrderOfArrival(0);
    if (oldIndex != index) {
        swap(oldIndex, index);
    }
}

void GESpriteBatchNode::swap(unsigned int oldIndex, unsigned int newIndex) {
    geArray* descendants = m_descendants->data();
    if (oldIndex >= descendants->num || newIndex >= descendants->num) {
        GELog("GESpriteBatchNode: atlas indices %u and %u are not both in use", oldIndex, newIndex);
        return;
    }
    // Has to come before the list swap, while newIndex still holds the displaced sprite. The other
    // sprite got its index in takeAtlasIndex.
    spriteAt(descendants, newIndex)->setAtlasIndex(oldIndex);
    std::swap(descendants->arr[oldIndex], descendants->arr[newIndex]);
    geV3F_C4B_T2F_Quad* quads = m_textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
}

void GESpriteBatchNode::visit() {
    if (!m_visible) {
        return;
    }
    kmGLPushMatrix();
    // Sorting comes before draw, so that quads are recomputed at their final atlas positions.
    sortAllChildren();
    transform();
    draw();
    kmGLPopMatrix();
    m_orderOfArrival = 0;
}

void GESpriteBatchNode::draw() {
    if (!m_textureAtlas || m_textureAtlas->getTotalQuads() == 0 || !m_shaderProgram) {
        return;
    }
    geGLEnable(m_glServerState);
    if (m_spriteMarkedDirty) {
        // Cleared before the walk, so a mark made during it survives until the next draw.
        m_spriteMarkedDirty = false;
        const geArray* children = m_children->data();
        for (unsigned int i = 0; i < children->num; ++i) {
            // With ten children the last prefetch happens at i = 5, for child 9; the bound keeps
            // the lookahead inside the array.
            if (i + kPrefetchAhead < children->num) {
                spriteAt(children, i + kPrefetchAhead)->prefetchForUpdate();
            }
            spriteAt(children, i)->updateTransform();
        }
    }
    // Sprites of their own colours (white, fully opaque: most of them) are drawn by the texture-only
    // program: the same pixels, and the software renderer interpolates and multiplies no colour per pixel
    // (about a tenth of the time of a frame of large sprites).
    GEGLProgram* program = GEShaderCache::sharedShaderCache()->programForQuads(
        m_shaderProgram, [this] { return m_textureAtlas->areQuadsUntinted(0, m_textureAtlas->getTotalQuads()); });
    // The program is chosen after the update above, so the tint check reads current colours. It
    // must be in use before its uniforms are set, since GL applies them to the current program.
    program->use();
    program->setUniformsForBuiltins();
    geGLBlendFunc(m_blendFunc.src, m_blendFunc.dst);
    m_textureAtlas->drawQuads();
}

} // namespace ge
