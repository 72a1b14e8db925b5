#pragma once
// FontRegistry: maps the logical font names that descriptions and code use to platform font names,
// filled from the "TTFont" nodes of the game's configuration; the game registers getFontName as the
// library's font look-up (app/LibraryLookups.h). One instance, created empty on first use and kept
// for the process.

#include <map>
#include <string>

class FontRegistry {
public:
    // One "TTFont" node: the logical name, the font file and the platform font name.
    struct Entry {
        std::string defName;
        std::string fontTtf;
        std::string fontName;
    };

    static FontRegistry* getInstance();

    // Stores the entry under `defName`, replacing an earlier one; true.
    bool registerFont(const std::string& defName, const std::string& fontTtf, const std::string& fontName);
    // The platform font of a logical name; "" when the name is not registered.
    std::string getFontName(const std::string& defName) const;
    // The whole entry, or null when the name is not registered.
    const Entry* findFont(const std::string& defName) const;
    void clear();

private:
    FontRegistry() = default;

    std::map<std::string, Entry> m_fonts;
};
