#include "base/GEObject.h"

#include "base/GEAutoreleasePool.h"

namespace ge {

namespace {

// Process-wide id counter; the first id handed out is 1. Main thread only.
unsigned int s_uLastObjectID = 0;

unsigned int nextObjectID() {
    return ++s_uLastObjectID;
}

} // namespace

GEObject* GECopying::copyWithZone(GEZone*) {
    return nullptr;
}

GEObject::GEObject() : m_uID(nextObjectID()), m_uReference(1), m_uAutoReleaseCount(0) {}

GEObject::GEObject(const GEObject&) : GECopying(), m_uID(nextObjectID()), m_uReference(1), m_uAutoReleaseCount(0) {}

GEObject& GEObject::operator=(const GEObject&) {
    return *this;
}

GEObject::GEObject(ConstantTag) : m_uID(0), m_uReference(1), m_uAutoReleaseCount(0) {}

GEObject::~GEObject() {
    // Deleted while still standing in a pool: take the entries out so the pool never releases freed memory.
    if (m_uAutoReleaseCount > 0) {
        GEPoolManager::sharedPoolManager()->removeObject(this);
    }
}

void GEObject::release() {
    --m_uReference;
    if (m_uReference == 0) {
        delete this;
    }
}

void GEObject::retain() {
    ++m_uReference;
}

GEObject* GEObject::autorelease() {
    GEPoolManager::sharedPoolManager()->addObject(this);
    return this;
}

GEObject* GEObject::copy() {
    return copyWithZone(nullptr);
}

bool GEObject::isEqual(const GEObject* other) const {
    return this == other;
}

void GEObject::update(float) {}

} // namespace ge
