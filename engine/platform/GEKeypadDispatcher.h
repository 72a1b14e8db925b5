#pragma once
// The keypad delegates of the running layers: layers with keypad input register while they run. This
// host has no back or menu key, so no key is dispatched; the list only follows registrations. The
// dispatcher owns its handlers, and each handler keeps its delegate's object alive (retained). The
// director owns the dispatcher in use (getKeypadDispatcher).

#include "base/GEObject.h"

namespace ge {

class GEArray;

class GEKeypadDelegate {
public:
    virtual ~GEKeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

class GEKeypadHandler : public GEObject {
public:
    ~GEKeypadHandler() override;

    // Autoreleased; null for a null delegate or one that is not a GEObject.
    static GEKeypadHandler* create(GEKeypadDelegate* delegate);
    bool initWithDelegate(GEKeypadDelegate* delegate);
    GEKeypadDelegate* getDelegate() const { return m_pDelegate; }

private:
    GEKeypadHandler() = default;

    GEKeypadDelegate* m_pDelegate = nullptr;
    GEObject* m_pDelegateObject = nullptr; // the same object, as retained
};

class GEKeypadDispatcher : public GEObject {
public:
    GEKeypadDispatcher();
    ~GEKeypadDispatcher() override;
    GEKeypadDispatcher(const GEKeypadDispatcher&) = delete;
    GEKeypadDispatcher& operator=(const GEKeypadDispatcher&) = delete;

    // Appends a handler for the delegate (a delegate added twice has two); null is ignored.
    void addDelegate(GEKeypadDelegate* delegate);
    // Removes the delegate's first handler; null is ignored.
    void removeDelegate(GEKeypadDelegate* delegate);
    // The handlers in the order they were added.
    GEArray* getDelegates() const { return m_pDelegates; }

private:
    GEArray* m_pDelegates;
};

} // namespace ge
