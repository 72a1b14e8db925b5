/*
 * Builds the handler records and ties lifetimes to them. The base init retains the delegate's
 * object; the targeted init runs that first, then adds an empty claimed set and the swallow flag.
 * Each create() hands the init result to finishCreate.
 */
#include "platform/GETouchHandler.h"

#include "base/GELog.h"
#include "base/GESet.h"
#include "platform/GETouchDelegate.h"

namespace ge {

GETouchHandler::~GETouchHandler() {
    releaseSlot(m_pDelegateObject);
}

bool GETouchHandler::initWithDelegate(GETouchDelegate* delegate, int priority) {
    // The delegate interface does not derive from GEObject, so the cast looks at the runtime type;
    // it gives null for a null delegate as well. Failing here leaves the handler's fields
    // unchanged.
    GEObject* object = dynamic_cast<GEObject*>(delegate);
    if (!object) {
        GELog("GETouchHandler: %s", delegate ? "the delegate is not an engine object" : "no delegate");
        return false;
    }
    retainInto(m_pDelegateObject, object);
    m_pDelegate = delegate;
    m_nPriority = priority;
    m_nEnabledSelectors = 0;
    return true;
}

GEStandardTouchHandler* GEStandardTouchHandler::create(GETouchDelegate* delegate, int priority) {
    GEStandardTouchHandler* handler = new GEStandardTouchHandler();
    return finishCreate(handler, handler->initWithDelegate(delegate, priority));
}

GETargetedTouchHandler::~GETargetedTouchHandler() {
    if (m_pClaimedTouches) {
        m_pClaimedTouches->release();
    }
}

GETargetedTouchHandler* GETargetedTouchHandler::create(GETouchDelegate* delegate, int priority, bool swallowsTouches) {
    GETargetedTouchHandler* handler = new GETargetedTouchHandler();
    return finishCreate(handler, handler->initWithDelegate(delegate, priority, swallowsTouches));
}

bool GETargetedTouchHandler::initWithDelegate(GETouchDelegate* delegate, int priority) {
    return initWithDelegate(delegate, priority, false);
}

bool GETargetedTouchHandler::initWithDelegate(GETouchDelegate* delegate, int priority, bool swallowsTouches) {
    // The base must be named: a plain two-argument call would pick the override above, which calls
    // back here without end.
    if (!GETouchHandler::initWithDelegate(delegate, priority)) {
        return false;
    }
    if (m_pClaimedTouches) {
        m_pClaimedTouches->release();
    }
    m_pClaimedTouches = new GESet();
    m_bSwallowsTouches = swallowsTouches;
    return true;
}

} // namespace ge
