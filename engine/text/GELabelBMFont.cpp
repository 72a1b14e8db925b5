/*
 * Lays out a text as one child sprite per glyph, all drawn from the font's atlas image. setString
 * decodes UTF-8 into 16-bit units, and createFontChars places a sprite for each unit, tagged with
 * its index in m_string. updateLabel then starts over from the caller's text, wraps it to the
 * width and aligns the lines by reading the positions of those sprites. m_initialString keeps the
 * text as given, while m_string may gain line breaks and must match the sprite tags whenever lines
 * are measured. Font metrics are in pixels, sprite positions and sizes in points.
 */
#include "text/GELabelBMFont.h"

#include "base/GEArray.h"
#include "base/GELog.h"
#include "nodes/GEDirector.h"
#include "nodes/GESprite.h"
#include "render/GETextureCache.h"
#include "text/GEBMFontConfiguration.h"

#include <algorithm>
#include <cstring>

namespace ge {

namespace {

// Covers the newline (0x0A) and the no-break spaces 0xA0 and 0x202F too, so trimming removes line
// breaks and wrapLines may break after a no-break space.
bool isUnicodeSpace(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Drops the trailing run of white space.
void trimTrailingSpace(std::u16string& units) {
    while (!units.empty() && isUnicodeSpace(units.back())) {
        units.pop_back();
    }
}

// The length of the UTF-8 sequence a byte starts, as the lead byte announces it: C0-DF, E0-EF, F0-F7,
// F8-FB and FC-FD announce 2 to 6 bytes; every other byte stands alone.
unsigned int sequenceLength(unsigned char lead) {
    // Upper bounds in rising order, so the first one above the byte decides: 0xE2 is not below
    // 0xC0 or 0xE0 but is below 0xF0, which gives 3. 0xFE and 0xFF match no row and fall through
    // to 1.
    static const struct {
        unsigned char below;
        unsigned char length;
    } kRanges[] = {{0xC0, 1}, {0xE0, 2}, {0xF0, 3}, {0xF8, 4}, {0xFC, 5}, {0xFE, 6}};
    for (const auto& range : kRanges) {
        if (lead < range.below) {
            return range.length;
        }
    }
    return 1;
}

// Pixels per point; dividing a font metric by it gives points.
float contentScale() {
    return GEDirector::sharedDirector()->getContentScaleFactor();
}

} // namespace

GELabelBMFont::~GELabelBMFont() {
    if (m_configuration) {
        m_configuration->release();
    }
}

GELabelBMFont* GELabelBMFont::create(const char* text, const char* fntFile) {
    return create(text, fntFile, kGELabelAutomaticWidth, kGETextAlignmentLeft, GEPoint(0.0f, 0.0f));
}

GELabelBMFont* GELabelBMFont::create(const char* text, const char* fntFile, float width, GETextAlignment alignment,
                                     const GEPoint& imageOffset) {
    GELabelBMFont* label = new GELabelBMFont();
    return finishCreate(label, label->initWithString(text, fntFile, width, alignment, imageOffset));
}

// Labels already made keep working, because each holds its own reference to its configuration.
void GELabelBMFont::purgeCachedData() {
    FNTConfigRemoveCache();
}

bool GELabelBMFont::initWithString(const char* text, const char* fntFile, float width, GETextAlignment alignment,
                                   const GEPoint& imageOffset) {
    GETexture2D* texture = nullptr;
    if (fntFile) {
        GEBMFontConfiguration* configuration = FNTConfigLoadFile(fntFile);
        if (!configuration) {
            GELog("GELabelBMFont: cannot load the font %s", fntFile);
            return false;
        }
        // Retained before the old one is released, so initialising again with the same font cannot
        // drop its last reference in between.
        configuration->retain();
        if (m_configuration) {
            m_configuration->release();
        }
        m_configuration = configuration;
        m_fntFile = fntFile;
        texture = GETextureCache::sharedTextureCache()->addImage(m_configuration->getAtlasName().c_str());
        if (!texture) {
            GELog("GELabelBMFont: cannot load the atlas image of %s", fntFile);
            return false;
        }
    } else {
        // Without a font file there is no atlas image to load, but the batch still needs a texture
        // object.
        texture = createAutoreleased<GETexture2D>();
    }
    if (!text) {
        text = "";
    }
    // Each decoded unit uses up at least one byte, so the byte count is room enough for a sprite
    // per character.
    if (!GESpriteBatchNode::initWithTexture(texture, static_cast<unsigned int>(std::strlen(text)))) {
        return false;
    }
    m_alignment = alignment;
    m_imageOffset = imageOffset;
    m_width = width;
    m_opacity = 255;
    m_color = {255, 255, 255};
    // Needed for an empty text: createFontChars returns before it sets a size.
    setContentSize(GESize(0.0f, 0.0f));
    // Read from the batch's texture, so it has to follow initWithTexture, and it precedes
    // setString, which hands the flag to each sprite.
    m_opacityModifyRGB = getTexture()->hasPremultipliedAlpha();
    setString(text);
    setAnchorPoint(GEPoint(0.5f, 0.5f));
    return true;
}

std::u16string GELabelBMFont::utf8ToUnits(const char* text) {
    std::u16string units;
    if (!text) {
        return units;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const size_t size = std::strlen(text);
    size_t at = 0;
    while (at < size) {
        const unsigned char lead = bytes[at];
        const unsigned int length = sequenceLength(lead);
        if (lead < 0x80) {
            units.push_back(static_cast<char16_t>(lead));
            ++at;
            continue;
        }
        // Stray continuation bytes (0x80 to 0xBF) and 0xFE and 0xFF start no sequence; each
        // becomes one 0xFFFF marker and decoding resumes at the next byte.
        if (lead < 0xC0 || lead >= 0xFE) {
            units.push_back(u'\xFFFF');
            ++at;
            continue;
        }
        // Payload bits of the lead byte, then six bits per continuation byte.
        static const unsigned char kLeadMask[7] = {0, 0, 0x1F, 0x0F, 0x07, 0x03, 0x01};
        // Worked through for E2 82 AC: the lead leaves 0x2, the second byte makes 0x82 and the
        // third 0x20AC. The length is 2 to 6 here, so the first two mask entries are not reached.
        uint32_t codePoint = lead & kLeadMask[length];
        bool valid = true;
        for (unsigned int k = 1; k < length; ++k) {
            if (at + k >= size) {
                // Cut at the end of the text: the broken character ends it.
                valid = false;
                break;
            }
            const unsigned char next = bytes[at + k];
            if ((next & 0xC0) != 0x80) {
                valid = false;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        units.push_back(valid ? static_cast<char16_t>(codePoint & 0xFFFF) : u'\xFFFF');
        // The full announced length is skipped even when a byte in it was malformed; the minimum
        // stops a cut sequence from running past the end.
        at = std::min(size, at + length);
    }
    return units;
}

void GELabelBMFont::setString(const char* text) {
    setString(text, false);
}

void GELabelBMFont::setCString(const char* text) {
    setString(text);
}

// fromUpdate is true when updateLabel makes the call. It stops updateString from calling
// updateLabel again, which would recurse without end.
void GELabelBMFont::setString(const char* text, bool fromUpdate) {
    if (!text) {
        GELog("GELabelBMFont::setString: no text");
        return;
    }
    m_string = utf8ToUnits(text);
    if (m_initialString.c_str() != text) { // the caller may hand back getString()
        m_initialString = text;
    }
    updateString(fromUpdate);
}

void GELabelBMFont::updateString(bool fromUpdate) {
    // Hides the sprites of the previous text first; createFontChars shows again those it reuses.
    // Leftovers of a longer text stay as hidden children, ready for a later one.
    for (unsigned int i = 0; m_children && i < m_children->count(); ++i) {
        static_cast<GENode*>(m_children->objectAtIndex(i))->setVisible(false);
    }
    createFontChars();
    if (!fromUpdate) {
        updateLabel();
    }
}

// Walks m_string with a pen in pixels, starting on the top line and moving down by the line height
// at each newline. Sprites are found by tag and reused, so a sprite's tag remains the index of its
// character. Without a configuration no character has a glyph and no sprite is made.
void GELabelBMFont::createFontChars() {
    if (m_string.empty()) {
        return;
    }
    const float scale = contentScale();
    const int lineHeight = m_configuration ? m_configuration->getCommonHeight() : 0;

    // A newline at the very end opens no line.
    unsigned int lines = 1;
    // Stops one short of the end: "a\nb\n" counts as 2 lines.
    for (size_t i = 0; i + 1 < m_string.size(); ++i) {
        if (m_string[i] == u'\n') {
            ++lines;
        }
    }
    const float totalHeight = static_cast<float>(lineHeight) * static_cast<float>(lines);
    int nextX = 0;
    // The last line sits at 0 and the first at the top: 2 lines of 30 pixels start at 30.
    int nextY = lineHeight * static_cast<int>(lines - 1);
    int longestLine = 0;

    for (size_t i = 0; i < m_string.size(); ++i) {
        const char16_t c = m_string[i];
        if (c == u'\n') {
            nextX = 0;
            nextY -= lineHeight;
            continue;
        }
        const geBMFontDef* glyph = m_configuration ? m_configuration->glyphForCharacter(c) : nullptr;
        if (!glyph) {
            continue; // no sprite and no advance for a character the font lacks
        }
        // The image offset is added after the division, so it is in points.
        GERect rect(glyph->rect.origin.x / scale + m_imageOffset.x, glyph->rect.origin.y / scale + m_imageOffset.y,
                    glyph->rect.size.width / scale, glyph->rect.size.height / scale);

        const int tag = static_cast<int>(i);
        GESprite* sprite = dynamic_cast<GESprite*>(getChildByTag(tag));
        if (sprite) {
            sprite->setTextureRect(rect, false, rect.size);
            sprite->setVisible(true);
            // Clears an opacity left from earlier use, because the step below sets one only when
            // the label is not fully opaque.
            sprite->setOpacity(255);
        } else {
            sprite = new GESprite();
            sprite->initWithTexture(getTexture(), rect);
            addChild(sprite, 0, tag);
            // Asked before the release, which may destroy a sprite the batch did not take. Once
            // added, the parent's reference keeps it alive for the lines below.
            const bool added = sprite->getParent() == this;
            sprite->release();
            if (!added) {
                continue; // the batch had no room; logged there
            }
        }

        // Finds the glyph's centre: a pen at 10, an offset of 2 and a width of 16 give 20 pixels,
        // or 10 points at a scale of 2.
        const float x = static_cast<float>(nextX + glyph->xOffset) + glyph->rect.size.width / 2.0f;
        // yOffset counts down from the top of the line. With a line at 30, a line height of 30, an
        // offset of 4 and a glyph 20 high, the centre is 30 + 26 - 10 = 46 pixels. The rectangle's
        // height is in points, hence the factor.
        const float y = static_cast<float>(nextY + (lineHeight - glyph->yOffset)) - rect.size.height * 0.5f * scale;
        sprite->setPosition(GEPoint(x / scale, y / scale));
        nextX += glyph->xAdvance;

        sprite->setOpacityModifyRGB(m_opacityModifyRGB);
        sprite->setColor(m_color);
        // A fully opaque label leaves the sprites' own opacity alone.
        if (m_opacity != 255) {
            sprite->setOpacity(m_opacity);
        }
        // The pen returns to 0 at each newline, so the widest value has to be kept as the line
        // grows.
        longestLine = std::max(longestLine, nextX);
    }
    setContentSize(GESize(static_cast<float>(longestLine) / scale, totalHeight / scale));
}

// A hidden sprite is a leftover from an earlier text and counts as no glyph, so measuring ignores
// it.
GESprite* GELabelBMFont::glyphSprite(unsigned int index) const {
    GESprite* sprite = dynamic_cast<GESprite*>(getChildByTag(static_cast<int>(index)));
    return sprite && sprite->isVisible() ? sprite : nullptr;
}

// Lays the text out afresh from the caller's string, which drops breaks added by an earlier wrap
// and shifts made by an earlier alignment. Wrapping has to come before aligning, since it changes
// the lines and the label's width.
void GELabelBMFont::updateLabel() {
    const std::string text = m_initialString;
    setString(text.c_str(), true);
    if (m_width > 0.0f) {
        wrapLines();
    }
    if (m_alignment != kGETextAlignmentLeft) {
        alignLines();
    }
}

// Rebuilds the text with newlines where a line would pass m_width. Finished words collect in
// result, the one being read in word, and the start positions come from the one-pass layout just
// made. A line's width is the distance from its first glyph's left edge to the current right edge.
void GELabelBMFont::wrapLines() {
    const std::u16string chars = m_string;
    std::u16string result;
    std::u16string word;
    bool wordStarted = false;
    bool lineStarted = false;
    float wordStartX = -1.0f;
    float lineStartX = -1.0f;
    const float scaleX = m_scaleX;

    // The word so far, without its trailing white space, ends the line.
    auto endLineAfterWord = [&]() {
        trimTrailingSpace(word);
        word.push_back(u'\n');
        result += word;
        word.clear();
        wordStarted = lineStarted = false;
        wordStartX = lineStartX = -1.0f;
    };

    // Each character is measured by its own glyph sprite (tagged with its index); newlines and
    // characters the font lacks have none and take no room.
    size_t i = 0;
    while (i < chars.size()) {
        const char16_t c = chars[i];
        if (c == u'\n') {
            endLineAfterWord();
            ++i;
            continue;
        }
        GESprite* sprite = glyphSprite(static_cast<unsigned int>(i));
        if (!sprite) {
            word.push_back(c);
            ++i;
            continue;
        }
        // Edges are measured after horizontal scaling, so m_width is a limit on the scaled text. A
        // glyph 16 wide at position 20, with an anchor of 0.5 and a scale of 2, spans 24 to 56.
        const float halfWidth = sprite->getContentSize().width * scaleX * sprite->getAnchorPoint().x;
        const float left = sprite->getPositionX() * scaleX - halfWidth;
        const float right = sprite->getPositionX() * scaleX + halfWidth;
        if (!wordStarted) {
            wordStartX = left;
            wordStarted = true;
        }
        if (!lineStarted) {
            lineStartX = wordStartX;
            lineStarted = true;
        }

        // White space closes the word and moves it to result. This comes before the width test, so
        // a space passing the edge does not itself cause a break.
        if (isUnicodeSpace(c)) {
            word.push_back(c);
            result += word;
            word.clear();
            wordStarted = false;
            wordStartX = -1.0f;
            ++i;
            continue;
        }

        if (right - lineStartX > m_width) {
            if (!m_lineBreakWithoutSpaces) {
                // The current word starts the next line; a single word wider than the width stays whole.
                word.push_back(c);
                // Trimming also removes a newline already at the end of result, so a long word
                // that exceeds the width again at each further character still gets only one break
                // before it. With nothing but spaces before the word, no break is added.
                if (result.find_first_not_of(u' ') != std::u16string::npos) {
                    trimTrailingSpace(result);
                } else {
                    result.clear();
                }
                if (!result.empty()) {
                    result.push_back(u'\n');
                }
                // wordStartX is kept, so the next glyph measures the new line from the start of
                // the word that moved down.
                lineStarted = false;
                lineStartX = -1.0f;
                ++i;
                continue;
            }
            // The first character of a line stays on it even when it alone is wider than the width;
            // breaking before it would only open empty lines.
            if (left != lineStartX) {
                // After this the same glyph is the first of its line, so left equals lineStartX
                // and the loop moves on. Three glyphs 20 wide in a width of 50 break before the
                // third, whose right edge is at 60.
                endLineAfterWord();
                continue; // the same character opens the next line
            }
        }
        word.push_back(c);
        ++i;
    }
    result += word;
    // Added newlines shift the indexes of the characters after them, so the sprites must be laid
    // out again before alignLines looks them up by tag.
    m_string = result;
    updateString(true);
}

// Shifts each line's sprites sideways within the label's width, the widest line's advance. The
// pass at one past the end closes the last line, which has no newline of its own.
void GELabelBMFont::alignLines() {
    const float labelWidth = m_contentSize.width;
    unsigned int lineStart = 0; // index of the line's first character
    const size_t size = m_string.size();
    size_t begin = 0;
    for (size_t at = 0; at <= size; ++at) {
        if (at < size && m_string[at] != u'\n') {
            continue;
        }
        const size_t length = at - begin;
        if (length > 0) {
            // The line ends at the right edge of its last drawn glyph.
            GESprite* last = nullptr;
            for (size_t k = length; k > 0 && !last; --k) {
                last = glyphSprite(static_cast<unsigned int>(lineStart + k - 1));
            }
            if (last) {
                // For a label 100 wide and a line ending at 60, centring shifts by 50 - 30 = 20
                // and right alignment by 40.
                const float lineWidth = last->getPositionX() + last->getContentSize().width / 2.0f;
                const float shift = m_alignment == kGETextAlignmentCenter ? labelWidth / 2.0f - lineWidth / 2.0f
                                                                          : labelWidth - lineWidth;
                if (shift != 0.0f) {
                    for (size_t k = 0; k < length; ++k) {
                        if (GESprite* sprite = glyphSprite(static_cast<unsigned int>(lineStart + k))) {
                            sprite->setPositionX(sprite->getPositionX() + shift);
                        }
                    }
                }
            }
        }
        lineStart = static_cast<unsigned int>(at + 1);
        begin = at + 1;
    }
}

// alignLines adds to the current positions, so a full new layout is needed to bring the sprites
// back to the left first.
void GELabelBMFont::setAlignment(GETextAlignment alignment) {
    m_alignment = alignment;
    updateLabel();
}

void GELabelBMFont::setWidth(float width) {
    m_width = width;
    updateLabel();
}

void GELabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    m_lineBreakWithoutSpaces = breakWithoutSpace;
    updateLabel();
}

// Calls the base setters rather than this class's own, so the layout runs once instead of twice.
// It must run because wrapping depends on the horizontal scale.
void GELabelBMFont::setScale(float scale) {
    GESpriteBatchNode::setScaleX(scale);
    GESpriteBatchNode::setScaleY(scale);
    updateLabel();
}

void GELabelBMFont::setScaleX(float scaleX) {
    GESpriteBatchNode::setScaleX(scaleX);
    updateLabel();
}

void GELabelBMFont::setScaleY(float scaleY) {
    GESpriteBatchNode::setScaleY(scaleY);
    updateLabel();
}

void GELabelBMFont::setAnchorPoint(const GEPoint& anchorPoint) {
    if (!anchorPoint.equals(m_anchorPoint)) {
        GESpriteBatchNode::setAnchorPoint(anchorPoint);
        updateLabel();
    }
}

// No new layout is needed: existing sprites, hidden ones included, are recoloured in place, and
// createFontChars applies the stored colour to those it places later.
void GELabelBMFont::setColor(const geColor3B& color) {
    m_color = color;
    geForEachRGBA(m_children, [&color](GERGBAProtocol* child) { child->setColor(color); });
}

// Passed to the sprites even at 255, the value for which createFontChars leaves their opacity
// alone.
void GELabelBMFont::setOpacity(GLubyte opacity) {
    m_opacity = opacity;
    geForEachRGBA(m_children, [opacity](GERGBAProtocol* child) { child->setOpacity(opacity); });
}

void GELabelBMFont::setOpacityModifyRGB(bool modify) {
    m_opacityModifyRGB = modify;
    geForEachRGBA(m_children, [modify](GERGBAProtocol* child) { child->setOpacityModifyRGB(modify); });
}

} // namespace ge
