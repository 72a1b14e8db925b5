// Fuzz entry: the bytes as a weather file, read by a weather on a battlefield of its own. A weather that
// loads is stepped for twenty seconds of battle and made to start clouds, and the clouds' drifts and the
// thunder effects run to their ends, so that every number it read drives a timer, a jitter or a drift.
// The cloud and thunder descriptions the seeds name are written once into the scratch folder.

#include "ObjectCD.h"
#include "app/RandomHelper.h"
#include "base/GEFileUtils.h"
#include "battle/Battlefield.h"
#include "battle/Weather.h"
#include "nodes/GEActionManager.h"
#include "nodes/GEDirector.h"

#include "BattleHarness.h"
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace {

void writeWorld() {
    static bool written = false;
    if (written) {
        return;
    }
    written = true;
    ge::GEFileUtils::sharedFileUtils()->setResourceRoot(fuzzsupport::scratchFolder());
    fuzzsupport::writeScratchText("weather/cloud.gk", "<begin=Root>\nname=cloud\n<end>\n");
    fuzzsupport::writeScratchText("weather/flash.gk",
                                  "<begin=Root>\nname=flash\n<begin=ActionGroup>\n<begin=Action>\n"
                                  "action_type=fade_out\nduration=0.5\n<end>\n<begin=Action>\naction_type=remove\n"
                                  "<end>\n<end>\n<end>\n");
    // A fixed seed: a finding replays the same draws.
    RandomHelper::setClock([]() -> std::time_t { return 12345; });
}

void actionFrame(float dt) {
    ge::GEDirector::sharedDirector()->getActionManager()->update(dt);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every child may start an effect on every step: keep the files to the size of real ones.
    if (size > (1u << 14)) {
        return 0;
    }
    writeWorld();
    static const std::string path = fuzzsupport::scratchPath("input", ".weather");
    if (!fuzzsupport::writeScratch(path, data, size)) {
        return 0;
    }
    GK::clearCDCache();
    {
        harness::HeldBattle field(harness::BattleStage::kLaidOut);
        Weather weather;
        if (weather.init(path)) {
            actionFrame(0.0f);
            for (int step = 0; step < 40; ++step) {
                weather.update(0.5f);
                if (step % 10 == 0) {
                    weather.spawnCloud();
                }
                actionFrame(0.5f);
            }
            actionFrame(1000.0f);
            actionFrame(0.0f);
        }
    }
    harness::emptyAssetCaches();
    return 0;
}
