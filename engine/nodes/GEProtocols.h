#pragma once
// The small interfaces that nodes implement beside GENode: colour and opacity (driven by the fade
// and tint actions), the blend function, and the texture with its blend function. Pure interfaces;
// they own nothing.

#include "render/GETypes.h"

namespace ge {

class GETexture2D;

class GERGBAProtocol {
public:
    virtual ~GERGBAProtocol() = default;
    virtual void setColor(const geColor3B& color) = 0;
    virtual const geColor3B& getColor() const = 0;
    virtual GLubyte getOpacity() const = 0;
    virtual void setOpacity(GLubyte opacity) = 0;
    // Whether a change of opacity also scales the colour (premultiplied alpha).
    virtual void setOpacityModifyRGB(bool value) = 0;
    virtual bool isOpacityModifyRGB() const = 0;
};

class GEBlendProtocol {
public:
    virtual ~GEBlendProtocol() = default;
    virtual void setBlendFunc(const geBlendFunc& blendFunc) = 0;
    virtual const geBlendFunc& getBlendFunc() const = 0;
};

// A node that draws one texture (sprites, atlas nodes, batch nodes, particle systems). Whether the
// texture is retained is the implementer's to say.
class GETextureProtocol : public GEBlendProtocol {
public:
    virtual GETexture2D* getTexture() const = 0;
    virtual void setTexture(GETexture2D* texture) = 0;
};

} // namespace ge
