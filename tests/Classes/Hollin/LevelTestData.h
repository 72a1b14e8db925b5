#pragma once
// A complete small level for the loading tests: the level file (keys the test can change or remove),
// its background, scene, sky scene, script, layout and block grid, and the result panels, written
// through a writer the test chooses (plain files, or encoded into a game data folder).

#include "GameTestData.h"
#include "ImageFixtures.h"
#include "MemFile.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "TMDWriter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace leveltest {

using Writer = std::function<void(const std::string& path, const std::string& bytes)>;

// The binary description tmdc would make of the CD text.
inline std::string compileTMD(const std::string& cdText) {
    GK::MemFile file;
    file.open("level-test.cd", GK::kAssetFileFlags, static_cast<uint32_t>(cdText.size()), 0, cdText.data());
    GK::ObjectCD* tree = GK::loadCD(file, "level-test.cd", 0);
    GK::TMD::Describe describe;
    describe.loadFromCD(tree);
    GK::freeCD(tree);
    GK::convertGK2TMD(describe.getRoot());
    std::string bytes;
    GK::TMD::writeTMD(describe.getRoot(), bytes);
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

// The completion panel with the labels "score_1" .. "score_<labels>".
inline std::string completionPanel(int labels) {
    std::string text = "<begin=Root>\nname=completed\n";
    for (int i = 1; i <= labels; ++i) {
        text += "<begin=UILabelAtlas>\nname=score_" + std::to_string(i) +
                "\ntext=0\nchar_map_file=picture/digits.png\nitem_width=8\nitem_height=12\nstart_char_map=.\n<end>\n";
    }
    return text + "<end>\n";
}

// Everything but the level file: background (blue), scenes, script, layout, block grid, panels.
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
}

} // namespace leveltest
