/*
 * Answers yes only when the interval has run out; a refusal changes nothing, so asking often does
 * not delay the next yes.
 */
#include "online/IntervalTimer.h"

#include <chrono>
#include <utility>

double IntervalTimer::steadySeconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(since).count()) / 1e6;
}

IntervalTimer::IntervalTimer(float intervalSeconds, Clock clock)
    : m_interval(intervalSeconds), m_clock(std::move(clock)) {}

bool IntervalTimer::isTimeUp() {
    const double now = m_clock();
    if (m_started && now - m_last < static_cast<double>(m_interval)) {
        return false;
    }
    m_started = true;
    // Counted from this call, so time lost before a late call is not made up.
    m_last = now;
    return true;
}
