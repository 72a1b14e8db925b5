/*
 * Renders a text into a texture and shows that texture as a sprite. The create functions and
 * init() end in the longer initWithString, which stores the settings first and sets the text last,
 * because setting the text is what triggers the render. The setters compare with the stored value,
 * store a different one and go on to updateTexture where the picture has to change. There
 * renderText fills a new texture, which then replaces the one on the sprite.
 */
#include "text/GELabelTTF.h"

#include "base/GELog.h"
#include "nodes/GEDirector.h"
#include "render/GEShaderCache.h"

namespace ge {

GELabelTTF* GELabelTTF::create(const char* text, const char* fontName, float fontSize) {
    return create(text, fontName, fontSize, GESize(0.0f, 0.0f), kGETextAlignmentCenter, kGEVerticalTextAlignmentTop);
}

GELabelTTF* GELabelTTF::create(const char* text, const char* fontName, float fontSize, const GESize& dimensions,
                               GETextAlignment hAlignment, GEVerticalTextAlignment vAlignment) {
    GELabelTTF* label = new GELabelTTF();
    return finishCreate(label, label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment));
}

bool GELabelTTF::init() {
    return initWithString("", "Helvetica", 12.0f, GESize(0.0f, 0.0f), kGETextAlignmentLeft,
                          kGEVerticalTextAlignmentTop);
}

bool GELabelTTF::initWithString(const char* text, const char* fontName, float fontSize, const GESize& dimensions,
                                GETextAlignment hAlignment) {
    return initWithString(text, fontName, fontSize, dimensions, hAlignment, kGEVerticalTextAlignmentTop);
}

bool GELabelTTF::initWithString(const char* text, const char* fontName, float fontSize, const GESize& dimensions,
                                GETextAlignment hAlignment, GEVerticalTextAlignment vAlignment) {
    if (!GESprite::init()) {
        return false;
    }
    setShaderProgram(GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionTextureColor));
    m_dimensions = dimensions;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    // A std::string must not be built from a null pointer, so a null font name is stored as empty.
    m_fontName = fontName ? fontName : "";
    m_fontSize = fontSize;
    // The label's own setter: a subclass's (the text field's) would take the text as its input.
    GELabelTTF::setString(text);
    return true;
}

void GELabelTTF::setString(const char* text) {
    if (!text) {
        GELog("GELabelTTF::setString: no text");
        return;
    }
    // On a fresh label the stored text is empty, so an initial "" returns here and no texture is
    // made.
    if (m_text == text) {
        return;
    }
    m_text = text;
    updateTexture();
}

void GELabelTTF::setHorizontalAlignment(GETextAlignment alignment) {
    if (alignment != m_hAlignment) {
        m_hAlignment = alignment;
        // Without text the alignment is only stored; the next setString renders with it.
        if (!m_text.empty()) {
            updateTexture();
        }
    }
}

void GELabelTTF::setVerticalAlignment(GEVerticalTextAlignment alignment) {
    if (alignment != m_vAlignment) {
        m_vAlignment = alignment;
        if (!m_text.empty()) {
            updateTexture();
        }
    }
}

void GELabelTTF::setDimensions(const GESize& dimensions) {
    if (dimensions.width != m_dimensions.width || dimensions.height != m_dimensions.height) {
        m_dimensions = dimensions;
        if (!m_text.empty()) {
            updateTexture();
        }
    }
}

bool GELabelTTF::renderText(GETexture2D* texture) {
    // Sizes are kept in points and rendered in pixels: with a scale factor of 2, a 100 x 20 box
    // and size 12 become 200 x 40 and size 24. A (0, 0) box stays (0, 0), so it still means as
    // large as the text.
    const float scale = GEDirector::sharedDirector()->getContentScaleFactor();
    return texture->initWithString(m_text.c_str(), GESize(m_dimensions.width * scale, m_dimensions.height * scale),
                                   m_hAlignment, m_vAlignment, m_fontName.c_str(), m_fontSize * scale);
}

void GELabelTTF::updateTexture() {
    if (m_text.empty()) {
        // Nothing to render: the old text must not stay on screen.
        setTexture(nullptr);
        setTextureRect(GERect(0.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    GETexture2D* texture = new GETexture2D();
    if (!renderText(texture)) {
        texture->release();
        return;
    }
    setTexture(texture);
    // Drops the reference that came from new; the size read below relies on the one the sprite
    // took in setTexture.
    texture->release();
    const GESize size = texture->getContentSize();
    setTextureRect(GERect(0.0f, 0.0f, size.width, size.height));
}

} // namespace ge
