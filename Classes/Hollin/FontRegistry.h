#pragma once
// FontRegistry: maps the logical font names that descriptions use to system font names, filled from
// the game's configuration. One instance, created empty on first use and kept for the process.

#include <map>
#include <string>

class FontRegistry {
public:
    static FontRegistry* getInstance();

    // The system font registered under `logicalName`; "" when the name is not registered.
    std::string getFontName(const std::string& logicalName) const;

    // Registers (or replaces) the system font of a logical name.
    void registerFont(const std::string& logicalName, const std::string& systemName);
    void clear();

private:
    FontRegistry() = default;

    std::map<std::string, std::string> m_fonts;
};
