#pragma once
// A throttle: isTimeUp says yes at most once per interval (the first call always), measuring time on
// a monotonic clock in seconds. The clock can be replaced, for code that runs on a clock of its own.

#include <functional>

class IntervalTimer {
public:
    using Clock = std::function<double()>;

    // Seconds of a steady clock, at microsecond resolution.
    static double steadySeconds();

    explicit IntervalTimer(float intervalSeconds, Clock clock = &IntervalTimer::steadySeconds);

    // True, restarting the interval, when at least the interval has passed since the last true; the
    // first call is true.
    bool isTimeUp();
    float getInterval() const { return m_interval; }

private:
    float m_interval;
    Clock m_clock;
    double m_last = 0.0;
    bool m_started = false;
};
