/*
 * Serves one map from logical to system font names for the whole process; looking up an unknown
 * name inserts nothing and gives an empty string.
 */
#include "FontRegistry.h"

FontRegistry* FontRegistry::getInstance() {
    static FontRegistry instance;
    return &instance;
}

std::string FontRegistry::getFontName(const std::string& logicalName) const {
    auto found = m_fonts.find(logicalName);
    return found == m_fonts.end() ? std::string() : found->second;
}

void FontRegistry::registerFont(const std::string& logicalName, const std::string& systemName) {
    m_fonts[logicalName] = systemName;
}

void FontRegistry::clear() {
    m_fonts.clear();
}
