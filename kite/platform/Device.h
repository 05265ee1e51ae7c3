// kite::Device: the engine's static platform services. For now only the
// accelerometer switch that layers use (Layer::setAccelerometerEnabled).
//
// kite::KTAccelerometerDispatcher turns motion samples into acceleration
// events: it remaps the axes to the interface orientation (device facts) and
// dispatches one kite::EventAcceleration per sample through the director's
// event dispatcher, at once, on the calling (main) thread.
//
// This Linux device has no motion sensor: switching the accelerometer on
// records the request and starts no sampling, so no sample arrives by
// itself. Tests and the off-screen runner feed samples with
// KTAccelerometerDispatcher::accelerometer(); like real sensor updates, they
// are delivered only while the accelerometer is on.
//
// Ownership: the shared dispatcher is created on first use and lives until
// process exit (resetForTesting() puts it back to its first state). It owns
// its acceleration record, overwritten by every sample; the events it
// dispatches carry their own copy. Main thread only.
#pragma once

#include "base/EventAcceleration.h" // Acceleration

namespace kite {

class Device {
public:
    Device() = delete;

    // Switches the device's motion sampling on or off.
    static void setAccelerometerEnabled(bool isEnabled);
    // Sets the sampling interval in seconds.
    static void setAccelerometerInterval(float interval);
};

class KTAccelerometerDispatcher {
public:
    // The shared dispatcher, created on first use.
    static KTAccelerometerDispatcher* sharedAccelerometerDispather();
    // Switched off, interval 0 and the record zeroed again (tests only).
    static void resetForTesting();

    // True starts updates, false stops them (no sensor here: only the state).
    void setAccelerometerEnabled(bool isEnabled);
    // The update interval in seconds (0 until set: the platform's default).
    void setAccelerometerInterval(float interval);

    bool isAccelerometerEnabled() const { return _enabled; }
    float getAccelerometerInterval() const { return _interval; }

    // One motion sample in units of gravity along the device's own axes,
    // with its timestamp in seconds. While updates are off it is dropped, as
    // a stopped sensor delivers nothing. Otherwise it is copied into the
    // record, x and y are remapped by the interface orientation (portrait:
    // unchanged; upside down: (-y, -x); landscape right: (-y, x); landscape
    // left: (y, -x)) and one acceleration event is dispatched through the
    // director's event dispatcher. Nothing is dispatched while no director
    // exists.
    void accelerometer(double x, double y, double z, double timestamp);

    // The last sample as it was dispatched.
    const Acceleration& getAcceleration() const { return _acceleration; }

private:
    KTAccelerometerDispatcher() = default;

    Acceleration _acceleration;
    bool _enabled = false;
    float _interval = 0.0f;
};

} // namespace kite
