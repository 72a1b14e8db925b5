/*
 * Turns a run of key reads into one pass-or-fail result: each read checks the stored missing key
 * before it touches the object, so the first failure is logged once and blocks the rest. The name
 * of that key is the whole failure state, and the failure text is built from it on demand.
 */
#include "RequiredValues.h"

#include "Log.h"
#include "ObjectCD.h"
#include "StringUtils.h"

namespace GK {

// The object and the function name are kept by reference and pointer, not copied, so both must
// outlive the reader.
RequiredValues::RequiredValues(const ObjectCD& object, const char* function) : m_object(object), m_function(function) {}

bool RequiredValues::found(bool present, const char* key) {
    if (!present) {
        // The key must not be an empty string, because ok() tells failure by this text alone.
        m_missingKey = key;
        reportMissingValue(m_object, key, m_function);
    }
    return present;
}

bool RequiredValues::get(const char* key, int& out) {
    return ok() && found(m_object.getInt(key, &out), key);
}

bool RequiredValues::get(const char* key, float& out) {
    return ok() && found(m_object.getFloat(key, &out), key);
}

bool RequiredValues::get(const char* key, bool& out) {
    return ok() && found(m_object.getBool(key, &out), key);
}

bool RequiredValues::get(const char* key, std::string& out) {
    return ok() && found(m_object.getString(key, out), key);
}

std::string RequiredValues::describeFailure() const {
    if (ok()) {
        return std::string();
    }
    return stringFormat("Cannot Find The Value:[%s] in %s line %d", m_missingKey.c_str(), m_object.file.c_str(),
                        m_object.line);
}

void reportMissingValue(const ObjectCD& object, const char* key, const char* function) {
    const std::string message = stringFormat("Cannot Find The Value:[%s]", key);
    GK_LOG_ERROR_FOR(
        function,
        stringFormat("\nFile:[%s]\nLine:[%d]\nMsg:\"%s\"\n\n\n", object.file.c_str(), object.line, message.c_str()),
        "object.maker");
}

} // namespace GK
