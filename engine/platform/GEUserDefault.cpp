#include "platform/GEUserDefault.h"

#include "base/GEString.h"
#include "platform/GEFileUtils.h"
#include "platform/GELog.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ge {

namespace {

constexpr const char* kFileName = "UserDefault.xml";
constexpr const char* kRootName = "userDefaultRoot";
constexpr const char* kSetAsideSuffix = ".bad";
constexpr int kStrictOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

GEUserDefault* s_instance = nullptr;
xmlDoc* s_document = nullptr;
std::string s_path;

const xmlChar* xmlText(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

xmlDoc* newDocument() {
    xmlDoc* doc = xmlNewDoc(xmlText("1.0"));
    if (doc) {
        xmlDocSetRootElement(doc, xmlNewDocNode(doc, nullptr, xmlText(kRootName), nullptr));
    }
    return doc;
}

bool hasOurRoot(xmlDoc* doc) {
    const xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    return root && std::strcmp(reinterpret_cast<const char*>(root->name), kRootName) == 0;
}

// Reads the whole file; false when it cannot be opened or read.
bool readBytes(const std::string& path, std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return false;
    }
    struct stat info;
    bool ok = ::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    char chunk[8192];
    while (ok) {
        size_t got = std::fread(chunk, 1, sizeof(chunk), file);
        bytes.append(chunk, got);
        if (got < sizeof(chunk)) {
            ok = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    return ok;
}

xmlDoc* parseBytes(const std::string& bytes, const std::string& path, int options) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
        return nullptr;
    }
    return xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), path.c_str(), "utf-8", options);
}

// Writes the document to a temporary file in the same folder and renames it over `path`, so a crash
// or a full disk leaves either the old file or the new one, never half of one.
bool writeDocument(xmlDoc* doc, const std::string& path) {
    xmlChar* text = nullptr;
    int length = 0;
    xmlDocDumpMemoryEnc(doc, &text, &length, "UTF-8");
    if (!text) {
        GELog("UserDefault: cannot serialise the store");
        return false;
    }
    std::unique_ptr<xmlChar, xmlFreeFunc> owned(text, xmlFree);

    std::string temporary = path + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        GELog("UserDefault: cannot create a temporary file beside %s (%s)", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = true;
    const char* at = reinterpret_cast<const char*>(text);
    size_t left = static_cast<size_t>(length);
    while (ok && left > 0) {
        ssize_t wrote = ::write(fd, at, left);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        ok = wrote > 0;
        if (ok) {
            at += wrote;
            left -= static_cast<size_t>(wrote);
        }
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        GELog("UserDefault: cannot write %s (%s)", path.c_str(), std::strerror(errno));
        ::unlink(temporary.c_str());
    }
    return ok;
}

void setAside(const std::string& path) {
    std::string badPath = path + kSetAsideSuffix;
    if (std::rename(path.c_str(), badPath.c_str()) == 0) {
        GELog("UserDefault: %s cannot be read; set aside as %s", path.c_str(), badPath.c_str());
    } else {
        GELog("UserDefault: %s cannot be read and cannot be set aside (%s)", path.c_str(), std::strerror(errno));
    }
}

// The store for `path`: the file's document when it reads cleanly; otherwise (after setting a damaged
// file aside) what a tolerant parse still yields, or a fresh store. Never null unless memory runs out.
xmlDoc* loadDocument(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        xmlDoc* fresh = newDocument();
        if (fresh && !writeDocument(fresh, path)) {
            GELog("UserDefault: %s cannot be created; values are kept for this run only", path.c_str());
        }
        return fresh;
    }

    std::string bytes;
    bool readable = readBytes(path, bytes);
    xmlDoc* doc = readable ? parseBytes(bytes, path, kStrictOptions) : nullptr;
    if (hasOurRoot(doc)) {
        return doc;
    }
    xmlFreeDoc(doc);

    // Keep whatever a damaged file still yields, but never write over the original: it is set aside.
    doc = readable ? parseBytes(bytes, path, kStrictOptions | XML_PARSE_RECOVER) : nullptr;
    if (!hasOurRoot(doc)) {
        xmlFreeDoc(doc);
        doc = newDocument();
    } else {
        GELog("UserDefault: kept the values that %s still yields", path.c_str());
    }
    setAside(path);
    if (doc && !writeDocument(doc, path)) {
        GELog("UserDefault: %s cannot be written; values are kept for this run only", path.c_str());
    }
    return doc;
}

xmlNode* findElement(const char* key) {
    xmlNode* root = s_document ? xmlDocGetRootElement(s_document) : nullptr;
    if (!root || !key) {
        return nullptr;
    }
    for (xmlNode* node = root->children; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), key) == 0) {
            return node;
        }
    }
    return nullptr;
}

// True when `text` is valid UTF-8 made only of characters XML 1.0 can hold.
bool isStorableText(const std::string& text) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t at = 0;
    while (at < text.size()) {
        uint32_t c = 0;
        if (!geDecodeUtf8(bytes, text.size(), at, c)) {
            return false;
        }
        bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
                       c >= 0x10000;
        if (!allowed) {
            return false;
        }
    }
    return true;
}

} // namespace

GEUserDefault* GEUserDefault::sharedUserDefault() {
    if (!s_instance) {
        s_path = GEFileUtils::sharedFileUtils()->getWriteablePath() + kFileName;
        xmlInitParser();
        s_document = loadDocument(s_path);
        s_instance = new GEUserDefault();
    }
    return s_instance;
}

void GEUserDefault::purgeSharedUserDefault() {
    delete s_instance;
    s_instance = nullptr;
    s_path.clear();
}

GEUserDefault::~GEUserDefault() {
    flush();
    xmlFreeDoc(s_document);
    s_document = nullptr;
}

const std::string& GEUserDefault::getFilePath() const {
    return s_path;
}

bool GEUserDefault::findValue(const char* key, std::string& text) const {
    xmlNode* node = findElement(key);
    if (!node) {
        return false;
    }
    xmlChar* content = xmlNodeGetContent(node);
    text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return true;
}

bool GEUserDefault::getBoolForKey(const char* key, bool defaultValue) {
    std::string text;
    if (!findValue(key, text) || text.empty()) {
        return defaultValue;
    }
    return text == "true";
}

int GEUserDefault::getIntegerForKey(const char* key, int defaultValue) {
    std::string text;
    if (!findValue(key, text) || text.empty()) {
        return defaultValue;
    }
    return geStringToInt(text.c_str());
}

std::string GEUserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    std::string text;
    return findValue(key, text) ? text : defaultValue;
}

void GEUserDefault::setBoolForKey(const char* key, bool value) {
    storeValue(key, value ? "true" : "false");
}

void GEUserDefault::setIntegerForKey(const char* key, int value) {
    storeValue(key, std::to_string(value));
}

void GEUserDefault::setStringForKey(const char* key, const std::string& value) {
    storeValue(key, value);
}

void GEUserDefault::storeValue(const char* key, const std::string& value) {
    if (!key) {
        return;
    }
    if (xmlValidateNCName(xmlText(key), 0) != 0) {
        GELog("UserDefault: \"%s\" is not a valid key; the value is not stored", key);
        return;
    }
    if (!isStorableText(value)) {
        GELog("UserDefault: the value for \"%s\" is not valid UTF-8 text; it is not stored", key);
        return;
    }
    xmlNode* root = s_document ? xmlDocGetRootElement(s_document) : nullptr;
    if (!root) {
        return;
    }
    xmlNode* node = findElement(key);
    if (node) {
        xmlNodeSetContent(node, nullptr);
    } else {
        node = xmlNewChild(root, nullptr, xmlText(key), nullptr);
    }
    // A text node holds the value as it is; libxml2 escapes markup characters when it writes the file.
    if (node) {
        xmlAddChild(node, xmlNewDocText(s_document, xmlText(value.c_str())));
    }
}

bool GEUserDefault::flush() {
    if (!s_document) {
        return false;
    }
    return writeDocument(s_document, s_path);
}

} // namespace ge
