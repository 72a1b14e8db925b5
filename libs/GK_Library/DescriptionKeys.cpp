/*
 * Gives object loads one way to read keys from either a CD object or a TMD node. The constructor
 * used sets m_cd or m_node, and each call picks its source by testing m_cd. The require methods
 * try the plain getter first and report through logMissingValue when it fails.
 */
#include "DescriptionKeys.h"

#include "Log.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "TMDNode.h"

namespace GK {

// Only the address is kept, so the object must outlive the reader. m_directory stays empty, since
// resolvePath asks the object itself.
KeyReader::KeyReader(const ObjectCD& object, const char* function) : m_cd(&object), m_function(function) {}

// The file name is accepted but not stored; reports in this form name the node instead.
KeyReader::KeyReader(TMD::Node& node, const std::string& directory, const std::string&, const char* function)
    : m_node(&node), m_directory(directory), m_function(function) {}

bool KeyReader::getString(const char* key, std::string& out) const {
    return m_cd ? m_cd->getString(key, out) : m_node->getString(key, out);
}

bool KeyReader::getInt(const char* key, int* out) const {
    return m_cd ? m_cd->getInt(key, out) : m_node->getInt(key, out);
}

bool KeyReader::getFloat(const char* key, float* out) const {
    return m_cd ? m_cd->getFloat(key, out) : m_node->getFloat(key, out);
}

bool KeyReader::getBool(const char* key, bool* out) const {
    return m_cd ? m_cd->getBool(key, out) : m_node->getBool(key, out);
}

bool KeyReader::requireString(const char* key, std::string& out) const {
    if (getString(key, out)) {
        return true;
    }
    logMissingValue(key);
    return false;
}

bool KeyReader::requireInt(const char* key, int* out) const {
    if (getInt(key, out)) {
        return true;
    }
    logMissingValue(key);
    return false;
}

bool KeyReader::requireFloat(const char* key, float* out) const {
    if (getFloat(key, out)) {
        return true;
    }
    logMissingValue(key);
    return false;
}

void KeyReader::logMissingValue(const char* key) const {
    // The CD line number is the object's, not that of a particular key.
    const std::string message =
        m_cd ? stringFormat("\nFile:[%s]\nLine:[%d]\nMsg:\"Cannot Find The Value:[%s]\"\n\n\n", m_cd->file.c_str(),
                            m_cd->line, key)
             : stringFormat("\nTMD Name:%s - Can't found the value:[%s]\n", m_node->getName().c_str(), key);
    // Passes m_function so that the report names the load that wanted the key, while the file and
    // line are those of this call.
    logError(message, "object.maker", __FILE__, m_function, __LINE__);
}

std::string KeyReader::resolvePath(const std::string& path) const {
    std::string resolved;
    if (m_cd) {
        ObjectCD::resolvePath(resolved, m_cd, path);
    } else {
        resolveRelativePath(resolved, m_directory, path);
    }
    return resolved;
}

} // namespace GK
