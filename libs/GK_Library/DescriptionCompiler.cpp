#include "DescriptionCompiler.h"

#include "Log.h"
#include "MemFile.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "TMDWriter.h"

#include <cstdint>
#include <limits>

namespace GK {

namespace {

constexpr const char* kTag = "object.maker";

// Logs why the text at `path` was not compiled, naming `function`, the entry point that was called.
bool compileFailed(const char* function, const std::string& path, const char* reason) {
    GK_LOG_ERROR_FOR(function, stringFormat("Cannot compile the description [%s]: %s", path.c_str(), reason), kTag);
    return false;
}

// Compiles a parsed tree (null when the text held no object or did not parse) and frees it.
bool compileTree(const char* function, ObjectCD* tree, const std::string& path, std::string& out) {
    OwnedCD owned(tree);
    if (!owned) {
        return compileFailed(function, path, "no object could be read");
    }
    TMD::Describe describe;
    describe.loadFromCD(owned.get());
    owned.reset();
    if (!convertGK2TMD(describe.getRoot())) {
        return compileFailed(function, path, "an action cannot be converted");
    }
    std::string bytes;
    if (!TMD::writeTMD(describe.getRoot(), bytes)) {
        return compileFailed(function, path, "the tree cannot be written");
    }
    out.swap(bytes);
    return true;
}

} // namespace

bool compileDescription(const std::string& cdText, const std::string& path, std::string& out) {
    if (cdText.size() > std::numeric_limits<uint32_t>::max()) {
        return compileFailed(__func__, path, "the text is too large");
    }
    MemFile file;
    if (!file.open(path.c_str(), kAssetFileFlags, static_cast<uint32_t>(cdText.size()), 0, cdText.data())) {
        return compileFailed(__func__, path, "the text cannot be held in memory");
    }
    ObjectCD* tree = loadCD(file, path.c_str(), 0);
    file.close();
    return compileTree(__func__, tree, path, out);
}

bool compileDescriptionFile(const std::string& path, std::string& out) {
    return compileTree(__func__, loadCDFile(path.c_str(), 0), path, out);
}

} // namespace GK
