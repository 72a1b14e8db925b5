#pragma once
// UnitUpgradeCost: the price of each population step of the unit-producing buildings, by building
// type and population level, read once at start-up from "build/build_uint_upgrade_cost.cfg". One
// instance, created on first use and kept for the process.

#include <map>
#include <string>

class UnitUpgradeCost {
public:
    static UnitUpgradeCost* getInstance();

    // Reads the CD file (without the cache). Each child of the root is one row: "build_type"
    // (required; one of "build_arrow", "build_warrior", "build_magic", "build_priest") and the costs
    // "unit_upgrade_cost_1", "_2" ... up to the first missing one. False for an unreadable file, a
    // missing or unknown type; a type met again is logged and its row dropped.
    bool init(const std::string& path);
    // The cost of raising the population of `type` to `level`; 0, logged, when there is none.
    int getCost(const std::string& type, int level) const;

private:
    UnitUpgradeCost() = default;

    std::map<std::string, std::map<int, int>> m_costs;
};
