/*
 * Keeps one process-wide delegate pointer, shared by all accelerometer objects, and hands it each
 * reading that is delivered.
 */
#include "platform/GEAccelerometer.h"

namespace ge {

namespace {

GEAccelerometerDelegate* s_feedDelegate = nullptr;

} // namespace

void GEAccelerometer::setDelegate(GEAccelerometerDelegate* delegate) {
    s_feedDelegate = delegate;
}

void GEAccelerometer::deliverReading(const GEAcceleration& reading) {
    if (s_feedDelegate) {
        // The delegate gets a mutable pointer, so it works on a copy and the caller's reading
        // stays unchanged.
        GEAcceleration copy = reading;
        s_feedDelegate->didAccelerate(&copy);
    }
}

GEAccelerometerDelegate* GEAccelerometer::getFeedDelegate() {
    return s_feedDelegate;
}

} // namespace ge
