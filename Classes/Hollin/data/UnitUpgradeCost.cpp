#include "data/UnitUpgradeCost.h"

#include "Log.h"
#include "ObjectCD.h"
#include "RequiredValues.h"
#include "StringUtils.h"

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
        std::string type;
        if (!GK::RequiredValues(*child, "init").get("build_type", type)) {
            return false;
        }
        if (!isProducingType(type)) {
            GK_LOG_ERROR(
                GK::stringFormat("UnitUpgradeCost config [%s] has error type [%s]", path.c_str(), type.c_str()),
                "game.UnitUpgradeCost");
            return false;
        }
        std::map<int, int> costs;
        int cost = 0;
        for (int level = 1; child->getInt(GK::stringFormat("unit_upgrade_cost_%d", level).c_str(), &cost); ++level) {
            costs[level] = cost;
        }
        if (m_costs.count(type)) {
            GK_LOG_ERROR(GK::stringFormat("Repeat build type %s!", type.c_str()), "game.UnitUpgradeCost");
            continue;
        }
        m_costs[type] = std::move(costs);
    }
    return true;
}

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
