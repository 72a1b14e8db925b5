#pragma once
// KeyReader: reads the keys of one description, a TMD node or a CD object, inside an object's load. A
// required key that is absent is reported in the form of that description (tag "object.maker") and the
// read gives false; paths written in the description resolve against its folder. A reader refers to
// its description and owns nothing.

#include <string>

namespace GK {

class ObjectCD;

namespace TMD {
class Node;
} // namespace TMD

class KeyReader {
public:
    // The CD form; `function` names the load in reports.
    KeyReader(const ObjectCD& object, const char* function);
    // The TMD form; paths resolve against `directory`, the description's folder (`fileName` is its file).
    KeyReader(TMD::Node& node, const std::string& directory, const std::string& fileName, const char* function);

    bool getString(const char* key, std::string& out) const;
    bool getInt(const char* key, int* out) const;
    bool getFloat(const char* key, float* out) const;
    bool getBool(const char* key, bool* out) const;

    bool requireString(const char* key, std::string& out) const;
    bool requireInt(const char* key, int* out) const;
    bool requireFloat(const char* key, float* out) const;

    // "\nTMD Name:<name> - Can't found the value:[<key>]\n", or in CD text
    // "\nFile:[<file>]\nLine:[<line>]\nMsg:\"Cannot Find The Value:[<key>]\"\n\n\n".
    void logMissingValue(const char* key) const;
    // CD text: the object's directory joined to the path, normalised; TMD: resolveRelativePath against
    // the description's folder. "" (logged) when the path cannot be resolved.
    std::string resolvePath(const std::string& path) const;

private:
    const ObjectCD* m_cd = nullptr;
    TMD::Node* m_node = nullptr;
    std::string m_directory;
    const char* m_function;
};

} // namespace GK
