#pragma once
// Object namespaces: every creation of objects from a description opens one, numbered from a
// process-wide counter, and the named objects of that creation enter it, so that a name written in a
// description is found among the objects of that one creation. The namespace map owns the
// namespaces; a namespace does not retain its objects (each object takes its name out in its
// destructor) and is deleted when its last name leaves. Main thread only.

#include <map>
#include <string>

namespace GK {

class Object;

class ObjectNameSpace {
public:
    explicit ObjectNameSpace(int id) : m_id(id) {}
    ObjectNameSpace(const ObjectNameSpace&) = delete;
    ObjectNameSpace& operator=(const ObjectNameSpace&) = delete;

    int getId() const { return m_id; }
    // Files the object under its name, replacing an object filed earlier under the same name. A name
    // beginning with "_" is refused with "%s object invalid namespace".
    void addObjectName(Object* object);
    // The object filed under `name`, or null.
    Object* findObject(const std::string& name) const;
    // Removes the entry of that name (nothing when absent); a namespace left empty is deleted, so
    // the caller must not use it afterwards.
    void removeObjectName(const std::string& name);
    size_t getNameCount() const { return m_names.size(); }

private:
    int m_id;
    std::map<std::string, Object*> m_names;
};

// Opens a namespace for one creation: an empty namespace under a new id, which becomes the current
// namespace id until the matching endObjectNamespace. The first creation of a process uses id 0 and
// ids are never reused. A creation opened while another is open (a maker that creates objects in its
// own load) gets its own id, and its end gives the current id back to the outer creation.
void beginObjectNamespace();
// Closes the innermost open creation: the current id returns to the outer creation's, or, when none
// is open, moves on to the id the next creation will use.
void endObjectNamespace();
// The id that objects made now join (set on them by the object makers).
int getCurrentObjectNamespaceId();
// The namespace with that id, or null (never opened, or deleted when its last name left).
ObjectNameSpace* getObjectNamespace(int id);
// Removes and frees the namespace with that id; nothing when there is none.
void deleteObjectNamespace(int id);

} // namespace GK
