#pragma once
// Object makers and creation from descriptions. One maker per description node type builds the
// object for a node, creates its children, names it inside the creation's namespace and lets it load
// its settings. Makers are registered by type name in one process-wide KindRegistry, which does not
// own them; a maker leaves the registry when it is destroyed. Objects come out autoreleased (see Object).
//
// How a maker gets registered. A maker is a class derived from ObjectMaker that overrides getName
// (the node type) and onCreate (construct the object, usually followed by createChildren).
// - A maker of this library: declare it beside its object class (GroupObjectMaker in Group.h), add
//   one line for it to registerBuiltinObjectMakers in ObjectMaker.cpp, and its type to the table of
//   the link test (tests/link/ObjectMakerLinkTest.cpp). The registry is filled from that one function
//   when it is first used, so no maker depends on static initialisation and the linker cannot drop
//   one: whatever creates objects links every built-in maker.
// - A maker of the game (or a test): keep the maker in an object that lives as long as it is needed
//   (a function-local static) and call ObjectMaker::registerMaker with it before the first creation
//   that needs it, from the game's own registration function. A maker registered under a type that
//   is present already replaces the earlier one (logged as a warning).

#include <string>

namespace GK {

class Object;

namespace TMD {
class Node;
} // namespace TMD

class ObjectMaker {
public:
    ObjectMaker() = default;
    ObjectMaker(const ObjectMaker&) = delete;
    ObjectMaker& operator=(const ObjectMaker&) = delete;
    // Leaves the registry: a maker that is gone is never handed out.
    virtual ~ObjectMaker();

    // The node type this maker builds.
    virtual const char* getName() const = 0;
    // Allocates the object for `node` (autoreleased by its constructor) and, for most makers,
    // creates its children; null when the node makes no object.
    virtual Object* onCreate(TMD::Node* node) = 0;
    // onCreate, then the object joins the current namespace, takes the node's name and loads the
    // node (loadFromTMD). Null, logged, when onCreate gives null; null after destroying the object
    // when the load fails. Children are made, named and loaded before their parent.
    virtual Object* create(TMD::Node* node);
    // Undoes a creation: an object with a parent is removed from it with cleanup; a parentless one
    // is stopped and freed at once when its only reference is the autorelease pool's (otherwise the
    // other holders keep it and the pool drops its reference at the end of the frame).
    virtual void destroy(Object* object);
    // Creates, in order, the object of every child node whose type does not begin with "_" and adds
    // it to `parent` at z order 1. The first child without a maker, or whose creation fails, is
    // logged and ends the walk: the children made before it stay. False then, and for null arguments.
    virtual bool createChildren(Object* parent, TMD::Node* node);

    // Enters the maker under getName(), replacing (logged) a maker registered earlier under that type.
    static void registerMaker(ObjectMaker* maker);
};

// The maker registered under `type`; null, without a message, for a null type or one beginning with
// "_", and for a type nobody registered.
ObjectMaker* getObjectMaker(const char* type);

// The object tree made from `node` inside a namespace of its own; null, logged, for a null node or a
// type without a maker, and null without a message for a type beginning with "_". Creations may
// nest (a maker that creates a description in its own load): each one gets its own namespace.
Object* createObject(TMD::Node* node);

// Reads the description at `path` and creates its object tree (the root object, autoreleased), or
// null. A path containing ".gk" is CD text, any other a binary TMD file. useCache 1 keeps the
// description in the description cache (a CD text also stays in the CD cache) and reuses it on the
// next call; 0 reads it for this call only and frees it afterwards.
Object* createObjectFromFile(const char* path, int useCache);

// "Config" nodes carry settings for the code that reads them and make no object.
class ConfigObjectMaker : public ObjectMaker {
public:
    const char* getName() const override { return "Config"; }
    Object* onCreate(TMD::Node* node) override;
};

} // namespace GK
