#pragma once
// Color: the colours of the named label roles, filled from the "label_color" nodes of the game's
// configuration. One instance, created on first use, destroyed at exit.

#include "render/GETypes.h"

#include <map>
#include <string>

class Color {
public:
    // The roles and their types.
    enum Type {
        kNoEnoughCrystals = 1,    // "no_enough_crystals": a crystal price the player cannot pay
        kCrystalsNormalColor = 2, // "crystals_normal_color"
        kDefAttrColor = 3,        // "def_attr_color": the texts of attribute rows
        kInvalidType = 4,
    };

    static Color* getInstance();

    // The type of a role name; any other name is logged (tag "Color.Debug") and gives kInvalidType.
    static int getType(const std::string& name);
    // Packs r | g << 8 | b << 16, each component cut to its low 8 bits.
    static unsigned pack(int r, int g, int b);

    // Stores the packed colour under the type of `name`, replacing an earlier one; nothing for an
    // invalid name.
    void setColor(const std::string& name, unsigned packed);
    // The stored colour of a type; white when none is stored.
    ge::geColor3B getColor(int type) const;

private:
    Color() = default;

    std::map<int, ge::geColor3B> m_colors;
};
