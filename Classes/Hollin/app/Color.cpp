/*
 * Maps role names to numeric types and keeps one colour for each type, handed in as a packed
 * number.
 */
#include "app/Color.h"

#include "Log.h"
#include "StringUtils.h"

Color* Color::getInstance() {
    static Color instance;
    return &instance;
}

int Color::getType(const std::string& name) {
    if (name == "no_enough_crystals") {
        return kNoEnoughCrystals;
    }
    if (name == "crystals_normal_color") {
        return kCrystalsNormalColor;
    }
    if (name == "def_attr_color") {
        return kDefAttrColor;
    }
    GK_LOG_ERROR(GK::stringFormat("invalid color type name %s", name.c_str()), "Color.Debug");
    return kInvalidType;
}

unsigned Color::pack(int r, int g, int b) {
    // Red sits in the lowest byte: pack(255, 128, 0) gives 255 + 128 * 256 = 33023. A component of
    // 256 wraps to 0, and -1 becomes 255.
    return (static_cast<unsigned>(r) & 0xFFu) | (static_cast<unsigned>(g) & 0xFFu) << 8 |
           (static_cast<unsigned>(b) & 0xFFu) << 16;
}

void Color::setColor(const std::string& name, unsigned packed) {
    const int type = getType(name);
    if (type == kInvalidType) {
        return;
    }
    // Takes the bytes out in the order pack puts them in: 33023 gives 255, 128, 0. Bits above the
    // lowest 24 are ignored.
    m_colors[type] = ge::geColor3B{static_cast<GLubyte>(packed & 0xFF), static_cast<GLubyte>((packed >> 8) & 0xFF),
                                   static_cast<GLubyte>((packed >> 16) & 0xFF)};
}

ge::geColor3B Color::getColor(int type) const {
    auto found = m_colors.find(type);
    return found == m_colors.end() ? ge::geColor3B{255, 255, 255} : found->second;
}
