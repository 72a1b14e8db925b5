// Fuzz entry: the bytes as a guard tower's description file, read the way the game reads a tower: the
// binary form as it is (input starting with "TMD "), any other input as CD text compiled into that form
// first. The file is loaded through Trap::loadFile from a resource root of the entry's own, which holds
// the pictures, vision mask, blood bar and bullet sheet the shipped tower names; a tower that loads is
// armed next to an enemy, stepped, fired, hit and killed on a battlefield. Pictures are textures, so the
// entry draws into a small offscreen window of its own.

#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "base/GEFileUtils.h"
#include "battle/Battlefield.h"
#include "world/GameObj.h"
#include "buildings/Trap.h"
#include "nodes/GEActionManager.h"
#include "nodes/GEDirector.h"
#include "units/Farmer.h"

#include "BattleHarness.h"
#include "FuzzSupport.h"
#include "OffscreenContext.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void appendBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

void appendChunk(std::string& out, const char* type, const std::string& data) {
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    appendBigEndian(out, static_cast<uint32_t>(
                             crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// An 8-bit RGBA PNG of one colour.
std::string solidPng(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
    std::string rows;
    for (uint32_t y = 0; y < height; ++y) {
        rows.push_back('\0');
        for (uint32_t x = 0; x < width; ++x) {
            rows += {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b), static_cast<char>(0xFF)};
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
             static_cast<uLong>(rows.size()));
    packed.resize(packedSize);
    std::string header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header += {8, 6, 0, 0, 0};
    std::string png = "\x89PNG\r\n\x1a\n";
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", "");
    return png;
}

// The files a tower description names, at the paths the shipped tower uses.
void writeResources() {
    ge::GEFileUtils::sharedFileUtils()->setResourceRoot(fuzzsupport::scratchFolder());
    fuzzsupport::writeScratchText("trap/vision_tower.png", solidPng(5, 5, 0, 255, 255));
    fuzzsupport::writeScratchText("trap/arrow_tower.png", solidPng(8, 8, 120, 80, 40));
    fuzzsupport::writeScratchText("bullet/arrow.png", solidPng(80, 128, 200, 150, 90));
    fuzzsupport::writeScratchText("ui/blood_bar/slot.png", solidPng(40, 6, 90, 90, 90));
    fuzzsupport::writeScratchText("ui/blood_bar/bar.png", solidPng(38, 4, 200, 40, 40));
    fuzzsupport::writeScratchText(
        "trap/arrow_tower.gk",
        "<begin=Root>\nname=guard_tower\n<begin=Sprite>\nname=body\npath=./arrow_tower.png\n<end>\n"
        "<begin=Trigger>\ntrigger_name=open_fire\n<begin=ActionGroup>\n<begin=Action>\naction_type=event\n"
        "event_id=1\nevent_target=guard_tower\n<end>\n<end>\n<end>\n<end>\n");
    fuzzsupport::writeScratchText("ui/blood_bar/bb_tower.cd",
                                  "<begin=Root>\nname=bb_tower\n<begin=Sprite>\nname=slot\n"
                                  "path=./slot.png\n<end>\n<begin=Sprite>\nname=bar\npath=./bar.png\n<end>\n"
                                  "<end>\n");
    fuzzsupport::writeScratchText(Trap::kBloodBarFile, fuzzsupport::compileDescription("ui/blood_bar/bb_tower.cd"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    harness::openOffscreenContext();
    static const bool ready = (writeResources(), true);
    (void)ready;
    GK::clearCDCache();
    GK::TMD::clearCache(1);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.compare(0, 4, "TMD ") != 0) {
        fuzzsupport::writeScratchText("trap/input.cd", bytes);
        bytes = fuzzsupport::compileDescription("trap/input.cd");
    }
    fuzzsupport::writeScratchText("trap/input.TMD", bytes);

    {
        // Running, so that the picture's trigger and the arrows play when the actions are stepped.
        harness::HeldBattle field(harness::BattleStage::kEntered);
        ge::GEActionManager* actions = ge::GEDirector::sharedDirector()->getActionManager();
        auto* placed = new Trap();
        if (placed->loadFile("trap/input.trap")) {
            // The game deletes a tower that falls during an update (a description with little life falls
            // at once), so the tower is looked up by its id before every use.
            const int id = placed->getId();
            auto alive = [id] { return dynamic_cast<Trap*>(GameObjManager::getInstance()->find(id)); };
            placed->setPosition(100.0f, 100.0f);
            field->addObject(placed);
            for (int camp = 0; camp < 3; ++camp) {
                auto* unit = new Farmer(camp);
                unit->setPosition(110.0f + float(camp), 100.0f);
                field->addObject(unit);
            }
            placed->setActive(true);
            for (int frame = 0; frame < 4; ++frame) {
                if (Trap* tower = alive()) {
                    tower->update(0.5f);
                }
                actions->update(0.5f);
                if (Trap* tower = alive()) {
                    tower->fire();
                }
                field->update(0.5f);
            }
            if (Trap* tower = alive()) {
                tower->onHit(tower, 7);
            }
            if (Trap* tower = alive()) {
                tower->onHit(nullptr, 7);
            }
            if (Trap* tower = alive()) {
                tower->onHit(tower, 1 << 20);
            }
            field->update(0.5f);
        } else {
            delete placed;
        }
        // Arrows in flight own themselves until they land.
        for (int frame = 0; frame < 40; ++frame) {
            actions->update(0.1f);
        }
    }
    harness::emptyAssetCaches();
    return 0;
}
