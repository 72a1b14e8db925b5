#pragma once
// The content path check: reads every file of a data folder by its kind (CD texts, TMD descriptions,
// CSV tables, bitmap-font descriptions, property lists) and reports every path a file names that the
// folder does not hold. A value names a path when it ends in the extension of a file kind the game
// reads ("a.png", "ui/main.gk", "logo/logo.TMD"); lists separated by "," are split first. A named
// path is found when it exists from the resource root or from the naming file's folder, or when it
// is the name of a sprite frame that one of the folder's sprite sheets defines.

#include <string>
#include <vector>

namespace contenttest {

struct PathCheckResult {
    int namedPaths = 0;                // paths found in the files and checked
    std::vector<std::string> problems; // "<file>: <key or line>: <path>" for each path not found
};

// `root` is the data folder, ending in "/". Files are decoded by the storage rule (storedPlain).
PathCheckResult checkNamedPaths(const std::string& root);

// The paths that one file of the data folder names, in the order the file names them.
std::vector<std::string> pathsNamedBy(const std::string& root, const std::string& file);

} // namespace contenttest
