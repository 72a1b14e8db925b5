#pragma once
// Ease actions wrap an interval action and bend its time: they last as long as the inner action and
// pass it, in every update, the normalised time through an easing curve, so that it starts or ends
// slowly. The ease retains its inner action and drives it through `update` only (the inner action is
// never stepped). create functions return autoreleased actions, or null (logged) without an action.

#include "nodes/GEAction.h"

namespace ge {

// The plain ease: f(t) = t.
class GEActionEase : public GEActionInterval {
public:
    ~GEActionEase() override;

    static GEActionEase* create(GEActionInterval* action);
    bool initWithAction(GEActionInterval* action);

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
    void stop() override;
    void update(float t) override;
    GEFiniteTimeAction* reverse() override;

    GEActionInterval* getInnerAction() const { return m_other; }

protected:
    // The inner action's reverse as an interval action (null when it has none).
    GEActionInterval* reversedInner() const;

    GEActionInterval* m_other = nullptr;
};

// An ease whose curve has a rate.
class GEEaseRateAction : public GEActionEase {
public:
    using GEActionEase::initWithAction;
    bool initWithAction(GEActionInterval* action, float rate);

    GEObject* copyWithZone(GEZone* zone) override;

    float getRate() const { return m_rate; }
    void setRate(float rate) { m_rate = rate; }

protected:
    float m_rate = 0.0f;
};

// f(t) = t ^ (1 / rate): fast at first, slow at the end.
class GEEaseOut : public GEEaseRateAction {
public:
    static GEEaseOut* create(GEActionInterval* action, float rate);

    GEObject* copyWithZone(GEZone* zone) override;
    void update(float t) override;
    // An ease-out of 1 / rate around the inner action's reverse.
    GEFiniteTimeAction* reverse() override;
};

// Slow at both ends: with u = 2t, 0.5 u ^ rate below the middle, 1 - 0.5 (2 - u) ^ rate after it.
class GEEaseInOut : public GEEaseRateAction {
public:
    static GEEaseInOut* create(GEActionInterval* action, float rate);

    GEObject* copyWithZone(GEZone* zone) override;
    void update(float t) override;
    GEFiniteTimeAction* reverse() override;
};

// f(t) = 2 ^ (10 (t - 1)) - 0.001, and 0 at t = 0: the inner action gets 0.999 at the end.
class GEEaseExponentialIn : public GEActionEase {
public:
    static GEEaseExponentialIn* create(GEActionInterval* action);

    GEObject* copyWithZone(GEZone* zone) override;
    void update(float t) override;
    // An exponential ease-out around the inner action's reverse.
    GEFiniteTimeAction* reverse() override;
};

// f(t) = 1 - 2 ^ (-10 t), and exactly 1 at t = 1.
class GEEaseExponentialOut : public GEActionEase {
public:
    static GEEaseExponentialOut* create(GEActionInterval* action);

    GEObject* copyWithZone(GEZone* zone) override;
    void update(float t) override;
    // An exponential ease-in around the inner action's reverse.
    GEFiniteTimeAction* reverse() override;
};

} // namespace ge
