/*
 * Loads an image into a texture atlas, derives the tile counts from its size and the blending and
 * colour mode from its alpha, and draws the atlas's quads tinted by one shader uniform. Colour and
 * opacity setters only update members; draw reads them on the next frame, so no quad has to be
 * rewritten for a tint change.
 */
#include "nodes/GEAtlasNode.h"

#include "base/GELog.h"
#include "render/GEGLProgram.h"
#include "render/GEGLStateCache.h"
#include "render/GEShaderCache.h"
#include "render/GETexture2D.h"
#include "render/GETextureAtlas.h"

namespace ge {

GEAtlasNode::GEAtlasNode() = default;

GEAtlasNode::~GEAtlasNode() {
    setTextureAtlas(nullptr);
}

GEAtlasNode* GEAtlasNode::create(const char* tileFile, unsigned int tileWidth, unsigned int tileHeight,
                                 unsigned int itemsToRender) {
    GEAtlasNode* node = new GEAtlasNode();
    return finishCreate(node, node->initWithTileFile(tileFile, tileWidth, tileHeight, itemsToRender));
}

bool GEAtlasNode::initWithTileFile(const char* tileFile, unsigned int tileWidth, unsigned int tileHeight,
                                   unsigned int itemsToRender) {
    // The tile counts divide by the tile size.
    if (tileWidth == 0 || tileHeight == 0) {
        GELog("GEAtlasNode: tiles of %u x %u points", tileWidth, tileHeight);
        return false;
    }
    m_itemWidth = tileWidth;
    m_itemHeight = tileHeight;
    m_opacity = 255;
    m_color = m_colorUnmodified = {255, 255, 255};
    m_isOpacityModifyRGB = true;
    m_blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

    GETextureAtlas* atlas = new GETextureAtlas();
    if (!atlas->initWithFile(tileFile, itemsToRender)) {
        atlas->release();
        return false;
    }
    // The node takes its own reference here, so the one from new is dropped straight after and the
    // node's reference keeps the atlas alive.
    setTextureAtlas(atlas);
    atlas->release();

    // Both updates read the texture through the atlas, so they must come after setTextureAtlas.
    updateBlendFunc();
    updateOpacityModifyRGB();
    const GESize textureSize = getTexture()->getContentSize();
    // The cast drops a partial tile: a texture 100 points wide with tiles of 32 gives 3 per row,
    // and the last 4 points are unused.
    m_itemsPerRow = static_cast<int>(textureSize.width / m_itemWidth);
    m_itemsPerColumn = static_cast<int>(textureSize.height / m_itemHeight);
    m_quadsToDraw = itemsToRender;

    setShaderProgram(GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionTexture_uColor));
    // Without a program the location stays -1, and draw returns before using it.
    m_uniformColor = m_shaderProgram ? m_shaderProgram->getUniformLocationForName(kGEUniformColor) : -1;
    return true;
}

void GEAtlasNode::setTextureAtlas(GETextureAtlas* atlas) {
    retainInto(m_textureAtlas, atlas);
}

void GEAtlasNode::setColor(const geColor3B& color) {
    m_color = m_colorUnmodified = color;
    if (m_isOpacityModifyRGB) {
        m_color.r = static_cast<GLubyte>(color.r * m_opacity / 255);
        m_color.g = static_cast<GLubyte>(color.g * m_opacity / 255);
        m_color.b = static_cast<GLubyte>(color.b * m_opacity / 255);
    }
}

const geColor3B& GEAtlasNode::getColor() const {
    return m_isOpacityModifyRGB ? m_colorUnmodified : m_color;
}

void GEAtlasNode::setOpacity(GLubyte opacity) {
    m_opacity = opacity;
    if (m_isOpacityModifyRGB) {
        // Rescales from the colour as set, not from the drawn one, so fading loses nothing: 200 at
        // opacity 128 draws as 200 * 128 / 255 = 100, and back at 255 it is 200 again.
        setColor(m_colorUnmodified);
    }
}

void GEAtlasNode::updateAtlasValues() {}

GETexture2D* GEAtlasNode::getTexture() const {
    return m_textureAtlas ? m_textureAtlas->getTexture() : nullptr;
}

void GEAtlasNode::setTexture(GETexture2D* texture) {
    if (!m_textureAtlas) {
        return;
    }
    m_textureAtlas->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

void GEAtlasNode::updateBlendFunc() {
    GETexture2D* texture = getTexture();
    if (texture && !texture->hasPremultipliedAlpha()) {
        m_blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

void GEAtlasNode::updateOpacityModifyRGB() {
    GETexture2D* texture = getTexture();
    // A missing texture counts as not premultiplied, so the colour is then left unscaled.
    m_isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

void GEAtlasNode::draw() {
    if (!m_shaderProgram || !m_textureAtlas) {
        return;
    }
    geGLEnable(m_glServerState);
    m_shaderProgram->use();
    m_shaderProgram->setUniformsForBuiltins();
    geGLBlendFunc(m_blendFunc.src, m_blendFunc.dst);
    // Maps 0..255 to 0..1; red, green and blue already carry the opacity when m_isOpacityModifyRGB
    // was on as the colour was set.
    const GLfloat color[4] = {m_color.r / 255.0f, m_color.g / 255.0f, m_color.b / 255.0f, m_opacity / 255.0f};
    m_shaderProgram->setUniformLocationWith4fv(m_uniformColor, color, 1);
    m_textureAtlas->drawNumberOfQuads(m_quadsToDraw, 0);
}

} // namespace ge
