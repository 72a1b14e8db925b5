#pragma once
// A complete small level for the loading tests: the level file (keys the test can change or remove),
// its background, scene, sky scene, script, layout and block grid, the result panels and the hero, written
// through a writer the test chooses (plain files, or encoded into a game data folder).

#include "DescriptionCompiler.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "MemFile.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "TMDNode.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace leveltest {

using Writer = std::function<void(const std::string& path, const std::string& bytes)>;

// The binary description tmdc would make of the CD text.
inline std::string compileTMD(const std::string& cdText) {
    std::string bytes;
    GK::compileDescription(cdText, "level-test.cd", bytes);
    return bytes;
}

inline std::string blockBytes(int rows, int columns) {
    std::string bytes;
    for (int value : {rows, columns}) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((static_cast<unsigned>(value) >> shift) & 0xFF));
        }
    }
    return bytes + std::string(static_cast<size_t>(rows * columns), '\0');
}

// The level file "gate/campaign/<name>.level" with every required key; paths relative to its folder.
inline gametest::CDText levelFile(const std::string& name) {
    return gametest::CDText{"Level",
                            {{"name", name},
                             {"background", name + "_bg.png"},
                             {"sky_scene", name + "_sky.gk"},
                             {"scene", name + "_scene.gk"},
                             {"gate", name + ".plot"},
                             {"layout", name + ".layout"},
                             {"block", name + ".block"},
                             {"next", "next.level"},
                             {"weather", ""},
                             {"next_map_x", "300"},
                             {"next_map_y", "100"},
                             {"hero_pos_x", "100"},
                             {"hero_pos_y", "200"},
                             {"gold_grow_unit", "10"},
                             {"gold_grow_delay", "2"},
                             {"red_stone_grow_unit", "1"},
                             {"red_stone_grow_delay", "5"},
                             {"level_total_hero_score", "500"},
                             {"level_total_farmer_score", "400"},
                             {"level_total_tower_score", "300"},
                             {"hero_dead_score", "200"},
                             {"farmer_dead_score", "20"},
                             {"tower_dead_score", "10"},
                             {"enemy_score", "10"},
                             {"star_level_5", "5000"},
                             {"star_level_4", "4000"},
                             {"star_level_3", "3000"},
                             {"star_level_2", "2000"},
                             {"get_gold_count_factory", "1.0"},
                             {"get_gold_speed_factory", "1.0"}},
                            {}};
}

// The same level file for "gate/<name>.level" with its parts one folder down, in "gate/campaign/".
inline gametest::CDText levelFileAboveParts(const std::string& name) {
    gametest::CDText level = levelFile(name);
    for (const char* key : {"background", "sky_scene", "scene", "gate", "layout", "block"}) {
        for (auto& attribute : level.attributes) {
            if (attribute.first == key) {
                attribute.second = "campaign/" + attribute.second;
            }
        }
    }
    return level;
}

// The completion panel with the labels "score_1" .. "score_<labels>".
inline std::string completionPanel(int labels) {
    std::string text = "<begin=Root>\nname=completed\n";
    for (int i = 1; i <= labels; ++i) {
        text += "<begin=UILabelAtlas>\nname=score_" + std::to_string(i) +
                "\ntext=0\nchar_map_file=picture/digits.png\nitem_width=8\nitem_height=12\nstart_char_map=.\n<end>\n";
    }
    return text + "<end>\n";
}

// A small hero: one red view entry, a 3 x 3 vision, ten level records with a sword each; no bar, no
// sounds.
inline std::string heroDescription() {
    std::string levels = "<begin=HLD>\nname=levels\n";
    for (int k = 1; k <= 10; ++k) {
        levels += "<begin=Level>\nname=level" + std::to_string(k) + "\nlevel_req=" + std::to_string(50 * k) +
                  "\nhp=" + std::to_string(10 * (k - 1)) +
                  "\nattack=1\nattack_speed=1\nattack_radius=40\nmove_speed=0\ndefense=0\n"
                  "<begin=WeaponSlot>\nname=slot\n<begin=SlotItem>\nname=item\nprobability=10\n"
                  "<begin=Weapon>\nname=sword\ntype=1\nicon_normal=\nicon_selected=\nicon_stencil=\neffect=\n"
                  "prepare_effect=\nvision_enmity=0\nEASCF=false\ndamage_min=10\ndamage_max=10\n"
                  "single_target=true\naddition_enmity=0\nanim=0\nattack_radius=40\nattack_cd=1\n"
                  "attack_fly=false\nfire_sound=\n<begin=SwordBullet>\nname=blow\nbuff_ratio=0\n"
                  "multi_hurt=false\n<end>\n<end>\n<end>\n<end>\n<end>\n";
    }
    levels += "<end>\n";
    return "<begin=Farmer>\nname=hero\nai=farmer/hero.ai\nvision=farmer/hero_vision.png\nblood=\n"
           "blood_bar_y=0\nmax_life=200\nmove_speed=1\nfly_farmer=false\ndefense=2\nborn_effect=\n"
           "head_shoot_effect=\nenmity_dist_factory=0\nprior_attack_min_dist=false\nsound_dead=\n"
           "drop_gold_min=0\ndrop_gold_max=0\ndrop_red_stone_min=0\ndrop_red_stone_max=0\n"
           "drop_gold_probability=100\ndrop_red_stone_probability=100\nloot_factory=1\nloot_red_factory=1\n"
           "dead_shoot=-1\ndead_shoot_probability=0\ndead_shoot_delay=0\nprotected_objective=false\n"
           "dead_gate_condition=\nsound_go=\nkill_go=\n"
           "<begin=Avata>\nname=view\nradius=12\nbe_attacked_off_x=0\nbe_attacked_off_y=16\n"
           "be_attacked_radius=12\nweapon_off_x=0\nweapon_off_y=16\nhead_shoot_off_x=0\nhead_shoot_off_y=30\n"
           "foot_off_x=0\nfoot_off_y=0\nscale=1\n<begin=AnimControl>\nname=idle\n"
           "ani_image=farmer/hero_sheet.png\nani_frame_width=8\nani_frame_height=8\nani_frame_count=1\n"
           "ani_frame_delay=0.1\nani_frame_repeat=true\nani_frame_anchor_x=4\nani_frame_anchor_y=0\n<end>\n"
           "<end>\n" +
           levels + "<end>\n";
}

// The hero the default game tables name ("farmer/hero.gk") with the files it reads.
inline void writeHero(const Writer& write) {
    write("farmer/hero.gk", compileTMD(heroDescription()));
    write("farmer/hero_sheet.png", imagefixtures::encodeSolidPng(8, 32, 230, 60, 60));
    write("farmer/hero_vision.png", imagefixtures::encodeSolidPng(3, 3, 0, 0, 0));
    write("farmer/hero.ai", "<begin=AI>\nfind_target_think_time=1\n<end>\n");
    write("ui/under_green.png", imagefixtures::encodeSolidPng(4, 4, 60, 200, 60));
}

// A script that outlasts a test: one wait of 1000 s. A used-up script completes the level at once,
// which ends the battle and closes its menus.
inline std::string waitingPlot() {
    return compileTMD("<begin=Root>\n<begin=Empty>\nname=wait\nduration=1000\n<end>\n<end>\n");
}

// Everything but the level file: background (blue), scenes, script, layout, block grid, panels and
// the hero.
inline void writeLevelParts(const Writer& write, const std::string& name) {
    const std::string folder = "gate/campaign/";
    write(folder + name + "_bg.png", imagefixtures::encodeSolidPng(800, 480, 20, 40, 200));
    write(folder + name + "_scene.gk", "<begin=Root>\nname=scene\n<end>\n");
    write(folder + name + "_sky.gk", "<begin=Root>\nname=sky\n<end>\n");
    write(folder + name + ".plot", compileTMD("<begin=Root>\n<end>\n"));
    write(folder + name + ".layout", "<begin=Layout>\n<end>\n");
    write(folder + name + ".block", blockBytes(20, 30));
    write("picture/digits.png", imagefixtures::encodeSolidPng(88, 12, 255, 255, 255));
    write("logo/over.TMD", compileTMD("<begin=Root>\nname=over\n<end>\n"));
    write("logo/completed.TMD", compileTMD(completionPanel(10)));
    writeHero(write);
}

} // namespace leveltest
