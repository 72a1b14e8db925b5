/*
 * Decides, from the time the host passes in, when the next frame is due and calls the target then.
 * Starting or changing the interval only sets flags; the next fireIfDue begins the new timeline at
 * its own time, because only there is the clock known. The host can ask secondsUntilNextFrame how
 * long to wait between calls.
 */
#include "platform/GEDisplayLink.h"

#include <cmath>

namespace ge {

GEDisplayLink::GEDisplayLink() = default;

GEDisplayLink* GEDisplayLink::sharedDisplayLink() {
    static GEDisplayLink link;
    return &link;
}

int GEDisplayLink::refreshesForInterval(double seconds) {
    double refreshes = std::round(seconds * kRefreshRate);
    // NaN and anything below one refresh run at every refresh; an absurd interval is capped at a minute.
    if (!(refreshes >= 1.0)) {
        return 1;
    }
    // The cap comes before the cast because converting a double beyond the range of int is
    // undefined; an infinite interval gives 3600.
    return refreshes > 3600.0 ? 3600 : static_cast<int>(refreshes);
}

// Also starts a stopped link, and on a running one drops the old schedule, so the next fireIfDue
// fires at once.
void GEDisplayLink::setAnimationInterval(double seconds) {
    m_frameInterval = refreshesForInterval(seconds);
    m_running = true;
    m_restarted = true;
}

void GEDisplayLink::startMainLoop() {
    if (!m_running) {
        m_running = true;
        m_restarted = true;
    }
}

void GEDisplayLink::destroy() {
    // The interval and the target are kept, so startMainLoop resumes with both.
    m_running = false;
}

void GEDisplayLink::setTarget(std::function<void()> target) {
    m_target = std::move(target);
}

bool GEDisplayLink::fireIfDue(double now) {
    if (!m_running) {
        return false;
    }
    if (m_restarted) {
        m_restarted = false;
        // The new timeline begins now, which makes the first frame due in this same call.
        m_nextFrame = now;
    }
    if (now < m_nextFrame) {
        return false;
    }
    const double secondsPerFrame = getSecondsPerFrame();
    // Stepping from the planned time, not from now, keeps small delays from adding up. With 0.25 s
    // frames and a frame due at 1.00, a call at 1.10 plans 1.25; a call at 1.60 finds 1.25 already
    // past and plans 1.85 instead.
    m_nextFrame += secondsPerFrame;
    if (m_nextFrame <= now) {
        m_nextFrame = now + secondsPerFrame;
    }
    // The schedule is settled before the target runs, so a target that stops the link or changes
    // its interval has the last word.
    if (m_target) {
        m_target();
    }
    return true;
}

double GEDisplayLink::secondsUntilNextFrame(double now) const {
    if (!m_running) {
        return -1.0;
    }
    // While a restart is pending, m_nextFrame still belongs to the old timeline and must not be
    // used.
    if (m_restarted || m_nextFrame <= now) {
        return 0.0;
    }
    return m_nextFrame - now;
}

} // namespace ge
