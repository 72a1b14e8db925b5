/*
 * Checks that a reading reaches the delegate set last and that a null delegate stops delivery.
 * Delegates are set through an instance, while readings are delivered through a static call.
 */
#include "platform/GEAccelerometer.h"

#include <gtest/gtest.h>

namespace {

struct Tilt : ge::GEAccelerometerDelegate {
    int readings = 0;
    double lastX = 0.0;
    void didAccelerate(ge::GEAcceleration* a) override {
        ++readings;
        lastX = a->x;
    }
};

TEST(GEAccelerometer, TheLastDelegateSetGetsTheReadingsAndNullStopsThem) {
    Tilt a, b;
    ge::GEAccelerometer accelerometer;
    ge::GEAcceleration reading;
    reading.x = 0.5;

    accelerometer.setDelegate(&a);
    accelerometer.setDelegate(&b);
    ge::GEAccelerometer::deliverReading(reading);
    accelerometer.setDelegate(nullptr);
    // Comes after the null, so b's count must stay at 1.
    ge::GEAccelerometer::deliverReading(reading);

    EXPECT_EQ(a.readings, 0);
    EXPECT_EQ(b.readings, 1);
    EXPECT_DOUBLE_EQ(b.lastX, 0.5);
}

} // namespace
