#pragma once
// GEArray: the engine's ordered, growable array of GEObjects. It holds one reference to every element
// and gives it back when the element is removed or the array goes. create* return autoreleased arrays;
// copy() makes a deep copy that belongs to the caller.

#include "base/GEObject.h"
#include "base/GEArrayStorage.h"

#include <initializer_list>

namespace ge {

class GEArray : public GEObject {
public:
    // Empty, capacity 1.
    GEArray();
    ~GEArray() override;
    GEArray(const GEArray&) = delete;
    GEArray& operator=(const GEArray&) = delete;

    static GEArray* create();
    static GEArray* createWithCapacity(unsigned int capacity);
    // The listed objects in order, up to the first null (a trailing nullptr may end the list, as in
    // create(a, b, nullptr)); null when the first object is null.
    template <typename... Rest> static GEArray* create(GEObject* first, Rest... rest) {
        return createWithObjects({first, static_cast<GEObject*>(rest)...});
    }
    // A deep copy of `other` (see copyWithZone), autoreleased; null for a null array.
    static GEArray* createWithArray(GEArray* other);

    // Both drop every element and start again with an empty storage; always true.
    bool init();
    bool initWithCapacity(unsigned int capacity);

    unsigned int count() const { return m_pData->num; }
    unsigned int capacity() const { return m_pData->max; }
    // Null (and logged) for an index at or beyond the count.
    GEObject* objectAtIndex(unsigned int index) const;
    GEObject* lastObject() const;
    // kInvalidIndex when absent.
    unsigned int indexOfObject(GEObject* obj) const;
    bool containsObject(GEObject* obj) const;

    // A null object is refused and logged; elements are never null.
    void addObject(GEObject* obj);
    // `index` may equal the count (append); beyond it the call is refused and logged.
    void insertObject(GEObject* obj, unsigned int index);
    // First occurrence only.
    void removeObject(GEObject* obj, bool releaseObj = true);
    void removeObjectAtIndex(unsigned int index, bool releaseObj = true);
    // Releases the elements from the last to the first.
    void removeAllObjects();
    // Puts `obj` at `index` and releases the element it replaces; `releaseObj` has no effect (the
    // replaced element is always released).
    void replaceObjectAtIndex(unsigned int index, GEObject* obj, bool releaseObj = true);

    // A deep copy: every element is copied into a new array with a capacity of the source's count.
    // An element that cannot be copied is left out and logged.
    GEObject* copyWithZone(GEZone* zone) override;

    // The plain storage, for walks that need no bounds check.
    geArray* data() const { return m_pData; }

private:
    static GEArray* createWithObjects(std::initializer_list<GEObject*> objects);
    void resetStorage(unsigned int capacity);

    geArray* m_pData;
};

} // namespace ge
