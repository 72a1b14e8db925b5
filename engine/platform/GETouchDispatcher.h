#pragma once
// GETouchDispatcher: receives the touch sets of the OpenGL view and hands them on, first to the
// targeted handlers one touch at a time (by priority, with claiming and swallowing), then what is left
// to the standard handlers as a set. Handlers added or removed while a dispatch runs are applied when
// it ends. The dispatcher owns its handlers (retained in its arrays); each handler keeps its delegate
// alive. The director owns the dispatcher in use (getTouchDispatcher) and makes it its view's delegate.

#include "base/GEObject.h"
#include "platform/GEEGLViewProtocol.h"

#include <vector>

namespace ge {

class GEArray;
class GETouchDelegate;
class GETouchHandler;

enum GETouchType {
    GETOUCHBEGAN = 0,
    GETOUCHMOVED = 1,
    GETOUCHENDED = 2,
    GETOUCHCANCELLED = 3,
};

class GETouchDispatcher : public GEObject, public EGLTouchDelegate {
public:
    GETouchDispatcher() = default;
    ~GETouchDispatcher() override;
    GETouchDispatcher(const GETouchDispatcher&) = delete;
    GETouchDispatcher& operator=(const GETouchDispatcher&) = delete;

    // Empty handler lists, not locked, dispatch on; true.
    bool init();

    bool isDispatchEvents() const { return m_bDispatchEvents; }
    // Off: no touch reaches any handler.
    void setDispatchEvents(bool dispatch) { m_bDispatchEvents = dispatch; }

    // Registers a delegate for whole touch sets. A delegate already in the standard list keeps its
    // first registration. Among equal priorities the delegate added last is served first.
    void addStandardDelegate(GETouchDelegate* delegate, int priority);
    // Registers a delegate for single touches; `swallowsTouches` hides the touches it claims from
    // every handler after it.
    void addTargetedDelegate(GETouchDelegate* delegate, int priority, bool swallowsTouches);
    // Drops the delegate's standard and targeted handler; null is ignored. During a dispatch the
    // delegate still receives the rest of that dispatch.
    void removeDelegate(GETouchDelegate* delegate);
    void removeAllDelegates();

    // One dispatch of `touches` in phase `type` (a GETouchType).
    void touches(GESet* touches, GEEvent* event, unsigned int type);

    void touchesBegan(GESet* touches, GEEvent* event) override;
    void touchesMoved(GESet* touches, GEEvent* event) override;
    void touchesEnded(GESet* touches, GEEvent* event) override;
    void touchesCancelled(GESet* touches, GEEvent* event) override;

    // The delegate's handler in the targeted list, else in the standard list, else null.
    GETouchHandler* findHandler(GETouchDelegate* delegate) const;
    // The handlers in the order they are served.
    GEArray* getTargetedHandlers() const { return m_pTargetedHandlers; }
    GEArray* getStandardHandlers() const { return m_pStandardHandlers; }
    bool isLocked() const { return m_bLocked; }

private:
    void forceAddHandler(GETouchHandler* handler, GEArray* array);
    void forceRemoveDelegate(GETouchDelegate* delegate);
    void forceRemoveAllDelegates();
    void addHandler(GETouchHandler* handler, GEArray* array);
    void dispatchTargeted(GESet* touches, GESet* mutableTouches, GEEvent* event, unsigned int type);
    void dispatchStandard(GESet* touches, GEEvent* event, unsigned int type);
    void applyPendingChanges();

    GEArray* m_pTargetedHandlers = nullptr;
    GEArray* m_pStandardHandlers = nullptr;
    bool m_bLocked = false;
    bool m_bToAdd = false;
    bool m_bToRemove = false;
    GEArray* m_pHandlersToAdd = nullptr;
    std::vector<GETouchDelegate*> m_delegatesToRemove; // compared, never called
    bool m_bToQuit = false;
    bool m_bDispatchEvents = false;
};

} // namespace ge
