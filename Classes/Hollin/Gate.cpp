/*
 * Reads a level script as a binary description and accepts it only when its root has no children.
 */
#include "Gate.h"

#include "Log.h"
#include "TMDDescribe.h"
#include "TMDNode.h"

#include <memory>

bool Gate::load(const std::string& path) {
    std::unique_ptr<GK::TMD::Describe> script(GK::loadTMDFile(path.c_str(), 0));
    if (!script || script->getRoot() == nullptr) {
        GK_LOG_ERROR("level script cannot be read: " + path, "game.plot");
        return false;
    }
    if (!script->getRoot()->getChildren().empty()) {
        GK_LOG_ERROR("level script nodes are not supported yet: " + path, "game.plot");
        return false;
    }
    // Reached only on success: a refused script leaves the earlier path and stop state alone.
    m_path = path;
    m_stopped = false;
    return true;
}
