/*
 * Turns binary TMD streams and CD object trees into node trees, keeps loaded descriptions in a
 * process-wide cache, and reshapes trees that came from CD text. A binary load checks magic and
 * header, then reads records recursively: type, name, four integers, attributes, children. Every
 * count is tested against the bytes left before its loop runs. The cache maps a path to a
 * description it owns, or to null as a marker; the loading functions consult it first and enter
 * their result afterwards. Conversion is a separate step that the caller runs on a finished tree.
 */
#include "TMDDescribe.h"

#include "Log.h"
#include "MemFile.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "TMDNode.h"

#include <cstring>
#include <map>

namespace GK {
namespace TMD {

namespace {

const unsigned char kMagic[4] = {'T', 'M', 'D', ' '};
// The smallest encodings: an attribute is three string counts; a node record is two string counts,
// four integers and two counts.
constexpr uint32_t kMinAttributeBytes = 3 * 4;
constexpr uint32_t kMinNodeBytes = 2 * 4 + 4 * 4 + 2 * 4;

// Deletes every description it still holds at process exit; nothing else frees cached entries
// but clearCache(1).
struct DescribeCache {
    // A null value is a marker, so code that walks the entries must expect it; deleting null is
    // harmless.
    std::map<std::string, Describe*> entries;
    ~DescribeCache() {
        for (auto& entry : entries) {
            delete entry.second;
        }
    }
};

DescribeCache& describeCache() {
    static DescribeCache cache;
    return cache;
}

void reportBrokenFile(Stream& stream, const std::string& problem) {
    GK_LOG_ERROR(stringFormat("Broken TMD file [%s]: %s", stream.getPath(), problem.c_str()), "object.maker");
}

bool readInt32(Stream& stream, int32_t* out) {
    unsigned char bytes[4];
    if (stream.read(bytes, 4) != 4) {
        return false;
    }
    // The bits are copied rather than converted, so four 0xff bytes become -1.
    uint32_t value = readUInt32LE(bytes);
    std::memcpy(out, &value, sizeof(value));
    return true;
}

// readString that fails on a truncated count or a length beyond the data.
bool readText(Stream& stream, std::string& text) {
    int consumed = readString(stream, text);
    return consumed >= 4;
}

// A count of records that each need at least `minBytes`: below 1 means none; more than the bytes
// left could hold is broken.
bool checkCount(Stream& stream, int32_t count, uint32_t minBytes, const char* what) {
    if (count < 1) {
        return true;
    }
    uint32_t left = stream.bytesLeft();
    // Dividing avoids the overflow that count * minBytes could have. With 100 bytes left and 12
    // per attribute, 8 attributes pass and 9 are refused.
    if (static_cast<uint32_t>(count) > left / minBytes) {
        reportBrokenFile(stream, stringFormat("%d %s cannot fit in the %u bytes left", count, what, left));
        return false;
    }
    return true;
}

void setOwnerOfTree(Node* node, Describe* owner) {
    node->setOwner(owner);
    for (const auto& child : node->getChildren()) {
        setOwnerOfTree(child.get(), owner);
    }
}

} // namespace

Describe::Describe() {
    // A description built from a CD tree reads no header, so getHeader gives zeros there instead
    // of indeterminate bytes.
    std::memset(m_header, 0, sizeof(m_header));
}

Describe::~Describe() = default;

bool Describe::load(Stream& stream, const char* path) {
    // The old tree goes first, so a failed load leaves the description without a root. Directory
    // and file name change only on success and until then still describe the previous load.
    m_root.reset();
    if (!checkHeader(stream)) {
        return false;
    }
    Node* root = readNode(stream, 1);
    if (root == nullptr) {
        return false;
    }
    m_root.reset(root);
    splitPath(path ? path : "", &m_fileName, &m_directory);
    return true;
}

bool Describe::checkHeader(Stream& stream) {
    unsigned char magic[4];
    if (stream.read(magic, 4) != 4 || std::memcmp(magic, kMagic, 4) != 0) {
        GK_LOG_ERROR(stringFormat("[%s] is not a TMD file", stream.getPath()), "object.maker");
        return false;
    }
    unsigned char header[kHeaderSize];
    if (stream.read(header, kHeaderSize) != static_cast<uint32_t>(kHeaderSize)) {
        GK_LOG_ERROR(stringFormat("[%s] ends inside the TMD header", stream.getPath()), "object.maker");
        return false;
    }
    // Stored before the version is tested, so after a version mismatch getHeader shows the refused
    // file's header.
    std::memcpy(m_header, header, kHeaderSize);
    int32_t version = 0;
    uint32_t raw = readUInt32LE(header);
    std::memcpy(&version, &raw, sizeof(version));
    if (version != kVersion) {
        GK_LOG_ERROR(stringFormat("[%s] has TMD version %d, expected %d", stream.getPath(), version, kVersion),
                     "object.maker");
        return false;
    }
    return true;
}

Node* Describe::readNode(Stream& stream, int isRoot) {
    (void)isRoot;
    return readNodeAt(stream, 0);
}

Node* Describe::readNodeAt(Stream& stream, int depth) {
    // The root is read at depth 0, so depths 0 to 199 are accepted and a record at depth 200 fails
    // the whole load.
    if (depth >= kMaxNestingLevels) {
        reportBrokenFile(stream, stringFormat("nodes nest deeper than %d levels", kMaxNestingLevels));
        return nullptr;
    }
    // Type and name share one buffer: a name stored with count 0 leaves the type in it.
    std::string text;
    if (!readText(stream, text)) {
        reportBrokenFile(stream, "the data ends inside a node type");
        return nullptr;
    }
    // Held by a unique_ptr until the final release, so each early return below also frees the
    // attributes and children read so far.
    auto node = std::make_unique<Node>();
    node->setType(text);
    node->setOwner(this);
    if (!readText(stream, text)) {
        reportBrokenFile(stream, "the data ends inside a node name");
        return nullptr;
    }
    node->setName(text);

    int32_t integers[4];
    for (int32_t& value : integers) {
        if (!readInt32(stream, &value)) {
            reportBrokenFile(stream, "the data ends inside a node's integers");
            return nullptr;
        }
    }
    node->setInteger1(integers[0]);
    node->setInteger2(integers[1]);
    node->setInteger3(integers[2]);
    node->setInteger4(integers[3]);

    int32_t attributeCount = 0;
    if (!readInt32(stream, &attributeCount)) {
        reportBrokenFile(stream, "the data ends before the attribute count");
        return nullptr;
    }
    // A zero or negative count passes this check, and the loop below then runs no times.
    if (!checkCount(stream, attributeCount, kMinAttributeBytes, "attributes")) {
        return nullptr;
    }
    for (int32_t i = 0; i < attributeCount; ++i) {
        std::string key;
        std::string expression;
        std::string value;
        if (!readText(stream, key) || !readText(stream, expression) || !readText(stream, value)) {
            reportBrokenFile(stream, "the data ends inside an attribute");
            return nullptr;
        }
        // A non-empty expression wins and the stored value is dropped; the value is used only when
        // the expression is empty.
        if (!expression.empty()) {
            node->setAttr(key, expression, 1);
        } else {
            node->setValue(key, value);
        }
    }

    int32_t childCount = 0;
    if (!readInt32(stream, &childCount)) {
        reportBrokenFile(stream, "the data ends before the child count");
        return nullptr;
    }
    if (!checkCount(stream, childCount, kMinNodeBytes, "child nodes")) {
        return nullptr;
    }
    for (int32_t i = 0; i < childCount; ++i) {
        Node* child = readNodeAt(stream, depth + 1);
        // One broken child fails its parent, and so on up to the root: a partly read tree is never
        // returned. The child has already logged the reason.
        if (child == nullptr) {
            return nullptr;
        }
        node->addChild(child);
    }
    return node.release();
}

bool Describe::loadFile(const char* path, int useCache) {
    if (path == nullptr) {
        return false;
    }
    if (useCache == 1) {
        Describe* cached = findCached(path);
        // A marker (null) or a cached description without a tree does not count as a hit; the file
        // is then read again.
        if (cached != nullptr && cached->getRoot() != nullptr) {
            // The caller gets its own nodes, so later changes to this tree do not reach the cached
            // one.
            copyFrom(*cached);
            return true;
        }
    }
    MemFile file;
    if (!createAssetFile(file, path, kAssetFileFlags)) {
        return false;
    }
    bool loaded = load(file, path);
    file.close();
    if (loaded && useCache == 1) {
        // Only a marker is entered, because this object belongs to the caller and the cache would
        // delete it. If the path is already present, the call changes nothing.
        addToCache(path, nullptr);
    }
    return loaded;
}

void Describe::copyFrom(const Describe& other) {
    // The clone is made before reset drops the old tree. Its nodes are then pointed at this
    // description, since an owner left on the source could dangle once the cache is cleared.
    m_root.reset(Node::clone(other.m_root.get()));
    if (m_root) {
        setOwnerOfTree(m_root.get(), this);
    }
    std::memcpy(m_header, other.m_header, sizeof(m_header));
    m_directory = other.m_directory;
    m_fileName = other.m_fileName;
}

bool Describe::loadFromCD(const ObjectCD* tree) {
    m_root.reset();
    // A null tree leaves an empty description that keeps its earlier directory and file name, and
    // still counts as success.
    if (tree == nullptr) {
        return true;
    }
    m_root.reset(nodeFromCD(tree, 1));
    m_directory = tree->directory;
    splitPath(tree->file, &m_fileName, nullptr);
    return true;
}

Node* Describe::nodeFromCD(const ObjectCD* object, int isRoot) {
    (void)isRoot;
    auto node = std::make_unique<Node>();
    std::string name;
    // The "name" attribute becomes the node's name and is skipped in the loop below, so it does
    // not appear among the attributes as well.
    if (object->getString("name", name)) {
        node->setName(name);
    }
    node->setType(object->type);
    node->setOwner(this);
    for (const auto& attribute : object->attributes) {
        if (attribute.first == "name") {
            continue;
        }
        const std::string& value = attribute.second;
        // CD text has no separate expression field; a leading parenthesis decides. "(a+1)" is
        // stored as an expression, "12" as a plain value, and " (a+1)" with a leading blank also
        // as a plain value.
        if (!value.empty() && value[0] == '(') {
            node->setAttr(attribute.first, value, 0);
        } else {
            node->setValue(attribute.first, value);
        }
    }
    for (const auto& child : object->children) {
        node->addChild(nodeFromCD(child.get(), 0));
    }
    return node.release();
}

Describe* findCached(const char* path) {
    auto& entries = describeCache().entries;
    auto found = entries.find(path ? path : "");
    // Null means either no entry or a marker; callers that must tell them apart can use the result
    // of addToCache. A null path is looked up as the empty text.
    return found == entries.end() ? nullptr : found->second;
}

bool addToCache(const char* path, Describe* describe) {
    auto& entries = describeCache().entries;
    std::string key = path ? path : "";
    auto found = entries.find(key);
    if (found == entries.end()) {
        entries[key] = describe;
        return true;
    }
    // Only a marker can be replaced. A description already entered stays, because earlier callers
    // may still hold its pointer.
    if (found->second == nullptr && describe != nullptr) {
        found->second = describe;
        return true;
    }
    return false;
}

void clearCache(int destroy) {
    auto& entries = describeCache().entries;
    // Any value but 1 drops the pointers without deleting the descriptions, and the exit cleanup
    // no longer reaches them. With 1, every pointer obtained from the cache dangles afterwards.
    if (destroy == 1) {
        for (auto& entry : entries) {
            delete entry.second;
        }
    }
    entries.clear();
}

} // namespace TMD

TMD::Describe* loadTMD(Stream& stream, const char* path, int useCache) {
    if (useCache == 1) {
        if (TMD::Describe* cached = TMD::findCached(path)) {
            // The stream is not read on a hit, so its position stays where the caller left it.
            return cached;
        }
    }
    auto describe = std::make_unique<TMD::Describe>();
    if (!describe->load(stream, path)) {
        return nullptr;
    }
    if (useCache == 1 && !TMD::addToCache(path, describe.get())) {
        // Unreachable while findCached above answers for the path; never hand out a description
        // that the caller would take for a cached one.
        return nullptr;
    }
    return describe.release();
}

TMD::Describe* loadTMDFile(const char* path, int useCache) {
    if (useCache == 1) {
        if (TMD::Describe* cached = TMD::findCached(path)) {
            return cached;
        }
    }
    MemFile file;
    if (!createAssetFile(file, path, kAssetFileFlags)) {
        return nullptr;
    }
    // Caching is switched off for the inner call because the result is entered below, where a
    // failed load (null) can leave a marker too.
    TMD::Describe* describe = loadTMD(file, path, 0);
    file.close();
    // A first failure enters a marker and returns null. A second failure is refused, deletes null
    // and returns the marker, again null. A success after a failure replaces the marker.
    if (useCache == 1 && !TMD::addToCache(path, describe)) {
        // The path holds a description already (or a marker and this load failed): never leave the
        // caller with one it would take for a cached one.
        delete describe;
        return TMD::findCached(path);
    }
    return describe;
}

namespace {

// Appends an "_EventDataProperty" child carrying one attribute. Only the children of `parent`
// change, so its attributes can be walked while properties are added.
void addEventProperty(TMD::Node* parent, const std::string& key, const TMD::Attribute& attribute, int evalNow) {
    auto property = std::make_unique<TMD::Node>();
    property->setType("_EventDataProperty");
    property->setValue("key", key);
    // As in the binary reader, the expression takes precedence over the value, so a property
    // carries one of the two.
    if (!attribute.expression.empty()) {
        property->setAttr("value", attribute.expression, evalNow);
    } else {
        property->setValue("value", attribute.value);
    }
    parent->addChild(property.release());
}

} // namespace

// Run this once per tree: a second pass would give each converted "Action" another typed child and
// each "UIEvent" a second set of properties.
bool convertGK2TMD(TMD::Node* node) {
    if (node == nullptr) {
        return true;
    }
    if (node->getType() == "Action") {
        std::string actionType;
        if (!node->getString("action_type", actionType)) {
            GK_LOG_ERROR(stringFormat("\nTMD Name:%s - %s\n", node->getName().c_str(),
                                      formatTemp("Can't found the value:[%s]", "action_type")),
                         "object.maker");
            return false;
        }
        if (actionType == "Action") {
            // Its typed child would be an "Action" again and be converted forever.
            GK_LOG_ERROR(stringFormat("\nTMD Name:%s - %s\n", node->getName().c_str(),
                                      formatTemp("Invalid action_type:[%s]", actionType.c_str())),
                         "object.maker");
            return false;
        }
        auto typed = std::make_unique<TMD::Node>();
        typed->setType(actionType);
        // The attributes are copied, not moved; the "Action" node keeps its own, "action_type"
        // included.
        for (const auto& attribute : node->getAttributes()) {
            if (!attribute.second.expression.empty()) {
                typed->setAttr(attribute.first, attribute.second.expression, 0);
            } else {
                typed->setValue(attribute.first, attribute.second.value);
            }
        }
        if (actionType == "event") {
            // Walks the copy, so "action_type" becomes a property as well: an event action with
            // action_type and id gets two properties, keyed "action_type" and "id".
            for (const auto& attribute : typed->getAttributes()) {
                addEventProperty(typed.get(), attribute.first, attribute.second, 0);
            }
        }
        // Added before the loop below, which therefore visits the new child too; one typed
        // "UIEvent" gets its properties there.
        node->addChild(typed.release());
    } else if (node->getType() == "UIEvent") {
        for (const auto& attribute : node->getAttributes()) {
            addEventProperty(node, attribute.first, attribute.second, 1);
        }
    }
    bool converted = true;
    const auto& children = node->getChildren();
    // Recursive calls append only to the lists of the child they are given or of its descendants,
    // so this list does not change during the loop.
    for (size_t i = 0; i < children.size(); ++i) {
        // The call stands left of && so that the remaining siblings are still converted after one
        // has failed.
        converted = convertGK2TMD(children[i].get()) && converted;
    }
    return converted;
}

} // namespace GK
