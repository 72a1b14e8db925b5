#pragma once
// BuildLayout: the level's layout file (CD text), whose root lists what stands on the field when the
// level starts: build sites, the stronghold, buildings already built, units, decorations, towers and
// neutral summon points. It creates them on the current battlefield and hands out site numbers in
// layout order. Owned by the battlefield for the level's duration; what it creates belongs to the
// battlefield.

#include <string>

namespace GK {
class DescriptionReader;
class ObjectCD;
} // namespace GK

class BuildLayout {
public:
    // Layout entry types.
    enum EntryType {
        kSite = 0,
        kSiteAlt = 1,
        kStronghold = 2,
        kBuilding = 3,
        kUnit = 4,
        kDecoration = 5,
        kTower = 6,
        kSummonPoint = 7
    };
    // A position farther than this from the field is a broken layout, not a place.
    static constexpr float kMaxCoordinate = 100000.0f;

    // Reads the layout file and creates each entry's object on the current battlefield, in file order.
    // False (logged) at the first entry that fails; the objects made before it stay on the field.
    bool init(const std::string& path);
    // The number the next build site or unit-producing building gets; 1 for a new layout.
    int getNextSiteNumber() const { return m_nextSiteNumber; }

    // The object's life as a fraction of its maximum, truncated and kept within 0 .. maximum.
    static int lifeFromFraction(int lifeMax, float fraction);

private:
    // The keys every entry has.
    struct Common {
        int type = -1;
        float x = 0.0f;
        float y = 0.0f;
        std::string file;
        std::string clickMenu;
    };

    bool loadEntry(const GK::ObjectCD& entry);
    bool loadSite(const GK::DescriptionReader& reader, const Common& common);
    bool loadStronghold(const GK::DescriptionReader& reader, const Common& common);
    bool loadBuilding(const GK::DescriptionReader& reader, const Common& common);
    bool loadUnit(const GK::DescriptionReader& reader, const Common& common);
    bool loadDecoration(const GK::DescriptionReader& reader, const Common& common);
    bool loadTower(const GK::DescriptionReader& reader, const Common& common);
    bool loadSummonPoint(const GK::DescriptionReader& reader, const Common& common);

    int m_nextSiteNumber = 1;
};
