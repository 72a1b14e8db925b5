/*
 * Loads a two-level map of multipliers from a CD file and answers lookups from it. init walks the
 * attackers and hands each one's children to init_restrain, which fills the map that getRestrain
 * and size then read. Before any load the map is empty, so each lookup gives 1.0.
 */
#include "data/Restrain.h"

#include "DescriptionReader.h"
#include "ObjectCD.h"

#include <map>

namespace {

using Table = std::map<std::string, std::map<std::string, float>>;

Table& table() {
    static Table restrain;
    return restrain;
}

} // namespace

bool Restrain::init(const std::string& path) {
    const GK::ObjectCD* root = GK::loadCDFile(path.c_str(), 1);
    if (root == nullptr) {
        return false;
    }
    // Cleared only once the file has loaded: an unreadable file leaves the earlier pairs in force.
    table().clear();
    for (const auto& child : root->children) {
        GK::DescriptionReader reader(*child, "init");
        std::string attacker;
        if (!reader.requireString("restrain_type", attacker) || !init_restrain(attacker, *child)) {
            return false;
        }
    }
    return true;
}

bool Restrain::init_restrain(const std::string& attacker, const GK::ObjectCD& node) {
    for (const auto& child : node.children) {
        GK::DescriptionReader reader(*child, "init_restrain");
        std::string target;
        float value = 1.0f;
        if (!reader.requireString("restrain_target", target) || !reader.requireFloat("restrain_value", &value)) {
            return false;
        }
        // A pair listed twice keeps its last value.
        table()[attacker][target] = value;
    }
    return true;
}

// Uses find instead of [], which would insert the missing pair and raise size().
float Restrain::getRestrain(const std::string& attacker, const std::string& target) {
    const auto type = table().find(attacker);
    if (type == table().end()) {
        return 1.0f;
    }
    const auto entry = type->second.find(target);
    return entry == type->second.end() ? 1.0f : entry->second;
}

size_t Restrain::size() {
    size_t count = 0;
    for (const auto& type : table()) {
        count += type.second.size();
    }
    return count;
}
