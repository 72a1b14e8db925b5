/*
 * Keeps a list of keypad delegates, each wrapped in a handler that holds it both as the interface
 * pointer and as a retained engine object. Adding builds a handler and appends it if that
 * succeeds; removing finds the handler again by comparing interface pointers.
 */
#include "platform/GEKeypadDispatcher.h"

#include "base/GEArray.h"
#include "base/GELog.h"

namespace ge {

GEKeypadHandler::~GEKeypadHandler() {
    releaseSlot(m_pDelegateObject);
}

GEKeypadHandler* GEKeypadHandler::create(GEKeypadDelegate* delegate) {
    GEKeypadHandler* handler = new GEKeypadHandler();
    return finishCreate(handler, handler->initWithDelegate(delegate));
}

bool GEKeypadHandler::initWithDelegate(GEKeypadDelegate* delegate) {
    // Retaining needs the GEObject side of the delegate, which only a dynamic cast can find. A
    // null delegate casts to null too, so both failures end here with nothing stored.
    GEObject* object = dynamic_cast<GEObject*>(delegate);
    if (!object) {
        GELog("GEKeypadHandler: %s", delegate ? "the delegate is not an engine object" : "no delegate");
        return false;
    }
    retainInto(m_pDelegateObject, object);
    m_pDelegate = delegate;
    return true;
}

GEKeypadDispatcher::GEKeypadDispatcher() : m_pDelegates(new GEArray()) {}

GEKeypadDispatcher::~GEKeypadDispatcher() {
    m_pDelegates->release();
}

void GEKeypadDispatcher::addDelegate(GEKeypadDelegate* delegate) {
    if (!delegate) {
        return;
    }
    if (GEKeypadHandler* handler = GEKeypadHandler::create(delegate)) {
        m_pDelegates->addObject(handler);
    }
}

void GEKeypadDispatcher::removeDelegate(GEKeypadDelegate* delegate) {
    if (!delegate) {
        return;
    }
    for (unsigned int i = 0; i < m_pDelegates->count(); ++i) {
        if (static_cast<GEKeypadHandler*>(m_pDelegates->objectAtIndex(i))->getDelegate() == delegate) {
            m_pDelegates->removeObjectAtIndex(i);
            // Stopping here avoids walking on with indices shifted by the removal.
            return;
        }
    }
}

} // namespace ge
