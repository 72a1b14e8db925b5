/*
 * Holds the out-of-line part of reference counting: release deletes at zero, while autorelease and
 * leavePools go through the shared pool manager to enter the object or take its entries out.
 */
#include "base/GEObject.h"

#include "base/GEAutoreleasePool.h"

namespace ge {

GEObject* GECopying::copyWithZone(GEZone*) {
    return nullptr;
}

void GEObject::leavePools() {
    GEPoolManager::sharedPoolManager()->removeObject(this);
}

void GEObject::release() {
    if (--m_uReference == 0) {
        delete this;
    }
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
