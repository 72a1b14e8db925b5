/*
 * Finds resource files, reads them into memory, turns property lists into engine objects and
 * chooses the writable folder. Raw reads go from readWholeFile through the optional hook to the
 * caller. Property lists take another path: their name is resolved against the resource root, they
 * are parsed into a GEPlistValue tree, and the tree is rebuilt as engine containers that the
 * caller has to release.
 */
#include "base/GEFileUtils.h"

#include "base/GEArray.h"
#include "base/GEDictionary.h"
#include "base/GELog.h"
#include "base/GEPropertyList.h"
#include "base/GEString.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ge {

namespace {

GEFileUtils* s_sharedFileUtils = nullptr;
bool s_popupNotify = true;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// `left` and `right` joined by exactly one "/" (either may be empty).
std::string joinPath(const std::string& left, const std::string& right) {
    // An empty side adds no slash, so "" and "b" give "b" rather than the absolute "/b".
    if (left.empty()) {
        return right;
    }
    if (right.empty()) {
        return left;
    }
    bool leftSlash = left.back() == '/';
    bool rightSlash = right.front() == '/';
    if (leftSlash && rightSlash) {
        return left + right.substr(1);
    }
    if (leftSlash || rightSlash) {
        return left + right;
    }
    return left + "/" + right;
}

bool pathExists(const std::string& path) {
    struct stat info;
    // Folders count as well, and any stat failure, such as a parent folder that may not be
    // searched, reads as absent.
    return ::stat(path.c_str(), &info) == 0;
}

std::string nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFolder() {
    std::string home = nonEmptyEnv("HOME");
    if (!home.empty()) {
        return home;
    }
    const struct passwd* user = ::getpwuid(::getuid());
    return user && user->pw_dir ? std::string(user->pw_dir) : std::string();
}

void reportReadFailure(const char* path) {
    if (s_popupNotify) {
        std::string message = std::string("Get data from file(") + (path ? path : "") + ") failed!";
        GEMessageBox(message.c_str(), "Notification");
    }
}

// Reads the whole regular file at `path`; null on any fault, with the reason logged where it is more
// than a plain missing file.
unsigned char* readWholeFile(const char* path, const char* mode, unsigned long* size) {
    // Only modes that read: a writing mode would truncate or create the file it was asked to read.
    if (!mode || mode[0] != 'r') {
        GELog("getFileData: mode \"%s\" does not read, refusing %s", mode ? mode : "(null)", path);
        return nullptr;
    }
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path, mode));
    if (!file) {
        return nullptr;
    }
    struct stat info;
    // On Linux fopen can open a folder for reading. Asking the open stream rather than the path
    // checks the very file that is read.
    if (::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        GELog("getFileData: %s is not a regular file", path);
        return nullptr;
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        GELog("getFileData: cannot seek in %s", path);
        return nullptr;
    }
    long length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        GELog("getFileData: cannot measure %s", path);
        return nullptr;
    }
    // An empty file gives a zero-length but non-null buffer, so it counts as read, with size 0.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[static_cast<size_t>(length)]);
    if (!buffer) {
        GELog("getFileData: out of memory for %ld bytes of %s", length, path);
        return nullptr;
    }
    // A short count without an error is accepted: if the file shrank after it was measured, the
    // reported size is the number of bytes really read.
    size_t got = std::fread(buffer.get(), 1, static_cast<size_t>(length), file.get());
    if (std::ferror(file.get())) {
        GELog("getFileData: read error in %s (%s)", path, std::strerror(errno));
        return nullptr;
    }
    *size = static_cast<unsigned long>(got);
    return buffer.release();
}

// A new engine object (count 1) for one property-list value; containers own what they hold.
GEObject* createFromPlist(const GEPlistValue& value) {
    if (value.type == GEPlistValue::Type::Dictionary) {
        GEDictionary* dictionary = new GEDictionary();
        // Keys and items run in parallel. A repeated key keeps the later value, as setObject
        // replaces the earlier one.
        for (size_t i = 0; i < value.items.size(); ++i) {
            GEObject* item = createFromPlist(value.items[i]);
            dictionary->setObject(item, value.keys[i]);
            item->release();
        }
        return dictionary;
    }
    if (value.type == GEPlistValue::Type::Array) {
        GEArray* array = new GEArray();
        for (const GEPlistValue& entry : value.items) {
            GEObject* item = createFromPlist(entry);
            array->addObject(item);
            item->release();
        }
        return array;
    }
    return new GEString(value.text);
}

// The dictionary of a property list's top value (count 1); an empty one, logged, when the top value is
// not a dictionary.
GEDictionary* createDictionaryFromPlist(const GEPlistValue& root, const char* name) {
    if (root.type != GEPlistValue::Type::Dictionary) {
        GELog("Property list %s does not hold a dictionary", name);
        return new GEDictionary();
    }
    return static_cast<GEDictionary*>(createFromPlist(root));
}

} // namespace

GEFileUtils* GEFileUtils::sharedFileUtils() {
    if (!s_sharedFileUtils) {
        s_sharedFileUtils = new GEFileUtils();
    }
    return s_sharedFileUtils;
}

void GEFileUtils::purgeFileUtils() {
    // The next sharedFileUtils call makes a new instance, so the resource root, directory and hook
    // must be set again; the popup switch is static and keeps its value.
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

void GEFileUtils::setResourceRoot(const std::string& root) {
    m_resourceRoot = root;
    // An empty root stays empty, which turns resolving off; adding a slash to it would make it the
    // root of the file system.
    if (!m_resourceRoot.empty() && m_resourceRoot.back() != '/') {
        m_resourceRoot += '/';
    }
}

std::string GEFileUtils::fullPathFromRelativePath(const char* path) const {
    if (!path) {
        return std::string();
    }
    std::string relative(path);
    if (relative.empty() || relative[0] == '/' || m_resourceRoot.empty()) {
        return relative;
    }

    size_t slash = relative.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : relative.substr(0, slash);
    std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    if (name.empty()) {
        return relative;
    }

    // With root "/data/", directory "hd" and path "ui/a.png", this tries "/data/hd/ui/a.png", then
    // "/data/ui/a.png" below; if neither exists, the path comes back as given.
    if (!m_resourceDirectory.empty()) {
        std::string candidate = joinPath(joinPath(m_resourceRoot, joinPath(m_resourceDirectory, folder)), name);
        if (pathExists(candidate)) {
            return candidate;
        }
    }
    std::string candidate = joinPath(joinPath(m_resourceRoot, folder), name);
    if (pathExists(candidate)) {
        return candidate;
    }
    return relative;
}

const char* GEFileUtils::fullPathFromRelativeFile(const char* fileName, const char* relativeFile) const {
    std::string fullPath = fullPathFromRelativePath(relativeFile);
    size_t slash = fullPath.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
    // With relativeFile resolved to "/data/ui/a.plist" and fileName "a.png" this gives
    // "/data/ui/a.png", without checking that it exists. The pointer belongs to an autoreleased
    // string, so a caller that needs it beyond the next clearing of the pool must copy the text.
    return GEString::create(folder + (fileName ? fileName : ""))->getCString();
}

// Opens the path as given, without resolving it against the resource root. On success the caller
// owns the buffer and frees it with delete[]; on failure the result is null and the size 0.
unsigned char* GEFileUtils::getFileData(const char* path, const char* mode, unsigned long* size) const {
    unsigned long ignoredSize = 0;
    if (!size) {
        size = &ignoredSize;
    }
    *size = 0;
    if (!path) {
        reportReadFailure(path);
        return nullptr;
    }

    unsigned char* buffer = readWholeFile(path, mode, size);
    if (buffer && m_fileDataHook) {
        // The hook gets a copy of the count: it transforms the bytes, it does not change their number.
        unsigned long hookSize = *size;
        unsigned char* transformed = m_fileDataHook(path, buffer, &hookSize);
        // A refused buffer is freed here, so a hook that returns null must not have freed it.
        if (!transformed) {
            GELog("getFileData: the file-data hook refused %s", path);
            delete[] buffer;
            *size = 0;
        }
        buffer = transformed;
    }
    if (!buffer) {
        reportReadFailure(path);
    }
    return buffer;
}

// The caller owns the one reference and never gets null: an unreadable file and a top value of
// another type both give an empty dictionary, so only the log tells them from a list that is
// really empty.
GEDictionary* GEFileUtils::dictionaryWithContentsOfFile(const char* path) const {
    std::string fullPath = fullPathFromRelativePath(path);
    GEPlistValue root;
    if (!GEPropertyList::readFile(fullPath.c_str(), root)) {
        return new GEDictionary();
    }
    return createDictionaryFromPlist(root, fullPath.c_str());
}

GEDictionary* GEFileUtils::dictionaryWithContentsOfData(const char* data, size_t length, const char* name) const {
    GEPlistValue root;
    if (!GEPropertyList::readMemory(data, length, name, root)) {
        return new GEDictionary();
    }
    return createDictionaryFromPlist(root, name ? name : "(memory)");
}

bool GEFileUtils::isPopupNotify() {
    return s_popupNotify;
}

void GEFileUtils::setPopupNotify(bool notify) {
    s_popupNotify = notify;
}

std::string GEFileUtils::getWriteablePath() const {
    // This folder is taken as it stands, even when relative; the subfolder is appended only to the
    // other bases.
    std::string folder = nonEmptyEnv("VEXHOLD_HOME");
    if (folder.empty()) {
        // The XDG rules ignore a relative XDG_DATA_HOME.
        std::string dataHome = nonEmptyEnv("XDG_DATA_HOME");
        if (!dataHome.empty() && dataHome[0] == '/') {
            folder = joinPath(dataHome, "vexhold");
        } else {
            std::string home = homeFolder();
            if (home.empty()) {
                GELog("getWriteablePath: no home folder, using /tmp/vexhold");
                folder = "/tmp/vexhold";
            } else {
                folder = joinPath(home, ".local/share/vexhold");
            }
        }
    }
    // Each branch above leaves folder non-empty, which back() needs.
    if (folder.back() != '/') {
        folder += '/';
    }

    // With an error code passed in, a folder that cannot be made does not throw. The path is still
    // returned after logging, so callers must expect that their writes can fail.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        GELog("getWriteablePath: cannot create %s (%s)", folder.c_str(), error.message().c_str());
    }
    return folder;
}

} // namespace ge
