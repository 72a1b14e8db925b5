// Fuzz entry: the bytes as the platform services' settings file ("services.cfg").

#include "ServiceSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& setting : services::parseSettings(text)) {
        // A name never holds the separator; a value never starts or ends with a blank.
        if (setting.first.find('=') != std::string::npos ||
            (!setting.second.empty() && (setting.second.front() == ' ' || setting.second.back() == ' '))) {
            __builtin_trap();
        }
    }
    return 0;
}
