#pragma once
// The single object through which the engine finds and reads its files: it resolves resource paths
// against the resource root (the folder the host sets, standing in for the application bundle),
// reads whole files through the file-data hook, reads property lists and names the writable folder.
// getFileData hands its buffer to the caller (free with delete[]), dictionaryWithContentsOfFile its
// dictionary (release it); the instance itself is owned by sharedFileUtils/purgeFileUtils.

#include <cstddef>
#include <string>

namespace ge {

class GEDictionary;

// The file-data hook: receives every buffer getFileData reads, with the path it came from and a
// pointer to a copy of its byte count, and returns the buffer to hand out. It may change the bytes in
// place and return the same buffer. A hook returning a different buffer allocates it with new[] and
// frees the one it was given with delete[]. A hook returning null leaves the buffer it was given alone
// (getFileData frees it) and turns the read into a failure.
typedef unsigned char* (*GEFileDataHook)(const char* path, unsigned char* data, unsigned long* size);

class GEFileUtils {
public:
    // The single instance, created on first use without a hook, with an empty resource directory and
    // no resource root.
    static GEFileUtils* sharedFileUtils();
    // Deletes the instance; the next sharedFileUtils starts afresh (no hook, no root, no directory).
    static void purgeFileUtils();
    // Nothing is cached, so there is nothing to drop.
    void purgeCachedEntries() {}

    // The hook every getFileData read passes through; null until the game installs its decoder.
    void setFileDataHook(GEFileDataHook hook) { m_fileDataHook = hook; }
    GEFileDataHook getFileDataHook() const { return m_fileDataHook; }

    // The resource root (the host's data folder): relative resource paths resolve inside it, never
    // against the working directory. Stored with a trailing "/"; empty means no root is set, and then
    // no relative path is found.
    void setResourceRoot(const std::string& root);
    const std::string& getResourceRoot() const { return m_resourceRoot; }

    // A folder inside the resource root searched before the plain relative folder; empty at start.
    void setResourceDirectory(const std::string& directory) { m_resourceDirectory = directory; }
    const std::string& getResourceDirectory() const { return m_resourceDirectory; }

    // An absolute path comes back unchanged. A relative path "folder/name" is looked up as
    // root + resource directory + folder/name, then as root + folder/name; the first that exists is
    // returned, and when neither does, the input unchanged.
    std::string fullPathFromRelativePath(const char* path) const;

    // The folder of fullPathFromRelativePath(relativeFile) (up to and with its last "/") followed by
    // `fileName`; `fileName` alone when that full path has no "/". The text is held by an autoreleased
    // GEString: copy it before the end of the frame.
    const char* fullPathFromRelativeFile(const char* fileName, const char* relativeFile) const;

    // Reads the whole file at `path` (used unchanged: pass a full path) with fopen `mode`, passes it
    // through the file-data hook and returns it; `*size` gets the number of bytes read (a hook cannot
    // change it). The caller frees the buffer with delete[]. A zero-length file gives a non-null,
    // zero-length buffer. A missing or unreadable file, a directory, a mode that does not read, or a
    // hook returning null give null with `*size` 0 and, while the popup flag is set, a "Notification"
    // message box.
    unsigned char* getFileData(const char* path, const char* mode, unsigned long* size) const;

    // Reads the XML property list at fullPathFromRelativePath(path) (directly, not through the hook)
    // into a new dictionary that belongs to the caller (count 1, not autoreleased): dictionaries become
    // GEDictionary, arrays GEArray, strings GEString, numbers and booleans the GEString of their text
    // ("3", "0.5", true "1", false "0"); data and dates are left out. A file that cannot be read, or
    // whose top value is not a dictionary, gives an empty dictionary.
    GEDictionary* dictionaryWithContentsOfFile(const char* path) const;
    // The same over a property list in memory; `name` only labels the log lines.
    GEDictionary* dictionaryWithContentsOfData(const char* data, size_t length, const char* name) const;

    // The failure pop-up of getFileData, process-wide; true at start.
    static bool isPopupNotify();
    static void setPopupNotify(bool notify);

    // The writable folder, ending in "/": $VEXHOLD_HOME if set, else $XDG_DATA_HOME/vexhold, else
    // ~/.local/share/vexhold. Worked out on every call (so a changed environment takes effect) and
    // created when missing; a folder that cannot be created is logged and still returned.
    std::string getWriteablePath() const;

private:
    GEFileUtils() = default;

    GEFileDataHook m_fileDataHook = nullptr;
    std::string m_resourceDirectory;
    std::string m_resourceRoot;
};

} // namespace ge
