#pragma once
// GESet: an ordered set of GEObjects (ascending pointer order), used for sets of touches. It holds one
// reference to every element and gives it back when the element is removed or the set goes.
// create() returns an autoreleased set; copy() and mutableCopy() belong to the caller.

#include "base/GEObject.h"

#include <set>

namespace ge {

typedef std::set<GEObject*>::iterator GESetIterator;

class GESet : public GEObject {
public:
    GESet() = default;
    // The same elements, each retained again.
    GESet(const GESet& other);
    ~GESet() override;
    GESet& operator=(const GESet&) = delete;

    static GESet* create();
    // New sets with the same elements (count 1, not autoreleased).
    GESet* copy() const;
    GESet* mutableCopy() const;
    GEObject* copyWithZone(GEZone* zone) override;

    unsigned int count() const { return static_cast<unsigned int>(m_set.size()); }
    bool containsObject(GEObject* obj) const { return m_set.count(obj) > 0; }
    // The first element in pointer order, or null when empty.
    GEObject* anyObject() const { return m_set.empty() ? nullptr : *m_set.begin(); }
    GESetIterator begin() { return m_set.begin(); }
    GESetIterator end() { return m_set.end(); }

    // Retains an object not yet in the set; an element already there, or null, changes nothing.
    void addObject(GEObject* obj);
    // Releases and removes an element; nothing when `obj` is not in the set.
    void removeObject(GEObject* obj);

private:
    std::set<GEObject*> m_set;
};

} // namespace ge
