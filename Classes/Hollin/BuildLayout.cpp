/*
 * Loads a level's layout file and accepts it only when the root has no children; both refusals are
 * logged with the path and return false.
 */
#include "BuildLayout.h"

#include "Log.h"
#include "ObjectCD.h"

bool BuildLayout::init(const std::string& path) {
    const GK::ObjectCD* layout = GK::loadCDFile(path.c_str(), 1);
    if (layout == nullptr) {
        GK_LOG_ERROR("init build layout failed! " + path, "game.plot");
        return false;
    }
    if (!layout->children.empty()) {
        GK_LOG_ERROR("layout entries are not supported yet: " + path, "game.plot");
        return false;
    }
    return true;
}
