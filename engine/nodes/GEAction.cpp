/*
 * Provides the do-nothing defaults of the action bases and the clock that turns frame times into a
 * progress value. startWithTarget rewinds the clock, step advances it and hands a value from 0 to
 * 1 to update, and isDone compares the same clock with the duration. A copy is one object passed
 * through the zone up the chain of base classes, each level adding its own fields.
 */
#include "nodes/GEAction.h"

#include <algorithm>
#include <cfloat>

namespace ge {

// ---------------------------------------------------------------------------------------------
// GEAction

GEAction::GEAction() = default;

GEAction::~GEAction() = default;

GEObject* GEAction::copyWithZone(GEZone* zone) {
    GEZone own;
    GEAction* copy = beginCopy<GEAction>(zone, own);
    copy->m_tag = m_tag;
    return copy;
}

bool GEAction::isDone() {
    return true;
}

void GEAction::startWithTarget(GENode* target) {
    m_startTarget = target;
    m_target = target;
}

void GEAction::stop() {
    m_target = nullptr;
}

void GEAction::step(float) {}

void GEAction::update(float) {}

// ---------------------------------------------------------------------------------------------
// GEFiniteTimeAction

GEObject* GEFiniteTimeAction::copyWithZone(GEZone* zone) {
    return copyWithBase<GEAction>(this, zone, [this](GEFiniteTimeAction* copy) { copy->m_duration = m_duration; });
}

GEFiniteTimeAction* GEFiniteTimeAction::reverse() {
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// GEActionInterval

bool GEActionInterval::initWithDuration(float duration) {
    // Only an exact 0 is replaced; a negative duration is stored as given, and isDone is then true
    // from the start.
    m_duration = duration == 0.0f ? FLT_EPSILON : duration;
    m_elapsed = 0.0f;
    m_firstTick = true;
    return true;
}

GEObject* GEActionInterval::copyWithZone(GEZone* zone) {
    return copyWithBase<GEFiniteTimeAction>(this, zone,
                                            [this](GEActionInterval* copy) { copy->initWithDuration(m_duration); });
}

bool GEActionInterval::isDone() {
    return m_elapsed >= m_duration;
}

void GEActionInterval::startWithTarget(GENode* target) {
    GEFiniteTimeAction::startWithTarget(target);
    m_elapsed = 0.0f;
    m_firstTick = true;
}

void GEActionInterval::step(float dt) {
    if (m_firstTick) {
        // The first step after a start shows the start state whatever the frame's time step.
        m_firstTick = false;
        m_elapsed = 0.0f;
    } else {
        m_elapsed += dt;
    }
    // setDuration can store 0 past the init, so the divisor is bounded here as well. With a
    // duration of 2 and 0.5 elapsed, t is 0.25.
    float t = m_elapsed / std::max(m_duration, FLT_EPSILON);
    if (t >= 1.0f) {
        t = 1.0f;
    } else if (t <= 0.0f) {
        t = 0.0f;
    }
    update(t);
}

GEFiniteTimeAction* GEActionInterval::reverse() {
    return nullptr;
}

} // namespace ge
