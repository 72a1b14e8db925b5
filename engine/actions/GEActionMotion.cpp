/*
 * Moves, turns and scales a node over time by interpolating from a start value. The create
 * functions hand their arguments to createWithDuration, and initWithDuration stores them as the
 * action's settings. startWithTarget then reads the node's current value and, where needed, works
 * out the change, so it has to run before update. update writes start plus change times t as an
 * absolute value, so rounding errors do not add up over frames, but whatever else sets the same
 * property during the run is overwritten. GEMoveBy and GEScaleBy inherit update from their "to"
 * classes and differ only in the change they prepare.
 */
#include "actions/GEActionMotion.h"

#include "nodes/GENode.h"

#include <cmath>

namespace ge {

// ---------------------------------------------------------------------------------------------
// GERotateTo

GERotateTo* GERotateTo::create(float duration, float angle) {
    return createWithDuration<GERotateTo>(duration, angle);
}

bool GERotateTo::initWithDuration(float duration, float angle) {
    GEActionInterval::initWithDuration(duration);
    m_dstAngle = angle;
    return true;
}

GEObject* GERotateTo::copyWithZone(GEZone* zone) {
    // Only the settings are handed to the copy; the start angle and the difference belong to one
    // run and are worked out again when the copy is started.
    return copyWithBase<GEActionInterval>(this, zone,
                                          [this](GERotateTo* copy) { copy->initWithDuration(m_duration, m_dstAngle); });
}

void GERotateTo::startWithTarget(GENode* target) {
    GEActionInterval::startWithTarget(target);
    m_startAngle = target->getRotation();
    // fmodf keeps the sign of its first argument, so 725 becomes 5 and -725 becomes -5; full turns
    // the node has already made do not count as distance to travel.
    m_startAngle = m_startAngle > 0.0f ? fmodf(m_startAngle, 360.0f) : fmodf(m_startAngle, -360.0f);
    m_diffAngle = m_dstAngle - m_startAngle;
    // A difference of more than half a turn is replaced by the turn the other way round. From 350
    // to 10 the difference is -340, which becomes 20, so the node ends at 370, the same direction
    // as 10. A difference of exactly 180 or -180 is kept.
    if (m_diffAngle > 180.0f) {
        m_diffAngle -= 360.0f;
    }
    if (m_diffAngle < -180.0f) {
        m_diffAngle += 360.0f;
    }
}

void GERotateTo::update(float t) {
    if (m_target) {
        m_target->setRotation(m_startAngle + m_diffAngle * t);
    }
}

// ---------------------------------------------------------------------------------------------
// GERotateBy

GERotateBy* GERotateBy::create(float duration, float deltaAngle) {
    return createWithDuration<GERotateBy>(duration, deltaAngle);
}

bool GERotateBy::initWithDuration(float duration, float deltaAngle) {
    GEActionInterval::initWithDuration(duration);
    m_angle = deltaAngle;
    return true;
}

GEObject* GERotateBy::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInterval>(this, zone,
                                          [this](GERotateBy* copy) { copy->initWithDuration(m_duration, m_angle); });
}

void GERotateBy::startWithTarget(GENode* target) {
    GEActionInterval::startWithTarget(target);
    // The start angle is not reduced into one turn here, because the change is given by the
    // caller: a delta of 720 makes two full turns.
    m_startAngle = target->getRotation();
}

void GERotateBy::update(float t) {
    if (m_target) {
        m_target->setRotation(m_startAngle + m_angle * t);
    }
}

// The reverse is relative too: it turns back from the angle the node has when the reverse is
// started, not from the angle where this action ended.
GEFiniteTimeAction* GERotateBy::reverse() {
    return create(m_duration, -m_angle);
}

// ---------------------------------------------------------------------------------------------
// GEMoveTo and GEMoveBy

GEMoveTo* GEMoveTo::create(float duration, const GEPoint& position) {
    return createWithDuration<GEMoveTo>(duration, position);
}

bool GEMoveTo::initWithDuration(float duration, const GEPoint& position) {
    GEActionInterval::initWithDuration(duration);
    m_endPosition = position;
    return true;
}

GEObject* GEMoveTo::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInterval>(
        this, zone, [this](GEMoveTo* copy) { copy->GEMoveTo::initWithDuration(m_duration, m_endPosition); });
}

void GEMoveTo::startWithTarget(GENode* target) {
    GEActionInterval::startWithTarget(target);
    m_startPosition = target->getPosition();
    // Fixed once per run; update only scales this delta by t, which lets GEMoveBy reuse update
    // with a delta of its own.
    m_delta = m_endPosition - m_startPosition;
}

void GEMoveTo::update(float t) {
    if (m_target) {
        m_target->setPosition(GEPoint(m_startPosition.x + m_delta.x * t, m_startPosition.y + m_delta.y * t));
    }
}

GEMoveBy* GEMoveBy::create(float duration, const GEPoint& delta) {
    return createWithDuration<GEMoveBy>(duration, delta);
}

// Sets the inherited delta directly and leaves the end position at its default, since the motion
// depends on the start position and the delta alone.
bool GEMoveBy::initWithDuration(float duration, const GEPoint& delta) {
    GEActionInterval::initWithDuration(duration);
    m_delta = delta;
    return true;
}

GEObject* GEMoveBy::copyWithZone(GEZone* zone) {
    return copyWithBase<GEMoveTo>(this, zone, [this](GEMoveBy* copy) { copy->initWithDuration(m_duration, m_delta); });
}

void GEMoveBy::startWithTarget(GENode* target) {
    // The move-to start would make the delta lead to the (unused) end position.
    const GEPoint delta = m_delta;
    // Has to run before the delta is put back, because it replaces m_delta with end minus start.
    // With the delta (50, 0) restored, a node at (10, 0) ends at (60, 0).
    GEMoveTo::startWithTarget(target);
    m_delta = delta;
}

GEFiniteTimeAction* GEMoveBy::reverse() {
    return create(m_duration, -m_delta);
}

// ---------------------------------------------------------------------------------------------
// GEJumpBy

GEJumpBy* GEJumpBy::create(float duration, const GEPoint& delta, float height, unsigned int jumps) {
    return createWithDuration<GEJumpBy>(duration, delta, height, jumps);
}

bool GEJumpBy::initWithDuration(float duration, const GEPoint& delta, float height, unsigned int jumps) {
    GEActionInterval::initWithDuration(duration);
    m_delta = delta;
    m_height = height;
    m_jumps = jumps;
    return true;
}

GEObject* GEJumpBy::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInterval>(
        this, zone, [this](GEJumpBy* copy) { copy->initWithDuration(m_duration, m_delta, m_height, m_jumps); });
}

void GEJumpBy::startWithTarget(GENode* target) {
    GEActionInterval::startWithTarget(target);
    m_startPosition = target->getPosition();
}

void GEJumpBy::update(float t) {
    if (!m_target) {
        return;
    }
    // The fraction runs from 0 to 1 once per hop, and 4 * frac * (1 - frac) is a parabola that is
    // 0 at both ends and 1 in the middle. With 2 jumps and height 50, t = 0.25 gives frac 0.5 and
    // a lift of 50. At t = 1 the product is a whole number, so frac is 0 and the node lands
    // exactly on the delta. Zero jumps give a straight line.
    const float frac = fmodf(t * static_cast<float>(m_jumps), 1.0f);
    const float y = m_height * 4.0f * frac * (1.0f - frac) + m_delta.y * t;
    const float x = m_delta.x * t;
    m_target->setPosition(GEPoint(m_startPosition.x + x, m_startPosition.y + y));
}

// Only the delta changes sign; the height keeps its own, so the hops of the way back rise in the
// same direction.
GEFiniteTimeAction* GEJumpBy::reverse() {
    return create(m_duration, -m_delta, m_height, m_jumps);
}

// ---------------------------------------------------------------------------------------------
// GEBezierBy

namespace {

// One axis of a cubic Bezier curve starting at 0.
float bezierAt(float b, float c, float d, float t) {
    // The term of the first curve point drops out because that point is 0. At t = 0 the result is
    // 0, at t = 1 it is d, and at t = 0.5 it is 0.375b + 0.375c + 0.125d.
    const float u = 1.0f - t;
    return 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}

} // namespace

GEBezierBy* GEBezierBy::create(float duration, const geBezierConfig& config) {
    return createWithDuration<GEBezierBy>(duration, config);
}

bool GEBezierBy::initWithDuration(float duration, const geBezierConfig& config) {
    GEActionInterval::initWithDuration(duration);
    m_config.endPosition = config.endPosition;
    m_config.controlPoint_1 = config.controlPoint_1;
    m_config.controlPoint_2 = config.controlPoint_2;
    return true;
}

GEObject* GEBezierBy::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInterval>(this, zone,
                                          [this](GEBezierBy* copy) { copy->initWithDuration(m_duration, m_config); });
}

void GEBezierBy::startWithTarget(GENode* target) {
    GEActionInterval::startWithTarget(target);
    m_startPosition = target->getPosition();
}

void GEBezierBy::update(float t) {
    if (!m_target) {
        return;
    }
    const float x = bezierAt(m_config.controlPoint_1.x, m_config.controlPoint_2.x, m_config.endPosition.x, t);
    const float y = bezierAt(m_config.controlPoint_1.y, m_config.controlPoint_2.y, m_config.endPosition.y, t);
    m_target->setPosition(GEPoint(m_startPosition.x + x, m_startPosition.y + y));
}

GEFiniteTimeAction* GEBezierBy::reverse() {
    geBezierConfig reversed;
    // The reversed curve starts at the old end point, so the control points swap places and are
    // measured from there. On one axis, controls 20 and 70 with end 100 become controls -30 and
    // -80 with end -100; started at 100, the node passes the same curve back to 0.
    reversed.endPosition = -m_config.endPosition;
    reversed.controlPoint_1 = m_config.controlPoint_2 - m_config.endPosition;
    reversed.controlPoint_2 = m_config.controlPoint_1 - m_config.endPosition;
    return create(m_duration, reversed);
}

// ---------------------------------------------------------------------------------------------
// GEScaleTo and GEScaleBy

GEScaleTo* GEScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

GEScaleTo* GEScaleTo::create(float duration, float scaleX, float scaleY) {
    return createWithDuration<GEScaleTo>(duration, scaleX, scaleY);
}

bool GEScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    GEActionInterval::initWithDuration(duration);
    m_endScaleX = scaleX;
    m_endScaleY = scaleY;
    return true;
}

GEObject* GEScaleTo::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInterval>(
        this, zone, [this](GEScaleTo* copy) { copy->initWithDuration(m_duration, m_endScaleX, m_endScaleY); });
}

void GEScaleTo::startWithTarget(GENode* target) {
    GEActionInterval::startWithTarget(target);
    m_startScaleX = target->getScaleX();
    m_startScaleY = target->getScaleY();
    m_deltaX = m_endScaleX - m_startScaleX;
    m_deltaY = m_endScaleY - m_startScaleY;
}

void GEScaleTo::update(float t) {
    if (m_target) {
        m_target->setScaleX(m_startScaleX + m_deltaX * t);
        m_target->setScaleY(m_startScaleY + m_deltaY * t);
    }
}

GEScaleBy* GEScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}

GEScaleBy* GEScaleBy::create(float duration, float scaleX, float scaleY) {
    return createWithDuration<GEScaleBy>(duration, scaleX, scaleY);
}

// GEScaleBy has no fields of its own, so unlike the other copies this one passes no extra setup
// step.
GEObject* GEScaleBy::copyWithZone(GEZone* zone) {
    return copyWithBase<GEScaleTo>(this, zone);
}

void GEScaleBy::startWithTarget(GENode* target) {
    // Runs first because it reads the start scales used below; the deltas it computes treat the
    // end scales as absolute and are replaced. A start scale of 2 with factor 3 gets a delta of 4
    // and ends at 6.
    GEScaleTo::startWithTarget(target);
    // The end scales are factors of the start.
    m_deltaX = m_startScaleX * m_endScaleX - m_startScaleX;
    m_deltaY = m_startScaleY * m_endScaleY - m_startScaleY;
}

GEFiniteTimeAction* GEScaleBy::reverse() {
    // Undoing a multiplication takes the inverse factor, not the negative one: after 2 has been
    // scaled by 3 to 6, a factor of 1/3 brings it back to 2.
    return create(m_duration, 1.0f / m_endScaleX, 1.0f / m_endScaleY);
}

} // namespace ge
