/*
 * Both look-ups fetch their singleton at each call, so texts loaded later are found without
 * registering again.
 */
#include "app/LibraryLookups.h"

#include "LibraryHooks.h"
#include "app/FontRegistry.h"
#include "app/LanguageText.h"

void registerLibraryHooks() {
    GK::setTextLookup([](unsigned id) { return LanguageText::getInstance()->getText(id); });
    GK::setFontLookup([](const std::string& name) { return FontRegistry::getInstance()->getFontName(name); });
}
