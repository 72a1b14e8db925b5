#pragma once
// The look-ups the library takes from the program above it: the text a language reference "@N" in a
// description stands for, and the platform font of a logical font name. The program registers them
// at start-up, before any description is read. With no look-up registered a reference stays as it
// is written and a font name is used as given. The hooks are process-wide and kept until replaced.

#include <functional>
#include <string>

namespace GK {

// Text N of the current language.
using TextLookup = std::function<std::string(unsigned id)>;
// The platform font name of a logical font name.
using FontLookup = std::function<std::string(const std::string& logicalName)>;

// Each installs its hook and returns the one installed before; an empty function removes the hook.
TextLookup setTextLookup(TextLookup lookup);
FontLookup setFontLookup(FontLookup lookup);

// For a text of at least two characters starting with "@", the decimal number after it (conversion
// stops at the first non-digit); 0 when the text is shorter, does not start with "@", or the number is
// below 1. A value with a number of 1 or more is a language reference.
unsigned parseTextId(const std::string& text);

// Replaces a description value that is a language reference by what the text look-up gives for its
// number. Any other value, and every value while no text look-up is registered, stays as it is.
void resolveTextReference(std::string& value);

// The font to ask the platform for: what the font look-up gives for `logicalName`, or the name
// itself with no font look-up.
std::string resolveFontName(const std::string& logicalName);

} // namespace GK
