// Fuzz entry: the bytes as a level layout, read by BuildLayout onto a battlefield of its own. The
// scratch folder (made the resource root) holds, at the paths the shipped first level names, a build
// site picture, its radial menu, the stronghold and the barracks with their display and bars, and an
// oak; units and towers it does not hold, so those entries take their failing paths. What the layout
// placed is stepped for a few seconds and cleared with the level. Pictures are textures, so the entry
// draws into a small offscreen window of its own.

#include "ObjectCD.h"
#include "app/GameSettings.h"
#include "base/GEFileUtils.h"
#include "battle/Battlefield.h"
#include "battle/BuildLayout.h"
#include "platform/GEPNGWriter.h"

#include "BattleHarness.h"
#include "FuzzSupport.h"
#include "OffscreenContext.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string sprite(const std::string& name) {
    return "<begin=Sprite>\nname=" + name + "\npath=pixel.png\n<end>\n";
}

std::string building(const std::string& type, const std::string& unit) {
    return "<begin=Build>\nbuildtype=" + type +
           "\nproducetype=0\ndefault_produce_cnt=1\nproducemax=2\nlifemax=400\nlevel=0\nproducespeed=1\n"
           "farmertype=" +
           unit + "\narcMenuFile=ui/arcmenu/build_site.gk\ndisplayfile=display/house.gk\n<end>\n";
}

void writeWorld() {
    static bool written = false;
    if (written) {
        return;
    }
    written = true;
    ge::GEFileUtils::sharedFileUtils()->setResourceRoot(fuzzsupport::scratchFolder());
    const std::vector<unsigned char> white(4 * 4 * 4, 255);
    // Every picture is a white pixel beside the description that shows it.
    for (const char* folder : {"", "build/site/", "build/display/", "gate/campaign/", "ui/blood_bar/"}) {
        std::filesystem::create_directories(fuzzsupport::scratchFolder() + folder);
        ge::geWritePNG(fuzzsupport::scratchFolder() + folder + "pixel.png", 4, 4, white.data(), false);
    }
    for (size_t image = 0; image < kImagePathCount; ++image) {
        gameSettings().image_paths[image] = "pixel.png";
    }
    fuzzsupport::writeScratchText("build/site/build_site.gk",
                                  "<begin=Root>\nname=build_site\n" + sprite("ground") + "<end>\n");
    fuzzsupport::writeScratchText("ui/arcmenu/build_site.gk",
                                  "<begin=ArcMenu>\nname=menu\nradius=50\nangle=180\n<end>\n");
    fuzzsupport::writeScratchText("gate/campaign/1-1_tree.gk",
                                  "<begin=Root>\nname=oak\n" + sprite("crown") + "<end>\n");
    std::string display = "<begin=Root>\nname=house\n" + sprite("wall");
    for (const char* name : {"broken_1", "broken_2", "broken_3", "smoke_b", "smoke_wave", "smoke_explode"}) {
        display += std::string("<begin=Group>\nname=") + name + "\nvisible=0\n<end>\n";
    }
    fuzzsupport::writeScratchText("build/display/house.gk", display + "<end>\n");
    fuzzsupport::writeScratchText("build/stronghold.cfg", building("build_stronghold", ""));
    fuzzsupport::writeScratchText("build/barracks_0.cfg", building("build_warrior", "farmer/militia_warrior.tmd"));
    const std::string bar = "<begin=Root>\n" + sprite("slot") + sprite("bar");
    const std::string source = fuzzsupport::scratchPath("bar", ".cd");
    for (const auto& file :
         {std::make_pair(std::string("ui/blood_bar/bb_stronghold.TMD"), bar + "<end>\n"),
          std::make_pair(std::string("ui/blood_bar/bb_produce_build.TMD"),
                         bar + sprite("build_progress") + "<begin=Group>\nname=produce_farmer_cnt\n<end>\n<end>\n")}) {
        fuzzsupport::writeScratch(source, reinterpret_cast<const uint8_t*>(file.second.data()), file.second.size());
        fuzzsupport::writeScratchText(file.first, fuzzsupport::compileDescription(source));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every entry may make a building: keep the files to the size of real ones.
    if (size > (1u << 15)) {
        return 0;
    }
    harness::openOffscreenContext();
    writeWorld();
    static const std::string path = fuzzsupport::scratchPath("input", ".layout");
    if (!fuzzsupport::writeScratch(path, data, size)) {
        return 0;
    }
    GK::clearCDCache();
    {
        harness::HeldBattle field(harness::BattleStage::kLaidOut);
        BuildLayout layout;
        if (layout.init(path)) {
            for (int frame = 0; frame < 6; ++frame) {
                field->update(0.5f);
            }
        }
    }
    harness::emptyAssetCaches();
    return 0;
}
