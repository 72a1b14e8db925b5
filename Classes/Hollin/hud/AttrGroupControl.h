#pragma once
// AttrGroupControl: one attribute of a unit or tower shown as its icon followed by its value, such
// as the attack icon and the attack value in the tower shop and the gallery. create() returns the
// control autoreleased; the caller adds it to a holder node. The icon and the label are its children.

#include "nodes/GENode.h"

#include <string>

class AttrGroupControl : public ge::GENode {
public:
    static AttrGroupControl* create();
    // Anchored at (0, 0.5), so that the icon's left edge and the text sit on the holder's origin line.
    bool init() override;

    // Fills the control once: the icon picture `iconName` (an empty name gives an empty sprite) with
    // its left edge at x 0, and `text` in the "font1" font at "attr_font_size", coloured
    // "def_attr_color", starting at x "attr_space" whatever the icon's width.
    void setAttribute(const std::string& iconName, const std::string& text);

    // The text of an attribute row that says what the number is: the caption of attribute `type`
    // (0 life, 1 defence, 2 attack, 3 range, 4 attack speed, 5 move speed) from the language file, then
    // `value`; the value alone for another type or when the language has no such texts.
    static std::string captionedText(int type, const std::string& value);
};
