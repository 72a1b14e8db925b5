#pragma once
// GETextFieldTTF: a TTF label that takes keyboard input through the input-method dispatcher. It shows a
// grey placeholder while empty, appends typed text, deletes whole UTF-8 characters on backspace and
// gives up the keyboard when a newline is typed. An optional GETextFieldDelegate (not retained; it must
// outlive the field or be cleared) may veto each step. The field is registered with the dispatcher for
// its whole life; textFieldWithPlaceHolder returns an autoreleased field.

#include "text/GEIMEDelegate.h"
#include "text/GELabelTTF.h"

#include <string>

namespace ge {

class GETextFieldTTF;

// Each operation returns true when the delegate handles the step itself and the field must not act.
class GETextFieldDelegate {
public:
    virtual ~GETextFieldDelegate() = default;
    virtual bool onTextFieldAttachWithIME(GETextFieldTTF* sender);
    virtual bool onTextFieldDetachWithIME(GETextFieldTTF* sender);
    // `text` holds `length` bytes and need not end in a zero. A lone "\n" (length 1) announces the end
    // of input: true keeps the field attached.
    virtual bool onTextFieldInsertText(GETextFieldTTF* sender, const char* text, int length);
    // The last character's bytes, about to be deleted.
    virtual bool onTextFieldDeleteBackward(GETextFieldTTF* sender, const char* deleteText, int length);
    virtual bool onDraw(GETextFieldTTF* sender);
};

class GETextFieldTTF : public GELabelTTF, public GEIMEDelegate {
public:
    // The keyboard types a field can ask for when it attaches.
    static constexpr int kKeyboardDefault = 0;
    static constexpr int kKeyboardNumberPad = 1;

    GETextFieldTTF() = default;
    ~GETextFieldTTF() override = default;

    // An empty field showing `placeholder`; null when the label cannot be initialised.
    static GETextFieldTTF* textFieldWithPlaceHolder(const char* placeholder, const GESize& dimensions,
                                                    GETextAlignment alignment, const char* fontName, float fontSize);
    // A null placeholder keeps the current one; the label starts showing the placeholder, top-aligned.
    bool initWithPlaceHolder(const char* placeholder, const GESize& dimensions, GETextAlignment alignment,
                             const char* fontName, float fontSize);

    // Takes the keyboard and opens it (with the keyboard type) on the director's view.
    bool attachWithIME() override;
    // Gives the keyboard back and closes it.
    bool detachWithIME() override;

    GETextFieldDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(GETextFieldDelegate* delegate) { m_delegate = delegate; }
    // The number of UTF-8 characters of the input text.
    int getCharCount() const { return m_charCount; }
    const geColor3B& getColorSpaceHolder() const { return m_colorSpaceHolder; }
    void setColorSpaceHolder(const geColor3B& color) { m_colorSpaceHolder = color; }
    // Shown while the input text is empty; null gives "".
    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() const { return m_placeHolder.c_str(); }
    // kKeyboardDefault or kKeyboardNumberPad, chosen before attaching; other values leave the view's
    // keyboard type alone.
    int getKeyboardType() const { return m_keyboardType; }
    void setKeyboardType(int type) { m_keyboardType = type; }

    // The input text (null gives ""); the label shows it, or the placeholder when it is empty.
    void setString(const char* text) override;
    const char* getString() const override { return m_inputText.c_str(); }

    // True unless the delegate vetoes.
    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    // Appends the text up to its first newline (of `length` bytes, zero or not at the end); a newline
    // then ends the input unless the delegate takes it.
    void insertText(const char* text, int length) override;
    // Deletes the last UTF-8 character.
    void deleteBackward() override;
    const char* getContentText() override { return m_inputText.c_str(); }

    // The placeholder is drawn in the placeholder colour; the label's own colour is kept.
    void draw() override;

private:
    static int countCharacters(const char* text, size_t length);

    GETextFieldDelegate* m_delegate = nullptr;
    int m_charCount = 0;
    geColor3B m_colorSpaceHolder = {127, 127, 127};
    std::string m_inputText;
    std::string m_placeHolder;
    int m_keyboardType = kKeyboardDefault;
};

} // namespace ge
