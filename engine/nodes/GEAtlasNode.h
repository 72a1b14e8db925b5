#pragma once
// GEAtlasNode draws equally sized tiles of one texture, laid out in a grid, in one uniform colour and
// with one draw call; subclasses (the atlas label) fill its texture atlas with the tiles' quads. The node
// owns and retains its atlas, which retains the texture. Subclasses are created through initWithTileFile.

#include "nodes/GENode.h"
#include "nodes/GEProtocols.h"
#include "render/GETypes.h"

#include <GLES2/gl2.h>

namespace ge {

class GETexture2D;
class GETextureAtlas;

class GEAtlasNode : public GENode, public GERGBAProtocol, public GETextureProtocol {
public:
    GERGBAProtocol* asRGBAProtocol() override { return this; }
    GEAtlasNode();
    ~GEAtlasNode() override;
    GEAtlasNode(const GEAtlasNode&) = delete;
    GEAtlasNode& operator=(const GEAtlasNode&) = delete;

    // An autoreleased node, null when the init fails.
    static GEAtlasNode* create(const char* tileFile, unsigned int tileWidth, unsigned int tileHeight,
                               unsigned int itemsToRender);

    // Tiles of tileWidth × tileHeight points from an image file, with room for `itemsToRender` quads.
    // False (logged) when the image cannot be loaded, a tile side is 0 or the capacity is too large.
    bool initWithTileFile(const char* tileFile, unsigned int tileWidth, unsigned int tileHeight,
                          unsigned int itemsToRender);

    virtual GETextureAtlas* getTextureAtlas() const { return m_textureAtlas; }
    // Retains the new atlas and releases the old one.
    virtual void setTextureAtlas(GETextureAtlas* atlas);
    bool isOpacityModifyRGB() const override { return m_isOpacityModifyRGB; }
    void setOpacityModifyRGB(bool modify) override { m_isOpacityModifyRGB = modify; }
    const geBlendFunc& getBlendFunc() const override { return m_blendFunc; }
    void setBlendFunc(const geBlendFunc& blendFunc) override { m_blendFunc = blendFunc; }
    GLubyte getOpacity() const override { return m_opacity; }
    // With opacity-modifies-RGB, the colour is scaled by the new opacity.
    void setOpacity(GLubyte opacity) override;
    // The colour as set (opacity-modifies-RGB) or as drawn.
    const geColor3B& getColor() const override;
    // With opacity-modifies-RGB, the drawn colour is each component × opacity ÷ 255 (integer).
    void setColor(const geColor3B& color) override;
    virtual unsigned int getQuadsToDraw() const { return m_quadsToDraw; }
    virtual void setQuadsToDraw(unsigned int quads) { m_quadsToDraw = quads; }
    // Fills the atlas's quads; nothing here (subclasses lay out their tiles).
    virtual void updateAtlasValues();
    GETexture2D* getTexture() const override;
    // The atlas draws the new texture; blending and opacity-modifies-RGB follow its alpha.
    void setTexture(GETexture2D* texture) override;

    // Uses "ShaderPositionTexture_uColor": the quads' own colours are not drawn.
    void draw() override;

    unsigned int getItemWidth() const { return m_itemWidth; }
    unsigned int getItemHeight() const { return m_itemHeight; }
    // How many tiles fit across and down the texture.
    int getItemsPerRow() const { return m_itemsPerRow; }
    int getItemsPerColumn() const { return m_itemsPerColumn; }

protected:
    int m_itemsPerRow = 0;
    int m_itemsPerColumn = 0;
    unsigned int m_itemWidth = 0;
    unsigned int m_itemHeight = 0;
    geColor3B m_colorUnmodified = {255, 255, 255};
    GETextureAtlas* m_textureAtlas = nullptr;
    bool m_isOpacityModifyRGB = true;
    geBlendFunc m_blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    GLubyte m_opacity = 255;
    geColor3B m_color = {255, 255, 255};
    unsigned int m_quadsToDraw = 0;
    GLint m_uniformColor = -1;

private:
    void updateBlendFunc();
    void updateOpacityModifyRGB();
};

} // namespace ge
