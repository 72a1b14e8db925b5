#pragma once
// A plain engine node with the colour-and-opacity interface, neither a description object nor a
// sprite: what the library's opacity code reaches through that interface alone.

#include "nodes/GENode.h"
#include "nodes/GEProtocols.h"

namespace gktest {

class ColouredNode : public ge::GENode, public ge::GERGBAProtocol {
public:
    void setColor(const ge::geColor3B& color) override { m_color = color; }
    const ge::geColor3B& getColor() const override { return m_color; }
    GLubyte getOpacity() const override { return m_opacity; }
    void setOpacity(GLubyte opacity) override { m_opacity = opacity; }
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

private:
    ge::geColor3B m_color = {255, 255, 255};
    GLubyte m_opacity = 255;
};

} // namespace gktest
