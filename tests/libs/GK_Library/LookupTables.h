#pragma once
// Look-ups for the library's hooks (LibraryHooks.h) over small tables a test fills: for the life of
// the object the table is the registered look-up, and the look-up registered before comes back at
// the end. An id or name the table lacks gives the empty text, as a look-up that knows nothing of it.

#include "LibraryHooks.h"

#include <map>
#include <string>
#include <utility>

namespace gktest {

class TextTable {
public:
    TextTable() {
        m_previous = GK::setTextLookup([this](unsigned id) {
            auto found = m_texts.find(id);
            return found == m_texts.end() ? std::string() : found->second;
        });
    }
    ~TextTable() { GK::setTextLookup(std::move(m_previous)); }
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    void set(unsigned id, const std::string& text) { m_texts[id] = text; }

private:
    GK::TextLookup m_previous;
    std::map<unsigned, std::string> m_texts;
};

class FontTable {
public:
    FontTable() {
        m_previous = GK::setFontLookup([this](const std::string& name) {
            auto found = m_fonts.find(name);
            return found == m_fonts.end() ? std::string() : found->second;
        });
    }
    ~FontTable() { GK::setFontLookup(std::move(m_previous)); }
    FontTable(const FontTable&) = delete;
    FontTable& operator=(const FontTable&) = delete;

    void set(const std::string& logicalName, const std::string& platformName) { m_fonts[logicalName] = platformName; }

private:
    GK::FontLookup m_previous;
    std::map<std::string, std::string> m_fonts;
};

} // namespace gktest
