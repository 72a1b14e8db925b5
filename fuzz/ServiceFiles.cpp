// Fuzz entry: the bytes as the files the platform stand-ins keep in the writable folder, the game
// centre's percentages ("gamecenter.cfg") and the social logins ("social_logins.cfg").

#include "GameCenter.h"
#include "SocialService.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& entry : GameCenter::parsePercents(text)) {
        if (entry.first.empty() || !std::isfinite(entry.second)) {
            __builtin_trap();
        }
    }
    for (const auto& entry : SocialService::parseLogins(text)) {
        // A kept login always names its network and its user.
        if (entry.first.empty() || entry.second.userId.empty() || entry.second.userId.find(' ') != std::string::npos) {
            __builtin_trap();
        }
    }
    return 0;
}
