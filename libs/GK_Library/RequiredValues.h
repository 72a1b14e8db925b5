#pragma once
// RequiredValues: reads the keys that a table requires from one CD object. The first missing key
// is logged as "Cannot Find The Value:[key]" with the object's file and line (tag "object.maker") and
// ends the reading: every later read does nothing and ok() turns false. The reader does not own the
// object.

#include "ObjectCD.h"

#include <string>

namespace GK {

class RequiredValues {
public:
    // `function` names the reader in the log line.
    RequiredValues(const ObjectCD& object, const char* function);

    // Each writes `out` and returns true when the key is present (numbers: and not empty); after a
    // missing key every call returns false and leaves `out` alone.
    bool get(const char* key, int& out);
    bool get(const char* key, float& out);
    bool get(const char* key, bool& out);
    bool get(const char* key, std::string& out);
    bool get(const std::string& key, int& out) { return get(key.c_str(), out); }
    bool get(const std::string& key, float& out) { return get(key.c_str(), out); }
    bool get(const std::string& key, std::string& out) { return get(key.c_str(), out); }

    bool ok() const { return m_missingKey.empty(); }
    // The key that was missing; empty while every key was found.
    const std::string& getMissingKey() const { return m_missingKey; }
    // "Cannot Find The Value:[key] in <file> line <n>", for a caller's own report; empty when ok.
    std::string describeFailure() const;

private:
    bool found(bool present, const char* key);

    const ObjectCD& m_object;
    const char* m_function;
    std::string m_missingKey;
};

// Logs the missing-key error of a CD object the way RequiredValues does, for readers that test one
// key on their own.
void reportMissingValue(const ObjectCD& object, const char* key, const char* function);

} // namespace GK
