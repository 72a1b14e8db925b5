/*
 * Loads a price table from a CD file and answers lookups in it by building type and level. init
 * checks each row's type, gathers its run of costs and stores them under that type; getCost only
 * reads. Rows are stored as they are met, so those before a bad row stay in the table when init
 * returns false.
 */
#include "data/UnitUpgradeCost.h"

#include "Log.h"
#include "ObjectCD.h"
#include "RequiredValues.h"
#include "StringUtils.h"
#include "data/RecordReader.h"

#include <climits>
#include <vector>

namespace {

bool isProducingType(const std::string& type) {
    return type == "build_arrow" || type == "build_warrior" || type == "build_magic" || type == "build_priest";
}

} // namespace

UnitUpgradeCost* UnitUpgradeCost::getInstance() {
    static UnitUpgradeCost instance;
    return &instance;
}

bool UnitUpgradeCost::init(const std::string& path) {
    GK::OwnedCD root(GK::loadCDFile(path.c_str(), 0));
    if (!root) {
        GK_LOG_ERROR(GK::stringFormat("Load cd %s failed!\n", path.c_str()), "game.UnitUpgradeCost");
        return false;
    }
    for (const auto& child : root->children) {
        RecordReader reader(*child, "init");
        std::string type;
        if (!reader.require("build_type", type)) {
            return false;
        }
        if (!isProducingType(type)) {
            GK_LOG_ERROR(
                GK::stringFormat("UnitUpgradeCost config [%s] has error type [%s]", path.c_str(), type.c_str()),
                "game.UnitUpgradeCost");
            return false;
        }
        // The costs of levels 1, 2, ... up to the first level without one.
        std::vector<int> run;
        // The run ends at the first gap: with costs for levels 1, 2 and 4, only the first two are
        // read.
        reader.readRun([](int level) { return GK::stringFormat("unit_upgrade_cost_%d", level); }, 1, INT_MAX,
                       FieldNeed::kOptional, run);
        std::map<int, int> costs;
        for (size_t i = 0; i < run.size(); ++i) {
            costs[static_cast<int>(i) + 1] = run[i];
        }
        // The first row of a type wins. The table is not cleared by init, so a second call would
        // also find its types here and keep the old prices.
        if (m_costs.count(type)) {
            GK_LOG_ERROR(GK::stringFormat("Repeat build type %s!", type.c_str()), "game.UnitUpgradeCost");
            continue;
        }
        m_costs[type] = std::move(costs);
    }
    return true;
}

// A result of 0 can be a price from the file or a failed lookup; only the log tells them apart.
int UnitUpgradeCost::getCost(const std::string& type, int level) const {
    auto row = m_costs.find(type);
    if (row == m_costs.end()) {
        GK_LOG_ERROR(GK::stringFormat("UnitUpgradeCost::getCost type %s not found!\n", type.c_str()),
                     "game.UnitUpgradeCost");
        return 0;
    }
    auto cost = row->second.find(level);
    if (cost == row->second.end()) {
        GK_LOG_ERROR(GK::stringFormat("UnitUpgradeCost::getCost level %d not found!\n", level), "game.UnitUpgradeCost");
        return 0;
    }
    return cost->second;
}
