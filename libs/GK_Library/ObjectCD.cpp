/*
 * Turns line-based CD text into a tree of ObjectCD nodes, answers typed reads of their attributes
 * and keeps shared trees in one process-wide cache. loadCDFile opens an asset and hands the stream
 * to loadCD, which tries the cache and then calls _loadCD; that one sets up the file, directory
 * and line counter for the recursive parseObjects. All nesting levels of a parse share the
 * counter. With useCache 1 the cache owns the tree, otherwise the caller does.
 */
#include "ObjectCD.h"

#include "Expression.h"
#include "LibraryHooks.h"
#include "Log.h"
#include "MemFile.h"
#include "StringUtils.h"
#include "base/GEFileUtils.h"

#include <climits>
#include <cstring>

namespace GK {

namespace {

constexpr size_t kMaxPathLength = 1024;
// Real descriptions nest a few levels; the bound keeps the recursive parser and the recursive
// destruction of a hostile file's tree far from the end of the stack.
constexpr int kMaxNestingDepth = 200;

// Runs on across files and is not reset by a parse, so unnamed objects get different names until
// the counter wraps.
int g_unnamedObjects = 0;

std::map<std::string, std::unique_ptr<ObjectCD>>& cdCache() {
    static std::map<std::string, std::unique_ptr<ObjectCD>> cache;
    return cache;
}

// One run of the parser over a stream; its reports name `function`, the entry point that started it.
struct ParseRun {
    Stream& stream;
    const std::string& path;
    const std::string& directory;
    int* lineCounter;
    const char* function;

    void reportError(const std::string& message) const {
        GK_LOG_ERROR_FOR(
            function,
            stringFormat("\nFile:[%s]\nLine:[%d]\nMsg:\"%s\"\n\n\n", path.c_str(), *lineCounter, message.c_str()),
            "object.maker");
    }
};

// The resource root as an absolute folder ending in "/"; empty when none is set.
std::string resourceRoot() {
    // The trailing slash lets _getRealPath match whole folder names: the root "/data/res/" is not
    // a prefix of "/data/res2/a.gk".
    std::string root = ge::GEFileUtils::sharedFileUtils()->getResourceRoot();
    toForwardSlashes(root, !root.empty());
    return root;
}

// Takes ownership of `open` and reads until that object closes, calling itself for each object
// begun inside it. With a null `open` the first "<begin=" line supplies the object, and its
// "<end>" ends the parse, leaving later text unread. A failure returns null and frees what this
// level has read; each enclosing level then logs the type of its failed child and fails too, so
// one bad line gives up the whole tree.
ObjectCD* parseObjects(const ParseRun& run, ObjectCD* open, int depth) {
    std::unique_ptr<ObjectCD> current(open);
    std::string text;
    std::string key;
    std::string value;
    while (true) {
        if (run.stream.eof()) {
            if (current) {
                current.reset();
                run.reportError(" Lost The <end> ");
            }
            return nullptr;
        }
        run.stream.readLine(text);
        // Empty lines are skipped before the counter moves, while a line holding only a comment is
        // counted.
        if (text.empty()) {
            continue;
        }
        ++*run.lineCounter;
        stripComment(text);
        trimLeadingBlanks(text);
        if (text.empty()) {
            continue;
        }

        // Most lines are attributes: only a line holding "<" can begin or end an object.
        bool marker = text.find('<') != std::string::npos;
        if (marker && text.find("<begin=") != std::string::npos) {
            ObjectCD::parseLine(text, key, value);
            auto child = std::make_unique<ObjectCD>();
            // From "<begin=Group>" parseLine leaves the value "Group>", and dropping its last
            // character gives the type "Group".
            child->type = value.empty() ? value : value.substr(0, value.size() - 1);
            child->line = *run.lineCounter;
            child->file = run.path;
            child->directory = run.directory;
            if (!current) {
                current = std::move(child);
                continue;
            }
            // Copied now because the call below takes over the child and frees it on failure.
            std::string childType = child->type;
            ObjectCD* parsed = nullptr;
            // The outermost object is at depth 0, so 200 levels pass and an object that would
            // stand at depth 200 is refused; `child` still owns it then and frees it.
            if (depth + 1 >= kMaxNestingDepth) {
                run.reportError(stringFormat("Objects nest deeper than %d levels", kMaxNestingDepth));
            } else {
                parsed = parseObjects(run, child.release(), depth + 1);
            }
            if (parsed == nullptr) {
                run.reportError(childType);
                return nullptr;
            }
            current->children.emplace_back(parsed);
            continue;
        }

        if (!current) {
            GK_LOG_WARNING_FOR(run.function, "Some attribute will be pass!", "object.maker");
            continue;
        }

        if (marker && text.find("<end>") != std::string::npos) {
            // The leading "_" keeps a generated name out of the object namespace (see
            // Object::setName). The counter returns to 0 at INT_MAX, since going past it would
            // overflow a signed int.
            if (current->attributes.count("name") == 0) {
                current->attributes["name"] = stringFormat("_Object_%d", g_unnamedObjects);
                g_unnamedObjects = g_unnamedObjects == INT_MAX ? 0 : g_unnamedObjects + 1;
            }
            return current.release();
        }

        if (!ObjectCD::parseLine(text, key, value)) {
            run.reportError(text);
            return nullptr;
        }
        // A key given twice keeps its last value.
        current->attributes.insert_or_assign(std::move(key), std::move(value));
    }
}

// The object and `key`, for the log line of an expression that cannot be evaluated.
ExpressionSource expressionSource(const ObjectCD& object, const char* key) {
    ExpressionSource source;
    source.type = object.type.c_str();
    auto name = object.attributes.find("name");
    source.name = name != object.attributes.end() ? name->second.c_str() : nullptr;
    source.file = object.file.c_str();
    source.line = object.line;
    source.key = key;
    return source;
}

} // namespace

// A null key is looked up as "". An empty value counts as present and succeeds, whereas getInt and
// getFloat refuse it.
bool ObjectCD::getString(const char* key, std::string& out) const {
    auto found = attributes.find(key ? key : "");
    if (found == attributes.end()) {
        return false;
    }
    const std::string& value = found->second;
    if (!value.empty() && value[0] == '(') {
        return evaluateString(value, &out, expressionSource(*this, key));
    }
    out = value;
    return true;
}

bool ObjectCD::getInt(const char* key, int* out) const {
    auto found = attributes.find(key ? key : "");
    if (found == attributes.end() || found->second.empty()) {
        return false;
    }
    const std::string& value = found->second;
    if (value[0] == '(') {
        return evaluateInt(value, out, expressionSource(*this, key));
    }
    *out = toInt(value);
    return true;
}

bool ObjectCD::getIntValue(const char* key, int* out) const {
    return getInt(key, out);
}

bool ObjectCD::getChar(const char* key, char* out) const {
    // Read into a local first, so `out` stays untouched on failure. Only the low byte is kept: 300
    // (0x12C) gives 0x2C, which is 44.
    int value = 0;
    if (!getInt(key, &value)) {
        return false;
    }
    *out = static_cast<char>(static_cast<unsigned char>(value & 0xff));
    return true;
}

bool ObjectCD::getFloat(const char* key, float* out) const {
    auto found = attributes.find(key ? key : "");
    if (found == attributes.end() || found->second.empty()) {
        return false;
    }
    const std::string& value = found->second;
    if (value[0] == '(') {
        return evaluateFloat(value, out, expressionSource(*this, key));
    }
    *out = toFloat(value);
    return true;
}

bool ObjectCD::getBool(const char* key, bool* out) const {
    std::string text;
    if (!getString(key, text)) {
        return false;
    }
    *out = toBool(text);
    return true;
}

bool ObjectCD::isType(const char* name) const {
    return name != nullptr && type == name;
}

void ObjectCD::resolvePath(std::string& out, const ObjectCD* object, const std::string& relativePath) {
    // A parsed object's directory ends in "/", so "/ui/" and "a.png" join to "/ui/a.png".
    std::string joined = object ? object->directory + relativePath : relativePath;
    const char* normalized = normalizePath(joined);
    if (normalized == nullptr) {
        GK_LOG_ERROR(stringFormat("Cannot resolve the path [%s]", joined.c_str()), "object.generic");
        out.clear();
        return;
    }
    out = normalized;
}

bool ObjectCD::parseLine(const std::string& line, std::string& key, std::string& value) {
    size_t end = findComment(line);
    size_t equals = line.find('=');
    // An "=" inside the comment does not count. Only the first one splits: "cond=a=b" gives the
    // key "cond" and the value "a=b".
    if (equals == std::string::npos || equals >= end) {
        return false;
    }
    key.assign(line, 0, equals);
    value.assign(line, equals + 1, end == std::string::npos ? std::string::npos : end - equals - 1);
    trim(value);
    resolveTextReference(value);
    return true;
}

void ObjectCD::assign(const ObjectCD& other) {
    // Without this test the loop below would append to the very vector it walks.
    if (&other == this) {
        return;
    }
    type = other.type;
    attributes = other.attributes;
    line = other.line;
    file = other.file;
    directory = other.directory;
    for (const auto& child : other.children) {
        auto copy = std::make_unique<ObjectCD>();
        copy->assign(*child);
        children.push_back(std::move(copy));
    }
}

ObjectCD* loadCDFile(const char* path, int useCache) {
    if (path == nullptr) {
        return nullptr;
    }
    if (useCache == 1) {
        if (ObjectCD* cached = getCDFromCache(path)) {
            return cached;
        }
    }
    MemFile file;
    if (!createAssetFile(file, path, kAssetFileFlags)) {
        return nullptr;
    }
    ObjectCD* tree = loadCD(file, path, useCache);
    file.close();
    return tree;
}

ObjectCD* loadCD(Stream& stream, const char* path, int useCache) {
    std::string key = path ? path : "";
    if (useCache == 1) {
        if (ObjectCD* cached = getCDFromCache(key.c_str())) {
            return cached;
        }
    }
    int lineCounter = 0;
    ObjectCD* tree = _loadCD(stream, key.c_str(), &lineCounter, nullptr);
    // Once entered, the tree is owned by the cache and must not be passed to freeCD. A failed
    // parse is not remembered, so the next call reads the text again.
    if (tree != nullptr && useCache == 1) {
        addCDToCache(key.c_str(), tree);
    }
    return tree;
}

ObjectCD* _loadCD(Stream& stream, const char* path, int* lineCounter, ObjectCD* open) {
    const std::string file = path ? path : "";
    const std::string directory = _getRealPath(path);
    int ownCounter = 0;
    const ParseRun run{stream, file, directory, lineCounter ? lineCounter : &ownCounter, __func__};
    return parseObjects(run, open, 0);
}

// "./ui/a.gk" loses the "./" and then everything from the last slash on, which leaves "ui" and
// gives "/ui/". "a.gk" has no slash, so nothing is left and the result is "/". A drive path such
// as "C:/x/a.gk" gets no leading slash and gives "C:/x/".
std::string _getRealPath(const char* path) {
    if (path == nullptr || path[0] == '\0' || std::strlen(path) >= kMaxPathLength) {
        GK_LOG_ERROR(stringFormat("[%s]\nThe FilePath Is Too Long OR Empty!!!", path ? path : ""), "object.maker");
        return std::string();
    }
    std::string text = path;
    toForwardSlashes(text, false);
    std::string root = resourceRoot();
    if (!root.empty() && text.compare(0, root.size(), root) == 0) {
        text.erase(0, root.size());
    }
    if (text.compare(0, 2, "./") == 0) {
        text.erase(0, 2);
    } else if (!text.empty() && text[0] == '/') {
        text.erase(0, 1);
    }
    size_t slash = text.rfind('/');
    text.erase(slash == std::string::npos ? 0 : slash);
    std::string result;
    if (text.size() >= 2 && text[1] == ':') {
        result = text;
    } else {
        result = "/" + text;
    }
    if (result.empty() || result.back() != '/') {
        result += '/';
    }
    return result;
}

void freeCD(ObjectCD* tree) {
    delete tree;
}

// On true the cache owns `tree`; on false it still belongs to the caller.
bool addCDToCache(const char* path, ObjectCD* tree) {
    std::string key = path ? path : "";
    auto& cache = cdCache();
    if (cache.count(key) > 0) {
        GK_LOG_ERROR(stringFormat("Object CD already in Cache! %s", key.c_str()), "object.maker");
        return false;
    }
    cache[key].reset(tree);
    return true;
}

// Keys are compared as written, so "ui/a.gk" and "./ui/a.gk" are separate entries.
ObjectCD* getCDFromCache(const char* path) {
    auto& cache = cdCache();
    auto found = cache.find(path ? path : "");
    return found == cache.end() ? nullptr : found->second.get();
}

// Deletes every cached tree, so pointers obtained earlier from the cache or from a load with
// useCache 1 dangle.
void clearCDCache() {
    cdCache().clear();
}

} // namespace GK
