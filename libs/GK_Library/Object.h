#pragma once
// Object: the base of every object built from a description (groups, roots, sprites, actions,
// triggers, widgets, the game's own classes): an engine node with a name, a process-wide object id,
// the id of the namespace it was created in, an opacity and a table of named triggers. The
// constructor autoreleases the object: it must be added to a parent or retained in the frame that
// made it. The id map, the trigger-object map and the namespaces never retain objects; every object
// takes itself out of them in its destructor. The trigger table retains the triggers it files.

#include "nodes/GENode.h"

#include <map>
#include <string>

namespace ge {
class GEAction;
class GEFiniteTimeAction;
} // namespace ge

namespace GK {

class ActionGroup;
class ObjectCD;
class Trigger;

namespace TMD {
class Node;
} // namespace TMD

// The namespace id of an object made outside any creation from a description.
constexpr unsigned int kNoObjectNamespace = 0xFFFFFFFF;

class Object : public ge::GENode {
public:
    using TriggerTable = std::map<std::string, Trigger*>;

    // Autoreleases the object, then gives it the next object id and enters it into the id map.
    Object();
    // Leaves the trigger-object map and the id map, removes every child with cleanup, and takes its
    // name out of its namespace when the namespace still exists.
    ~Object() override;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Reading the object's settings from a description; true here.
    virtual bool loadFromCD(const ObjectCD* object);
    virtual bool loadFromTMD(TMD::Node* node);

    // Runs the actions of the object's subtree: every action group child is built and run on this
    // object (groups that the build left without children are removed afterwards), every other object
    // child applies its own, and an "Action" child directly under an object is an error ("The child
    // can't be Action type!") that stops it.
    virtual void applyAction();
    // Stops the actions of this node, then of every object below it.
    virtual void stopAllActionsRecursive();
    // The description node type the object is made from ("Group", "Root", ...).
    virtual const char* getTypeName() const = 0;
    // Pass the flip to every object child; an object itself has nothing to flip.
    virtual void setFlipX(bool flip);
    virtual void setFlipY(bool flip);
    // Stores the opacity; visual classes also pass it to their engine node.
    virtual void setOpacity(unsigned char opacity);
    // setOpacity here, then on every object child (recursively) and on every other child that has
    // the engine's colour-and-opacity interface.
    virtual void setOpacityRecursive(unsigned char opacity);
    // A description object keeps its own opacity and is not one of the engine's coloured nodes; saying
    // so spares the engine's search of the class tree on every fade step.
    ge::GERGBAProtocol* asRGBAProtocol() override { return nullptr; }
    // Every description object, whatever its class, belongs to the family of this tag.
    static const char kNodeFamily;
    const void* nodeFamily() const final { return &kNodeFamily; }
    // `node` as a description object; null for null and for a node of another class.
    static Object* fromNode(ge::GENode* node) {
        return node != nullptr && node->nodeFamily() == &kNodeFamily ? static_cast<Object*>(node) : nullptr;
    }
    // The node's content size.
    virtual ge::GESize getObjectSize() const;
    // Rebuilds the trigger tables of this object and of every object below it: each trigger child is
    // filed under its trigger name (a later one replacing an earlier one of the same name). True, and
    // the object stands in the trigger-object map, when its own table holds a trigger.
    virtual bool collectTriggers();
    // Takes the object out of the trigger-object map.
    virtual void unregisterTriggers();
    // Fires the trigger filed under `name` on this object; false when the object has none of that name.
    virtual bool runTrigger(const std::string& name);
    // The node's runAction; widgets run actions on their menu item instead.
    virtual ge::GEAction* runAction(ge::GEAction* action);

    // Keeps the first non-empty name. A name not beginning with "_" enters the object's namespace
    // (when that exists); a "_" name is stored but never entered.
    void setName(const std::string& name);
    const std::string& getName() const { return m_name; }
    int getObjectId() const { return m_objectId; }
    unsigned int getNamespaceId() const { return m_namespaceId; }
    // Set by the object makers before the object is named.
    void setNamespaceId(unsigned int id) { m_namespaceId = id; }
    unsigned char getOpacity() const { return m_opacity; }
    // Null until collectTriggers finds a trigger.
    const TriggerTable* getTriggerTable() const { return m_triggers; }

    // mode 1: the object of that name in this object's namespace. Any other mode: each object child
    // in turn, by its own name and then through its namespace. Null when nothing is found.
    Object* findObjectByName(const std::string& name, int mode) const;
    // The live object with that id, or null.
    static Object* getObjectById(int id);
    // runTrigger(name) on the object with that id when it stands in the trigger-object map; false
    // otherwise.
    static bool callTrigger(int objectId, const std::string& name);
    // The engine action of one action group (see ActionGroup): its actions one after another, repeated
    // as the group says; autoreleased. Actions marked remove-after-build, and nested groups left
    // empty, leave the group once it is built. Null when an action cannot be built (logged) or when
    // nothing is left to play.
    static ge::GEFiniteTimeAction* _applyAction(ActionGroup* group);

private:
    void clearTriggerTable();

    std::string m_name;
    int m_objectId;
    TriggerTable* m_triggers = nullptr;
    unsigned char m_opacity = 255;
    unsigned int m_namespaceId = kNoObjectNamespace;
};

} // namespace GK
