#pragma once
// The process-wide registry of notification observers. Objects that hold GPU resources register for
// "event_come_to_background" and "event_come_to_foreground" when built and unregister when destroyed.
// Nothing posts notifications, so the registry only records and forgets observers. The center owns its
// observers; an observer holds its target and object without retaining them.

#include "base/GEObject.h"

#include <string>

namespace ge {

class GEArray;

class GENotificationObserver : public GEObject {
public:
    // A null name is kept as the empty name.
    GENotificationObserver(GEObject* target, SEL_CallFuncO selector, const char* name, GEObject* obj);
    GENotificationObserver(const GENotificationObserver&) = delete;
    GENotificationObserver& operator=(const GENotificationObserver&) = delete;

    virtual GEObject* getTarget() const { return m_target; }
    virtual SEL_CallFuncO getSelector() const { return m_selector; }
    virtual const char* getName() const { return m_name.c_str(); }
    virtual GEObject* getObject() const { return m_object; }

private:
    GEObject* m_target;
    SEL_CallFuncO m_selector;
    std::string m_name;
    GEObject* m_object;
};

class GENotificationCenter : public GEObject {
public:
    // Created on first use; purgeNotificationCenter releases it (the director's purge does).
    static GENotificationCenter* sharedNotificationCenter();
    static void purgeNotificationCenter();

    ~GENotificationCenter() override;
    GENotificationCenter(const GENotificationCenter&) = delete;
    GENotificationCenter& operator=(const GENotificationCenter&) = delete;

    // Registers (target, name) once: a second registration with an equal name changes nothing, whatever
    // its selector. `obj` plays no part in that test. A null name is refused and logged.
    void addObserver(GEObject* target, SEL_CallFuncO selector, const char* name, GEObject* obj);
    // Releases the first observer with this target and an equal name; nothing when there is none.
    void removeObserver(GEObject* target, const char* name);

    // The registered observers, in order of registration.
    GEArray* getObservers() const { return m_observers; }

private:
    GENotificationCenter();
    unsigned int findObserver(GEObject* target, const char* name) const;

    GEArray* m_observers;
};

} // namespace ge
