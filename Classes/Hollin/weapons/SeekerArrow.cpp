/*
 * Flies a homing node frame by frame: update refreshes the target point through the listener, step
 * turns the node and moves it, and arrive reports the end and takes the node out of the scene. The
 * speed is a distance per update call, since the frame time is ignored. The listener pointer is
 * cleared before the closing call, so a listener hears either arrived or abandoned, not both.
 */
#include "weapons/SeekerArrow.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"

#include <cmath>

SeekerArrow* SeekerArrow::create() {
    return ge::finishCreate(new SeekerArrow(), true);
}

bool SeekerArrow::init(const SeekerArrowConfig& config) {
    m_speed = config.speed;
    m_view = GK::createObjectFromFile(config.path.c_str(), 1);
    if (m_view == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("Seeker arrow load cd %s failed!\n", config.path.c_str()), "SeekerArrow");
        return false;
    }
    addChild(m_view);
    m_view->applyAction();
    scheduleUpdate();
    return true;
}

void SeekerArrow::update(float) {
    if (m_listener != nullptr) {
        m_listener->updateTargetPoint(m_targetId, m_targetPoint);
    }
    step(getPosition(), m_targetPoint);
}

float SeekerArrow::angleTo(const ge::GEPoint& from, const ge::GEPoint& to) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    if (std::fabs(dx) <= 0.0001f) {
        if (std::fabs(dy) <= 0.0001f) {
            return 0.0f;
        }
        m_angle = dy > 0.0f ? 90.0f : 270.0f;
        return m_angle;
    }
    // atan only covers -90 to 90 degrees, so the other quadrants are shifted: dx -1 and dy 1 give
    // -45, then 135.
    float angle = std::atan(dy / dx) * 57.29578f;
    if (dx <= 0.0f) {
        angle += 180.0f;
    } else if (dy < 0.0f) {
        angle += 360.0f;
    }
    m_angle = angle;
    return m_angle;
}

void SeekerArrow::step(const ge::GEPoint& position, const ge::GEPoint& target) {
    const float distance = ge::ptDistance(position, target);
    const float angle = angleTo(position, target);
    // Rotations turn clockwise: the right-pointing look faces the target.
    setRotation(-angle);
    // The last stretch is cut short: with speed 5 and distance 4 the arrow lands on the target
    // instead of overshooting.
    if (distance * distance <= m_speed * m_speed) {
        setPosition(target);
        arrive();
        return;
    }
    const float radians = angle * 0.017453292f;
    setPosition(position.x + m_speed * std::cos(radians), position.y + m_speed * std::sin(radians));
}

// Also reached from arrive, with the listener already cleared by then.
void SeekerArrow::cleanup() {
    if (SeekerArrrowListener* listener = m_listener) {
        m_listener = nullptr;
        listener->abandoned();
    }
    ge::GENode::cleanup();
}

void SeekerArrow::arrive() {
    // The listener may drop the last other reference; the node lives to the end of this call.
    retain();
    if (SeekerArrrowListener* listener = m_listener) {
        m_listener = nullptr;
        listener->arrived(m_targetPoint, m_targetId);
    }
    unscheduleUpdate();
    removeFromParentAndCleanup(true);
    release();
}
