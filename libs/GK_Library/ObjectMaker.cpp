/*
 * Builds objects from descriptions: a registry maps each node type name to an ObjectMaker, which
 * turns a TMD node into an object. createObjectFromFile gets a description from a cache or a file,
 * createObject opens a namespace around the root's creation, and ObjectMaker::create makes, names
 * and loads one object. createChildren sends child nodes back through the registry to create.
 * Failure is reported as null or false, and objects come back autoreleased, so the caller must
 * give them a parent or retain them within the frame.
 */
#include "ObjectMaker.h"

#include "Action.h"
#include "ActionGroup.h"
#include "Group.h"
#include "KindRegistry.h"
#include "Log.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectNameSpace.h"
#include "Particle.h"
#include "ProcessTable.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "Trigger.h"
#include "UIButton.h"
#include "UIEvent.h"
#include "UILabel.h"
#include "UIWindow.h"

#include <cstring>
#include <memory>

namespace GK {

namespace {

using MakerRegistry = KindRegistry<ObjectMaker*>;

// The registry is given the bare pointer, so the maker must stay alive while it is entered; its
// destructor takes it out.
void enterMaker(MakerRegistry& registry, ObjectMaker* maker) {
    registry.add(maker->getName(), maker);
}

// Every maker the library brings, one line each. The makers live as long as the process; they are
// constructed here, inside the registry's own construction, so they are destroyed after it.
void registerBuiltinObjectMakers(MakerRegistry& registry) {
    static GroupObjectMaker group;
    static RootObjectMaker root;
    static ParticleObjectMaker particle;
    static SpriteObjectMaker sprite;
    static SpritePlistObjectMaker spritePlist;
    static ActionGroupObjectMaker actionGroup;
    static ActionObjectMaker action;
    static ConfigObjectMaker config;
    static TriggerObjectMaker trigger;
    static UIEventObjectMaker uiEvent;
    static UIWindowObjectMaker uiWindow;
    static UIButtonObjectMaker uiButton;
    static UIToggleButtonObjectMaker uiToggleButton;
    static UILabelTTFObjectMaker uiLabelTTF;
    static UILabelAtlasObjectMaker uiLabelAtlas;
    static UILabelBMFontOjbectMaker uiLabelBMFont;

    enterMaker(registry, &group);
    enterMaker(registry, &root);
    enterMaker(registry, &particle);
    enterMaker(registry, &sprite);
    enterMaker(registry, &spritePlist);
    enterMaker(registry, &actionGroup);
    enterMaker(registry, &action);
    enterMaker(registry, &config);
    enterMaker(registry, &trigger);
    enterMaker(registry, &uiEvent);
    enterMaker(registry, &uiWindow);
    enterMaker(registry, &uiButton);
    enterMaker(registry, &uiToggleButton);
    enterMaker(registry, &uiLabelTTF);
    enterMaker(registry, &uiLabelAtlas);
    enterMaker(registry, &uiLabelBMFont);
}

// The registry holds every built-in maker from its construction on: whatever looks a maker up, or
// registers one, links them all.
struct MakerRegistryTable {
    MakerRegistry makers{"object maker"};
    MakerRegistryTable() { registerBuiltinObjectMakers(makers); }
};

MakerRegistry* makerRegistry() {
    MakerRegistryTable* table = ProcessTable<MakerRegistryTable>::get();
    return table != nullptr ? &table->makers : nullptr;
}

// Nodes of a type beginning with "_" are passed over without an error, and no object is made from
// them. An empty type does not count as one of these.
bool isDataNodeType(const std::string& type) {
    return !type.empty() && type[0] == '_';
}

void reportMissingMaker(const std::string& type, const char* function) {
    GK_LOG_ERROR_FOR(function, stringFormat("Get ObjectMaker fail, Node Type[%s]!", type.c_str()), "object.maker");
}

} // namespace

// The built-in makers are destroyed after the registry, so they find no table here. A maker that
// goes earlier must take itself out, or a later look-up would return a dead pointer.
ObjectMaker::~ObjectMaker() {
    MakerRegistryTable* table = ProcessTable<MakerRegistryTable>::find();
    if (table == nullptr) {
        return;
    }
    table->makers.removeCreator(this);
}

void ObjectMaker::registerMaker(ObjectMaker* maker) {
    MakerRegistry* registry = makerRegistry();
    if (maker == nullptr || registry == nullptr) {
        return;
    }
    enterMaker(*registry, maker);
}

Object* ObjectMaker::create(TMD::Node* node) {
    if (node == nullptr) {
        GK_LOG_ERROR("The Node Can't be NULL!", "object.maker");
        return nullptr;
    }
    Object* object = onCreate(node);
    if (object == nullptr) {
        GK_LOG_ERROR("Create Object Fail!", "object.maker");
        return nullptr;
    }
    // The namespace id must come before the name, because setName enters the name into the
    // namespace of that id. Both are set before loadFromTMD, so code that reads the settings can
    // rely on them.
    object->setNamespaceId(static_cast<unsigned int>(getCurrentObjectNamespaceId()));
    object->setName(node->getName());
    if (!object->loadFromTMD(node)) {
        destroy(object);
        return nullptr;
    }
    return object;
}

// Gets rid of an object without waiting for the autorelease pool where that is possible. One with
// a parent is removed from it. Any other is deleted only while the pool holds its sole reference
// (both counts 1); at a retain count of 2 another owner still holds it, and deleting would leave
// that owner a dead pointer.
void ObjectMaker::destroy(Object* object) {
    if (object == nullptr) {
        return;
    }
    if (object->getParent() != nullptr) {
        object->removeFromParentAndCleanup(true);
        return;
    }
    object->cleanup();
    if (object->retainCount() == 1 && object->getAutoreleaseCount() == 1) {
        // The destructor takes the object out of the pool.
        delete object;
    }
}

// Stops at the first child that cannot be made and returns false; children added before it stay on
// `parent` and go when the parent is destroyed.
bool ObjectMaker::createChildren(Object* parent, TMD::Node* node) {
    if (parent == nullptr || node == nullptr) {
        GK_LOG_ERROR("parent and node must not be NULL!", "object.maker");
        return false;
    }
    // By index: a maker may add nodes to the description while its object loads.
    const auto& children = node->getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        // Points at the node itself and not at its slot in the vector, so it stays valid when the
        // vector grows.
        TMD::Node* child = children[i].get();
        if (isDataNodeType(child->getType())) {
            continue;
        }
        ObjectMaker* maker = getObjectMaker(child->getType().c_str());
        if (maker == nullptr) {
            reportMissingMaker(child->getType(), __func__);
            return false;
        }
        Object* object = maker->create(child);
        if (object == nullptr) {
            GK_LOG_ERROR("create children object failed!", "object.maker");
            return false;
        }
        parent->addChild(object, 1);
    }
    return true;
}

// No object comes from such a node, so create() logs a failure and returns null.
Object* ConfigObjectMaker::onCreate(TMD::Node*) {
    return nullptr;
}

ObjectMaker* getObjectMaker(const char* type) {
    if (type == nullptr || type[0] == '_') {
        return nullptr;
    }
    MakerRegistry* registry = makerRegistry();
    if (registry == nullptr) {
        GK_LOG_ERROR("gs_MakerList can't be NULL!", "object.maker");
        return nullptr;
    }
    return registry->find(type);
}

Object* createObject(TMD::Node* node) {
    if (node == nullptr) {
        GK_LOG_ERROR("The Node Can't be NULL!", "object.maker");
        return nullptr;
    }
    if (isDataNodeType(node->getType())) {
        return nullptr;
    }
    ObjectMaker* maker = getObjectMaker(node->getType().c_str());
    if (maker == nullptr) {
        reportMissingMaker(node->getType(), __func__);
        return nullptr;
    }
    // create reads the current namespace id for each object, so the namespace must be open before
    // the root is made. The early returns stand above this line, so each begin has its end, also
    // when create returns null.
    beginObjectNamespace();
    Object* object = maker->create(node);
    endObjectNamespace();
    return object;
}

namespace {

// A description built from the CD text at `path`; with useCache 1 the CD tree stays in the CD cache,
// otherwise it is freed here. Null when the text cannot be read.
std::unique_ptr<TMD::Describe> describeFromCDFile(const char* path, int useCache) {
    ObjectCD* tree = loadCDFile(path, useCache);
    if (tree == nullptr) {
        return nullptr;
    }
    auto describe = std::make_unique<TMD::Describe>();
    describe->loadFromCD(tree);
    convertGK2TMD(describe->getRoot());
    if (useCache != 1) {
        freeCD(tree);
    }
    return describe;
}

} // namespace

Object* createObjectFromFile(const char* path, int useCache) {
    if (path == nullptr) {
        GK_LOG_ERROR("The file path can't be NULL!", "object.maker");
        return nullptr;
    }
    // The description this call owns and frees; a cached one belongs to the cache.
    std::unique_ptr<TMD::Describe> owned;
    TMD::Describe* describe = nullptr;
    // Matches ".gk" anywhere in the path; every other path goes to loadTMDFile.
    if (std::strstr(path, ".gk") != nullptr) {
        describe = useCache == 1 ? TMD::findCached(path) : nullptr;
        if (describe == nullptr) {
            owned = describeFromCDFile(path, useCache);
            if (!owned) {
                return nullptr;
            }
            describe = owned.get();
            // A path the cache holds already (a marker) keeps this description with the call.
            if (useCache == 1 && TMD::addToCache(path, describe)) {
                // The cache owns the description now, so this call lets go of it without freeing
                // it.
                owned.release();
            }
        }
    } else {
        describe = loadTMDFile(path, useCache);
        if (describe == nullptr) {
            return nullptr;
        }
        if (useCache != 1) {
            owned.reset(describe);
        }
    }
    // An owned description is freed when this returns, so the objects must not keep pointers into
    // it.
    return createObject(describe->getRoot());
}

} // namespace GK
