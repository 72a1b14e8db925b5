/*
 * Builds the text field of an entry dialog, turns touches into keyboard focus and moves the dialog
 * clear of the keyboard; the functions at the end check typed bytes. touchBegan has to come before
 * touchEnded, which compares the two points and ignores a drag. The keyboard handlers work on the
 * dialog node and the field they are handed, so the start of the touch is all the helper
 * remembers.
 */
#include "dialogs/TextEntryHelper.h"

#include "actions/GEActionMotion.h"
#include "app/FontRegistry.h"
#include "nodes/GENode.h"
#include "text/GEIMEDelegate.h"
#include "text/GETextFieldTTF.h"

#include <cstdint>
#include <cstdlib>

namespace {

const ge::geColor3B kTypedColour{0, 0, 0};
const ge::geColor3B kHintColour{150, 150, 150};

} // namespace

ge::GETextFieldTTF* TextEntryHelper::addField(ge::GENode* parent, const std::string& placeholder,
                                              ge::GETextFieldDelegate* delegate) {
    ge::GETextFieldTTF* field = ge::GETextFieldTTF::textFieldWithPlaceHolder(
        placeholder.c_str(), ge::GESize(kFieldWidth, kFieldHeight), ge::kGETextAlignmentLeft,
        FontRegistry::getInstance()->getFontName("font1").c_str(), kFieldFontSize);
    if (field == nullptr) {
        return nullptr;
    }
    field->setAnchorPoint(ge::GEPoint(0.0f, 0.5f));
    field->setHorizontalAlignment(ge::kGETextAlignmentLeft);
    field->setVerticalAlignment(ge::kGEVerticalTextAlignmentCenter);
    field->setColor(kTypedColour);
    field->setColorSpaceHolder(kHintColour);
    field->setDelegate(delegate);
    parent->addChild(field);
    return field;
}

void TextEntryHelper::touchEnded(ge::GETextFieldTTF* field, const ge::GEPoint& location) const {
    if (field == nullptr || !isTap(location)) {
        return;
    }
    if (hitsField(field, location)) {
        field->attachWithIME();
    } else {
        field->detachWithIME();
    }
}

bool TextEntryHelper::isTap(const ge::GEPoint& location) const {
    // The cast drops the fraction before the comparison, so a move of 5.9 points becomes 5 and is
    // still a tap, while 6.0 is not.
    const int dx = static_cast<int>(location.x - m_touchStart.x);
    const int dy = static_cast<int>(location.y - m_touchStart.y);
    return std::abs(dx) <= kTapSlop && std::abs(dy) <= kTapSlop;
}

bool TextEntryHelper::hitsField(ge::GETextFieldTTF* field, const ge::GEPoint& location) {
    const ge::GEPoint local = field->convertToNodeSpaceAR(location);
    const ge::GESize& size = field->getContentSize();
    const ge::GEPoint& anchor = field->getAnchorPoint();
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    // The converted point is measured from the anchor, so the box is shifted back by the anchor's
    // share of the size. A field of 208 x 40 with anchor (0, 0.5) gets x from 0 to 208 and y from
    // -20 to 20.
    const ge::GERect box(static_cast<float>(-static_cast<int>(anchor.x * width)),
                         static_cast<float>(-static_cast<int>(anchor.y * height)), static_cast<float>(width),
                         static_cast<float>(height));
    return box.containsPoint(local);
}

void TextEntryHelper::keyboardWillShow(ge::GENode* dialog, ge::GETextFieldTTF* field,
                                       const ge::GEIMEKeyboardNotificationInfo& info) {
    if (dialog == nullptr || field == nullptr) {
        return;
    }
    // The field's bottom edge on the screen, wherever its parents stand.
    const float fieldBottom = field->convertToWorldSpace(ge::GEPoint(0.0f, 0.0f)).y;
    const float keyboardTop = info.end.origin.y + info.end.size.height;
    if (fieldBottom >= keyboardTop) {
        return;
    }
    const ge::GEPoint& at = dialog->getPosition();
    // The rise is the covered height plus the margin. With the dialog at y 0, the field's bottom
    // at 100 and the keyboard's top at 250, it moves to 180 and the field's bottom ends at 280.
    // This adds a screen distance to the dialog's own position, so it counts on parents that are
    // not scaled.
    const ge::GEPoint raised(at.x, at.y + keyboardTop - fieldBottom + kKeyboardMargin);
    dialog->runAction(ge::GEMoveTo::create(info.duration, raised));
}

void TextEntryHelper::keyboardWillHide(ge::GENode* dialog, const ge::GEIMEKeyboardNotificationInfo& info) {
    if (dialog != nullptr) {
        // The way back leads to the origin and not to a remembered place, so the dialog must have
        // its resting position there.
        dialog->runAction(ge::GEMoveTo::create(info.duration, ge::GEPoint(0.0f, 0.0f)));
    }
}

namespace textentry {

bool isValidUtf8(const char* text, size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        const unsigned char lead = bytes[i];
        size_t extra = 0;
        uint32_t code = 0;
        uint32_t minimum = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1Fu;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0Fu;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07u;
            minimum = 0x10000;
        } else {
            // A continuation byte (0x80 to 0xBF) cannot start a character, and 0xF8 and above
            // start none in UTF-8.
            return false;
        }
        // The character needs extra + 1 bytes. Since i < length the subtraction cannot wrap, and a
        // character cut off at the end is refused before the loop could read past it.
        if (length - i <= extra) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (bytes[i + k] & 0x3Fu);
        }
        // The minimum is the smallest code that needs this many bytes; C0 80 decodes to 0, below
        // 0x80, and is refused.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// Bytes of 0x80 and above pass the loop and are judged by isValidUtf8. Empty text passes, so a
// caller that needs a name must check the length itself.
bool isNicknameText(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte <= 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return isValidUtf8(text, length);
}

// Zero bytes count as digits too, which lets an insertion of nothing through.
bool isDigits(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

} // namespace textentry
