#pragma once
// Weapon descriptions built in memory for the weapon, bullet and buff tests: a description node of any
// type, and a melee weapon with every key its reader needs and one bullet child of a given kind.

#include "TMDNode.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace weapontest {

using Values = std::vector<std::pair<std::string, std::string>>;

// A description node of `type` named `name` holding `values`.
inline std::unique_ptr<GK::TMD::Node> makeNode(const std::string& type, const std::string& name, const Values& values) {
    auto made = std::make_unique<GK::TMD::Node>();
    made->setType(type);
    made->setName(name);
    for (const auto& value : values) {
        made->setValue(value.first, value.second);
    }
    return made;
}

// A sword bullet that hands no buff.
inline std::unique_ptr<GK::TMD::Node> swordNode(const char* multiHurt = "false") {
    return makeNode("SwordBullet", "blow", {{"buff_ratio", "0"}, {"multi_hurt", multiHurt}});
}

// A melee weapon of the given damage range and cooldown reaching 40 points; with `bulletKind`, a bullet
// of that kind (with a sword bullet's keys) as its child.
inline std::unique_ptr<GK::TMD::Node> weaponNode(int damageMin, int damageMax, float cooldown, const char* bulletKind) {
    auto made = makeNode("Weapon", "sword",
                         {{"type", "1"},
                          {"icon_normal", ""},
                          {"icon_selected", ""},
                          {"icon_stencil", ""},
                          {"effect", ""},
                          {"prepare_effect", ""},
                          {"vision_enmity", "0"},
                          {"EASCF", "false"},
                          {"damage_min", std::to_string(damageMin)},
                          {"damage_max", std::to_string(damageMax)},
                          {"single_target", "false"},
                          {"addition_enmity", "0"},
                          {"anim", "3"},
                          {"attack_radius", "40"},
                          {"attack_cd", std::to_string(cooldown)},
                          {"attack_fly", "false"},
                          {"fire_sound", ""}});
    if (bulletKind != nullptr) {
        auto bullet = swordNode();
        bullet->setType(bulletKind);
        made->addChild(bullet.release());
    }
    return made;
}

} // namespace weapontest
