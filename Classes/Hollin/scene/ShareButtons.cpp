/*
 * Turns the language name into visibility flags; only an exact "Chinese" picks the first button.
 */
#include "scene/ShareButtons.h"

#include "app/LanguageText.h"

std::array<ShareButtons::Shown, 3> ShareButtons::forLanguage() {
    const bool chinese = LanguageText::getInstance()->getLanguage() == "Chinese";
    return {Shown{kWeibo, chinese}, Shown{kWorld[0], !chinese}, Shown{kWorld[1], !chinese}};
}
