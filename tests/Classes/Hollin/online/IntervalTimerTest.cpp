// The throttle: yes on the first call, then once per interval measured from the last yes.

#include "online/IntervalTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(IntervalTimer, SaysYesFirstThenOncePerIntervalFromTheLastYes) {
    double clock = 1000.0;
    // The timer reads its time through the lambda, which holds clock by reference, so assigning
    // clock moves the timer's time.
    IntervalTimer timer(5.0f, [&clock] { return clock; });
    const struct Step {
        double at;
        bool up;
    } steps[] = {
        {1000.0, true},  {1000.0, false}, {1004.999, false}, {1005.0, true},  {1006.0, false},
        {1009.9, false}, {1010.0, true},  {1100.0, true},    {1104.0, false},
    };
    // Exactly 5 seconds is enough: 1005.0 follows the yes at 1000.0. The long gap up to 1100.0
    // earns a single yes, and 1104.0 is only 4 seconds after it.
    for (const Step& step : steps) {
        clock = step.at;
        EXPECT_EQ(timer.isTimeUp(), step.up) << "at " << step.at;
    }
    EXPECT_EQ(timer.getInterval(), 5.0f);

    // With a clock at 0, a last yes that merely defaulted to 0 would wrongly refuse the first
    // call.
    double early = 0.0;
    IntervalTimer fromZero(5.0f, [&early] { return early; });
    EXPECT_TRUE(fromZero.isTimeUp()) << "the first call is yes even at the clock's start";
    EXPECT_FALSE(fromZero.isTimeUp());
}

TEST(IntervalTimer, TheSteadyClockMeasuresMilliseconds) {
    IntervalTimer timer(0.02f);
    EXPECT_TRUE(timer.isTimeUp());
    // This call has to come within 20 ms of the first one.
    EXPECT_FALSE(timer.isTimeUp());
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_TRUE(timer.isTimeUp());
    const double before = IntervalTimer::steadySeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_GE(IntervalTimer::steadySeconds() - before, 0.003);
}

} // namespace
