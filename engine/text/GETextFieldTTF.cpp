/*
 * Turns input-method events into edits of a stored UTF-8 string and mirrors that string into the
 * label, with the placeholder standing in while it is empty. insertText and deleteBackward offer
 * each edit to the delegate before changing anything; setString then refreshes the label and the
 * character count together. A typed newline leads to detachWithIME, which closes the keyboard. The
 * label's text can therefore be the placeholder, while getString() and getContentText() return the
 * input alone.
 */
#include "text/GETextFieldTTF.h"

#include "nodes/GEDirector.h"
#include "platform/GEEGLView.h"

#include <cstring>

namespace ge {

namespace {

bool isContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

// The defaults return false, so a delegate overrides just the steps it wants to take over and the
// field does the rest.
bool GETextFieldDelegate::onTextFieldAttachWithIME(GETextFieldTTF*) {
    return false;
}

bool GETextFieldDelegate::onTextFieldDetachWithIME(GETextFieldTTF*) {
    return false;
}

bool GETextFieldDelegate::onTextFieldInsertText(GETextFieldTTF*, const char*, int) {
    return false;
}

bool GETextFieldDelegate::onTextFieldDeleteBackward(GETextFieldTTF*, const char*, int) {
    return false;
}

bool GETextFieldDelegate::onDraw(GETextFieldTTF*) {
    return false;
}

GETextFieldTTF* GETextFieldTTF::textFieldWithPlaceHolder(const char* placeholder, const GESize& dimensions,
                                                         GETextAlignment alignment, const char* fontName,
                                                         float fontSize) {
    GETextFieldTTF* field = new GETextFieldTTF();
    // The label starts with an empty text; setPlaceHolder below then shows the placeholder,
    // because the input is still empty.
    if (!finishCreate(field, field->initWithPlaceHolder("", dimensions, alignment, fontName, fontSize))) {
        return nullptr;
    }
    if (placeholder) {
        field->setPlaceHolder(placeholder);
    }
    return field;
}

bool GETextFieldTTF::initWithPlaceHolder(const char* placeholder, const GESize& dimensions, GETextAlignment alignment,
                                         const char* fontName, float fontSize) {
    if (placeholder) {
        m_placeHolder = placeholder;
    }
    return GELabelTTF::initWithString(m_placeHolder.c_str(), fontName, fontSize, dimensions, alignment,
                                      kGEVerticalTextAlignmentTop);
}

int GETextFieldTTF::countCharacters(const char* text, size_t length) {
    int count = 0;
    for (size_t i = 0; i < length; ++i) {
        // A well-formed UTF-8 character has exactly one byte that is not a continuation byte. For
        // "aé" (61 C3 A9), 61 and C3 count and A9 does not, giving 2.
        if (!isContinuationByte(static_cast<unsigned char>(text[i]))) {
            ++count;
        }
    }
    return count;
}

bool GETextFieldTTF::attachWithIME() {
    const bool attached = GEIMEDelegate::attachWithIME();
    if (attached) {
        if (GEEGLViewProtocol* view = GEDirector::sharedDirector()->getOpenGLView()) {
            // Only the host's own view knows keyboard types.
            if (auto* hostView = dynamic_cast<GEEGLView*>(view)) {
                // The type is chosen before the keyboard is opened below. A view of another class
                // skips this step and is still told to open.
                if (m_keyboardType == kKeyboardNumberPad) {
                    hostView->setIMEKeyboardNumber();
                } else if (m_keyboardType == kKeyboardDefault) {
                    hostView->setIMEKeyboardDefault();
                }
            }
            view->setIMEKeyboardState(true);
        }
    }
    return attached;
}

bool GETextFieldTTF::detachWithIME() {
    const bool detached = GEIMEDelegate::detachWithIME();
    if (detached) {
        if (GEEGLViewProtocol* view = GEDirector::sharedDirector()->getOpenGLView()) {
            view->setIMEKeyboardState(false);
        }
    }
    return detached;
}

bool GETextFieldTTF::canAttachWithIME() {
    // The delegate answers true to object, hence the negation; without a delegate attaching is
    // allowed.
    return !m_delegate || !m_delegate->onTextFieldAttachWithIME(this);
}

bool GETextFieldTTF::canDetachWithIME() {
    return !m_delegate || !m_delegate->onTextFieldDetachWithIME(this);
}

void GETextFieldTTF::insertText(const char* text, int length) {
    if (!text || length <= 0) {
        return;
    }
    // Only `length` bytes are ours to read: the text need not end in a zero.
    const size_t size = static_cast<size_t>(length);
    const void* newline = std::memchr(text, '\n', size);
    // The copy ends before the newline: for "ab", a newline and "cd" (length 5), the offset is 2,
    // so "ab" is kept and "cd" is dropped. A lone newline gives an empty copy, and the delegate
    // hears just the newline.
    const std::string inserted(text, newline ? static_cast<size_t>(static_cast<const char*>(newline) - text) : size);

    if (!inserted.empty()) {
        if (m_delegate &&
            m_delegate->onTextFieldInsertText(this, inserted.c_str(), static_cast<int>(inserted.size()))) {
            return;
        }
        m_charCount += countCharacters(inserted.data(), inserted.size());
        setString((m_inputText + inserted).c_str());
    }
    if (!newline) {
        return;
    }
    if (m_delegate && m_delegate->onTextFieldInsertText(this, "\n", 1)) {
        return;
    }
    detachWithIME();
}

void GETextFieldTTF::deleteBackward() {
    const size_t size = m_inputText.size();
    if (size == 0) {
        return;
    }
    // The last character's bytes; the scan stops at the start of the text.
    size_t length = 1;
    // Walks back over continuation bytes to the character's first byte. For "aé" (61 C3 A9), A9
    // raises the length to 2 and C3 stops the loop, so two bytes go and "a" remains.
    while (length < size && isContinuationByte(static_cast<unsigned char>(m_inputText[size - length]))) {
        ++length;
    }
    if (m_delegate &&
        m_delegate->onTextFieldDeleteBackward(this, m_inputText.c_str() + size - length, static_cast<int>(length))) {
        return;
    }
    // The text was a single character, or held nothing but continuation bytes, so the field is
    // empty again and the label returns to the placeholder.
    if (length >= size) {
        m_inputText.clear();
        m_charCount = 0;
        GELabelTTF::setString(m_placeHolder.c_str());
        return;
    }
    setString(m_inputText.substr(0, size - length).c_str());
}

void GETextFieldTTF::setString(const char* text) {
    m_inputText = text ? text : "";
    GELabelTTF::setString(m_inputText.empty() ? m_placeHolder.c_str() : m_inputText.c_str());
    m_charCount = countCharacters(m_inputText.data(), m_inputText.size());
}

void GETextFieldTTF::setPlaceHolder(const char* text) {
    m_placeHolder = text ? text : "";
    // With input present the label is left alone; the new placeholder appears once the text
    // becomes empty.
    if (m_inputText.empty()) {
        GELabelTTF::setString(m_placeHolder.c_str());
    }
}

void GETextFieldTTF::draw() {
    if (m_delegate && m_delegate->onDraw(this)) {
        return;
    }
    if (!m_inputText.empty()) {
        GELabelTTF::draw();
        return;
    }
    // Copied by value, because getColor() returns a reference whose target setColor could change
    // before the colour is put back.
    const geColor3B color = getColor();
    setColor(m_colorSpaceHolder);
    GELabelTTF::draw();
    setColor(color);
}

} // namespace ge
