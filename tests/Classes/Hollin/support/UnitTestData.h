#pragma once
// Unit descriptions for the tests of units and of what works with them: the keys of a unit, a hero with
// its level records, the pictures and AI file they name, and loading one from its CD text.

#include "BattlefieldTestSupport.h"
#include "ImageFixtures.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "units/Farmer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace unittest {

constexpr const char* kAvata =
    "<begin=Avata>\nname=view\nradius=18\nbe_attacked_off_x=2\nbe_attacked_off_y=40\nbe_attacked_radius=15\n"
    "weapon_off_x=10\nweapon_off_y=30\nhead_shoot_off_x=1\nhead_shoot_off_y=70\nfoot_off_x=0\nfoot_off_y=-3\n"
    "scale=1\n<begin=AnimControl>\nname=idle\nani_name=idle\nani_image=farmer/sheet.png\nani_frame_width=8\n"
    "ani_frame_height=8\nani_frame_count=1\nani_frame_delay=0.1\nani_frame_repeat=true\nani_frame_anchor_x=4\n"
    "ani_frame_anchor_y=0\n<end>\n<end>\n";

constexpr const char* kSlot =
    "<begin=WeaponSlot>\nname=slot\n<begin=SlotItem>\nname=item\nprobability=10\n<begin=Weapon>\nname=sword\ntype=1\n"
    "icon_normal=\nicon_selected=\nicon_stencil=\neffect=\nprepare_effect=\nvision_enmity=0\nEASCF=false\n"
    "damage_min=10\ndamage_max=10\nsingle_target=false\naddition_enmity=0\nanim=2\nattack_radius=40\nattack_cd=1\n"
    "attack_fly=false\nfire_sound=\n<begin=SwordBullet>\nname=blow\nbuff_ratio=0\nmulti_hurt=false\n<end>\n<end>\n"
    "<end>\n<end>\n";

// A weapon-slot entry of a sword weapon: a skill names its icons (its stencil is "ui/stencil.png"), a plain
// attack none; `level` is the hero level the skill needs.
inline std::string slotItem(const std::string& name, const std::string& icon, float cooldown, int level) {
    return "<begin=SlotItem>\nname=" + name + "\nprobability=10\n<begin=Weapon>\nname=" + name +
           "\ntype=1\nicon_normal=" + icon + "\nicon_selected=" + icon +
           "\nicon_stencil=" + (icon.empty() ? "" : "ui/stencil.png") +
           "\neffect=\nprepare_effect=\nvision_enmity=0\nEASCF=false\ndamage_min=10\ndamage_max=10\n"
           "single_target=false\naddition_enmity=0\nanim=0\nattack_radius=40\nattack_cd=" +
           std::to_string(cooldown) + "\nlevel=" + std::to_string(level) +
           "\nattack_fly=false\nfire_sound=\n<begin=SwordBullet>\nname=blow\nbuff_ratio=0\nmulti_hurt=false\n<end>\n"
           "<end>\n<end>\n";
}

// The keys of a unit description, with `skip` left out and `extra` added.
inline std::string unitText(const std::string& skip, const std::string& extra) {
    const std::vector<std::pair<std::string, std::string>> keys = {{"ai", "farmer/unit.ai"},
                                                                   {"vision", "farmer/vision.png"},
                                                                   {"blood", ""},
                                                                   {"blood_bar_y", "0"},
                                                                   {"max_life", "100"},
                                                                   {"move_speed", "1.5"},
                                                                   {"fly_farmer", "false"},
                                                                   {"defense", "3"},
                                                                   {"born_effect", ""},
                                                                   {"head_shoot_effect", ""},
                                                                   {"enmity_dist_factory", "0"},
                                                                   {"prior_attack_min_dist", "true"},
                                                                   {"sound_dead", ""},
                                                                   {"drop_gold_min", "5"},
                                                                   {"drop_gold_max", "9"},
                                                                   {"drop_red_stone_min", "0"},
                                                                   {"drop_red_stone_max", "0"},
                                                                   {"drop_gold_probability", "100"},
                                                                   {"drop_red_stone_probability", "100"},
                                                                   {"loot_factory", "2"},
                                                                   {"loot_red_factory", "1"},
                                                                   {"dead_shoot", "-1"},
                                                                   {"dead_shoot_probability", "0"},
                                                                   {"dead_shoot_delay", "0"},
                                                                   {"protected_objective", "false"},
                                                                   {"dead_gate_condition", ""}};
    std::string text = "<begin=Farmer>\nname=unit\n";
    for (const auto& key : keys) {
        if (key.first != skip) {
            text += key.first + "=" + key.second + "\n";
        }
    }
    return text + extra + kAvata + kSlot + "<end>\n";
}

// A hero: the unit keys, the go and kill sounds, `records` level records (level k: hp 10 k, defence
// k / 2, speed 0.1 k, threshold 100 k) with their weapon slot (`slot`), and `extra` children.
inline std::string heroText(int records, const std::string& extra, const char* slot = kSlot) {
    std::string hld = "<begin=HLD>\nname=levels\n";
    for (int k = 1; k <= records; ++k) {
        hld += "<begin=Level>\nname=level" + std::to_string(k) + "\nlevel_req=" + std::to_string(100 * k) +
               "\nhp=" + std::to_string(10 * k) +
               "\nattack=1\nattack_speed=1\nattack_radius=40\nmove_speed=" + std::to_string(0.1 * k) +
               "\ndefense=" + std::to_string(0.5 * k) + "\n" + slot + "<end>\n";
    }
    hld += "<end>\n";
    std::string text = unitText("", "sound_go=\nkill_go=\n" + hld + extra);
    return text;
}

// The picture, vision mask and AI file the unit text names, written through `write(path, bytes)`.
template <class Writer> void writeUnitFiles(const Writer& write) {
    write("farmer/sheet.png", imagefixtures::encodeSolidPng(8, 32, 200, 0, 0));
    write("farmer/vision.png", imagefixtures::encodeSolidPng(3, 3, 0, 0, 0));
    write("farmer/unit.ai", "<begin=AI>\nfind_target_think_time=2\n<end>\n");
}

// The files above and the foot markers, written into a test resource root.
inline void writeUnitResources(const battletest::ResourceRoot& root) {
    writeUnitFiles([&root](const std::string& path, const std::string& bytes) { root.write(path, bytes); });
    root.write("ui/under_yellow.png", imagefixtures::encodeSolidPng(4, 4, 200, 0, 0));
    root.write("ui/under_green.png", imagefixtures::encodeSolidPng(4, 4, 100, 0, 0));
}

// Writes the CD text at `path` and loads the unit from it as a description.
inline bool loadUnit(Farmer& unit, const battletest::ResourceRoot& root, const std::string& path,
                     const std::string& text) {
    root.write(path, text);
    GK::ObjectCD* tree = GK::loadCDFile(path.c_str(), 0);
    if (tree == nullptr) {
        return false;
    }
    GK::TMD::Describe describe;
    describe.loadFromCD(tree);
    GK::freeCD(tree);
    return unit.loadTMD(describe.getRoot());
}

} // namespace unittest
