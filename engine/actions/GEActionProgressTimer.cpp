/*
 * Animates the percentage of a progress timer by linear interpolation: startWithTarget finds the
 * timer and its start value, and update writes the value for time t.
 */
#include "actions/GEActionProgressTimer.h"

#include "base/GELog.h"
#include "nodes/GEProgressTimer.h"

namespace ge {

GEProgressTo* GEProgressTo::create(float duration, float percent) {
    return createWithDuration<GEProgressTo>(duration, percent);
}

bool GEProgressTo::initWithDuration(float duration, float percent) {
    GEActionInterval::initWithDuration(duration);
    m_to = percent;
    return true;
}

GEObject* GEProgressTo::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInterval>(this, zone,
                                          [this](GEProgressTo* copy) { copy->initWithDuration(m_duration, m_to); });
}

void GEProgressTo::startWithTarget(GENode* target) {
    GEActionInterval::startWithTarget(target);
    // Assigned at every start, so after a start on another kind of node the pointer is null and
    // update does nothing.
    m_timer = dynamic_cast<GEProgressTimer*>(target);
    if (!m_timer) {
        GELog("GEProgressTo: the target is not a progress timer");
        return;
    }
    m_from = m_timer->getPercentage();
    // A full timer restarts from empty, so a repeated cooldown runs its whole sweep again.
    if (m_from == 100.0f) {
        // The sweep then always rises from 0: a full timer sent to 30 climbs from 0 to 30 instead
        // of falling from 100.
        m_from = 0.0f;
    }
}

void GEProgressTo::update(float t) {
    if (m_timer) {
        m_timer->setPercentage(m_from + (m_to - m_from) * t);
    }
}

} // namespace ge
