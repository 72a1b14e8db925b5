#pragma once
// TextEntryHelper: what the dialogs with one text field (the arena nickname, the redeem code) do
// alike. A tap (a touch that ends within 5 points of where it began) on the field gives it the
// keyboard and a tap elsewhere takes the keyboard away; a drag does neither. When the keyboard would
// cover the field the dialog rises so that the field sits 30 points above it, and goes back to (0, 0)
// when the keyboard hides. The dialog owns one helper by value; the helper holds no node. Both dialogs'
// fields look alike and are made by addField.

#include "base/GEGeometry.h"

#include <string>

namespace ge {
class GENode;
class GETextFieldDelegate;
class GETextFieldTTF;
struct GEIMEKeyboardNotificationInfo;
} // namespace ge

class TextEntryHelper {
public:
    // How far (in whole points, each axis) a touch may move and still count as a tap.
    static constexpr int kTapSlop = 5;
    // How far above the keyboard's top the field's bottom edge ends up.
    static constexpr float kKeyboardMargin = 30.0f;
    // The field's size and font size.
    static constexpr float kFieldWidth = 208.0f;
    static constexpr float kFieldHeight = 40.0f;
    static constexpr float kFieldFontSize = 18.0f;

    // The one-line field of a text-entry dialog: kFieldWidth x kFieldHeight points, "font1" at
    // kFieldFontSize points, the text left-aligned and centred vertically, anchored at its left middle;
    // typed text in black, the placeholder in grey, so the two never look alike. Added to `parent` with
    // `delegate`; null (nothing added) when the field cannot be made.
    static ge::GETextFieldTTF* addField(ge::GENode* parent, const std::string& placeholder,
                                        ge::GETextFieldDelegate* delegate);

    // Remembers where a touch began (engine coordinates, origin bottom left).
    void touchBegan(const ge::GEPoint& location) { m_touchStart = location; }
    // A tap on the field attaches it to the keyboard, a tap elsewhere detaches it; a drag changes
    // nothing. Null field: nothing.
    void touchEnded(ge::GETextFieldTTF* field, const ge::GEPoint& location) const;
    // Whether the touch that began at touchBegan and ends at `location` is a tap.
    bool isTap(const ge::GEPoint& location) const;
    // Whether `location` lies on the field's box (edges included).
    static bool hitsField(ge::GETextFieldTTF* field, const ge::GEPoint& location);

    // Moves `dialog` up over the keyboard's duration when the keyboard's top (its end rectangle) lies
    // above the field's bottom edge; the field then clears the keyboard by kKeyboardMargin.
    static void keyboardWillShow(ge::GENode* dialog, ge::GETextFieldTTF* field,
                                 const ge::GEIMEKeyboardNotificationInfo& info);
    // Moves `dialog` back to (0, 0) over the keyboard's duration.
    static void keyboardWillHide(ge::GENode* dialog, const ge::GEIMEKeyboardNotificationInfo& info);

private:
    ge::GEPoint m_touchStart;
};

// The checks of typed text. Both read only `length` bytes.
namespace textentry {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isValidUtf8(const char* text, size_t length);
// A nickname insertion or a whole nickname: valid UTF-8, no space, tab or other control character.
bool isNicknameText(const char* text, size_t length);
// Only the digits '0' to '9'.
bool isDigits(const char* text, size_t length);

} // namespace textentry
