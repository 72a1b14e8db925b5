#pragma once
// Label objects: UILabelTTF, UILabelAtlas and UILabelBMFont, groups that each own an engine label (their
// core label, kept alive as their child at (0, 0)) and share UILabelBase's set-text and set-colour.
// Also getAlignType, the reader of alignment words. Objects come out autoreleased (see Object).

#include "Group.h"
#include "render/GETexture2D.h"
#include "render/GETypes.h"

#include <string>

namespace ge {
class GELabelAtlas;
class GELabelBMFont;
class GELabelProtocol;
class GELabelTTF;
class GERGBAProtocol;
} // namespace ge

namespace GK {

class DescriptionReader;

// Alignment codes: 0 left or top, 1 centre, 2 right or bottom (the values of GETextAlignment and
// GEVerticalTextAlignment). A non-empty horizontal word ("left", "right", "center", "middle") and a
// non-empty vertical word ("top", "bottom", "center", "middle"), compared exactly, set their code; an
// empty word leaves its code as it was, and any other word is reported ("Error horizontal align
// [%s]", "Error vertical align [%s]", tag "getAlignType") and leaves it too.
void getAlignType(const std::string& horizontal, const std::string& vertical, int* hCode, int* vCode);

class UILabelBase : public Group {
public:
    // Shows the text; nothing while there is no core label.
    virtual void setText(const std::string& text);
    // Colours the text; nothing while there is no core label.
    virtual void setColor(const ge::geColor3B& color);
    // Stored, then given to the core label.
    void setOpacity(unsigned char opacity) override;

protected:
    // Makes `core` the core label: anchored by the alignment codes (horizontal 0/1/2 gives x 0, 0.5, 1;
    // vertical 0 (top), 1, 2 (bottom) gives y 1, 0.5, 0; other codes 0), placed at (0, 0) and added as
    // a child. With the codes (left, top) the label object's position is the text's top-left corner.
    void attachCoreLabel(ge::GENode* core, ge::GELabelProtocol* text, ge::GERGBAProtocol* colour, int hCode, int vCode);
    // The same with an anchor given directly.
    void attachCoreLabel(ge::GENode* core, ge::GELabelProtocol* text, ge::GERGBAProtocol* colour,
                         const ge::GEPoint& anchor);
    ge::GENode* getCoreNode() const { return m_coreNode; }

private:
    ge::GENode* m_coreNode = nullptr; // a child of this object
    ge::GELabelProtocol* m_coreText = nullptr;
    ge::GERGBAProtocol* m_coreColour = nullptr;
};

class UILabelTTF : public UILabelBase {
public:
    // The group's keys; "font_size", "font_name" (a logical name, turned into a platform font by the
    // registered font look-up of LibraryHooks.h; a font the platform lacks renders in the fallback
    // font) and "text" are required; "h_align"/"v_align" place the text around the position (default
    // left, top), "h_text_align"/"v_text_align" align its lines in the box (default centre, top),
    // "dim_width" and "dim_height" give the box, and "color" or "r", "g", "b" the colour (white by
    // default).
    bool loadFromTMD(TMD::Node* node) override;
    bool loadFromCD(const ObjectCD* object) override;
    const char* getTypeName() const override { return "UILabelTTF"; }

    // A core label in the system font `font` (empty: the fallback font) showing `text`, anchored by the
    // codes h and v, its lines aligned by th and tv. False when the engine label cannot be made.
    bool initLabel(const std::string& text, const std::string& font, float fontSize, int hCode, int vCode,
                   ge::GETextAlignment hTextAlign, ge::GEVerticalTextAlignment vTextAlign);
    // The box the text is laid out in; nothing while there is no core label.
    void setDimensions(const ge::GESize& dimensions);
    // The two characters backslash and n, as written in description files, become line breaks.
    void setText(const std::string& text) override;
    ge::GELabelTTF* getCoreLabel() const;

private:
    bool loadKeys(const DescriptionReader& reader);
};

class UILabelAtlas : public UILabelBase {
public:
    // The group's keys, "text" (required) and the colour keys; then "font_file", a property list
    // describing the character map, or else the required "char_map_file", "item_width",
    // "item_height" and "start_char_map" (its first character is the first cell's). A character map
    // that cannot be loaded leaves the label without text; the load still succeeds.
    bool loadFromTMD(TMD::Node* node) override;
    bool loadFromCD(const ObjectCD* object) override;
    const char* getTypeName() const override { return "UILabelAtlas"; }

    // The core label from a character map of cells of itemWidth x itemHeight points, anchored at its
    // top-left corner. False (no core label) when the map cannot be loaded or a size is not positive.
    bool initLabel(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                   unsigned char startChar);
    // The same from a property list describing the map.
    bool initLabel(const std::string& text, const std::string& configurationFile);
    ge::GELabelAtlas* getCoreLabel() const;

private:
    bool loadKeys(const DescriptionReader& reader);
};

class UILabelBMFont : public UILabelBase {
public:
    // The group's keys; "text" and "font_file" are required; the colour keys and "h_align"/"v_align"
    // (default left, top). A font that cannot be loaded leaves the label without text; the load still
    // succeeds.
    bool loadFromTMD(TMD::Node* node) override;
    bool loadFromCD(const ObjectCD* object) override;
    const char* getTypeName() const override { return "UILabelBMFont"; }

    // The core label in the bitmap font `fontFile`, anchored by the codes. False (no core label) when
    // the font cannot be loaded.
    bool initLabel(const std::string& text, const std::string& fontFile, int hCode, int vCode);
    ge::GELabelBMFont* getCoreLabel() const;

private:
    bool loadKeys(const DescriptionReader& reader);
};

class UILabelTTFObjectMaker : public ObjectMaker {
public:
    const char* getName() const override { return "UILabelTTF"; }
    Object* onCreate(TMD::Node* node) override;
};

class UILabelAtlasObjectMaker : public ObjectMaker {
public:
    const char* getName() const override { return "UILabelAtlas"; }
    Object* onCreate(TMD::Node* node) override;
};

class UILabelBMFontOjbectMaker : public ObjectMaker {
public:
    const char* getName() const override { return "UILabelBMFont"; }
    Object* onCreate(TMD::Node* node) override;
};

} // namespace GK
