#pragma once
// Experience: the experience a kill earns, by the killed unit's type name and level, read once at
// start-up from "farmer/experience.cfg". One instance, created on first use and kept for the process.

#include <map>
#include <string>
#include <vector>

class Experience {
public:
    // One record of the file.
    struct Record {
        std::string type;
        int maxLevel = 0;
        std::vector<int> expLevel;   // [0] is 0; [n] for a kill at level n, n = 1 .. maxLevel
        std::vector<int> expLevelup; // [0] is 0; [n] for n = 1 .. maxLevel - 1
    };

    static Experience* getInstance();

    // Reads the CD file (without the cache). Every child of the root is one record: "type",
    // "max_level", "exp_level_1" .. "exp_level_<max>", "exp_levelup_1" .. "exp_levelup_<max - 1>",
    // all required. False for an unreadable file and at the first missing key (records read before
    // it stay). A type met twice is logged and the later record replaces the earlier one.
    bool init(const std::string& path);
    // The experience for killing a unit of `type` at `level`; 0 for an unknown type and for a level
    // below 1 or above the record's maximum.
    int getExp(const std::string& type, int level) const;
    const Record* findRecord(const std::string& type) const;

private:
    Experience() = default;

    std::map<std::string, Record> m_records;
};
