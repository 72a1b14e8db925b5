// Fuzz target: expression values. The input is the text of one description value (the library
// evaluates it as any getter would), read as text and as an integer.

#include "Expression.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool constantsDefined = false;
    if (!constantsDefined) {
        // The constants the game defines before it loads descriptions.
        GK::defineExpressionConstant("CURRENT_LEVEL_NAME", std::string("level_1"));
        GK::defineExpressionConstant("HERO_ICON", std::string("hero/icon.png"));
        GK::defineExpressionConstant("CABINET_SW", 120.0);
        constantsDefined = true;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string result;
    int number = 0;
    GK::evaluateString(text, &result);
    GK::evaluateInt(text, &number);
    return 0;
}
