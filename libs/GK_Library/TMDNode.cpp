/*
 * Keeps the nodes of a description tree: their identity, their ownership of children and their
 * attributes, whose text may come from an expression. Constructors take an id and enter the node
 * in a global registry, and the destructor takes it out again. The typed getters share one path:
 * find the key, evaluate the expression if it is pending or forced, store the result as text, and
 * otherwise use the stored text. A read can therefore change the node, which is why these getters
 * are not const.
 */
#include "TMDNode.h"

#include "Expression.h"
#include "LibraryHooks.h"
#include "StringUtils.h"
#include "TMDDescribe.h"

#include <climits>

namespace GK {
namespace TMD {

namespace {

int g_nextNodeId = 0;
std::map<int, Node*>* g_nodeRegistry = nullptr;

// Owns the registry map; clears the global pointer on destruction so that nodes destroyed later
// during process exit find no registry instead of a destroyed one.
struct RegistryHolder {
    std::map<int, Node*> map;
    RegistryHolder() { g_nodeRegistry = &map; }
    ~RegistryHolder() { g_nodeRegistry = nullptr; }
};

// Ids run from 0 to INT_MAX and then start again at 0, which avoids signed overflow. After a wrap,
// an id can be handed out while an older node still holds it.
int takeNodeId() {
    int id = g_nextNodeId;
    g_nextNodeId = g_nextNodeId == INT_MAX ? 0 : g_nextNodeId + 1;
    return id;
}

// An attribute with an empty expression is read as plain text even if it is marked pending or
// forced. Only a force of exactly 1 counts as forcing.
bool mustEvaluate(const Attribute& attribute, int force) {
    return !attribute.expression.empty() && (force == 1 || attribute.needsEval);
}

// The read of getInt, getFloat and getBool: an expression that must be evaluated is evaluated as T
// and the text form of the result is stored in place of the value; otherwise the stored value is
// converted. A failed evaluation leaves the attribute as it was and `out` untouched.
template <typename T>
bool readAttribute(std::map<std::string, Attribute>& attributes, const std::string& key, T* out, int force,
                   const ExpressionSource& source, bool (*evaluate)(const std::string&, T*, const ExpressionSource&),
                   T (*convert)(const std::string&)) {
    auto found = attributes.find(key);
    if (found == attributes.end()) {
        return false;
    }
    Attribute& attribute = found->second;
    if (!mustEvaluate(attribute, force)) {
        *out = convert(attribute.value);
        return true;
    }
    T result{};
    if (!evaluate(attribute.expression, &result, source)) {
        return false;
    }
    attribute.value = toString(result);
    // Reached only on success, so a pending expression that fails stays pending and is tried again
    // by the next read.
    attribute.needsEval = false;
    *out = result;
    return true;
}

} // namespace

// The holder is built on the first call. Returning the global pointer instead of the map's address
// lets callers see null once the holder is gone, so they test the result.
std::map<int, Node*>* getNodeRegistry() {
    static RegistryHolder holder;
    return g_nodeRegistry;
}

Node::Node() : m_id(takeNodeId()) {
    if (auto* registry = getNodeRegistry()) {
        (*registry)[m_id] = this;
    }
}

// Children are copied through this same constructor, which recurses through the subtree. The id is
// taken before that, so a copy that gets id 7 gives its two leaf children 8 and 9.
Node::Node(const Node& other)
    : m_id(takeNodeId()), m_name(other.m_name), m_type(other.m_type), m_attributes(other.m_attributes) {
    for (int i = 0; i < 4; ++i) {
        m_integers[i] = other.m_integers[i];
    }
    if (auto* registry = getNodeRegistry()) {
        (*registry)[m_id] = this;
    }
    for (const auto& child : other.m_children) {
        auto copy = std::make_unique<Node>(*child);
        copy->m_parent = this;
        m_children.push_back(std::move(copy));
    }
}

Node::~Node() {
    m_children.clear();
    if (auto* registry = getNodeRegistry()) {
        auto found = registry->find(m_id);
        // After the ids have wrapped, a newer node may have taken over this id's entry. Comparing
        // the pointer keeps this destructor from removing that node.
        if (found != registry->end() && found->second == this) {
            registry->erase(found);
        }
    }
}

Node* Node::clone(const Node* node) {
    return node ? new Node(*node) : nullptr;
}

void Node::setName(const std::string& name) {
    if (!name.empty()) {
        m_name = name;
    }
}

void Node::setType(const std::string& type) {
    if (!type.empty()) {
        m_type = type;
    }
}

bool Node::addChild(Node* child) {
    if (child == nullptr || child->m_parent != nullptr) {
        return false;
    }
    // Only a node without a parent gets this far, so the walk finds either this node or the root
    // of its tree. Accepting one of these would close a ring of unique_ptr owners that nothing
    // outside could free.
    for (const Node* ancestor = this; ancestor != nullptr; ancestor = ancestor->m_parent) {
        if (ancestor == child) {
            return false;
        }
    }
    child->m_parent = this;
    child->m_owner = m_owner;
    m_children.emplace_back(child);
    return true;
}

Node* Node::findChildOfType(const std::string& type) const {
    for (const auto& child : m_children) {
        if (child->m_type == type) {
            return child.get();
        }
    }
    return nullptr;
}

int Node::countChildrenOfType(const std::string& type) const {
    int count = 0;
    for (const auto& child : m_children) {
        if (child->m_type == type) {
            ++count;
        }
    }
    return count;
}

bool Node::getString(const std::string& key, std::string& out, int force) {
    auto found = m_attributes.find(key);
    if (found == m_attributes.end()) {
        return false;
    }
    Attribute& attribute = found->second;
    if (mustEvaluate(attribute, force)) {
        std::string result;
        if (!evaluateString(attribute.expression, &result, expressionSource(key))) {
            return false;
        }
        attribute.value = result;
        attribute.needsEval = false;
    }
    // Runs for plain values and fresh results alike, and on the attribute itself, so later reads
    // find the replaced text.
    resolveTextReference(attribute.value);
    out = attribute.value;
    return true;
}

bool Node::getInt(const std::string& key, int* out, int force) {
    return readAttribute<int>(m_attributes, key, out, force, expressionSource(key), evaluateInt, toInt);
}

bool Node::getFloat(const std::string& key, float* out, int force) {
    return readAttribute<float>(m_attributes, key, out, force, expressionSource(key), evaluateFloat, toFloat);
}

bool Node::getBool(const std::string& key, bool* out, int force) {
    return readAttribute<bool>(m_attributes, key, out, force, expressionSource(key), evaluateBool, toBool);
}

// While an expression is pending, text set here lasts only until a typed read evaluates it and
// overwrites the value.
void Node::setValue(const std::string& key, const std::string& text) {
    m_attributes[key].value = text;
}

void Node::setAttr(const std::string& key, const std::string& expression, int evalNow) {
    Attribute& attribute = m_attributes[key];
    attribute.expression = expression;
    if (evalNow == 1) {
        std::string text;
        bool stored = false;
        if (evaluateForStorage(expression, &text, &stored, expressionSource(key)) && stored) {
            attribute.value = text;
        }
        // Cleared even if the evaluation failed or gave another kind. The earlier value then
        // stands (empty for a new attribute), and only a read with force 1 evaluates the
        // expression again.
        attribute.needsEval = false;
    } else {
        attribute.needsEval = true;
    }
}

// The type, name and key pointers borrow this node's strings and the caller's key, so the result
// is meant for use within the call and not for keeping.
ExpressionSource Node::expressionSource(const std::string& key) const {
    ExpressionSource source;
    source.type = m_type.c_str();
    source.name = m_name.c_str();
    source.file = m_owner ? m_owner->getFileName().c_str() : nullptr;
    source.key = key.c_str();
    return source;
}

const Attribute* Node::findAttribute(const std::string& key) const {
    auto found = m_attributes.find(key);
    return found == m_attributes.end() ? nullptr : &found->second;
}

} // namespace TMD
} // namespace GK
