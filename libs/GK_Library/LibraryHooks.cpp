/*
 * Holds the process-wide text and font look-ups and applies them to description values. Each lives
 * in a function-local static, so it is constructed on first use, whatever the order of static
 * initialisation.
 */
#include "LibraryHooks.h"

#include "StringUtils.h"

#include <utility>

namespace GK {

namespace {

TextLookup& textLookup() {
    static TextLookup lookup;
    return lookup;
}

FontLookup& fontLookup() {
    static FontLookup lookup;
    return lookup;
}

} // namespace

TextLookup setTextLookup(TextLookup lookup) {
    // The old hook is moved out before the new one goes in, so the caller can hand it back later
    // to restore it.
    TextLookup previous = std::move(textLookup());
    textLookup() = std::move(lookup);
    return previous;
}

FontLookup setFontLookup(FontLookup lookup) {
    FontLookup previous = std::move(fontLookup());
    fontLookup() = std::move(lookup);
    return previous;
}

unsigned parseTextId(const std::string& text) {
    if (text.size() < 2 || text[0] != '@') {
        return 0;
    }
    // "@12" gives 12, while "@0" and "@-3" give 0, which marks the value as no reference.
    int number = toInt(text.c_str() + 1);
    return number < 1 ? 0 : static_cast<unsigned>(number);
}

void resolveTextReference(std::string& value) {
    const TextLookup& lookup = textLookup();
    if (!lookup) {
        return;
    }
    if (unsigned id = parseTextId(value)) {
        value = lookup(id);
    }
}

std::string resolveFontName(const std::string& logicalName) {
    const FontLookup& lookup = fontLookup();
    return lookup ? lookup(logicalName) : logicalName;
}

} // namespace GK
