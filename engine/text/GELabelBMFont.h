#pragma once
// GELabelBMFont: a text drawn with a bitmap font (a ".fnt" description and its glyph atlas image). It is
// a sprite batch node over the atlas with one child sprite per character, tagged with the character's
// index; it wraps lines at a width, aligns them, and is tinted and faded as a whole. Glyph sprites of
// earlier, longer texts stay as hidden children and are reused. The label retains its font
// configuration (shared through the font cache); create() returns an autoreleased label.

#include "nodes/GEProtocols.h"
#include "nodes/GESpriteBatchNode.h"
#include "render/GETexture2D.h"

#include <string>

namespace ge {

class GEBMFontConfiguration;
class GESprite;

// The width of a label that does not wrap.
constexpr float kGELabelAutomaticWidth = -1.0f;

class GELabelBMFont : public GESpriteBatchNode, public GELabelProtocol, public GERGBAProtocol {
public:
    GERGBAProtocol* asRGBAProtocol() override { return this; }
    GELabelBMFont() = default;
    ~GELabelBMFont() override;

    // One unwrapped, left-aligned text.
    static GELabelBMFont* create(const char* text, const char* fntFile);
    // Wrapped at `width` points when it is positive, each line aligned by `alignment`; `imageOffset` is
    // added to every glyph's place in the atlas. Null when the font or its image cannot be loaded.
    static GELabelBMFont* create(const char* text, const char* fntFile, float width, GETextAlignment alignment,
                                 const GEPoint& imageOffset);
    // Empties the font cache (the director calls it when it purges cached data).
    static void purgeCachedData();

    // Without a font file the label has an empty texture and draws nothing.
    bool initWithString(const char* text, const char* fntFile, float width, GETextAlignment alignment,
                        const GEPoint& imageOffset);

    // Lays out a new UTF-8 text, wrapped and aligned. Null is refused.
    void setString(const char* text) override;
    // With `fromUpdate` the glyphs are laid out without wrapping and alignment.
    virtual void setString(const char* text, bool fromUpdate);
    virtual void setCString(const char* text);
    // The UTF-8 text as last given.
    const char* getString() const override { return m_initialString.c_str(); }
    // The text laid out, in 16-bit units, with the line breaks the wrapping inserted.
    const std::u16string& getLayoutString() const { return m_string; }

    // Hides every glyph sprite and lays the current units out again (wrapping and aligning unless
    // `fromUpdate`).
    virtual void updateString(bool fromUpdate);
    // Lays the text out, then wraps it at the width and aligns its lines.
    virtual void updateLabel();
    virtual void setAlignment(GETextAlignment alignment);
    GETextAlignment getAlignment() const { return m_alignment; }
    // Positive: wrap at this many points (measured in the label's scaled units); otherwise no wrapping.
    virtual void setWidth(float width);
    float getWidth() const { return m_width; }
    // Breaks a word wider than the width at the character that crosses it.
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);

    // The scale changes the wrap width in label units, so each change lays the label out again.
    void setScale(float scale);
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setAnchorPoint(const GEPoint& anchorPoint) override;

    // The colour goes to every glyph sprite; opacity and opacity-modifies-RGB to every child that
    // takes them.
    GLubyte getOpacity() const override { return m_opacity; }
    void setOpacity(GLubyte opacity) override;
    const geColor3B& getColor() const override { return m_color; }
    void setColor(const geColor3B& color) override;
    bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }
    void setOpacityModifyRGB(bool modify) override;

    GEBMFontConfiguration* getConfiguration() const { return m_configuration; }
    const std::string& getFntFile() const { return m_fntFile; }

    // UTF-8 to 16-bit units: one unit per character, 0xFFFF for a malformed or cut sequence, code
    // points above 0xFFFF cut to 16 bits.
    static std::u16string utf8ToUnits(const char* text);

private:
    // One sprite per character from the glyph metrics; characters the font lacks are skipped.
    void createFontChars();
    // Inserts line breaks so that no line is wider than the width.
    void wrapLines();
    void alignLines();
    // The visible glyph sprite of character `index`, or null.
    GESprite* glyphSprite(unsigned int index) const;

    GLubyte m_opacity = 0;
    geColor3B m_color = {255, 255, 255};
    bool m_opacityModifyRGB = false;
    std::u16string m_string;
    std::string m_fntFile;
    std::string m_initialString;
    GETextAlignment m_alignment = kGETextAlignmentLeft;
    float m_width = kGELabelAutomaticWidth;
    GEBMFontConfiguration* m_configuration = nullptr;
    bool m_lineBreakWithoutSpaces = false;
    GEPoint m_imageOffset;
};

} // namespace ge
