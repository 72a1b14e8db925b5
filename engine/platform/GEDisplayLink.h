#pragma once
// GEDisplayLink: the host's frame timer, standing in for the display's refresh callback. It fires every
// N refreshes of a 60 Hz display and calls its target (the director's main loop, handed over by the
// host) on the main thread, from the host's event loop. It can be restarted with a new interval and
// destroyed. One process-wide instance; it owns nothing.

#include <functional>

namespace ge {

class GEDisplayLink {
public:
    static constexpr double kRefreshRate = 60.0;

    static GEDisplayLink* sharedDisplayLink();

    // Refreshes per frame for an interval in seconds: rounded, at least 1 (1/60 s gives 1, 0.25 s 15).
    static int refreshesForInterval(double seconds);

    // Replaces the link with one at the new interval; it runs from now on.
    void setAnimationInterval(double seconds);
    // Starts a link at the current interval when none runs.
    void startMainLoop();
    // Stops the link; nothing fires until it is started again.
    void destroy();

    bool isRunning() const { return m_running; }
    int getFrameInterval() const { return m_frameInterval; }
    double getSecondsPerFrame() const { return m_frameInterval / kRefreshRate; }

    // What the link calls: nothing until the host hands it the director's main loop (tests give their
    // own).
    void setTarget(std::function<void()> target);

    // Called by the host's loop with the current time in seconds: fires when a frame is due and says
    // whether it did. A link that falls behind skips the missed frames instead of firing in a burst.
    bool fireIfDue(double now);
    // Seconds until the next frame is due (0 when it is due now); negative when the link is stopped.
    double secondsUntilNextFrame(double now) const;

private:
    GEDisplayLink();

    std::function<void()> m_target;
    bool m_running = false;
    bool m_restarted = false; // the next fireIfDue starts a new frame timeline
    int m_frameInterval = 1;
    double m_nextFrame = 0.0;
};

} // namespace ge
