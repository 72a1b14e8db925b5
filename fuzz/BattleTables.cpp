// Fuzz entry: the bytes as each of the battle's own files in turn, read the way a level reads them: the
// block grid (binary), a vision mask (a picture), the level script (a binary description), the level
// file's keys, the layout, the restrain table and a blood description (CD texts); then lookups in what
// was read.

#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "world/BlockGrid.h"
#include "world/Blood.h"
#include "battle/BuildLayout.h"
#include "world/LevelSettings.h"
#include "world/VisionMask.h"
#include "data/Restrain.h"
#include "script/Gate.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) {
        return 0;
    }
    static const std::string path = fuzzsupport::scratchPath("battletables", ".cfg");
    if (!fuzzsupport::writeScratch(path, data, size)) {
        return 0;
    }
    BlockGrid grid;
    if (grid.load(path)) {
        for (float x = -10.0f; x <= 810.0f; x += 45.0f) {
            for (float y = -10.0f; y <= 490.0f; y += 35.0f) {
                grid.cellAt(ge::GEPoint(x, y));
            }
        }
    }
    VisionMask mask;
    mask.loadFromImage(path);

    Gate gate;
    gate.load(path);
    GK::TMD::clearCache(1);

    GK::clearCDCache();
    if (GK::ObjectCD* level = GK::loadCDFile(path.c_str(), 0)) {
        LevelKeys keys;
        keys.read(*level);
        GK::freeCD(level);
    }
    BuildLayout layout;
    layout.init(path);
    GK::clearCDCache();
    Restrain::init(path);
    Restrain::getRestrain("archer.tmd", "goblin.tmd");
    Blood blood;
    blood.init(path);
    GK::clearCDCache();
    ge::GEPoolManager::sharedPoolManager()->pop();
    return 0;
}
