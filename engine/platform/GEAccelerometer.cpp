#include "platform/GEAccelerometer.h"

namespace ge {

namespace {

GEAccelerometerDelegate* s_feedDelegate = nullptr;

} // namespace

GEAccelerometer* GEAccelerometer::sharedAccelerometer() {
    static GEAccelerometer accelerometer;
    return &accelerometer;
}

void GEAccelerometer::setDelegate(GEAccelerometerDelegate* delegate) {
    s_feedDelegate = delegate;
}

void GEAccelerometer::deliverReading(const GEAcceleration& reading) {
    if (s_feedDelegate) {
        GEAcceleration copy = reading;
        s_feedDelegate->didAccelerate(&copy);
    }
}

GEAccelerometerDelegate* GEAccelerometer::getFeedDelegate() {
    return s_feedDelegate;
}

} // namespace ge
