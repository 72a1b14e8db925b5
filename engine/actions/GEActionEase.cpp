/*
 * Puts easing curves around an interval action. An ease forwards start and stop to its inner
 * action and hands it a remapped time in update, so the inner action must be started before the
 * first update. A copy owns its own copy of the inner action, set up by the base ease, and the
 * subclasses add only what is theirs. A reverse builds a new ease around the inner action's
 * reverse.
 */
#include "actions/GEActionEase.h"

#include "base/GELog.h"

#include <cmath>

namespace ge {

namespace {

// The init result goes to finishCreate together with the new object, so a failed init (no action)
// ends as a null return from create.
template <class T> T* createEase(GEActionInterval* action) {
    T* ease = new T();
    return finishCreate(ease, ease->initWithAction(action));
}

template <class T> T* createEase(GEActionInterval* action, float rate) {
    T* ease = new T();
    return finishCreate(ease, ease->initWithAction(action, rate));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// GEActionEase

GEActionEase::~GEActionEase() {
    releaseSlot(m_other);
}

GEActionEase* GEActionEase::create(GEActionInterval* action) {
    return createEase<GEActionEase>(action);
}

bool GEActionEase::initWithAction(GEActionInterval* action) {
    if (!action) {
        GELog("GEActionEase: no action to ease");
        return false;
    }
    // The duration is read once, here: changing the inner action's duration later does not change
    // the ease's.
    initWithDuration(action->getDuration());
    retainInto(m_other, action);
    return true;
}

GEObject* GEActionEase::copyWithZone(GEZone* zone) {
    // The inner action is copied rather than shared because it holds running state, such as its
    // target; the copy's own retain keeps the autoreleased one alive.
    return copyWithBase<GEActionInterval>(
        this, zone, [this](GEActionEase* copy) { copy->initWithAction(autoreleasedCopy(m_other)); });
}

void GEActionEase::startWithTarget(GENode* target) {
    GEActionInterval::startWithTarget(target);
    m_other->startWithTarget(target);
}

void GEActionEase::stop() {
    m_other->stop();
    GEActionInterval::stop();
}

void GEActionEase::update(float t) {
    m_other->update(t);
}

// Null when the inner action's reverse is null or not an interval action; create then logs it, and
// the ease's reverse is null as well.
GEActionInterval* GEActionEase::reversedInner() const {
    return dynamic_cast<GEActionInterval*>(m_other->reverse());
}

GEFiniteTimeAction* GEActionEase::reverse() {
    return create(reversedInner());
}

// ---------------------------------------------------------------------------------------------
// GEEaseRateAction

bool GEEaseRateAction::initWithAction(GEActionInterval* action, float rate) {
    if (!GEActionEase::initWithAction(action)) {
        return false;
    }
    m_rate = rate;
    return true;
}

GEObject* GEEaseRateAction::copyWithZone(GEZone* zone) {
    // The base copy has already set the inner action and the duration, so only the rate is left to
    // carry over.
    return copyWithBase<GEActionEase>(this, zone, [this](GEEaseRateAction* copy) { copy->m_rate = m_rate; });
}

// ---------------------------------------------------------------------------------------------
// GEEaseOut

GEEaseOut* GEEaseOut::create(GEActionInterval* action, float rate) {
    return createEase<GEEaseOut>(action, rate);
}

GEObject* GEEaseOut::copyWithZone(GEZone* zone) {
    return copyWithBase<GEEaseRateAction>(this, zone);
}

void GEEaseOut::update(float t) {
    // The rate is a divisor and must not be 0. With rate 2, t = 0.25 gives 0.25 ^ 0.5 = 0.5: half
    // of the motion is done in the first quarter of the time.
    m_other->update(powf(t, 1.0f / m_rate));
}

GEFiniteTimeAction* GEEaseOut::reverse() {
    // The inverse rate turns the exponent 1 / rate into rate: the reverse of a rate 2 ease squares
    // its time, so t = 0.25 gives 0.0625.
    return create(reversedInner(), 1.0f / m_rate);
}

// ---------------------------------------------------------------------------------------------
// GEEaseInOut

GEEaseInOut* GEEaseInOut::create(GEActionInterval* action, float rate) {
    return createEase<GEEaseInOut>(action, rate);
}

GEObject* GEEaseInOut::copyWithZone(GEZone* zone) {
    return copyWithBase<GEEaseRateAction>(this, zone);
}

void GEEaseInOut::update(float t) {
    // Both halves give 0.5 at u = 1, so the curve has no jump in the middle. With rate 2, t = 0.25
    // gives 0.5 * 0.5 ^ 2 = 0.125 and t = 0.75 gives 1 - 0.5 * 0.5 ^ 2 = 0.875.
    const float u = t * 2.0f;
    if (u < 1.0f) {
        m_other->update(0.5f * powf(u, m_rate));
    } else {
        m_other->update(1.0f - 0.5f * powf(2.0f - u, m_rate));
    }
}

GEFiniteTimeAction* GEEaseInOut::reverse() {
    // The rate is kept because the curve is symmetric: f(1 - t) = 1 - f(t).
    return create(reversedInner(), m_rate);
}

// ---------------------------------------------------------------------------------------------
// GEEaseExponentialIn and GEEaseExponentialOut

GEEaseExponentialIn* GEEaseExponentialIn::create(GEActionInterval* action) {
    return createEase<GEEaseExponentialIn>(action);
}

GEObject* GEEaseExponentialIn::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionEase>(this, zone);
}

void GEEaseExponentialIn::update(float t) {
    // Without the test, t = 0 would give 2 ^ -10 - 0.001, slightly below 0, and push the inner
    // action before its start. At t = 0.5 the result is 0.03125 - 0.001 = 0.03025.
    m_other->update(t == 0.0f ? 0.0f : exp2f(10.0f * (t - 1.0f)) - 0.001f);
}

GEFiniteTimeAction* GEEaseExponentialIn::reverse() {
    return GEEaseExponentialOut::create(reversedInner());
}

GEEaseExponentialOut* GEEaseExponentialOut::create(GEActionInterval* action) {
    return createEase<GEEaseExponentialOut>(action);
}

GEObject* GEEaseExponentialOut::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionEase>(this, zone);
}

void GEEaseExponentialOut::update(float t) {
    // The power never reaches 0, so without the test the inner action would stop at 1 - 2 ^ -10,
    // about 0.999, short of its end. At t = 0.5 it already gets 0.96875.
    m_other->update(t == 1.0f ? 1.0f : 1.0f - exp2f(-10.0f * t));
}

GEFiniteTimeAction* GEEaseExponentialOut::reverse() {
    return GEEaseExponentialIn::create(reversedInner());
}

} // namespace ge
