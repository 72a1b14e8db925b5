#pragma once
// Reader of XML property lists (no binary ones) on libxml2. It turns a file into a plain value tree
// that GEFileUtils converts into engine dictionaries and arrays; the tree is an ordinary value owned by
// whoever holds it.

#include <string>
#include <vector>

namespace ge {

// One property-list value. Scalars keep their text form: a string as written, a number normalised
// ("003" → "3", "0.50" → "0.5", "2.0" → "2"), a boolean as "1" or "0".
struct GEPlistValue {
    enum class Type { Dictionary, Array, String, Integer, Real, Boolean };

    Type type = Type::String;
    std::string text;
    // A dictionary's keys, in file order, beside its values in `items`; an array's values in `items`.
    std::vector<std::string> keys;
    std::vector<GEPlistValue> items;
};

class GEPropertyList {
public:
    // Parses the XML property list at `path` (read directly, not through the file-data hook) into
    // `root`. Values of kinds the engine does not use (data, date) are left out. A missing file,
    // malformed XML or a malformed property list logs the reason and returns false.
    static bool readFile(const char* path, GEPlistValue& root);
    // The same over a buffer in memory; `name` only labels the log lines.
    static bool readMemory(const char* data, size_t length, const char* name, GEPlistValue& root);
};

} // namespace ge
