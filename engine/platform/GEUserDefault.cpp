#include "platform/GEUserDefault.h"

#include "base/GEFileUtils.h"
#include "base/GELog.h"
#include "base/GEString.h"
#include "base/GEXmlParser.h"
#include "platform/GESafeFile.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace ge {

namespace {

constexpr const char* kFileName = "UserDefault.xml";
constexpr const char* kRootName = "userDefaultRoot";
constexpr int kStrictOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

GEUserDefault* s_instance = nullptr;
xmlDoc* s_document = nullptr;
std::string s_path;
bool s_writable = true;
// The store in memory read back strictly when it was last checked, and the elements the setters have
// changed since. A flush of a checked store parses only the changed elements, not the whole store.
bool s_verified = false;
std::set<xmlNode*> s_changed;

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

// Parses a store; entity declarations, which the store never writes, stop the parse (see GEXmlParser).
xmlDoc* parseBytes(const char* bytes, size_t length, const std::string& path, int options) {
    if (length == 0 || length > static_cast<size_t>(INT_MAX)) {
        return nullptr;
    }
    xmlParserCtxt* context = geNewXmlParser();
    if (!context) {
        return nullptr;
    }
    xmlDoc* doc = xmlCtxtReadMemory(context, bytes, static_cast<int>(length), path.c_str(), "utf-8", options);
    if (geXmlDeclaredEntities(context)) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(context);
    return doc;
}

xmlDoc* parseBytes(const std::string& bytes, const std::string& path, int options) {
    return parseBytes(bytes.data(), bytes.size(), path, options);
}

// True when the text reads back strictly as a store.
bool readsBack(const char* text, size_t length, const std::string& path) {
    xmlDoc* check = parseBytes(text, length, path, kStrictOptions);
    const bool ok = hasOurRoot(check);
    xmlFreeDoc(check);
    return ok;
}

// True when the elements of `changed`, written as the whole store writes them (UTF-8, markup escaped,
// no added blanks), read back strictly inside a bare root. The rest of a store that read back is
// unchanged, and elements that are well formed on their own are well formed among the others, so the
// whole store still reads back.
bool changesReadBack(xmlDoc* doc, const std::set<xmlNode*>& changed, const std::string& path) {
    if (changed.empty()) {
        return true;
    }
    xmlOutputBuffer* out = xmlAllocOutputBuffer(nullptr);
    if (!out) {
        return false;
    }
    for (xmlNode* element : changed) {
        xmlNodeDumpOutput(out, doc, element, 0, 0, "UTF-8");
    }
    xmlOutputBufferFlush(out);
    std::string text = std::string("<") + kRootName + ">";
    if (const xmlChar* content = xmlOutputBufferGetContent(out)) {
        text.append(reinterpret_cast<const char*>(content), xmlOutputBufferGetSize(out));
    }
    xmlOutputBufferClose(out);
    text += std::string("</") + kRootName + ">";
    return readsBack(text.data(), text.size(), path);
}

// Writes the document to a temporary file in the same folder and renames it over `path`, so a crash
// or a full disk leaves either the old file or the new one, never half of one. A store that could not
// be read back is never written: when `*verified` says the document read back before the elements of
// `*changed` changed, those elements are parsed; otherwise, or when they fail, the whole text is. A
// check that passes sets `*verified` and empties `*changed`.
bool writeDocument(xmlDoc* doc, const std::string& path, bool* verified, std::set<xmlNode*>* changed) {
    xmlChar* text = nullptr;
    int length = 0;
    xmlDocDumpMemoryEnc(doc, &text, &length, "UTF-8");
    if (!text) {
        GELog("UserDefault: cannot serialise the store");
        return false;
    }
    std::unique_ptr<xmlChar, xmlFreeFunc> owned(text, xmlFree);
    const bool known = *verified && changesReadBack(doc, *changed, path);
    if (!known && !readsBack(reinterpret_cast<const char*>(text), static_cast<size_t>(length), path)) {
        *verified = false;
        GELog("UserDefault: the store would not read back; %s is left as it is", path.c_str());
        return false;
    }
    *verified = true;
    changed->clear();
    return replaceFileContents(path, text, static_cast<size_t>(length), "UserDefault");
}

// What a damaged file still yields. A declaration libxml2 refuses (an unknown version, say) spoils
// nothing after it, and a recovering parse would drop every entity reference ("&amp;" and the like)
// from then on, so the content is first read strictly without the declaration; only when that fails
// too does a recovering parse take what it can.
xmlDoc* salvageDocument(const std::string& bytes, const std::string& path) {
    if (bytes.compare(0, 5, "<?xml") == 0) {
        size_t end = bytes.find("?>");
        if (end != std::string::npos) {
            xmlDoc* doc = parseBytes(bytes.substr(end + 2), path, kStrictOptions);
            if (hasOurRoot(doc)) {
                return doc;
            }
            xmlFreeDoc(doc);
        }
    }
    xmlDoc* doc = parseBytes(bytes, path, kStrictOptions | XML_PARSE_RECOVER);
    if (hasOurRoot(doc)) {
        return doc;
    }
    xmlFreeDoc(doc);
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

// True when `key` can name an element of the file: valid UTF-8 (which libxml2's name check does not
// verify) and a valid XML name without a namespace prefix.
bool isStorableKey(const char* key) {
    return isStorableText(key) && xmlValidateNCName(xmlText(key), 0) == 0;
}

// A fresh store holding the values of `salvaged` that the store itself could have written: the first
// element of each valid key, with text that XML can hold. Nothing of the damaged document's own
// structure (its declaration, comments, odd nodes) is carried over.
xmlDoc* copyValues(xmlDoc* salvaged) {
    xmlDoc* fresh = newDocument();
    xmlNode* root = fresh ? xmlDocGetRootElement(fresh) : nullptr;
    xmlNode* from = salvaged ? xmlDocGetRootElement(salvaged) : nullptr;
    std::set<std::string> copied;
    for (xmlNode* node = from ? from->children : nullptr; node && root; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || node->ns || !isStorableKey(reinterpret_cast<const char*>(node->name)) ||
            !copied.insert(reinterpret_cast<const char*>(node->name)).second) {
            continue;
        }
        xmlChar* content = xmlNodeGetContent(node);
        std::string value = content ? reinterpret_cast<const char*>(content) : "";
        xmlFree(content);
        if (isStorableText(value)) {
            xmlNode* copy = xmlNewChild(root, nullptr, node->name, nullptr);
            if (copy) {
                xmlAddChild(copy, xmlNewDocText(fresh, xmlText(value.c_str())));
            }
        }
    }
    return fresh;
}

// The store for `path`: the file's document when it reads cleanly. A damaged file is set aside and
// replaced by a fresh store holding what it still yields, written from those values alone so that the
// new file reads back strictly. `writable` turns false when the file must not be written (a damaged
// file that could not be set aside); `verified` and `changed` start over for the new store (see
// writeDocument).
// Never null unless memory runs out.
xmlDoc* loadDocument(const std::string& path, bool* writable, bool* verified, std::set<xmlNode*>* changed) {
    *writable = true;
    *verified = false;
    changed->clear();
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        xmlDoc* fresh = newDocument();
        if (fresh && !writeDocument(fresh, path, verified, changed)) {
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

    xmlDoc* salvaged = readable ? salvageDocument(bytes, path) : nullptr;
    doc = copyValues(salvaged);
    if (salvaged) {
        GELog("UserDefault: kept the values that %s still yields", path.c_str());
    }
    xmlFreeDoc(salvaged);
    if (!setFileAside(path, "UserDefault")) {
        *writable = false;
        GELog("UserDefault: %s is left untouched; values are kept for this run only", path.c_str());
        return doc;
    }
    if (doc && !writeDocument(doc, path, verified, changed)) {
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

} // namespace

GEUserDefault* GEUserDefault::sharedUserDefault() {
    if (!s_instance) {
        s_path = GEFileUtils::sharedFileUtils()->getWriteablePath() + kFileName;
        xmlInitParser();
        s_document = loadDocument(s_path, &s_writable, &s_verified, &s_changed);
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
    if (!isStorableKey(key)) {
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
    if (node) {
        s_changed.insert(node);
    }
}

bool GEUserDefault::flush() {
    if (!s_document || !s_writable) {
        return false;
    }
    return writeDocument(s_document, s_path, &s_verified, &s_changed);
}

} // namespace ge
