#include "base/GESet.h"

namespace ge {

GESet::GESet(const GESet& other) : GEObject(other), m_set(other.m_set) {
    for (GEObject* obj : m_set) {
        obj->retain();
    }
}

GESet::~GESet() {
    // Emptied before the releases run, so a destructor that looks at the set finds it consistent.
    std::set<GEObject*> elements;
    elements.swap(m_set);
    for (GEObject* obj : elements) {
        obj->release();
    }
}

GESet* GESet::create() {
    return createAutoreleased<GESet>();
}

GESet* GESet::copy() const {
    return new GESet(*this);
}

GESet* GESet::mutableCopy() const {
    return new GESet(*this);
}

GEObject* GESet::copyWithZone(GEZone*) {
    return new GESet(*this);
}

void GESet::addObject(GEObject* obj) {
    if (obj && m_set.insert(obj).second) {
        obj->retain();
    }
}

void GESet::removeObject(GEObject* obj) {
    if (m_set.erase(obj) > 0) {
        obj->release();
    }
}

} // namespace ge
