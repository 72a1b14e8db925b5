#pragma once
// Reading the keys of one description in either of its forms, a CD text object or a TMD node, with
// the errors of that form: messages located as ObjectLog places them (file and line of CD text, or
// the name of a description node) and the form's missing-value message. A reader refers to its
// description; it owns nothing and lives no longer than the load that made it.

#include <string>

namespace GK {

class ObjectCD;

namespace TMD {
class Node;
} // namespace TMD

class DescriptionReader {
public:
    // The CD form: the getters of ObjectCD; paths resolve against the object's directory.
    DescriptionReader(const ObjectCD& object, const char* function);
    // The TMD form: the getters of TMD::Node; paths resolve against `directory` (the description's),
    // and `fileName` names the description in messages.
    DescriptionReader(TMD::Node& node, const std::string& directory, const std::string& fileName, const char* function);
    // The TMD form inside the description that owns the node: its directory and file name (empty for a
    // node without one).
    DescriptionReader(TMD::Node& node, const char* function);

    bool isCD() const { return m_cd != nullptr; }
    // The description read: one of the two is null.
    const ObjectCD* cdObject() const { return m_cd; }
    TMD::Node* tmdNode() const { return m_node; }

    // The getters of the form; false, `out` untouched, when the key is absent.
    bool getString(const char* key, std::string& out) const;
    bool getInt(const char* key, int* out) const;
    bool getFloat(const char* key, float* out) const;
    bool getBool(const char* key, bool* out) const;
    // An on/off switch: in CD text an integer (non-zero is on, so the word "true" reads as off), in a
    // TMD node a boolean.
    bool getSwitch(const char* key, bool* out) const;

    // The same for a key that must be present: a missing one logs the missing-value message of the
    // form (tag "object.maker") and gives false.
    bool requireString(const char* key, std::string& out) const;
    bool requireInt(const char* key, int* out) const;
    bool requireFloat(const char* key, float* out) const;
    bool requireBool(const char* key, bool* out) const;
    bool requireSwitch(const char* key, bool* out) const;

    // Logs `message` in the location form of the description (tag "object.maker").
    void logError(const std::string& message) const;
    void logMissingValue(const char* key) const;

    // A path written in the description as a path from the resource root: CD text joins it to the
    // object's directory and normalises it; a TMD node resolves it against the description's directory
    // (see resolveRelativePath). A path that cannot be resolved is logged and gives "".
    std::string resolvePath(const std::string& path) const;
    // The description's file: the CD object's file path, or the TMD description's file name.
    const std::string& fileName() const;

private:
    // `found`, after logging the missing-value message of `key` when it is false.
    bool present(bool found, const char* key) const;

    const ObjectCD* m_cd = nullptr;
    TMD::Node* m_node = nullptr;
    std::string m_directory;
    std::string m_fileName;
    const char* m_function;
};

} // namespace GK
