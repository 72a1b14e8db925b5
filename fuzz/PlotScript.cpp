// Fuzz entry: the bytes as a level script and as a campaign table. As CD text they are compiled the way
// the content pipeline compiles a plot and loaded into a gate; as CSV they are the table a fixed plot's
// "CampCSV" names. A gate that took nodes is run for forty frames on a battlefield of its own, with a
// condition raised on the way, so that every duration, count, offset and label it read drives the
// runner and the spawn queue. The units the inputs name do not exist in the scratch folder: their
// records are dropped as the queue reaches them.

#include "ObjectCD.h"
#include "base/GEFileUtils.h"
#include "battle/Battlefield.h"
#include "nodes/GEActionManager.h"
#include "nodes/GEDirector.h"
#include "script/Gate.h"

#include "BattleHarness.h"
#include "FuzzSupport.h"
#include "OffscreenContext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The plot that names the table, compiled once.
void writeWorld() {
    static bool written = false;
    if (written) {
        return;
    }
    written = true;
    ge::GEFileUtils::sharedFileUtils()->setResourceRoot(fuzzsupport::scratchFolder());
    fuzzsupport::writeScratchText("gate/table.plot.cd", "<begin=Root>\nname=table\n<begin=CampCSV>\nname=waves\n"
                                                        "CSVFile=gate/input.csv\n<end>\n<end>\n");
    fuzzsupport::writeScratchText("gate/table.plot", fuzzsupport::compileDescription("gate/table.plot.cd"));
    std::srand(1);
}

void run(const std::string& plot) {
    harness::HeldBattle field(harness::BattleStage::kLaidOut);
    Gate gate;
    if (gate.load(plot) || gate.getNodeCount() > 0) {
        for (int frame = 0; frame < 40; ++frame) {
            if (frame == 5) {
                gate.setCondition("fuzz");
            }
            gate.update(0.5f);
            ge::GEDirector::sharedDirector()->getActionManager()->update(0.5f);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every queued record is a unit load: keep tables to the size of real ones.
    if (size > (1u << 14)) {
        return 0;
    }
    harness::openOffscreenContext();
    writeWorld();
    fuzzsupport::writeScratchFile("gate/input.plot.cd", data, size);
    fuzzsupport::writeScratchFile("gate/input.csv", data, size);
    GK::clearCDCache();
    const std::string compiled = fuzzsupport::compileDescription("gate/input.plot.cd");
    if (!compiled.empty()) {
        fuzzsupport::writeScratchText("gate/input.plot", compiled);
        run("gate/input.plot");
    }
    run("gate/table.plot");
    harness::emptyAssetCaches();
    return 0;
}
