#pragma once
// BuildLayout: the level's layout file (CD text), whose root lists what stands on the field when the
// level starts (build sites, buildings, units, decorations, towers, summon points) and hands out site
// numbers in layout order. This form reads the file and accepts a layout without entries; the entry
// kinds arrive with the buildings and units, and until then a layout that has entries is refused with a
// logged error. Owned by the battlefield for the level's duration.

#include <string>

class BuildLayout {
public:
    // False (logged) for an unreadable file and for a layout with entries.
    bool init(const std::string& path);
    int getNextSiteNumber() const { return m_nextSiteNumber; }

private:
    int m_nextSiteNumber = 1;
};
