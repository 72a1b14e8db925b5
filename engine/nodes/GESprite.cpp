/*
 * Turns a region of a texture into a coloured quad and keeps it up to date, either in the sprite
 * itself or in a slot of a batch node's atlas. The inits meet in one initWithTexture overload that
 * resets the state; regions, frames and flips then meet in setTextureRect, which derives size,
 * texture coordinates, offset and corners in that order. m_batchNode selects the path: in a batch,
 * colours and texture coordinates are copied to a placed quad at once, while a changed transform
 * either rewrites the corners directly or sets m_dirty until updateTransform recomputes them,
 * parent before child.
 */
#include "nodes/GESprite.h"

#include "base/GEArray.h"
#include "base/GELog.h"
#include "nodes/GEAnimation.h"
#include "nodes/GEAnimationCache.h"
#include "nodes/GEDirector.h"
#include "nodes/GESpriteBatchNode.h"
#include "nodes/GESpriteFrame.h"
#include "nodes/GESpriteFrameCache.h"
#include "render/GEGLProgram.h"
#include "render/GEGLStateCache.h"
#include "render/GEShaderCache.h"
#include "render/GETexture2D.h"
#include "render/GETextureAtlas.h"
#include "render/GETextureCache.h"

#include <cstddef>
#include <utility>

namespace ge {

namespace {

constexpr geColor3B kWhite = {255, 255, 255};

// Factor from points to pixels: at a factor of 2, a region starting at x = 10 points starts at
// pixel 20. Rectangles and offsets are kept in points and multiplied by this only where image
// positions or pixel-based frames are needed.
float contentScale() {
    return GEDirector::sharedDirector()->getContentScaleFactor();
}

// A new sprite after `init`: autoreleased on success, destroyed (null) on failure.
template <typename Init> GESprite* createWith(Init init) {
    GESprite* sprite = new GESprite();
    return finishCreate(sprite, init(sprite));
}

// Null maps to 0, the GL name for no texture, so draw can bind the result directly and
// isFrameDisplayed can compare a sprite and a frame that both have no texture.
GLuint textureName(GETexture2D* texture) {
    return texture ? texture->getName() : 0;
}

} // namespace

GESprite::GESprite() = default;

GESprite::~GESprite() {
    retainInto<GETexture2D>(m_texture, nullptr);
}

// Creation ------------------------------------------------------------------------------------------

GESprite* GESprite::create() {
    return createWith([](GESprite* s) { return s->init(); });
}

GESprite* GESprite::create(const char* file) {
    return createWith([file](GESprite* s) { return s->initWithFile(file); });
}

// The lambda may hold `rect` by reference because createWith runs it before returning; it must not
// be stored for later.
GESprite* GESprite::create(const char* file, const GERect& rect) {
    return createWith([file, &rect](GESprite* s) { return s->initWithFile(file, rect); });
}

GESprite* GESprite::createWithTexture(GETexture2D* texture) {
    return createWith([texture](GESprite* s) { return s->initWithTexture(texture); });
}

GESprite* GESprite::createWithSpriteFrame(GESpriteFrame* frame) {
    if (!frame) {
        return nullptr;
    }
    return createWith([frame](GESprite* s) { return s->initWithSpriteFrame(frame); });
}

// Inits ---------------------------------------------------------------------------------------------

bool GESprite::init() {
    // Goes to the overload with a rectangle because the one taking only a texture refuses null.
    return initWithTexture(nullptr, GERectZero);
}

bool GESprite::initWithTexture(GETexture2D* texture) {
    if (!texture) {
        GELog("GESprite::initWithTexture: no texture");
        return false;
    }
    const GESize size = texture->getContentSize();
    return initWithTexture(texture, GERect(0.0f, 0.0f, size.width, size.height));
}

bool GESprite::initWithTexture(GETexture2D* texture, const GERect& rect) {
    return initWithTexture(texture, rect, false);
}

// The batch is cleared before anything else because the calls below depend on it: with m_batchNode
// still set, setTexture would ignore the new texture, setTextureCoords would measure against the
// atlas and setTextureRect would mark the sprite dirty instead of writing its own corners.
bool GESprite::initWithTexture(GETexture2D* texture, const GERect& rect, bool rotated) {
    // An init leaves any batch: the sprite draws itself until a batch node adopts it.
    m_batchNode = nullptr;
    m_textureAtlas = nullptr;
    m_atlasIndex = GESpriteIndexNotInitialized;
    setShaderProgram(GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionTextureColor));
    m_recursiveDirty = false;
    setDirty(false);
    m_opacityModifyRGB = true;
    m_opacity = 255;
    m_color = m_colorUnmodified = kWhite;
    m_blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    m_flipX = m_flipY = false;
    setAnchorPoint(GEPoint(0.5f, 0.5f));
    m_offsetPosition = GEPointZero;
    updateQuadExtent();
    m_unflippedOffsetPositionFromCenter = GEPointZero;
    m_hasChildren = false;
    m_quad = geV3F_C4B_T2F_Quad{};
    const geColor4B white = {255, 255, 255, 255};
    m_quad.bl.colors = m_quad.br.colors = m_quad.tl.colors = m_quad.tr.colors = white;

    // The texture has to be in place before the rectangle: setTextureCoords divides by this
    // texture's pixel size. The offset from the centre was zeroed above for the same reason, since
    // setTextureRect derives the quad's position from it.
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    setBatchNode(nullptr);
    return true;
}

bool GESprite::initWithFile(const char* file) {
    GETexture2D* texture = GETextureCache::sharedTextureCache()->addImage(file);
    if (!texture) {
        GELog("GESprite: could not load the image %s", file ? file : "(null)");
        return false;
    }
    const GESize size = texture->getContentSize();
    return initWithTexture(texture, GERect(0.0f, 0.0f, size.width, size.height));
}

bool GESprite::initWithFile(const char* file, const GERect& rect) {
    GETexture2D* texture = GETextureCache::sharedTextureCache()->addImage(file);
    if (!texture) {
        GELog("GESprite: could not load the image %s", file ? file : "(null)");
        return false;
    }
    return initWithTexture(texture, rect);
}

bool GESprite::initWithSpriteFrame(GESpriteFrame* frame) {
    if (!frame) {
        GELog("GESprite::initWithSpriteFrame: no frame");
        return false;
    }
    // This resets the sprite, with the frame's rectangle taken as unrotated and untrimmed.
    // setDisplayFrame then adds the rotation, offset and untrimmed size; in the opposite order the
    // reset would wipe them out.
    initWithTexture(frame->getTexture(), frame->getRect());
    setDisplayFrame(frame);
    return true;
}

bool GESprite::initWithSpriteFrameName(const char* name) {
    GESpriteFrame* frame = GESpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    if (!frame) {
        GELog("GESprite: no sprite frame named %s", name ? name : "(null)");
        return false;
    }
    return initWithSpriteFrame(frame);
}

// Texture and blending ------------------------------------------------------------------------------

void GESprite::setTexture(GETexture2D* texture) {
    if (m_batchNode || texture == m_texture) {
        return;
    }
    retainInto(m_texture, texture);
    updateBlendFunc();
}

// The blend function and the opacity flag change as a pair. Premultiplied texels already contain
// their alpha, so the source factor is GL_ONE and fading has to darken the vertex RGB as well.
// With straight alpha the blend stage does that multiplication, and scaling the RGB too would
// apply the opacity twice.
void GESprite::updateBlendFunc() {
    if (m_texture && m_texture->hasPremultipliedAlpha()) {
        m_blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        m_opacityModifyRGB = true;
    } else {
        m_blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        m_opacityModifyRGB = false;
    }
}

// Geometry and frames -------------------------------------------------------------------------------

void GESprite::setTextureRect(const GERect& rect) {
    setTextureRect(rect, false, rect.size);
}

void GESprite::setTextureRect(const GERect& rect, bool rotated, const GESize& untrimmedSize) {
    // Stored first because setTextureCoords below reads the member, not the parameter, to choose
    // its layout.
    m_rectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    // The offset is measured between centres and turned here into a lower-left corner. For an
    // untrimmed size of 100 x 80, a region of 60 x 40 and an offset of (10, -5), the corner is x =
    // 10 + (100 - 60) / 2 = 30 and y = -5 + (80 - 40) / 2 = 15. With flipX the offset becomes -10
    // and x is 10, so the left and right margins of 30 and 10 trade places.
    GEPoint relativeOffset = m_unflippedOffsetPositionFromCenter;
    if (m_flipX) {
        relativeOffset.x = -relativeOffset.x;
    }
    if (m_flipY) {
        relativeOffset.y = -relativeOffset.y;
    }
    m_offsetPosition.x = relativeOffset.x + (m_contentSize.width - m_rect.size.width) / 2;
    m_offsetPosition.y = relativeOffset.y + (m_contentSize.height - m_rect.size.height) / 2;
    // setVertexRect has already computed the extent, but with the previous offset, so it is
    // computed again now that the offset is final.
    updateQuadExtent();

    // Corners in a batch depend on the sprite's transform too, so they are left to
    // updateTransform. A sprite on its own stores untransformed corners and can write them now.
    if (m_batchNode) {
        setDirty(true);
    } else {
        updateQuadPositions();
    }
}

void GESprite::setVertexRect(const GERect& rect) {
    m_rect = rect;
    updateQuadExtent();
}

// Must run after any change to m_offsetPosition or to the size of m_rect, because both corner
// writers read only these four cached values. An offset of (30, 15) with a 60 x 40 region gives
// left 30, bottom 15, right 90 and top 55.
void GESprite::updateQuadExtent() {
    m_quadLeft = m_offsetPosition.x;
    m_quadBottom = m_offsetPosition.y;
    m_quadRight = m_quadLeft + m_rect.size.width;
    m_quadTop = m_quadBottom + m_rect.size.height;
}

void GESprite::updateQuadPositions() {
    const float x1 = m_quadLeft;
    const float y1 = m_quadBottom;
    const float x2 = m_quadRight;
    const float y2 = m_quadTop;
    m_quad.bl.vertices = {x1, y1, 0.0f};
    m_quad.br.vertices = {x2, y1, 0.0f};
    m_quad.tl.vertices = {x1, y2, 0.0f};
    m_quad.tr.vertices = {x2, y2, 0.0f};
}

void GESprite::setTextureCoords(const GERect& rect) {
    const float scale = contentScale();
    const float x = rect.origin.x * scale;
    const float y = rect.origin.y * scale;
    const float width = rect.size.width * scale;
    const float height = rect.size.height * scale;

    // A batched sprite is drawn with the atlas's texture, so its coordinates are measured against
    // that one, whatever m_texture holds. Without a texture there is no size to divide by, and the
    // old coordinates stay.
    GETexture2D* texture = m_batchNode ? m_textureAtlas->getTexture() : m_texture;
    if (!texture) {
        return;
    }
    // The whole GL image, not only its content.
    const float atlasWidth = static_cast<float>(texture->getPixelsWide());
    const float atlasHeight = static_cast<float>(texture->getPixelsHigh());

    if (m_rectRotated) {
        // The region lies rotated 90° clockwise: its width runs down the image.
        float left = x / atlasWidth;
        float right = (x + height) / atlasWidth;
        float top = y / atlasHeight;
        float bottom = (y + width) / atlasHeight;
        // The sprite's horizontal axis is the image's vertical one here, so flipX swaps top and
        // bottom, and flipY swaps left and right.
        if (m_flipX) {
            std::swap(top, bottom);
        }
        if (m_flipY) {
            std::swap(left, right);
        }
        m_quad.bl.texCoords = {left, top};
        m_quad.br.texCoords = {left, bottom};
        m_quad.tl.texCoords = {right, top};
        m_quad.tr.texCoords = {right, bottom};
    } else {
        float left = x / atlasWidth;
        float right = (x + width) / atlasWidth;
        float top = y / atlasHeight;
        float bottom = (y + height) / atlasHeight;
        if (m_flipX) {
            std::swap(left, right);
        }
        if (m_flipY) {
            std::swap(top, bottom);
        }
        // The top of the region has the smaller v coordinate while the sprite's y axis points up,
        // so the upper corners take `top` and the lower ones `bottom`.
        m_quad.bl.texCoords = {left, bottom};
        m_quad.br.texCoords = {right, bottom};
        m_quad.tl.texCoords = {left, top};
        m_quad.tr.texCoords = {right, top};
    }
    if (m_batchNode) {
        writeQuadLookIntoAtlas();
    }
}

void GESprite::setDisplayFrame(GESpriteFrame* frame) {
    if (!frame) {
        GELog("GESprite::setDisplayFrame: no frame");
        return;
    }
    // Has to be stored before setTextureRect, which works out the quad's position from it. In a
    // batch the setTexture call below changes nothing, so the frame's rectangle is applied to the
    // batch's own texture.
    m_unflippedOffsetPositionFromCenter = frame->getOffset();
    GETexture2D* texture = frame->getTexture();
    if (texture != m_texture) {
        setTexture(texture);
    }
    m_rectRotated = frame->isRotated();
    setTextureRect(frame->getRect(), m_rectRotated, frame->getUntrimmedSize());
}

bool GESprite::isFrameDisplayed(GESpriteFrame* frame) {
    if (!frame) {
        return false;
    }
    return frame->getRect().equals(m_rect) && textureName(frame->getTexture()) == textureName(m_texture) &&
           frame->getOffset().equals(m_unflippedOffsetPositionFromCenter);
}

// The unflipped offset is used, so the frame describes the region without the sprite's flips.
// Showing it again on a flipped sprite mirrors it once, as before.
GESpriteFrame* GESprite::displayFrame() {
    const float scale = contentScale();
    const GERect rectInPixels(m_rect.origin.x * scale, m_rect.origin.y * scale, m_rect.size.width * scale,
                              m_rect.size.height * scale);
    const GEPoint offsetInPixels(m_unflippedOffsetPositionFromCenter.x * scale,
                                 m_unflippedOffsetPositionFromCenter.y * scale);
    const GESize sizeInPixels(m_contentSize.width * scale, m_contentSize.height * scale);
    return GESpriteFrame::createWithTexture(m_texture, rectInPixels, m_rectRotated, offsetInPixels, sizeInPixels);
}

void GESprite::setDisplayFrameWithAnimationName(const char* name, int frameIndex) {
    GEAnimation* animation = name ? GEAnimationCache::sharedAnimationCache()->animationByName(name) : nullptr;
    if (!animation) {
        GELog("GESprite::setDisplayFrameWithAnimationName: no animation named %s", name ? name : "(null)");
        return;
    }
    GEArray* frames = animation->getFrames();
    const unsigned int count = frames ? frames->count() : 0;
    // The sign is tested before the cast to unsigned. An animation without a frame array counts as
    // having 0 frames, so any index is refused; with 3 frames, indices 0 to 2 pass.
    if (frameIndex < 0 || static_cast<unsigned int>(frameIndex) >= count) {
        GELog("GESprite::setDisplayFrameWithAnimationName: %s has no frame %d (%u frames)", name, frameIndex, count);
        return;
    }
    GEAnimationFrame* frame = static_cast<GEAnimationFrame*>(frames->objectAtIndex(frameIndex));
    setDisplayFrame(frame->getSpriteFrame());
}

// Going through setTextureRect mirrors both the texture coordinates and the trimmed region's
// offset. The content size is handed back as the untrimmed size, because the one-argument overload
// would shrink it to the region.
void GESprite::setFlipX(bool flipX) {
    if (flipX != m_flipX) {
        m_flipX = flipX;
        setTextureRect(m_rect, m_rectRotated, m_contentSize);
    }
}

void GESprite::setFlipY(bool flipY) {
    if (flipY != m_flipY) {
        m_flipY = flipY;
        setTextureRect(m_rect, m_rectRotated, m_contentSize);
    }
}

// Colour --------------------------------------------------------------------------------------------

void GESprite::updateColor() {
    const geColor4B color = {m_color.r, m_color.g, m_color.b, m_opacity};
    m_quad.bl.colors = m_quad.br.colors = m_quad.tl.colors = m_quad.tr.colors = color;
    if (m_batchNode) {
        writeQuadLookIntoAtlas();
    }
}

// The bound check also rejects the index of an unplaced sprite, which is the largest unsigned
// value.
const geV3F_C4B_T2F_Quad* GESprite::placedQuad() const {
    if (!m_batchNode || !m_textureAtlas || m_atlasIndex >= m_textureAtlas->getTotalQuads()) {
        return nullptr;
    }
    return &m_textureAtlas->quads()[m_atlasIndex];
}

// Tests the index alone, so an index may be set only while m_textureAtlas is valid.
// setBatchNode(nullptr) keeps to this by clearing both together.
geV3F_C4B_T2F_Quad* GESprite::placedQuadForUpdate() {
    return m_atlasIndex != GESpriteIndexNotInitialized ? m_textureAtlas->quadForUpdate(m_atlasIndex) : nullptr;
}

void GESprite::writeQuadLookIntoAtlas() {
    geV3F_C4B_T2F_Quad* placed = placedQuadForUpdate();
    if (!placed) {
        setDirty(true);
        return;
    }
    // Positions are left out on purpose: while the sprite is placed, the corners in m_quad are not
    // maintained, and copying them would overwrite the good ones in the atlas.
    geV3F_C4B_T2F* const to[4] = {&placed->tl, &placed->bl, &placed->tr, &placed->br};
    const geV3F_C4B_T2F* const from[4] = {&m_quad.tl, &m_quad.bl, &m_quad.tr, &m_quad.br};
    for (int i = 0; i < 4; ++i) {
        to[i]->colors = from[i]->colors;
        to[i]->texCoords = from[i]->texCoords;
    }
}

// The opacity is stored first because setColor scales by it. Scaling starts from
// m_colorUnmodified, so repeated fades do not darken the colour cumulatively and going back to 255
// restores it in full.
void GESprite::setOpacity(GLubyte opacity) {
    m_opacity = opacity;
    if (m_opacityModifyRGB) {
        setColor(m_colorUnmodified);
    }
    updateColor();
}

const geColor3B& GESprite::getColor() const {
    return m_opacityModifyRGB ? m_colorUnmodified : m_color;
}

void GESprite::setColor(const geColor3B& color) {
    m_color = m_colorUnmodified = color;
    // The colour (200, 100, 50) at opacity 128 becomes (100, 50, 25) after truncation. Only
    // m_color is scaled; `color` may refer to m_colorUnmodified itself, as it does when called
    // from setOpacity, and that must keep the full values.
    if (m_opacityModifyRGB) {
        const float opacity = m_opacity;
        m_color.r = static_cast<GLubyte>(color.r * opacity / 255.0f);
        m_color.g = static_cast<GLubyte>(color.g * opacity / 255.0f);
        m_color.b = static_cast<GLubyte>(color.b * opacity / 255.0f);
    }
    updateColor();
}

// Batch membership ----------------------------------------------------------------------------------

void GESprite::setBatchNode(GESpriteBatchNode* batchNode) {
    m_batchNode = batchNode;
    if (batchNode) {
        m_transformToBatch = GEAffineTransformIdentity;
        m_textureAtlas = batchNode->getTextureAtlas();
    } else {
        // On leaving, the atlas and index go together, and the sprite's own corners are rebuilt,
        // since they were not kept up to date while it was placed in the atlas.
        m_textureAtlas = nullptr;
        m_atlasIndex = GESpriteIndexNotInitialized;
        m_recursiveDirty = false;
        setDirty(false);
        updateQuadPositions();
    }
}

void GESprite::setDirty(bool dirty) {
    m_dirty = dirty;
    if (dirty && m_batchNode) {
        m_batchNode->spriteMarkedDirty();
    }
}

// m_recursiveDirty makes repeated changes cheap: the first marks the sprite and its subtree, and
// later ones stop at the test until updateTransform clears the flag. Children are included because
// their transform to the batch is built on this sprite's.
void GESprite::markTransformDirty() {
    if (m_batchNode && !m_recursiveDirty) {
        m_recursiveDirty = true;
        GESprite::setDirty(true);
        if (m_hasChildren) {
            setDirtyRecursively(true);
        }
    }
}

// Each condition guards the shortcut. A dirty sprite may have a scale or skew pending that
// m_transformToBatch lacks, children would need recomputing too, a hidden sprite must keep its
// empty quad, and under another sprite the parent's transform would be missing. For a sprite
// outside a batch the fallback does nothing.
void GESprite::transformChanged(bool movedOnly) {
    geV3F_C4B_T2F_Quad* quad = nullptr;
    if (m_batchNode && !m_dirty && !m_hasChildren && m_visible && m_parent == static_cast<GENode*>(m_batchNode)) {
        quad = placedQuadForUpdate();
    }
    if (!quad) {
        markTransformDirty();
        return;
    }
    m_shouldBeHidden = false;
    // A move keeps the turn, scale and skew: placing the transform again gives what computing it
    // afresh gives.
    m_transformToBatch = movedOnly ? placed(m_transformToBatch) : computeNodeToParentTransform();
    writeQuadCorners(m_transformToBatch, quad);
}

void GESprite::setDirtyRecursively(bool dirty) {
    m_recursiveDirty = dirty;
    setDirty(dirty);
    if (m_hasChildren && m_children) {
        const geArray* children = m_children->data();
        for (unsigned int i = 0; i < children->num; ++i) {
            if (GESprite* child = static_cast<GENode*>(children->arr[i])->asSprite()) {
                child->setDirtyRecursively(true);
            }
        }
    }
}

// An already marked sprite returns at once, which relies on its ancestors having been marked with
// it. That also keeps the climb short, as each ancestor's call marks those above it and the loop
// then finds them done.
void GESprite::setReorderChildDirtyRecursively() {
    if (m_reorderChildDirty) {
        return;
    }
    m_reorderChildDirty = true;
    for (GENode* node = m_parent; node && node != m_batchNode; node = node->getParent()) {
        GESprite* ancestor = node->asSprite();
        if (!ancestor) {
            break;
        }
        ancestor->setReorderChildDirtyRecursively();
    }
}

// Node operations -----------------------------------------------------------------------------------

void GESprite::setVertexZ(float vertexZ) {
    // The depth is written into each batched corner by writeQuadCorners, so a change makes the
    // quad stale just as a transform change does.
    GENode::setVertexZ(vertexZ);
    markTransformDirty();
}

// The base class stores the angle first because the transform is computed from the node's fields.
// Passing false forces a full computation: a turn changes the matrix itself, not only the
// translation.
void GESprite::setRotation(float rotation) {
    GENode::setRotation(rotation);
    transformChanged(false);
}

void GESprite::setScaleX(float scaleX) {
    GENode::setScaleX(scaleX);
    markTransformDirty();
}

void GESprite::setScaleY(float scaleY) {
    GENode::setScaleY(scaleY);
    markTransformDirty();
}

void GESprite::setScale(float scale) {
    GENode::setScale(scale);
    markTransformDirty();
}

void GESprite::setPosition(const GEPoint& position) {
    // The node's lines a move reads and writes are asked for at once, so that their misses overlap
    // rather than follow one another (moving and turning 10,000 sprites a frame, about a tenth less
    // time); a turn that follows the move finds them loaded.
    prefetchForUpdate();
    GENode::setPosition(position);
    transformChanged(true);
}

void GESprite::setSkewX(float skewX) {
    GENode::setSkewX(skewX);
    markTransformDirty();
}

void GESprite::setSkewY(float skewY) {
    GENode::setSkewY(skewY);
    markTransformDirty();
}

void GESprite::setVisible(bool visible) {
    GENode::setVisible(visible);
    markTransformDirty();
}

void GESprite::setAnchorPoint(const GEPoint& anchorPoint) {
    GENode::setAnchorPoint(anchorPoint);
    markTransformDirty();
}

void GESprite::ignoreAnchorPointForPosition(bool ignore) {
    GENode::ignoreAnchorPointForPosition(ignore);
    // The flag moves the quad as much as a new position does.
    markTransformDirty();
}

void GESprite::addChild(GENode* child) {
    if (child) {
        addChild(child, child->getZOrder(), child->getTag());
    }
}

void GESprite::addChild(GENode* child, int zOrder) {
    if (child) {
        addChild(child, zOrder, child->getTag());
    }
}

void GESprite::addChild(GENode* child, int zOrder, int tag) {
    if (!child) {
        return;
    }
    // The check comes before any change, so a refused child leaves both the batch and the node
    // tree untouched. It also comes before the cast to GESprite, which it has to justify.
    if (m_batchNode) {
        if (!m_batchNode->canAdopt(child)) {
            return;
        }
        m_batchNode->appendChild(static_cast<GESprite*>(child));
        if (!m_reorderChildDirty) {
            setReorderChildDirtyRecursively();
        }
    }
    GENode::addChild(child, zOrder, tag);
    // From here on updateTransform descends into the children, and transformChanged stops
    // rewriting the quad on its own.
    m_hasChildren = true;
}

void GESprite::removeChild(GENode* child, bool cleanup) {
    // The parent test keeps a call with someone else's child from taking that child's quad out of
    // the atlas. The atlas is handled first, while the child is still attached.
    if (m_batchNode && child && child->getParent() == this) {
        if (GESprite* sprite = child->asSprite()) {
            m_batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    GENode::removeChild(child, cleanup);
}

void GESprite::removeAllChildrenWithCleanup(bool cleanup) {
    if (m_batchNode && m_children) {
        const geArray* children = m_children->data();
        for (unsigned int i = 0; i < children->num; ++i) {
            if (GESprite* sprite = static_cast<GENode*>(children->arr[i])->asSprite()) {
                m_batchNode->removeSpriteFromAtlas(sprite);
            }
        }
    }
    GENode::removeAllChildrenWithCleanup(cleanup);
    m_hasChildren = false;
}

void GESprite::reorderChild(GENode* child, int zOrder) {
    if (!child || zOrder == child->getZOrder()) {
        return;
    }
    if (m_batchNode && !m_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        m_batchNode->reorderBatch(true);
    }
    GENode::reorderChild(child, zOrder);
}

// In a batch the sort goes down through the children, and each sprite that is not marked ends its
// branch here. A marked sprite below an unmarked one would thus be missed, which is why marking
// also covers the ancestors.
void GESprite::sortAllChildren() {
    if (!m_reorderChildDirty) {
        return;
    }
    GENode::sortAllChildren();
    if (m_batchNode && m_children) {
        const geArray* children = m_children->data();
        for (unsigned int i = 0; i < children->num; ++i) {
            static_cast<GENode*>(children->arr[i])->sortAllChildren();
        }
    }
}

// Drawing -------------------------------------------------------------------------------------------

void GESprite::draw() {
    if (!m_shaderProgram) {
        return;
    }
    geGLEnable(m_glServerState);
    // Untinted (white, fully opaque corners) the texture-only program draws the same pixels for less work.
    GEGLProgram* program = GEShaderCache::sharedShaderCache()->programForQuads(
        m_shaderProgram, [this] { return geQuadIsUntinted(m_quad); });
    program->use();
    program->setUniformsForBuiltins();
    geGLBlendFunc(m_blendFunc.src, m_blendFunc.dst);
    geGLBindTexture2D(textureName(m_texture));
    geGLEnableClientVertexAttribs(kGEVertexAttribFlagPosColorTex);

    const GLsizei stride = sizeof(geV3F_C4B_T2F);
    // The strip reads four consecutive vertices starting at tl, so the quad's members must lie in
    // memory in strip order. The pointers are addresses in the sprite itself, which GL reads as
    // such only while no buffer is bound to GL_ARRAY_BUFFER.
    const unsigned char* base = reinterpret_cast<const unsigned char*>(&m_quad.tl);
    glVertexAttribPointer(kGEVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(geV3F_C4B_T2F, vertices));
    glVertexAttribPointer(kGEVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(geV3F_C4B_T2F, texCoords));
    glVertexAttribPointer(kGEVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(geV3F_C4B_T2F, colors));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    g_numberOfDraws++;
}

// Applies the full affine transform to each corner. With a = d = 2, b = c = 0 and a translation of
// (100, 50), the extent (30, 15) to (90, 55) gives bl = (160, 80) and tr = (280, 160).
void GESprite::writeQuadCorners(const GEAffineTransform& t, geV3F_C4B_T2F_Quad* quad) const {
    const float x1 = m_quadLeft;
    const float y1 = m_quadBottom;
    const float x2 = m_quadRight;
    const float y2 = m_quadTop;
    const float z = m_vertexZ;
    quad->bl.vertices = {t.a * x1 + t.c * y1 + t.tx, t.b * x1 + t.d * y1 + t.ty, z};
    quad->br.vertices = {t.a * x2 + t.c * y1 + t.tx, t.b * x2 + t.d * y1 + t.ty, z};
    quad->tr.vertices = {t.a * x2 + t.c * y2 + t.tx, t.b * x2 + t.d * y2 + t.ty, z};
    quad->tl.vertices = {t.a * x1 + t.c * y2 + t.tx, t.b * x1 + t.d * y2 + t.ty, z};
}

void GESprite::updateTransform() {
    if (m_dirty && m_batchNode) {
        // The corners go straight into the atlas: its quad already holds this sprite's colours and
        // texture coordinates, and the sprite's own quad is not touched on this path.
        geV3F_C4B_T2F_Quad* quad = placedQuadForUpdate();
        if (!quad) {
            quad = &m_quad;
        }
        // Below the batch node itself, parents are sprites, which makes the cast valid. A direct
        // child of the batch has no parent sprite, and its local transform is already its
        // transform to the batch.
        GESprite* parentSprite =
            (m_parent && m_parent != static_cast<GENode*>(m_batchNode)) ? static_cast<GESprite*>(m_parent) : nullptr;
        if (!m_visible || (parentSprite && parentSprite->m_shouldBeHidden)) {
            // A hidden sprite keeps its atlas slot with a quad of no area.
            quad->bl.vertices = quad->br.vertices = quad->tl.vertices = quad->tr.vertices = {0.0f, 0.0f, 0.0f};
            // Children test this flag on their parent, so hiding one sprite empties the quads of
            // its whole subtree. They get to that test because setVisible marks them dirty as
            // well.
            m_shouldBeHidden = true;
        } else {
            m_shouldBeHidden = false;
            // Computed afresh rather than through the node's cache: the sprite is redrawn because its
            // transform changed, and the cache would only add stores to another part of the node.
            const GEAffineTransform local = computeNodeToParentTransform();
            m_transformToBatch =
                parentSprite ? GEAffineTransformConcat(local, parentSprite->m_transformToBatch) : local;
            writeQuadCorners(m_transformToBatch, quad);
        }
        m_recursiveDirty = false;
        m_dirty = false;
    }
    // Runs even when this sprite was not dirty, since a child can be dirty alone. It comes last
    // because children read m_transformToBatch and m_shouldBeHidden as set above.
    if (m_hasChildren) {
        GENode::updateTransform();
    }
}

} // namespace ge
