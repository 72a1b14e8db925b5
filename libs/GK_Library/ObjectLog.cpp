/*
 * Formats the location and detail of a loading problem into one message string; writing it to the
 * log is left to the caller.
 */
#include "ObjectLog.h"

#include "ObjectCD.h"
#include "StringUtils.h"
#include "TMDNode.h"

namespace GK {

std::string nodeLogMessage(const TMD::Node* node, const std::string& detail) {
    // Held in a local string so that c_str() stays valid through the format call.
    const std::string name = node != nullptr ? node->getName() : std::string();
    return stringFormat("\nTMD Name:%s - %s\n", name.c_str(), detail.c_str());
}

std::string cdLogMessage(const ObjectCD* object, const std::string& detail) {
    const std::string file = object != nullptr ? object->file : std::string();
    const int line = object != nullptr ? object->line : 0;
    return stringFormat("\nFile:[%s]\nLine:[%d]\nMsg:\"%s\"\n\n\n", file.c_str(), line, detail.c_str());
}

} // namespace GK
