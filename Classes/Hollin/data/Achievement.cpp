#include "data/Achievement.h"

#include "Log.h"
#include "StringUtils.h"
#include "data/PlayerInfo.h"

#include <cstdint>
#include <limits>

namespace {

bool isCounter(int index, const char* function) {
    if (index >= 0 && index < PlayerInfo::kCounterCount) {
        return true;
    }
    GK_LOG_ERROR(GK::stringFormat("%s: achievement counter %d does not exist", function, index), "Achievement");
    return false;
}

} // namespace

void Achievement::addCounter(int index, int delta, int mode) {
    if (!isCounter(index, "addCounter")) {
        return;
    }
    int32_t& counter = PlayerInfo::getInstance()->achievementCounters[index];
    // Worked out wide so that a counter at its limit saturates instead of overflowing.
    int64_t value = static_cast<int64_t>(counter) + delta;
    if (value < 0) {
        if (mode == kCounterNotBelowZero) {
            value = 0;
        } else if (mode == kCounterAbsolute) {
            value = -value;
        }
    }
    if (value > std::numeric_limits<int32_t>::max()) {
        value = std::numeric_limits<int32_t>::max();
    } else if (value < std::numeric_limits<int32_t>::min()) {
        value = std::numeric_limits<int32_t>::min();
    }
    counter = static_cast<int32_t>(value);
}

int Achievement::getCounter(int index) {
    return isCounter(index, "getCounter") ? PlayerInfo::getInstance()->achievementCounters[index] : 0;
}

void Achievement::checkAndNotify() {}
