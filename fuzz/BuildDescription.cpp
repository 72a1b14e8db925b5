// Fuzz entry: the bytes as a building description, loaded as a building and as a stronghold against a
// display, bars and a picture the entry writes once into its scratch folder (made the resource root).
// A building that loads is put on a battlefield of its own, produces, pays, takes a rally path, hits,
// a repair and a population step, and falls, so that what it read drives every path that uses it.
// Pictures are textures, so the entry draws into a small offscreen window of its own.

#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "TMDDescribe.h"
#include "app/GameSettings.h"
#include "base/GEFileUtils.h"
#include "battle/Battlefield.h"
#include "world/GameObj.h"
#include "buildings/Build.h"
#include "buildings/BuildMgr.h"
#include "platform/GEPNGWriter.h"

#include "BattleHarness.h"
#include "FuzzSupport.h"
#include "OffscreenContext.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The binary description of a CD text, as the content pipeline makes it.
void writeDescription(const std::string& name, const std::string& cdText) {
    const std::string source = fuzzsupport::scratchPath("description", ".cd");
    fuzzsupport::writeScratch(source, reinterpret_cast<const uint8_t*>(cdText.data()), cdText.size());
    fuzzsupport::writeScratchText(name, fuzzsupport::compileDescription(source));
}

std::string sprite(const std::string& name) {
    return "<begin=Sprite>\nname=" + name + "\npath=pixel.png\n<end>\n";
}

std::string hiddenGroup(const std::string& name) {
    return "<begin=Group>\nname=" + name + "\nvisible=0\n" + sprite(name + "_look") + "<end>\n";
}

// The files a building description names by the fixed paths of the game, written once.
void writeWorld() {
    static bool written = false;
    if (written) {
        return;
    }
    written = true;
    ge::GEFileUtils::sharedFileUtils()->setResourceRoot(fuzzsupport::scratchFolder());
    const std::vector<unsigned char> white(4 * 4 * 4, 255);
    ge::geWritePNG(fuzzsupport::scratchFolder() + "pixel.png", 4, 4, white.data(), false);
    std::string display = "<begin=Root>\nname=house\n" + sprite("wall");
    for (const char* name : {"broken_1", "broken_2", "broken_3", "smoke_b", "smoke_wave", "smoke_explode"}) {
        display += hiddenGroup(name);
    }
    display += "<begin=Group>\nname=door\n<begin=Trigger>\ntrigger_name=open_door\n<begin=ActionGroup>\n"
               "<begin=Action>\naction_type=move\ndst_x=0\ndst_y=8\nduration=0.2\n<end>\n<end>\n<end>\n<end>\n";
    fuzzsupport::writeScratchText("house.gk", display + "<end>\n");
    const std::string bar = "<begin=Root>\n" + sprite("slot") + sprite("bar");
    writeDescription("ui/blood_bar/bb_gold.TMD", bar + "<end>\n");
    writeDescription("ui/blood_bar/bb_stronghold.TMD", bar + "<end>\n");
    writeDescription("ui/blood_bar/bb_produce_build.TMD",
                     bar + sprite("build_progress") + "<begin=Group>\nname=produce_farmer_cnt\n<end>\n<end>\n");
    for (const char* clock : {"ui/build_upgrade_clock.png", "ui/build_upgrade_clock_stencil.png",
                              "ui/build_repair_clock_stencil.png", "ui/build_population_clock_stencil.png"}) {
        ge::geWritePNG(fuzzsupport::scratchFolder() + clock, 4, 4, white.data(), false);
    }
    for (size_t image = 0; image < kImagePathCount; ++image) {
        gameSettings().image_paths[image] = "pixel.png";
    }
}

// The building while it lives: the game deletes a building that falls during an update (a description
// with little life falls at once), so it is looked up by its id before every use.
Build* alive(int id) {
    return dynamic_cast<Build*>(GameObjManager::getInstance()->find(id));
}

void exercise(Battlefield* field, Build* placed) {
    const int id = placed->getId();
    field->addObject(placed);
    BuildMgr::getInstance()->addBuild(placed);
    placed->setPutPoint(100.0f, 100.0f);
    placed->setPosition(120.0f, 100.0f);
    placed->refreshDamageState(false);
    placed->setPopulation(placed->getDefaultPopulation() + 1);
    for (int frame = 0; frame < 6; ++frame) {
        field->update(0.5f);
    }
    if (Build* building = alive(id)) {
        building->addWaypoint({ge::GEPoint(120.0f, 100.0f), ge::GEPoint(300.0f, 160.0f)});
        field->addMarchPathBuild(id);
    }
    GameObj::sendMessageTo(id, -1, GOMSG_UNIT_DIED, 0, 0);
    auto* attacker = new Build();
    attacker->setTypeName("fuzz");
    if (Build* building = alive(id)) {
        building->onHit(attacker, 7);
    }
    if (Build* building = alive(id)) {
        BuildMgr::getInstance()->repairBuild(building);
        // Repair ticks until the clock is done, as the frames would bring them.
        for (int frame = 0; frame < 4; ++frame) {
            field->update(0.5f);
            GameObj::sendMessageTo(id, id, GOMSG_REPAIR_TICK, 1 << 30, 0);
        }
    }
    GameObj::sendMessageTo(id, id, GOMSG_REPAIR_DONE, 0, 0);
    if (Build* building = alive(id)) {
        BuildMgr::getInstance()->upgradePopulation(building);
    }
    GameObj::sendMessageTo(id, id, GOMSG_POPULATION_DONE, 0, 0);
    if (Build* building = alive(id)) {
        building->onHit(attacker, 1 << 20);
    }
    delete attacker;
    field->update(0.5f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    harness::openOffscreenContext();
    writeWorld();
    static const std::string path = fuzzsupport::scratchPath("building", ".cfg");
    if (!fuzzsupport::writeScratch(path, data, size)) {
        return 0;
    }
    GK::clearCDCache();
    {
        harness::HeldBattle field(harness::BattleStage::kLaidOut);
        for (int kind = 0; kind < 2; ++kind) {
            Build* building = kind == 0 ? new Build() : new Stronghold();
            if (building->init(path)) {
                exercise(field.get(), building);
            } else {
                delete building;
            }
            GK::clearCDCache();
        }
    }
    harness::emptyAssetCaches();
    return 0;
}
