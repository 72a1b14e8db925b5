/*
 * Reads one description through a single interface, whether it is CD text or a TMD node. The
 * constructors fix the form, and a non-null m_cd selects it in every later choice. Each require
 * method passes its getter's result through present, which reports a miss by way of
 * logMissingValue and logError.
 */
#include "DescriptionReader.h"

#include "Log.h"
#include "ObjectCD.h"
#include "ObjectLog.h"
#include "StringUtils.h"
#include "TMDDescribe.h"
#include "TMDNode.h"

namespace GK {

// The file name is copied, but the object is only pointed to and must outlive the reader.
// m_directory is left empty because CD paths resolve through the object.
DescriptionReader::DescriptionReader(const ObjectCD& object, const char* function)
    : m_cd(&object), m_fileName(object.file), m_function(function) {}

DescriptionReader::DescriptionReader(TMD::Node& node, const std::string& directory, const std::string& fileName,
                                     const char* function)
    : m_node(&node), m_directory(directory), m_fileName(fileName), m_function(function) {}

DescriptionReader::DescriptionReader(TMD::Node& node, const char* function) : m_node(&node), m_function(function) {
    // A node without an owner leaves both texts empty, so its paths are resolved against an empty
    // directory.
    if (const TMD::Describe* describe = node.getOwner()) {
        m_directory = describe->getDirectory();
        m_fileName = describe->getFileName();
    }
}

bool DescriptionReader::getString(const char* key, std::string& out) const {
    return m_cd ? m_cd->getString(key, out) : m_node->getString(key, out);
}

bool DescriptionReader::getInt(const char* key, int* out) const {
    return m_cd ? m_cd->getInt(key, out) : m_node->getInt(key, out);
}

bool DescriptionReader::getFloat(const char* key, float* out) const {
    return m_cd ? m_cd->getFloat(key, out) : m_node->getFloat(key, out);
}

bool DescriptionReader::getBool(const char* key, bool* out) const {
    return m_cd ? m_cd->getBool(key, out) : m_node->getBool(key, out);
}

bool DescriptionReader::getSwitch(const char* key, bool* out) const {
    if (!m_cd) {
        return m_node->getBool(key, out);
    }
    // Reads into a local first, so a missing key returns before out is written. In CD text 0 gives
    // off, while 1, 2 or -1 give on.
    int value = 0;
    if (!m_cd->getInt(key, &value)) {
        return false;
    }
    *out = value != 0;
    return true;
}

bool DescriptionReader::requireString(const char* key, std::string& out) const {
    // The getter runs before present is entered, so out already holds the value when the result is
    // true.
    return present(getString(key, out), key);
}

bool DescriptionReader::requireInt(const char* key, int* out) const {
    return present(getInt(key, out), key);
}

bool DescriptionReader::requireFloat(const char* key, float* out) const {
    return present(getFloat(key, out), key);
}

bool DescriptionReader::requireBool(const char* key, bool* out) const {
    return present(getBool(key, out), key);
}

bool DescriptionReader::requireSwitch(const char* key, bool* out) const {
    return present(getSwitch(key, out), key);
}

// Returns its argument unchanged, which lets the require methods log and return in one expression.
bool DescriptionReader::present(bool found, const char* key) const {
    if (!found) {
        logMissingValue(key);
    }
    return found;
}

void DescriptionReader::logError(const std::string& message) const {
    // The location is added here, so callers pass only the bare detail.
    const std::string located = m_cd ? cdLogMessage(m_cd, message) : nodeLogMessage(m_node, message);
    GK_LOG_ERROR_FOR(m_function, located, "object.maker");
}

void DescriptionReader::logMissingValue(const char* key) const {
    // The two forms word the message differently, but both take the key as their single argument.
    // A missing key hp in CD text gives "Cannot Find The Value:[hp]" before the location is added.
    logError(stringFormat(m_cd ? "Cannot Find The Value:[%s]" : "Can't found the value:[%s]", key));
}

std::string DescriptionReader::resolvePath(const std::string& path) const {
    std::string resolved;
    if (m_cd) {
        ObjectCD::resolvePath(resolved, m_cd, path);
    } else {
        resolveRelativePath(resolved, m_directory, path);
    }
    return resolved;
}

const std::string& DescriptionReader::fileName() const {
    return m_fileName;
}

} // namespace GK
