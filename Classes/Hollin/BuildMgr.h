#pragma once
// BuildMgr: the manager of the buildings of the running level. Here: the level-up table read once at
// start-up from "build/levelup.build", which names the description file of every building's next
// level. One instance, created on first use and kept for the process.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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

private:
    BuildMgr() = default;

    std::map<std::string, LevelupEntry> m_levelups;
};
