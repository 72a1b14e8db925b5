/*
 * Checks that a scope timer logs nothing while it runs and exactly one info line, with the elapsed
 * seconds, when it is destroyed.
 */
#include "FunctionPerformance.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

TEST(FunctionPerformance, ReportsTheScopeDurationInSecondsWhenItEnds) {
    gktest::LogCapture capture;
    {
        GK::FunctionPerformance timer("loadFarmerDescription");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_TRUE(capture.entries().empty()) << "nothing is reported before the scope ends";
    }
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].level, "INF");
    float seconds = -1.0f;
    ASSERT_EQ(
        std::sscanf(capture.entries()[0].line.c_str(), "Performance: function loadFarmerDescription (%f)\n", &seconds),
        1)
        << capture.all();
    // Slightly under the 30 ms sleep, leaving room for clock granularity and for rounding in the
    // printed number.
    EXPECT_GE(seconds, 0.029f);
    EXPECT_LT(seconds, 2.0f);
}

} // namespace
