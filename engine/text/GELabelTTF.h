#pragma once
// GELabelTTF: a text in a system font, shown as a sprite whose texture is the text rendered by the
// platform's rasteriser. Every change of the text, box or alignment renders a whole new texture, so
// unchanged values are skipped. create() returns an autoreleased label; the label owns its texture.

#include "nodes/GEProtocols.h"
#include "nodes/GESprite.h"
#include "render/GETexture2D.h"

#include <string>

namespace ge {

class GELabelTTF : public GESprite, public GELabelProtocol {
public:
    GELabelTTF() = default;
    ~GELabelTTF() override = default;

    // Centred and top-aligned, as large as the text.
    static GELabelTTF* create(const char* text, const char* fontName, float fontSize);
    // In a box of `dimensions` points ((0, 0): as large as the text). Null when the sprite cannot be
    // initialised.
    static GELabelTTF* create(const char* text, const char* fontName, float fontSize, const GESize& dimensions,
                              GETextAlignment hAlignment,
                              GEVerticalTextAlignment vAlignment = kGEVerticalTextAlignmentTop);

    // The sprite's init, the stored settings, then the text rendered. False only when the sprite's init
    // fails.
    bool initWithString(const char* text, const char* fontName, float fontSize, const GESize& dimensions,
                        GETextAlignment hAlignment, GEVerticalTextAlignment vAlignment);
    bool initWithString(const char* text, const char* fontName, float fontSize, const GESize& dimensions,
                        GETextAlignment hAlignment);
    // "Helvetica" 12, left and top, as large as the text, with no text (and so no texture).
    bool init() override;

    // A different text renders it; the same text does nothing. The empty text shows nothing (no texture,
    // zero size). Null is refused.
    void setString(const char* text) override;
    const char* getString() const override { return m_text.c_str(); }

    // A different value is stored and, when there is text, rendered; the same value does nothing.
    void setHorizontalAlignment(GETextAlignment alignment);
    GETextAlignment getHorizontalAlignment() const { return m_hAlignment; }
    void setVerticalAlignment(GEVerticalTextAlignment alignment);
    GEVerticalTextAlignment getVerticalAlignment() const { return m_vAlignment; }
    void setDimensions(const GESize& dimensions);
    const GESize& getDimensions() const { return m_dimensions; }
    const char* getFontName() const { return m_fontName.c_str(); }
    float getFontSize() const { return m_fontSize; }

protected:
    // Renders the stored text with the stored settings into `texture` (sizes in pixels). False when the
    // rasteriser cannot render it.
    virtual bool renderText(GETexture2D* texture);

private:
    // A new texture of the text on the sprite; a text that cannot be rendered keeps the old one.
    void updateTexture();

    GESize m_dimensions;
    GETextAlignment m_hAlignment = kGETextAlignmentCenter;
    GEVerticalTextAlignment m_vAlignment = kGEVerticalTextAlignmentTop;
    std::string m_fontName;
    float m_fontSize = 0.0f;
    std::string m_text;
};

} // namespace ge
