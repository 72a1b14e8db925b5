#pragma once
// ObjectCD: one object of the line-based CD text format as read (".gk" descriptions, ".cfg"
// configuration, ".lang" tables): a type, key/value attributes, child objects and the place it came
// from. A tree owns its children. Trees loaded with useCache 1 belong to the process-wide CD cache
// (shared, freed by clearCDCache); any other tree belongs to its caller, who frees it with freeCD
// (OwnedCD does that).

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace GK {

class Stream;

class ObjectCD {
public:
    ObjectCD() = default;
    ObjectCD(const ObjectCD&) = delete;
    ObjectCD& operator=(const ObjectCD&) = delete;

    // Typed reads of one attribute; `out` is written only when the result is true. A value whose
    // first character is "(" is an expression, evaluated on every call; an expression that cannot
    // be evaluated as the kind asked for is logged and gives false.
    // False when the key is absent; otherwise the value (an expression as its text form).
    bool getString(const char* key, std::string& out) const;
    // False when the key is absent or the value empty; otherwise the decimal conversion ("12abc"
    // gives 12, "abc" gives 0).
    bool getInt(const char* key, int* out) const;
    bool getIntValue(const char* key, int* out) const;
    // getInt, keeping the low 8 bits.
    bool getChar(const char* key, char* out) const;
    bool getFloat(const char* key, float* out) const;
    // getString, then false exactly for "false" and "0".
    bool getBool(const char* key, bool* out) const;

    bool isType(const char* name) const;

    // out = the normalised object directory + relativePath: a path from the resource root. A path
    // that cannot be normalised is logged and gives "".
    static void resolvePath(std::string& out, const ObjectCD* object, const std::string& relativePath);
    // Splits one "key=value" line: the key unchanged up to the first "=", the value trimmed, and a
    // language reference "@N" (N >= 1) replaced by text N through the registered text look-up
    // (LibraryHooks.h; none registered: kept as written). False, outputs untouched, without "=".
    static bool parseLine(const std::string& line, std::string& key, std::string& value);

    // Copies type, attributes, line, file and directory, and appends deep copies of the children.
    void assign(const ObjectCD& other);

    std::string type;
    std::map<std::string, std::string> attributes;
    std::vector<std::unique_ptr<ObjectCD>> children;
    int line = 0;
    std::string file;      // the path the text was read under, as the caller gave it
    std::string directory; // the folder of that path from the resource root, as "/dir/" (see _getRealPath)
};

// Reads and parses the asset at `path`. With useCache 1 the cached tree for the path is returned
// when there is one, and a newly parsed tree is entered into the cache. Null when the asset cannot
// be read or does not parse.
ObjectCD* loadCDFile(const char* path, int useCache);
// The same over an open stream; `path` is the cache key and the file recorded in the objects.
ObjectCD* loadCD(Stream& stream, const char* path, int useCache);
// The parser: reads objects from `stream`, counting non-empty lines in *lineCounter, into `open`
// (null for a whole text). Returns the closed object, or null after logging, with `open` deleted.
ObjectCD* _loadCD(Stream& stream, const char* path, int* lineCounter, ObjectCD* open);
// The directory part of `path` as a directory from the resource root, "/" first and last: ui/a.gk
// gives "/ui/", and so does an absolute path inside the resource root. An absolute path elsewhere
// keeps its absolute directory. An empty path or one of 1,024 characters or more is logged and
// gives "".
std::string _getRealPath(const char* path);
void freeCD(ObjectCD* tree);

// A tree its caller owns (read with useCache 0), freed with freeCD when the pointer goes.
struct FreeCD {
    void operator()(ObjectCD* tree) const { freeCD(tree); }
};
using OwnedCD = std::unique_ptr<ObjectCD, FreeCD>;

// The CD cache: path (exact text) -> tree owned by the cache.
bool addCDToCache(const char* path, ObjectCD* tree);
ObjectCD* getCDFromCache(const char* path);
void clearCDCache();

} // namespace GK
