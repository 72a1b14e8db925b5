/*
 * Keeps two handler lists sorted by priority and walks them for each set of touches. The four
 * phase methods go through the dispatch switch to touches(), which locks the lists, runs the
 * targeted pass and gives the standard pass what is left. While the lock is set, adding and
 * removing only queue a change or cancel a queued one. The outermost dispatch clears the lock and
 * applies the queue: removals, then additions, then a full clear. init() has to run before
 * handlers are added or touches arrive, because the arrays are null until then.
 */
#include "platform/GETouchDispatcher.h"

#include "base/GEArray.h"
#include "base/GESet.h"
#include "platform/GETouch.h"
#include "platform/GETouchDelegate.h"
#include "platform/GETouchHandler.h"

#include <algorithm>

namespace ge {

namespace {

// The cast is unchecked, so these arrays must hold nothing but GETouchHandler objects.
GETouchHandler* handlerAt(GEArray* array, unsigned int index) {
    return static_cast<GETouchHandler*>(array->objectAtIndex(index));
}

// Index of the first handler of `delegate` in `array`, or -1.
int indexOfDelegate(GEArray* array, GETouchDelegate* delegate) {
    for (unsigned int i = 0; i < array->count(); ++i) {
        if (handlerAt(array, i)->getDelegate() == delegate) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

GETouchDispatcher::~GETouchDispatcher() {
    for (GEArray* array : {m_pTargetedHandlers, m_pStandardHandlers, m_pHandlersToAdd}) {
        if (array) {
            array->release();
        }
    }
}

bool GETouchDispatcher::init() {
    // Dropping earlier arrays first lets init() run again on the same dispatcher without leaking
    // them; on a first run all three are null.
    for (GEArray** array : {&m_pTargetedHandlers, &m_pStandardHandlers, &m_pHandlersToAdd}) {
        if (*array) {
            (*array)->release();
        }
    }
    m_pTargetedHandlers = new GEArray();
    m_pTargetedHandlers->initWithCapacity(8);
    m_pStandardHandlers = new GEArray();
    m_pStandardHandlers->initWithCapacity(4);
    m_pHandlersToAdd = new GEArray();
    m_pHandlersToAdd->initWithCapacity(8);
    m_delegatesToRemove.clear();
    m_delegatesToRemove.reserve(8);
    m_bLocked = false;
    m_bToAdd = false;
    m_bToRemove = false;
    m_bToQuit = false;
    m_bDispatchEvents = true;
    return true;
}

// Registration ---------------------------------------------------------------------------------

void GETouchDispatcher::forceAddHandler(GETouchHandler* handler, GEArray* array) {
    // The check covers this array only, so one delegate may have both a targeted and a standard
    // handler. It also catches a delegate queued twice in one dispatch: the second handler is
    // dropped when the queue is applied.
    if (indexOfDelegate(array, handler->getDelegate()) >= 0) {
        return;
    }
    // Before every handler of the same or a higher priority: among equals, the newest is served first.
    unsigned int index = 0;
    // With priorities -1, 0 and 5 listed, a new 0 passes only the -1 and goes in at index 1, ahead
    // of the older 0.
    while (index < array->count() && handlerAt(array, index)->getPriority() < handler->getPriority()) {
        ++index;
    }
    array->insertObject(handler, index);
}

void GETouchDispatcher::addHandler(GETouchHandler* handler, GEArray* array) {
    // create() gives null for a delegate it refuses, so a bad registration ends here without
    // touching the lists.
    if (!handler) {
        return;
    }
    if (!m_bLocked) {
        forceAddHandler(handler, array);
        return;
    }
    // Re-adding a delegate whose removal is pending cancels the removal; it keeps its old handler.
    auto pending = std::find(m_delegatesToRemove.begin(), m_delegatesToRemove.end(), handler->getDelegate());
    if (pending != m_delegatesToRemove.end()) {
        m_delegatesToRemove.erase(pending);
        return;
    }
    m_pHandlersToAdd->addObject(handler);
    m_bToAdd = true;
}

void GETouchDispatcher::addStandardDelegate(GETouchDelegate* delegate, int priority) {
    addHandler(GEStandardTouchHandler::create(delegate, priority), m_pStandardHandlers);
}

void GETouchDispatcher::addTargetedDelegate(GETouchDelegate* delegate, int priority, bool swallowsTouches) {
    addHandler(GETargetedTouchHandler::create(delegate, priority, swallowsTouches), m_pTargetedHandlers);
}

void GETouchDispatcher::forceRemoveDelegate(GETouchDelegate* delegate) {
    // Both lists are searched because a delegate can be in each of them; forceAddHandler allows
    // one handler per list, so one index per list is enough. Removing the handler may drop the
    // last reference to the delegate.
    for (GEArray* array : {m_pStandardHandlers, m_pTargetedHandlers}) {
        int index = indexOfDelegate(array, delegate);
        if (index >= 0) {
            array->removeObjectAtIndex(static_cast<unsigned int>(index));
        }
    }
}

void GETouchDispatcher::removeDelegate(GETouchDelegate* delegate) {
    if (!delegate) {
        return;
    }
    if (!m_bLocked) {
        forceRemoveDelegate(delegate);
        return;
    }
    // Removing a delegate whose addition is pending cancels the addition.
    int pending = indexOfDelegate(m_pHandlersToAdd, delegate);
    if (pending >= 0) {
        m_pHandlersToAdd->removeObjectAtIndex(static_cast<unsigned int>(pending));
        return;
    }
    m_delegatesToRemove.push_back(delegate);
    m_bToRemove = true;
}

void GETouchDispatcher::forceRemoveAllDelegates() {
    m_pStandardHandlers->removeAllObjects();
    m_pTargetedHandlers->removeAllObjects();
}

void GETouchDispatcher::removeAllDelegates() {
    if (!m_bLocked) {
        forceRemoveAllDelegates();
    } else {
        // The lists stay whole until the outermost dispatch ends, so the loops that are walking
        // them keep valid indexes.
        m_bToQuit = true;
    }
}

GETouchHandler* GETouchDispatcher::findHandler(GETouchDelegate* delegate) const {
    for (GEArray* array : {m_pTargetedHandlers, m_pStandardHandlers}) {
        int index = indexOfDelegate(array, delegate);
        if (index >= 0) {
            return handlerAt(array, static_cast<unsigned int>(index));
        }
    }
    return nullptr;
}

// Dispatch -------------------------------------------------------------------------------------

void GETouchDispatcher::touchesBegan(GESet* touches, GEEvent* event) {
    if (m_bDispatchEvents) {
        this->touches(touches, event, GETOUCHBEGAN);
    }
}

void GETouchDispatcher::touchesMoved(GESet* touches, GEEvent* event) {
    if (m_bDispatchEvents) {
        this->touches(touches, event, GETOUCHMOVED);
    }
}

void GETouchDispatcher::touchesEnded(GESet* touches, GEEvent* event) {
    if (m_bDispatchEvents) {
        this->touches(touches, event, GETOUCHENDED);
    }
}

void GETouchDispatcher::touchesCancelled(GESet* touches, GEEvent* event) {
    if (m_bDispatchEvents) {
        this->touches(touches, event, GETOUCHCANCELLED);
    }
}

void GETouchDispatcher::touches(GESet* touches, GEEvent* event, unsigned int type) {
    // Both passes treat any type that is not began, moved or ended as a cancel, so larger values
    // have to be stopped here.
    if (!touches || type > GETOUCHCANCELLED) {
        return;
    }
    // A callback that starts another dispatch (a nested one) must not apply the pending changes while
    // this one still walks the handler lists: only the outermost dispatch unlocks.
    const bool outermost = !m_bLocked;
    m_bLocked = true;
    // The dispatcher must outlive the callbacks even if one of them purges it.
    retain();

    const unsigned int targetedCount = m_pTargetedHandlers->count();
    const unsigned int standardCount = m_pStandardHandlers->count();
    // Swallowed touches are taken out of a copy, so the standard handlers see only what is left.
    const bool needsCopy = targetedCount > 0 && standardCount > 0;
    // Take two touches, one of them swallowed: the caller's set keeps both, while the copy ends
    // with one for the standard handlers. Without a copy this is the caller's own set, which must
    // not be released below.
    GESet* mutableTouches = needsCopy ? touches->mutableCopy() : touches;

    // Null tells the targeted pass that there is no copy to edit, so swallowing never alters the
    // caller's set.
    if (targetedCount > 0) {
        dispatchTargeted(touches, needsCopy ? mutableTouches : nullptr, event, type);
    }
    if (standardCount > 0 && mutableTouches->count() > 0) {
        dispatchStandard(mutableTouches, event, type);
    }
    if (needsCopy) {
        mutableTouches->release();
    }

    if (outermost) {
        // Unlocking comes first so that a delegate destroyed by a pending removal can call
        // removeDelegate and have it act at once instead of being queued.
        m_bLocked = false;
        applyPendingChanges();
    }
    release();
}

void GETouchDispatcher::dispatchTargeted(GESet* touches, GESet* mutableTouches, GEEvent* event, unsigned int type) {
    // The loop walks the caller's set, not the copy, because swallowing removes entries from the
    // copy along the way.
    for (GESetIterator it = touches->begin(); it != touches->end(); ++it) {
        GETouch* touch = dynamic_cast<GETouch*>(*it);
        if (!touch) {
            continue;
        }
        for (unsigned int i = 0; i < m_pTargetedHandlers->count(); ++i) {
            GETargetedTouchHandler* handler = static_cast<GETargetedTouchHandler*>(handlerAt(m_pTargetedHandlers, i));
            GETouchDelegate* delegate = handler->getDelegate();
            GESet* claimed = handler->getClaimedTouches();
            bool holds = false;
            if (type == GETOUCHBEGAN) {
                holds = delegate->geTouchBegan(touch, event);
                if (holds) {
                    claimed->addObject(touch);
                }
            } else if (claimed->containsObject(touch)) {
                holds = true;
                if (type == GETOUCHMOVED) {
                    delegate->geTouchMoved(touch, event);
                } else if (type == GETOUCHENDED) {
                    delegate->geTouchEnded(touch, event);
                    // The claim is dropped after the callback, so the delegate's handler still
                    // lists the touch while geTouchEnded runs.
                    claimed->removeObject(touch);
                } else {
                    delegate->geTouchCancelled(touch, event);
                    claimed->removeObject(touch);
                }
            }
            // Suppose a swallowing handler at -1 claims a touch and another handler waits at 0.
            // The break means the second is never offered it, so its claimed set lacks the touch
            // and later phases pass it by too. Each later phase also takes the touch out of the
            // copy, hiding it from the standard handlers until it ends. A claim without swallowing
            // lets the walk go on, so several handlers can hold one touch.
            if (holds && handler->isSwallowsTouches()) {
                if (mutableTouches) {
                    mutableTouches->removeObject(touch);
                }
                break;
            }
        }
    }
}

void GETouchDispatcher::dispatchStandard(GESet* touches, GEEvent* event, unsigned int type) {
    // Each standard handler gets the same set object, so a change made to it by one callback is
    // seen by the next.
    for (unsigned int i = 0; i < m_pStandardHandlers->count(); ++i) {
        GETouchDelegate* delegate = handlerAt(m_pStandardHandlers, i)->getDelegate();
        switch (type) {
        case GETOUCHBEGAN:
            delegate->geTouchesBegan(touches, event);
            break;
        case GETOUCHMOVED:
            delegate->geTouchesMoved(touches, event);
            break;
        case GETOUCHENDED:
            delegate->geTouchesEnded(touches, event);
            break;
        default:
            delegate->geTouchesCancelled(touches, event);
            break;
        }
    }
}

void GETouchDispatcher::applyPendingChanges() {
    if (m_bToRemove) {
        m_bToRemove = false;
        std::vector<GETouchDelegate*> removals;
        // Swapping leaves the member empty for new entries, so the loop never walks a vector that
        // is being changed.
        removals.swap(m_delegatesToRemove);
        for (GETouchDelegate* delegate : removals) {
            forceRemoveDelegate(delegate);
        }
    }
    if (m_bToAdd) {
        m_bToAdd = false;
        for (unsigned int i = 0; i < m_pHandlersToAdd->count(); ++i) {
            GETouchHandler* handler = handlerAt(m_pHandlersToAdd, i);
            // One queue serves both kinds of handler, so the runtime type decides which list each
            // one joins.
            bool targeted = dynamic_cast<GETargetedTouchHandler*>(handler) != nullptr;
            forceAddHandler(handler, targeted ? m_pTargetedHandlers : m_pStandardHandlers);
        }
        m_pHandlersToAdd->removeAllObjects();
    }
    // The full clear runs last and therefore also takes out handlers added just above.
    if (m_bToQuit) {
        m_bToQuit = false;
        forceRemoveAllDelegates();
    }
}

} // namespace ge
