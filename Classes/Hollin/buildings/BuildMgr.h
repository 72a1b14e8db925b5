#pragma once
// BuildMgr: the manager of the buildings of the running level: the level-up table read once at start-up
// from "build/levelup.build" (the description file of every building's next level), the lists of the
// level's buildings and build sites, the selected site and building, and the upgrade, repair and
// population commands. One instance, created on first use and kept for the process; the lists and the
// selection are the current level's (a part of its BattleWorld), so a new level starts with none. The
// lists only point at objects the battlefield owns; a building takes itself off the list when it goes.

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

class Build;
class BuildBase;

class BuildMgr {
public:
    // One row of the level-up table: N normal levels, then M upper levels with a plain and a special
    // branch.
    struct LevelupEntry {
        uint8_t normalLevelCount = 0;
        uint8_t specialLevelCount = 0;
        std::vector<std::string> normalLevels;       // next-level files of levels 0 .. N - 1
        std::vector<std::string> plainUpperLevels;   // of levels N .. N + M - 1, plain branch
        std::vector<std::string> specialUpperLevels; // of levels N .. N + M - 1, special branch
    };

    static BuildMgr* getInstance();
    virtual ~BuildMgr() = default;

    // Reads the level-up table (CD text, through the description cache). Each child of the root is
    // one row: "build_type", "normal_level_max" (N), "special_level_max" (M), "special_level_filter"
    // (F) and the level keys "<type>_level<i>" for i = 1 .. N + M and "<type>_level<N + j><F>" for
    // j = 1 .. M, all required. False for an unreadable file, at the first missing key, and for a
    // count outside 0 .. 255; rows read before stay. A later row of a type replaces an earlier one.
    bool loadcfg(const std::string& path);

    // The description file of the level after `level` of a building of `type`: a normal level below
    // N, else the special or plain upper level; "" when the type has no row or the level is outside
    // 0 .. N + M - 1 (the building is at its top level).
    std::string getNextLevelFile(const std::string& type, int level, bool special) const;
    const LevelupEntry* findEntry(const std::string& type) const;

    // Commands of the battle layer; each returns whether the building's clock started, so that the
    // caller charges only then. Refused for a building that is busy (a clock runs); the upgrade also for
    // a type without a row and a building at its top level. The upgrade's `price`, the gold the caller
    // takes for it, goes with its clock: should the next level not load, it comes back to the player
    // (giveBackUnbuilt) and leaves the building's value.
    bool upgradeBuild(Build* building, bool special, int price = 0);
    // Whether the building has a level after its own (its type has a row and it is below the top).
    bool hasNextLevel(const Build& building, bool special) const;
    // Whether the player's units let the building rise: a unit building rises no higher than the level
    // its units have been bought on the map's Upgrade screen; every other building may.
    static bool unitLevelAllows(const Build& building);
    // The notice of an upgrade the units' level holds back: "To raise this building to level %d, first
    // buy level %d for its units on the map's Upgrade screen."
    static constexpr unsigned kUnitLevelFirstText = 22220;
    bool repairBuild(Build* building);
    bool upgradePopulation(Build* building);
    // The next level made from `file` takes the old building's place, site, points, units, population
    // and produce level, with its worth (Build::succeed); the old one leaves the field at once without dying.
    // A file that does not load leaves the old building in place (false).
    bool replaceWithUpgrade(Build* old, const std::string& file);

    // The notices that nothing was built: alone, and with the gold returned.
    static constexpr unsigned kNothingBuiltText = 22200;
    static constexpr unsigned kNothingBuiltGoldBackText = 22201;
    // `gold` paid for a building or an upgrade that could not be raised comes back to the player, who
    // is told that nothing was built and, when gold came back, how much.
    static void giveBackUnbuilt(int gold);

    // The level's buildings, in the order they were added.
    void addBuild(Build* building);
    void removeBuild(Build* building);
    const std::list<Build*>& getBuilds() const { return level().builds; }
    // The level's build sites, in layout order.
    void addSite(BuildBase* site);
    void removeSite(BuildBase* site);
    const std::list<BuildBase*>& getSites() const { return level().sites; }

    // Written by the battle layer: the site whose build menu is open and the building whose menu is
    // open; -1 for none (0 is a real id).
    int getSelectedSiteId() const { return level().selectedSiteId; }
    void setSelectedSiteId(int id) { level().selectedSiteId = id; }
    int getSelectedBuildId() const { return level().selectedBuildId; }
    void setSelectedBuildId(int id) { level().selectedBuildId = id; }

private:
    // What the manager keeps of one battle.
    struct Level {
        std::list<Build*> builds;
        std::list<BuildBase*> sites;
        int selectedSiteId = -1;
        int selectedBuildId = -1;
    };

    BuildMgr() = default;
    // The current battle's lists and selection.
    static Level& level();

    std::map<std::string, LevelupEntry> m_levelups;
};

// The open build menus close (BuildMenuState::closeMenus), and the build site and building chosen through
// the menus are forgotten. Called when a screen or a plot dialog takes over from the battle.
void clearBuildSelection();
