/*
 * Keeps one lazily created center whose array holds an observer per target and name. Adding and
 * removing both go through findObserver, so they agree on what counts as the same registration.
 * Targets are not retained, so each must unregister before it is destroyed, or its entry keeps a
 * dangling pointer.
 */
#include "base/GENotificationCenter.h"

#include "base/GEArray.h"
#include "base/GELog.h"

#include <cstring>

namespace ge {

namespace {

GENotificationCenter* s_pNotificationCenter = nullptr;

} // namespace

GENotificationObserver::GENotificationObserver(GEObject* target, SEL_CallFuncO selector, const char* name,
                                               GEObject* obj)
    : m_target(target), m_selector(selector), m_name(name ? name : ""), m_object(obj) {}

GENotificationCenter* GENotificationCenter::sharedNotificationCenter() {
    if (!s_pNotificationCenter) {
        s_pNotificationCenter = new GENotificationCenter();
    }
    return s_pNotificationCenter;
}

void GENotificationCenter::purgeNotificationCenter() {
    GENotificationCenter* center = s_pNotificationCenter;
    // Cleared before the release, so a sharedNotificationCenter call made during destruction
    // cannot return the dying center.
    s_pNotificationCenter = nullptr;
    if (center) {
        center->release();
    }
}

GENotificationCenter::GENotificationCenter() : m_observers(new GEArray()) {
    m_observers->initWithCapacity(3);
}

GENotificationCenter::~GENotificationCenter() {
    m_observers->release();
}

// Linear search matching the target by address and the name by content; the name must not be null,
// which both callers check first.
unsigned int GENotificationCenter::findObserver(GEObject* target, const char* name) const {
    for (unsigned int i = 0; i < m_observers->count(); ++i) {
        auto* observer = static_cast<GENotificationObserver*>(m_observers->objectAtIndex(i));
        if (observer->getTarget() == target && std::strcmp(observer->getName(), name) == 0) {
            return i;
        }
    }
    return kInvalidIndex;
}

void GENotificationCenter::addObserver(GEObject* target, SEL_CallFuncO selector, const char* name, GEObject* obj) {
    if (!name) {
        GELog("GENotificationCenter: observer without a name refused");
        return;
    }
    if (findObserver(target, name) != kInvalidIndex) {
        return;
    }
    auto* observer = new GENotificationObserver(target, selector, name, obj);
    m_observers->addObject(observer);
    // Gives up the creator's reference, leaving the array as the observer's owner; removing the
    // entry then frees it.
    observer->release();
}

void GENotificationCenter::removeObserver(GEObject* target, const char* name) {
    if (!name) {
        return;
    }
    unsigned int index = findObserver(target, name);
    if (index != kInvalidIndex) {
        m_observers->removeObjectAtIndex(index);
    }
}

} // namespace ge
