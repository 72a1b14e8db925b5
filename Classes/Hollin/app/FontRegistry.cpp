/*
 * Keeps one entry for each logical font name; getFontName reads through findFont, so both treat an
 * unknown name alike.
 */
#include "app/FontRegistry.h"

FontRegistry* FontRegistry::getInstance() {
    static FontRegistry instance;
    return &instance;
}

bool FontRegistry::registerFont(const std::string& defName, const std::string& fontTtf, const std::string& fontName) {
    m_fonts[defName] = Entry{defName, fontTtf, fontName};
    return true;
}

std::string FontRegistry::getFontName(const std::string& defName) const {
    const Entry* entry = findFont(defName);
    return entry ? entry->fontName : std::string();
}

const FontRegistry::Entry* FontRegistry::findFont(const std::string& defName) const {
    auto found = m_fonts.find(defName);
    // Points into the map: registering the name again changes the entry the caller sees, and clear
    // makes the pointer invalid.
    return found == m_fonts.end() ? nullptr : &found->second;
}

void FontRegistry::clear() {
    m_fonts.clear();
}
