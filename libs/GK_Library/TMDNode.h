#pragma once
// TMD::Node: the in-memory form of every description, read from a binary TMD file or converted
// from CD text: a type (which maker builds it), a name, attributes that may hold an expression, and
// ordered children. A node owns its children; the description (TMD::Describe) owns the root, and a
// clone belongs to whoever made it. An expression is evaluated at most once: its first read stores
// the result as text, in the form of the kind that was read.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace GK {

struct ExpressionSource;

namespace TMD {

class Describe;

struct Attribute {
    bool needsEval = false; // true while the expression waits for its first read
    std::string expression; // empty for a plain value
    std::string value;      // the plain value or the stored result
};

class Node {
public:
    // An empty node with a new id.
    Node();
    // A deep copy with new ids throughout, no parent and no owner; attributes keep their states.
    Node(const Node& other);
    Node& operator=(const Node&) = delete;
    virtual ~Node();

    // A deep copy on the heap (see the copy constructor); the caller owns it. Null for null.
    static Node* clone(const Node* node);

    int getId() const { return m_id; }
    const std::string& getName() const { return m_name; }
    const std::string& getType() const { return m_type; }
    // An empty text is ignored: neither can be cleared.
    void setName(const std::string& name);
    void setType(const std::string& type);

    Node* getParent() const { return m_parent; }
    Describe* getOwner() const { return m_owner; }
    void setOwner(Describe* owner) { m_owner = owner; }

    // Appends `child` and takes ownership of it; its owner becomes this node's owner. False, and
    // nothing changes (the caller keeps the child), for null, a child that already has a parent, or
    // a child that is this node or one of its ancestors.
    bool addChild(Node* child);
    Node* findChildOfType(const std::string& type) const;
    int countChildrenOfType(const std::string& type) const;
    const std::vector<std::unique_ptr<Node>>& getChildren() const { return m_children; }

    // The four integers stored with a node in binary files; kept and copied, never interpreted.
    int getInteger1() const { return m_integers[0]; }
    int getInteger2() const { return m_integers[1]; }
    int getInteger3() const { return m_integers[2]; }
    int getInteger4() const { return m_integers[3]; }
    void setInteger1(int value) { m_integers[0] = value; }
    void setInteger2(int value) { m_integers[1] = value; }
    void setInteger3(int value) { m_integers[2] = value; }
    void setInteger4(int value) { m_integers[3] = value; }

    // Typed reads; false, `out` untouched, when the key is absent or its pending expression cannot
    // be evaluated as the kind asked for (logged). A pending expression (or any expression when
    // force is 1) is evaluated and its result stored as text: getInt stores "%d", getFloat "%7f",
    // getBool "true"/"false", getString the text. Otherwise the stored value is converted: getInt
    // decimally ("12.7" gives 12), getFloat as floating point, getBool false exactly for "false" and
    // "0". getString replaces a stored language reference "@N" (N >= 1) by text N, in the attribute
    // itself, through the registered text look-up (LibraryHooks.h; none registered: kept as written).
    bool getString(const std::string& key, std::string& out, int force = 0);
    bool getInt(const std::string& key, int* out, int force = 0);
    bool getFloat(const std::string& key, float* out, int force = 0);
    bool getBool(const std::string& key, bool* out, int force = 0);

    // Sets the plain value (creating the attribute); its expression and pending state stay.
    void setValue(const std::string& key, const std::string& text);
    // Sets the expression (creating the attribute). evalNow 1 evaluates at once and stores the
    // result by its kind (a result of another kind leaves the value); otherwise it is pending.
    void setAttr(const std::string& key, const std::string& expression, int evalNow);

    const std::map<std::string, Attribute>& getAttributes() const { return m_attributes; }
    // The attribute, or null; no evaluation.
    const Attribute* findAttribute(const std::string& key) const;

private:
    // This node and `key`, for the log line of an expression that cannot be evaluated.
    ExpressionSource expressionSource(const std::string& key) const;

    int m_id;
    int m_integers[4] = {0, 0, 0, 0};
    Node* m_parent = nullptr;
    std::string m_name;
    std::string m_type;
    std::map<std::string, Attribute> m_attributes;
    std::vector<std::unique_ptr<Node>> m_children;
    Describe* m_owner = nullptr;
};

// Every live node by id; null once the registry has been destroyed at process exit.
std::map<int, Node*>* getNodeRegistry();

} // namespace TMD
} // namespace GK
