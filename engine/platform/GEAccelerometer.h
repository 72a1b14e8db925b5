#pragma once
// The accelerometer: one delegate at a time receives the host's readings, on the main thread. The
// accelerometer keeps no state of its own: setDelegate hands the delegate to the host's one feed, which
// the host fills from the device's accelerometer when it has one (silent otherwise). The director owns
// the accelerometer in use (getAccelerometer). The delegate is not retained: a delegate sets none
// before it goes.

namespace ge {

// One reading in units of standard gravity, with its time in seconds.
class GEAcceleration {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

class GEAccelerometerDelegate {
public:
    virtual ~GEAccelerometerDelegate() = default;
    virtual void didAccelerate(GEAcceleration* acceleration) = 0;
};

class GEAccelerometer {
public:
    // The last delegate set wins; null stops the readings.
    void setDelegate(GEAccelerometerDelegate* delegate);

    // The host's feed: hands one reading to the current delegate, if any.
    static void deliverReading(const GEAcceleration& reading);
    static GEAccelerometerDelegate* getFeedDelegate();
};

} // namespace ge
