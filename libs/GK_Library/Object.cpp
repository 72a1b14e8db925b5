/*
 * Gives scene nodes an integer id, an optional name and a table of triggers, and passes actions,
 * flips and opacity down the tree. Construction enters the object in a process-wide id table and
 * destruction takes it out, so a lookup by id does not return a destroyed object. Triggers are
 * gathered by a separate pass over the children; after it, an object that has some can be
 * triggered directly or through its id. The tree walks step over children that are not objects,
 * except that opacity also reaches engine nodes that accept it.
 */
#include "Object.h"

#include "Action.h"
#include "ActionGroup.h"
#include "Log.h"
#include "ObjectNameSpace.h"
#include "ProcessTable.h"
#include "Trigger.h"
#include "nodes/GEAction.h"
#include "nodes/GEProtocols.h"

#include <climits>
#include <vector>

namespace GK {

namespace {

int g_nextObjectId = 0;

// The two process-wide object tables; neither retains its objects.
struct ObjectTables {
    std::map<int, Object*> byId;
    std::map<int, Object*> withTriggers;
};

ObjectTables* objectTables() {
    return ProcessTable<ObjectTables>::get();
}

// Hands out 0, 1, 2 and so on. After INT_MAX it starts again at 0, because adding 1 there would
// overflow a signed int, which is undefined.
int takeObjectId() {
    int id = g_nextObjectId;
    g_nextObjectId = g_nextObjectId == INT_MAX ? 0 : g_nextObjectId + 1;
    return id;
}

bool startsWithUnderscore(const std::string& name) {
    return !name.empty() && name[0] == '_';
}

// The child at `index` as an object, or null for a node of another class. The count is read afresh
// by every caller's loop, so a walk whose callbacks change the children never reads past the end.
Object* objectChildAt(const ge::GEArray* children, unsigned int index) {
    return Object::fromNode(static_cast<ge::GENode*>(children->objectAtIndex(index)));
}

template <typename Visit> void forEachObjectChild(const ge::GENode* node, Visit visit) {
    const ge::GEArray* children = node->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        if (Object* child = objectChildAt(children, i)) {
            visit(child);
        }
    }
}

} // namespace

const char Object::kNodeFamily = 0;

Object::Object() {
    // The new object goes to the autorelease pool here, so a creator must not autorelease it
    // again, and must retain it or add it to a parent to keep it.
    autorelease();
    m_objectId = takeObjectId();
    if (ObjectTables* tables = objectTables()) {
        tables->byId[m_objectId] = this;
    }
}

Object::~Object() {
    ObjectTables* tables = objectTables();
    if (m_triggers != nullptr) {
        if (tables != nullptr) {
            tables->withTriggers.erase(m_objectId);
        }
        clearTriggerTable();
        delete m_triggers;
        m_triggers = nullptr;
    }
    if (tables != nullptr) {
        // Both table entries are gone before the children are removed, so code run by their
        // cleanup cannot find this half-destroyed object by its id.
        tables->byId.erase(m_objectId);
    }
    removeAllChildrenWithCleanup(true);
    // The same test as in setName: empty and underscore names are not entered in the namespace, so
    // there is nothing to take out for them.
    if (!m_name.empty() && !startsWithUnderscore(m_name)) {
        // Removal goes by name: the entry goes even when a later object of the same name holds it.
        if (ObjectNameSpace* space = getObjectNamespace(static_cast<int>(m_namespaceId))) {
            space->removeObjectName(m_name);
        }
    }
}

bool Object::loadFromCD(const ObjectCD*) {
    return true;
}

bool Object::loadFromTMD(TMD::Node*) {
    return true;
}

void Object::applyAction() {
    std::vector<ActionGroup*> emptied;
    const ge::GEArray* children = getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        Object* child = objectChildAt(children, i);
        if (child == nullptr) {
            continue;
        }
        if (auto* group = dynamic_cast<ActionGroup*>(child)) {
            if (ge::GEFiniteTimeAction* action = _applyAction(group)) {
                runAction(action);
            }
            // Emptied groups are only noted here and removed after the loop. Removing one at index
            // 2 now would move the next child to 2 while the loop goes on to 3, skipping it.
            if (group->getChildrenCount() == 0) {
                emptied.push_back(group);
            }
            continue;
        }
        if (dynamic_cast<Action*>(child) != nullptr) {
            GK_LOG_ERROR("The child can't be Action type!", "object.generic");
            return;
        }
        child->applyAction();
    }
    for (ActionGroup* group : emptied) {
        removeChild(group, true);
    }
}

void Object::stopAllActionsRecursive() {
    stopAllActions();
    forEachObjectChild(this, [](Object* child) { child->stopAllActionsRecursive(); });
}

void Object::setFlipX(bool flip) {
    forEachObjectChild(this, [flip](Object* child) { child->setFlipX(flip); });
}

void Object::setFlipY(bool flip) {
    forEachObjectChild(this, [flip](Object* child) { child->setFlipY(flip); });
}

void Object::setOpacity(unsigned char opacity) {
    m_opacity = opacity;
}

void Object::setOpacityRecursive(unsigned char opacity) {
    setOpacity(opacity);
    const ge::GEArray* children = getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        ge::GENode* node = static_cast<ge::GENode*>(children->objectAtIndex(i));
        // Engine nodes that take an opacity answer without a search of the class tree; a fade
        // runs this every frame over trees that are mostly sprites.
        if (auto* coloured = node->asRGBAProtocol()) {
            coloured->setOpacity(opacity);
        } else if (Object* child = Object::fromNode(node)) {
            child->setOpacityRecursive(opacity);
        }
    }
}

ge::GESize Object::getObjectSize() const {
    return getContentSize();
}

void Object::clearTriggerTable() {
    if (m_triggers == nullptr) {
        return;
    }
    for (auto& entry : *m_triggers) {
        entry.second->release();
    }
    m_triggers->clear();
}

// Takes the direct Trigger children into this object's table and lets every other object child
// collect its own. The children's results are ignored: true means that this object itself has a
// trigger.
bool Object::collectTriggers() {
    clearTriggerTable();
    forEachObjectChild(this, [this](Object* child) {
        auto* trigger = dynamic_cast<Trigger*>(child);
        if (trigger == nullptr) {
            child->collectTriggers();
            return;
        }
        if (m_triggers == nullptr) {
            m_triggers = new TriggerTable();
        }
        // The table holds a reference of its own, so a trigger that is later removed from the
        // children stays valid until clearTriggerTable releases it.
        trigger->retain();
        Trigger*& slot = (*m_triggers)[trigger->getTriggerName()];
        // When two children share a trigger name the later one wins, and the reference held on the
        // earlier one is given back.
        if (slot != nullptr) {
            slot->release();
        }
        slot = trigger;
    });
    if (m_triggers == nullptr || m_triggers->empty()) {
        return false;
    }
    if (ObjectTables* tables = objectTables()) {
        tables->withTriggers[m_objectId] = this;
    }
    return true;
}

// Ends only the lookup by id. The object's own table stays filled, so runTrigger on the object
// still works while the static callTrigger returns false.
void Object::unregisterTriggers() {
    if (ObjectTables* tables = objectTables()) {
        tables->withTriggers.erase(m_objectId);
    }
}

bool Object::runTrigger(const std::string& name) {
    if (m_triggers == nullptr) {
        return false;
    }
    auto found = m_triggers->find(name);
    if (found == m_triggers->end()) {
        return false;
    }
    found->second->callTrigger(this);
    return true;
}

ge::GEAction* Object::runAction(ge::GEAction* action) {
    return ge::GENode::runAction(action);
}

void Object::setName(const std::string& name) {
    // The first non-empty name is final and later calls are ignored. The destructor removes the
    // namespace entry by m_name, so a changed name would leave the old entry behind.
    if (!m_name.empty()) {
        return;
    }
    m_name = name;
    if (name.empty() || startsWithUnderscore(name)) {
        return;
    }
    if (ObjectNameSpace* space = getObjectNamespace(static_cast<int>(m_namespaceId))) {
        space->addObjectName(this);
    }
}

Object* Object::findObjectByName(const std::string& name, int mode) const {
    if (mode == 1) {
        ObjectNameSpace* space = getObjectNamespace(static_cast<int>(m_namespaceId));
        return space != nullptr ? space->findObject(name) : nullptr;
    }
    const ge::GEArray* children = getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        Object* child = objectChildAt(children, i);
        if (child == nullptr) {
            continue;
        }
        if (child->getName() == name) {
            return child;
        }
        if (Object* found = child->findObjectByName(name, 1)) {
            return found;
        }
    }
    return nullptr;
}

// The table does not retain its objects, so the caller gets a borrowed pointer, valid only while
// something else keeps the object alive.
Object* Object::getObjectById(int id) {
    ObjectTables* tables = objectTables();
    if (tables == nullptr) {
        return nullptr;
    }
    auto found = tables->byId.find(id);
    return found == tables->byId.end() ? nullptr : found->second;
}

bool Object::callTrigger(int objectId, const std::string& name) {
    ObjectTables* tables = objectTables();
    if (tables == nullptr) {
        return false;
    }
    auto found = tables->withTriggers.find(objectId);
    return found != tables->withTriggers.end() && found->second->runTrigger(name);
}

} // namespace GK
