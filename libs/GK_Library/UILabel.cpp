/*
 * Turns description keys into engine labels. Each load runs the group's load first and then its
 * class's loadKeys, which serves both description formats through a DescriptionReader. loadKeys
 * gathers the values and calls initLabel, which creates the engine label and hands it to
 * attachCoreLabel; from then on text, colour and opacity reach it through the pointers stored
 * there. The order matters: setColor and setDimensions do nothing until a core label is attached,
 * so they come after initLabel.
 */
#include "UILabel.h"

#include "DescriptionReader.h"
#include "LibraryHooks.h"
#include "Log.h"
#include "StringUtils.h"
#include "TMDNode.h"
#include "text/GELabelAtlas.h"
#include "text/GELabelBMFont.h"
#include "text/GELabelTTF.h"

namespace GK {

namespace {

// `format` must hold exactly one %s, which receives the rejected word.
void reportAlign(const char* format, const std::string& word) {
    GK_LOG_ERROR(stringFormat(format, word.c_str()), "getAlignType");
}

// The anchor is the point of the label that lies on its position, so 1.0 makes the text end there
// and extend to the left. An unknown code counts as left.
float anchorX(int hCode) {
    switch (hCode) {
    case 1:
        return 0.5f;
    case 2:
        return 1.0f;
    default:
        return 0.0f;
    }
}

// The y axis points up, so top is 1.0 and the numbers run opposite to the codes. An unknown code
// falls in with bottom here, not with code 0 as in anchorX.
float anchorY(int vCode) {
    switch (vCode) {
    case 0:
        return 1.0f;
    case 1:
        return 0.5f;
    default:
        return 0.0f;
    }
}

// "color" holds red in bits 0-7, green in 8-15 and blue in 16-23; without it "r", "g" and "b" (each
// 255 when absent) give their low 8 bits.
ge::geColor3B readColour(const DescriptionReader& reader) {
    int packed = 0;
    if (reader.getInt("color", &packed)) {
        // Shifting an unsigned value keeps the result well defined when the packed number is
        // negative. For example 33023 (255 + 128 * 256) gives red 255, green 128 and blue 0; bits
        // 24-31 are ignored.
        const auto bits = static_cast<unsigned int>(packed);
        return ge::geColor3B{static_cast<GLubyte>(bits & 0xff), static_cast<GLubyte>((bits >> 8) & 0xff),
                             static_cast<GLubyte>((bits >> 16) & 0xff)};
    }
    // Each component may be absent on its own. The mask wraps and does not clamp: 256 becomes 0
    // and -1 becomes 255.
    int r = 255;
    int g = 255;
    int b = 255;
    reader.getInt("r", &r);
    reader.getInt("g", &g);
    reader.getInt("b", &b);
    return ge::geColor3B{static_cast<GLubyte>(r & 0xff), static_cast<GLubyte>(g & 0xff),
                         static_cast<GLubyte>(b & 0xff)};
}

// Reads the optional alignment words `hKey` and `vKey` over the given default codes.
void readAlignment(const DescriptionReader& reader, const char* hKey, const char* vKey, int* hCode, int* vCode) {
    // An absent key leaves its string empty, and getAlignType skips empty words, so the caller's
    // default code survives.
    std::string horizontal;
    std::string vertical;
    reader.getString(hKey, horizontal);
    reader.getString(vKey, vertical);
    getAlignType(horizontal, vertical, hCode, vCode);
}

// `function` comes from the caller because __func__ used in here would name this helper and not
// the load.
DescriptionReader tmdReader(TMD::Node& node, const char* function) {
    return DescriptionReader(node, "", "", function);
}

} // namespace

// The two axes are handled independently, so a bad horizontal word does not stop the vertical one
// from being applied. In each, -1 marks a word that matched nothing, and a null output pointer is
// skipped. With "right" and an empty vertical word, *hCode becomes 2 and *vCode keeps the caller's
// value.
void getAlignType(const std::string& horizontal, const std::string& vertical, int* hCode, int* vCode) {
    if (!horizontal.empty()) {
        int code = -1;
        if (horizontal == "left") {
            code = 0;
        } else if (horizontal == "right") {
            code = 2;
        } else if (horizontal == "center" || horizontal == "middle") {
            code = 1;
        }
        if (code < 0) {
            reportAlign("Error horizontal align [%s]", horizontal);
        } else if (hCode != nullptr) {
            *hCode = code;
        }
    }
    if (!vertical.empty()) {
        int code = -1;
        if (vertical == "top") {
            code = 0;
        } else if (vertical == "bottom") {
            code = 2;
        } else if (vertical == "center" || vertical == "middle") {
            code = 1;
        }
        if (code < 0) {
            reportAlign("Error vertical align [%s]", vertical);
        } else if (vCode != nullptr) {
            *vCode = code;
        }
    }
}

// UILabelBase ----------------------------------------------------------------------------------------

void UILabelBase::setText(const std::string& text) {
    if (m_coreText != nullptr) {
        m_coreText->setString(text.c_str());
    }
}

void UILabelBase::setColor(const ge::geColor3B& color) {
    if (m_coreColour != nullptr) {
        m_coreColour->setColor(color);
    }
}

void UILabelBase::setOpacity(unsigned char opacity) {
    Group::setOpacity(opacity);
    if (m_coreColour != nullptr) {
        m_coreColour->setOpacity(opacity);
    }
}

void UILabelBase::attachCoreLabel(ge::GENode* core, ge::GELabelProtocol* text, ge::GERGBAProtocol* colour, int hCode,
                                  int vCode) {
    // Codes (1, 2), for example, give the anchor (0.5, 0): the text is centred across the position
    // and stands above it.
    attachCoreLabel(core, text, colour, ge::GEPoint(anchorX(hCode), anchorY(vCode)));
}

void UILabelBase::attachCoreLabel(ge::GENode* core, ge::GELabelProtocol* text, ge::GERGBAProtocol* colour,
                                  const ge::GEPoint& anchor) {
    // The callers in these label classes pass one engine label three times, seen as node, text and
    // colour. The pointers are plain ones: the child reference made by addChild keeps them valid,
    // so the core label must stay a child for as long as this object uses them.
    m_coreNode = core;
    m_coreText = text;
    m_coreColour = colour;
    core->setAnchorPoint(anchor);
    // At the origin the core label simply follows this object, so moving the object moves the text
    // and the anchor alone decides how it lies around that point.
    core->setPosition(0.0f, 0.0f);
    addChild(core);
}

// UILabelTTF -----------------------------------------------------------------------------------------

bool UILabelTTF::initLabel(const std::string& text, const std::string& font, float fontSize, int hCode, int vCode,
                           ge::GETextAlignment hTextAlign, ge::GEVerticalTextAlignment vTextAlign) {
    // Created with no text so that the real text goes through setText below, which converts the
    // line breaks. The zero size stands until setDimensions gives a box.
    ge::GELabelTTF* label =
        ge::GELabelTTF::create("", font.c_str(), fontSize, ge::GESize(0.0f, 0.0f), hTextAlign, vTextAlign);
    if (label == nullptr) {
        return false;
    }
    attachCoreLabel(label, label, label, hCode, vCode);
    setText(text);
    return true;
}

// Copies the text character by character, replacing each backslash followed by n with one line
// feed. The four characters a, backslash, n, b become three. A backslash at the end or before
// another character is kept, and there is no escape for it: of two backslashes before an n, the
// first is kept and the second still forms the break.
void UILabelTTF::setText(const std::string& text) {
    std::string lines;
    // The result is never longer than the input, so one reservation is enough.
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            lines += '\n';
            // Steps over the n as well; otherwise it would be copied after the line break.
            ++i;
        } else {
            lines += text[i];
        }
    }
    UILabelBase::setText(lines);
}

void UILabelTTF::setDimensions(const ge::GESize& dimensions) {
    if (ge::GELabelTTF* label = getCoreLabel()) {
        label->setDimensions(dimensions);
    }
}

ge::GELabelTTF* UILabelTTF::getCoreLabel() const {
    // The cast relies on initLabel attaching nothing but a GELabelTTF; with no core label it
    // yields null.
    return static_cast<ge::GELabelTTF*>(getCoreNode());
}

bool UILabelTTF::loadKeys(const DescriptionReader& reader) {
    float fontSize = 0.0f;
    std::string fontName;
    std::string text;
    if (!reader.requireFloat("font_size", &fontSize) || !reader.requireString("font_name", fontName) ||
        !reader.requireString("text", text)) {
        return false;
    }
    int hCode = 0;
    int vCode = 0;
    readAlignment(reader, "h_align", "v_align", &hCode, &vCode);
    // Held as ints so that readAlignment can serve both the anchor codes and the engine's enums,
    // whose values agree; they are cast back for initLabel.
    int hTextAlign = ge::kGETextAlignmentCenter;
    int vTextAlign = ge::kGEVerticalTextAlignmentTop;
    readAlignment(reader, "h_text_align", "v_text_align", &hTextAlign, &vTextAlign);
    int width = 0;
    int height = 0;
    reader.getInt("dim_width", &width);
    reader.getInt("dim_height", &height);
    const ge::geColor3B colour = readColour(reader);

    const std::string font = resolveFontName(fontName);
    // The result is only returned at the end: without a label the box and colour calls below do
    // nothing, so no early exit is needed.
    const bool made = initLabel(text, font, fontSize, hCode, vCode, static_cast<ge::GETextAlignment>(hTextAlign),
                                static_cast<ge::GEVerticalTextAlignment>(vTextAlign));
    // One positive side is enough: a width of 200 with no height gives a box of 200 x 0.
    if (width > 0 || height > 0) {
        setDimensions(ge::GESize(static_cast<float>(width), static_cast<float>(height)));
    }
    setColor(colour);
    return made;
}

bool UILabelTTF::loadFromTMD(TMD::Node* node) {
    return Group::loadFromTMD(node) && loadKeys(tmdReader(*node, __func__));
}

bool UILabelTTF::loadFromCD(const ObjectCD* object) {
    return Group::loadFromCD(object) && loadKeys(DescriptionReader(*object, __func__));
}

// UILabelAtlas ---------------------------------------------------------------------------------------

bool UILabelAtlas::initLabel(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                             unsigned char startChar) {
    // Checked before the casts below, where a negative size would turn into a huge unsigned one.
    if (itemWidth <= 0 || itemHeight <= 0) {
        GK_LOG_ERROR(stringFormat("Atlas label cells of %d x %d points", itemWidth, itemHeight), "ui.generic");
        return false;
    }
    ge::GELabelAtlas* label =
        ge::GELabelAtlas::create(text.c_str(), charMapFile.c_str(), static_cast<unsigned int>(itemWidth),
                                 static_cast<unsigned int>(itemHeight), startChar);
    if (label == nullptr) {
        return false;
    }
    // This kind reads no alignment words: the text always extends right and down from the
    // position.
    attachCoreLabel(label, label, label, ge::GEPoint(0.0f, 1.0f));
    return true;
}

bool UILabelAtlas::initLabel(const std::string& text, const std::string& configurationFile) {
    ge::GELabelAtlas* label = ge::GELabelAtlas::create(text.c_str(), configurationFile.c_str());
    if (label == nullptr) {
        return false;
    }
    attachCoreLabel(label, label, label, ge::GEPoint(0.0f, 1.0f));
    return true;
}

ge::GELabelAtlas* UILabelAtlas::getCoreLabel() const {
    return static_cast<ge::GELabelAtlas*>(getCoreNode());
}

bool UILabelAtlas::loadKeys(const DescriptionReader& reader) {
    std::string text;
    if (!reader.requireString("text", text)) {
        return false;
    }
    const ge::geColor3B colour = readColour(reader);
    std::string fontFile;
    reader.getString("font_file", fontFile);
    // A non-empty "font_file" wins, and the character map keys are then neither read nor required.
    if (!fontFile.empty()) {
        initLabel(text, fontFile);
    } else {
        std::string charMapFile;
        int itemWidth = 0;
        int itemHeight = 0;
        std::string startCharMap;
        if (!reader.requireString("char_map_file", charMapFile) || !reader.requireInt("item_width", &itemWidth) ||
            !reader.requireInt("item_height", &itemHeight) || !reader.requireString("start_char_map", startCharMap)) {
            return false;
        }
        // An empty value has no first character: it counts as missing.
        if (startCharMap.empty()) {
            reader.logMissingValue("start_char_map");
            return false;
        }
        // Only the first byte counts: "012" passes '0', which is 48. The cast keeps bytes above
        // 127 from becoming negative.
        initLabel(text, charMapFile, itemWidth, itemHeight, static_cast<unsigned char>(startCharMap[0]));
    }
    setColor(colour);
    return true;
}

bool UILabelAtlas::loadFromTMD(TMD::Node* node) {
    return Group::loadFromTMD(node) && loadKeys(tmdReader(*node, __func__));
}

bool UILabelAtlas::loadFromCD(const ObjectCD* object) {
    return Group::loadFromCD(object) && loadKeys(DescriptionReader(*object, __func__));
}

// UILabelBMFont --------------------------------------------------------------------------------------

bool UILabelBMFont::initLabel(const std::string& text, const std::string& fontFile, int hCode, int vCode) {
    ge::GELabelBMFont* label = ge::GELabelBMFont::create(text.c_str(), fontFile.c_str());
    if (label == nullptr) {
        return false;
    }
    attachCoreLabel(label, label, label, hCode, vCode);
    return true;
}

ge::GELabelBMFont* UILabelBMFont::getCoreLabel() const {
    return static_cast<ge::GELabelBMFont*>(getCoreNode());
}

bool UILabelBMFont::loadKeys(const DescriptionReader& reader) {
    std::string text;
    std::string fontFile;
    if (!reader.requireString("text", text) || !reader.requireString("font_file", fontFile)) {
        return false;
    }
    const ge::geColor3B colour = readColour(reader);
    int hCode = 0;
    int vCode = 0;
    readAlignment(reader, "h_align", "v_align", &hCode, &vCode);
    // The anchor is fixed when the label is attached, so the alignment must be read before this
    // call. The result is not checked: if no label was made, setColor does nothing and the load
    // still returns true.
    initLabel(text, fontFile, hCode, vCode);
    setColor(colour);
    return true;
}

bool UILabelBMFont::loadFromTMD(TMD::Node* node) {
    return Group::loadFromTMD(node) && loadKeys(tmdReader(*node, __func__));
}

bool UILabelBMFont::loadFromCD(const ObjectCD* object) {
    return Group::loadFromCD(object) && loadKeys(DescriptionReader(*object, __func__));
}

// Makers ---------------------------------------------------------------------------------------------

Object* UILabelTTFObjectMaker::onCreate(TMD::Node* node) {
    // The label has no core label at this stage; only initLabel, called from loadKeys, attaches
    // one.
    UILabelTTF* label = new UILabelTTF();
    createChildren(label, node);
    return label;
}

Object* UILabelAtlasObjectMaker::onCreate(TMD::Node* node) {
    UILabelAtlas* label = new UILabelAtlas();
    createChildren(label, node);
    return label;
}

Object* UILabelBMFontOjbectMaker::onCreate(TMD::Node* node) {
    UILabelBMFont* label = new UILabelBMFont();
    createChildren(label, node);
    return label;
}

} // namespace GK
