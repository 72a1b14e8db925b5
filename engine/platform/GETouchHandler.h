#pragma once
// A touch dispatcher's record of one registered delegate: its priority (lower is served first) and,
// for targeted handlers, whether it swallows the touches it claims and which touches it holds now.
// A handler keeps its delegate's object alive (retained) for as long as the handler exists; it keeps
// the touches it claimed (retained by its claimed set). create() returns an autoreleased handler, or
// null for a null delegate or one that is not a GEObject.

#include "base/GEObject.h"

namespace ge {

class GESet;
class GETouchDelegate;

class GETouchHandler : public GEObject {
public:
    ~GETouchHandler() override;

    GETouchDelegate* getDelegate() const { return m_pDelegate; }
    int getPriority() const { return m_nPriority; }
    void setPriority(int priority) { m_nPriority = priority; }
    // Kept for callers that mark which callbacks a delegate implements; the dispatch does not read it.
    int getEnabledSelectors() const { return m_nEnabledSelectors; }
    void setEnabledSelectors(int selectors) { m_nEnabledSelectors = selectors; }

    // Retains the delegate's object; false (logged) for a null delegate or one that is not a GEObject.
    virtual bool initWithDelegate(GETouchDelegate* delegate, int priority);

protected:
    GETouchHandler() = default;

private:
    GETouchDelegate* m_pDelegate = nullptr;
    GEObject* m_pDelegateObject = nullptr; // the same object, as retained
    int m_nPriority = 0;
    int m_nEnabledSelectors = 0;
};

// Receives whole sets of touches.
class GEStandardTouchHandler : public GETouchHandler {
public:
    static GEStandardTouchHandler* create(GETouchDelegate* delegate, int priority);
};

// Receives one touch at a time and follows the touches it claims.
class GETargetedTouchHandler : public GETouchHandler {
public:
    ~GETargetedTouchHandler() override;

    static GETargetedTouchHandler* create(GETouchDelegate* delegate, int priority, bool swallowsTouches);
    bool initWithDelegate(GETouchDelegate* delegate, int priority, bool swallowsTouches);
    // Not swallowing.
    bool initWithDelegate(GETouchDelegate* delegate, int priority) override;

    bool isSwallowsTouches() const { return m_bSwallowsTouches; }
    void setSwallowsTouches(bool swallows) { m_bSwallowsTouches = swallows; }
    // The touches this handler claimed and that have not ended yet.
    GESet* getClaimedTouches() const { return m_pClaimedTouches; }

private:
    bool m_bSwallowsTouches = false;
    GESet* m_pClaimedTouches = nullptr;
};

} // namespace ge
