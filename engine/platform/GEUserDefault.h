#pragma once
// A small persistent key/value store: "UserDefault.xml" in the writable folder, read once into memory,
// changed by the setters and written back whole by flush (the setters never write the file).
// The single instance is owned by sharedUserDefault/purgeSharedUserDefault.

#include <string>

namespace ge {

class GEUserDefault {
public:
    // The single instance. On first use it works out the path (writable folder + "UserDefault.xml")
    // and loads the file; a missing file is created with an empty root. A file that is empty or cannot
    // be read strictly is set aside as "UserDefault.xml.bad" (or "UserDefault.xml.2.bad" and so on when
    // that name is taken: a set-aside file is never overwritten) and a fresh file is written from the
    // values a damaged file still yields. When the file cannot be created, or a damaged one cannot be
    // set aside, the values live in memory for the run. Never null.
    static GEUserDefault* sharedUserDefault();
    // Flushes, frees the instance and forgets the path, so the next sharedUserDefault reads the file
    // again from the writable folder of that moment.
    static void purgeSharedUserDefault();

    // True exactly when the stored text is "true"; `defaultValue` when the key is absent or empty.
    bool getBoolForKey(const char* key, bool defaultValue = false);
    // The leading decimal number of the stored text (0 when there is none); `defaultValue` when the
    // key is absent or empty.
    int getIntegerForKey(const char* key, int defaultValue = 0);
    // The stored text; `defaultValue` when the key is absent.
    std::string getStringForKey(const char* key, const std::string& defaultValue = std::string());

    // Store "true"/"false", the decimal text, or the text itself under `key`, in memory only. The key
    // must be a valid XML element name and the text valid UTF-8 without control characters other than
    // tab, line feed and carriage return; anything else is logged and not stored, so that the file
    // always reads back. Markup characters are stored escaped and read back unchanged.
    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setStringForKey(const char* key, const std::string& value);

    // Writes the whole store to a temporary file beside the file and renames it over the file.
    // False (logged) when the file cannot be written or must not be (see sharedUserDefault); the
    // values stay in memory.
    bool flush();

    // The file's full path.
    const std::string& getFilePath() const;

private:
    GEUserDefault() = default;
    ~GEUserDefault();
    GEUserDefault(const GEUserDefault&) = delete;
    GEUserDefault& operator=(const GEUserDefault&) = delete;

    // The key's stored text; false when the key is absent.
    bool findValue(const char* key, std::string& text) const;
    void storeValue(const char* key, const std::string& value);
};

} // namespace ge
