#pragma once
// Files of the building tests: a building description with every key (the test changes or removes
// keys), its display with the broken overlays, smokes and a door, the three blood bars, the clock
// pictures and a player unit the building produces, all written under a temporary resource root.

#include "BattlefieldTestSupport.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "LevelTestData.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "UnitTestData.h"
#include "app/GameSettings.h"

#include <string>

namespace buildtest {

constexpr const char* kUnitFile = "farmer/militia.tmd";
constexpr const char* kDisplayFile = "build/test/house.gk";

// Colours of the display: the wall and the crack of the broken overlays.
constexpr uint8_t kWallGreen = 200;
constexpr uint8_t kCrackRed = 220;

// A building of `type` with every key; paths as the game's files write them.
inline gametest::CDText buildText(const std::string& type = "build_warrior") {
    return gametest::CDText{"Build",
                            {{"buildtype", type},
                             {"producetype", "0"},
                             {"default_produce_cnt", "1"},
                             {"producemax", "3"},
                             {"lifemax", "100"},
                             {"level", "0"},
                             {"producespeed", "2"},
                             {"farmertype", kUnitFile},
                             {"arcMenuFile", "ui/arcmenu/barracks.gk"},
                             {"updgrade_population_cd", "4"},
                             {"upgrade_cd", "5"},
                             {"repair_cd", "10"},
                             {"repair_hp_duration", "2"},
                             {"blood_bar_y", "30"},
                             {"radius", "40"},
                             {"displayfile", "house.gk"}},
                            {}};
}

inline std::string group(const std::string& name, const std::string& inner, bool visible) {
    return "<begin=Group>\nname=" + name + "\n" + (visible ? "" : "visible=0\n") + inner + "<end>\n";
}

inline std::string sprite(const std::string& name, const std::string& path) {
    return "<begin=Sprite>\nname=" + name + "\npath=" + path + "\n<end>\n";
}

// The display with the door at (5, 5); its "open_door" trigger moves it up by 20 over half a second.
inline std::string displayText(bool withDoor = true, const std::string& skip = "") {
    std::string text = "<begin=Root>\nname=house\n" + sprite("wall", "build/test/wall.png");
    for (const char* name : {"broken_1", "broken_2", "broken_3"}) {
        if (skip != name) {
            text += group(name, sprite(std::string(name) + "_crack", "build/test/crack.png"), false);
        }
    }
    for (const char* name : {"smoke_b", "smoke_wave", "smoke_explode"}) {
        if (skip != name) {
            text += group(name, "", false);
        }
    }
    if (withDoor) {
        text += "<begin=Group>\nname=door\nsrc_x=5\nsrc_y=5\n<begin=Trigger>\ntrigger_name=open_door\n"
                "<begin=ActionGroup>\n<begin=Action>\naction_type=move\ndst_x=0\ndst_y=20\nduration=0.5\n<end>\n"
                "<end>\n<end>\n<end>\n";
    }
    return text + "<end>\n";
}

inline std::string barText(bool withProgress) {
    std::string text = "<begin=Root>\n" + sprite("slot", "bar/slot.png") + sprite("bar", "bar/bar.png");
    if (withProgress) {
        text += sprite("build_progress", "bar/bar.png") + group("produce_farmer_cnt", "", true);
    }
    return text + "<end>\n";
}

// Writes every file of the building tests under `root` and points the game's pictures at them.
inline void writeBuildFiles(const battletest::ResourceRoot& root) {
    using imagefixtures::encodeSolidPng;
    root.write("build/test/wall.png", encodeSolidPng(80, 60, 0, kWallGreen, 0));
    root.write("build/test/crack.png", encodeSolidPng(20, 20, kCrackRed, 0, 0));
    root.write(kDisplayFile, displayText());
    root.write("bar/slot.png", encodeSolidPng(40, 6, 90, 90, 90));
    root.write("bar/bar.png", encodeSolidPng(38, 4, 200, 0, 0));
    root.write("bar/pip.png", encodeSolidPng(6, 6, 200, 200, 200));
    root.write("bar/ball.png", encodeSolidPng(4, 4, 0, 0, 255));
    root.write("ui/blood_bar/bb_produce_build.TMD", leveltest::compileTMD(barText(true)));
    root.write("ui/blood_bar/bb_gold.TMD", leveltest::compileTMD(barText(false)));
    root.write("ui/blood_bar/bb_stronghold.TMD", leveltest::compileTMD(barText(false)));
    for (const char* clock : {"ui/build_upgrade_clock_stencil.png", "ui/build_population_clock_stencil.png",
                              "ui/build_repair_clock_stencil.png", "ui/build_upgrade_clock.png"}) {
        root.write(clock, encodeSolidPng(24, 24, 255, 255, 255));
    }
    unittest::writeUnitFiles([&root](const std::string& path, const std::string& bytes) { root.write(path, bytes); });
    root.write(kUnitFile, leveltest::compileTMD(unittest::unitText("", "")));
    gameSettings().image_paths[BUILD_PRODUCE_FARMER_POINT] = "bar/pip.png";
    gameSettings().image_paths[BUILD_PRODUCE_FARMER_GRAY_POINT] = "bar/pip.png";
    gameSettings().image_paths[BATTLEFIELD_BLUE_BALL] = "bar/ball.png";
}

// Writes the building description "build/test/<name>.cfg" and returns its path.
inline std::string writeBuild(const battletest::ResourceRoot& root, const std::string& name,
                              const gametest::CDText& text) {
    return root.write("build/test/" + name + ".cfg", text.str());
}

} // namespace buildtest
