// kite::Acceleration, one accelerometer sample, and kite::EventAcceleration,
// the event that carries a copy of it to acceleration listeners.
//
// Ownership: the device layer keeps one Acceleration record it overwrites
// with every sample; the event holds its own copy, so listeners may keep the
// pointer they receive only for the duration of their call.
#pragma once

#include "base/Event.h"
#include "base/Ref.h"

namespace kite {

// x, y, z in units of gravity (platform axes remapped to the interface
// orientation), timestamp in seconds as the platform gives it.
class Acceleration : public Ref {
public:
    Acceleration() = default;
    Acceleration(double ax, double ay, double az, double atimestamp) : x(ax), y(ay), z(az), timestamp(atimestamp) {}
    // Copies the sample only; the copy is a new object with its own count.
    Acceleration(const Acceleration& other) : Ref(), x(other.x), y(other.y), z(other.z), timestamp(other.timestamp) {}
    Acceleration& operator=(const Acceleration& other) {
        x = other.x;
        y = other.y;
        z = other.z;
        timestamp = other.timestamp;
        return *this;
    }
    ~Acceleration() override;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acceleration);
    ~EventAcceleration() override;

    const Acceleration& getAcceleration() const { return _acceleration; }
    Acceleration* getAccelerationPtr() { return &_acceleration; }

private:
    Acceleration _acceleration;
};

} // namespace kite
