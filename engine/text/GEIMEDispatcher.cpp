/*
 * Keeps a list of registered delegates and one pointer to the delegate holding the keyboard.
 * Registration comes first: attaching refuses a delegate that is not in the list, and removal
 * clears the pointer if it named the one leaving. Text and backspaces go through that pointer,
 * while keyboard notifications walk a copy of the list.
 */
#include "text/GEIMEDispatcher.h"

#include "text/GEIMEDelegate.h"

#include <algorithm>
#include <vector>

namespace ge {

GEIMEDispatcher* GEIMEDispatcher::sharedDispatcher() {
    // Never destroyed: delegates that are static objects unregister during exit, after any static
    // dispatcher would already be gone.
    static GEIMEDispatcher* dispatcher = new GEIMEDispatcher();
    return dispatcher;
}

bool GEIMEDispatcher::isRegistered(GEIMEDelegate* delegate) const {
    // Compares addresses only and does not touch the delegate, so notifyAll may ask about a
    // pointer whose object is already gone.
    return std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end();
}

void GEIMEDispatcher::addDelegate(GEIMEDelegate* delegate) {
    if (delegate && !isRegistered(delegate)) {
        m_delegates.push_front(delegate);
    }
}

void GEIMEDispatcher::removeDelegate(GEIMEDelegate* delegate) {
    if (!delegate || !isRegistered(delegate)) {
        return;
    }
    // Runs from the delegate's base destructor, when the derived part no longer exists, so no
    // didDetachWithIME is sent.
    if (m_attached == delegate) {
        m_attached = nullptr;
    }
    m_delegates.remove(delegate);
}

bool GEIMEDispatcher::attachDelegateWithIME(GEIMEDelegate* delegate) {
    if (!delegate || !isRegistered(delegate)) {
        return false;
    }
    if (m_attached) {
        // Both sides must agree before anything changes; a refusal leaves the current holder
        // attached. A holder that attaches again passes the same test and gets both callbacks.
        if (!m_attached->canDetachWithIME() || !delegate->canAttachWithIME()) {
            return false;
        }
        GEIMEDelegate* old = m_attached;
        // Cleared before the callback, so the old holder already sees no attached delegate while
        // it handles didDetachWithIME.
        m_attached = nullptr;
        old->didDetachWithIME();
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }
    m_attached = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool GEIMEDispatcher::detachDelegateWithIME(GEIMEDelegate* delegate) {
    if (!delegate || delegate != m_attached || !delegate->canDetachWithIME()) {
        return false;
    }
    m_attached = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void GEIMEDispatcher::dispatchInsertText(const char* text, int length) {
    if (text && length > 0 && m_attached) {
        m_attached->insertText(text, length);
    }
}

void GEIMEDispatcher::dispatchDeleteBackward() {
    if (m_attached) {
        m_attached->deleteBackward();
    }
}

template <typename Call> void GEIMEDispatcher::notifyAll(Call call) {
    // A delegate that goes (or comes) during a notification must not break the walk: walk a snapshot
    // and skip whoever is no longer registered.
    std::vector<GEIMEDelegate*> snapshot(m_delegates.begin(), m_delegates.end());
    for (GEIMEDelegate* delegate : snapshot) {
        if (isRegistered(delegate)) {
            call(delegate);
        }
    }
}

void GEIMEDispatcher::dispatchKeyboardWillShow(GEIMEKeyboardNotificationInfo& info) {
    notifyAll([&info](GEIMEDelegate* d) { d->keyboardWillShow(info); });
}

void GEIMEDispatcher::dispatchKeyboardDidShow(GEIMEKeyboardNotificationInfo& info) {
    notifyAll([&info](GEIMEDelegate* d) { d->keyboardDidShow(info); });
}

void GEIMEDispatcher::dispatchKeyboardWillHide(GEIMEKeyboardNotificationInfo& info) {
    notifyAll([&info](GEIMEDelegate* d) { d->keyboardWillHide(info); });
}

void GEIMEDispatcher::dispatchKeyboardDidHide(GEIMEKeyboardNotificationInfo& info) {
    notifyAll([&info](GEIMEDelegate* d) { d->keyboardDidHide(info); });
}

} // namespace ge
