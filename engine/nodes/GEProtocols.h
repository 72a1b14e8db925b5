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

// A node that shows a text (the labels): the text is UTF-8 and the label keeps its own copy.
class GELabelProtocol {
public:
    virtual ~GELabelProtocol() = default;
    virtual void setString(const char* text) = 0;
    virtual const char* getString() const = 0;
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

// Calls `apply` with every object of an engine array (null: none) that takes colours, in array order.
template <typename Array, typename Apply> void geForEachRGBA(Array* array, Apply apply) {
    for (unsigned int i = 0; array && i < array->count(); ++i) {
        if (auto* rgba = dynamic_cast<GERGBAProtocol*>(array->objectAtIndex(i))) {
            apply(rgba);
        }
    }
}

} // namespace ge
