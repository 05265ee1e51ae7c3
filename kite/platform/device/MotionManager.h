// The device's motion manager: the source of accelerometer samples, as the
// phone's motion framework offered it. A program starts updates with a
// handler and stops them again; while they run, every sample that reaches
// the device (a window's SDL accelerometer, a touch script's `accel` line, a
// test) is handed to the handler, on the main thread, in arrival order.
// While they are stopped samples are dropped, as a stopped sensor delivers
// nothing.
//
// The update interval is what the program asks for; a live sensor's source
// (the window) thins its samples to it with a SampleThinner. Scripted
// samples arrive as the script gives them.
//
// One process-wide instance; reset() stops updates and forgets the
// interval. The handler is held (copied) until stopped or replaced. Main
// thread only.
#pragma once

#include <functional>

namespace kite {
namespace device {

struct AccelerometerSample {
    // Units of gravity along the device's own axes (Input.h).
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0; // device clock seconds
};

class MotionManager {
public:
    using Handler = std::function<void(const AccelerometerSample& sample)>;

    static MotionManager& shared();

    // Seconds between samples; 0 (or less) for the sensor's own rate.
    void setAccelerometerUpdateInterval(double seconds) { _interval = seconds; }
    double accelerometerUpdateInterval() const { return _interval; }

    // Starts (or restarts with a new handler) the updates; an empty handler
    // stops them.
    void startAccelerometerUpdates(Handler handler);
    void stopAccelerometerUpdates();
    bool isAccelerometerActive() const { return static_cast<bool>(_handler); }

    // A sample from the device: to the handler while updates run. The
    // handler may stop or restart the updates.
    void deliver(const AccelerometerSample& sample);

    void reset();

private:
    MotionManager() = default;

    Handler _handler;
    double _interval = 0.0;
};

// Thins a sensor's stream to one sample per interval: a sample is taken when
// its time has reached the next due time, which then moves on by the
// interval (from the sample's time after a gap), so a sensor's jitter does
// not slow the average rate. An interval of 0 or less takes every sample.
class SampleThinner {
public:
    bool take(double timestamp, double interval);
    // The next sample is taken whatever its time.
    void restart() { _started = false; }

private:
    double _due = 0.0;
    bool _started = false;
};

} // namespace device
} // namespace kite
