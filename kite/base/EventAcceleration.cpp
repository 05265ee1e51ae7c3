/*
 * Out-of-line members of the accelerometer sample and its event; the event's constructor copies
 * the caller's sample into its own member.
 */
#include "base/EventAcceleration.h"

namespace kite {

Acceleration::~Acceleration() = default;

EventAcceleration::EventAcceleration(const Acceleration& acceleration)
    : Event(Type::ACCELERATION), _acceleration(acceleration) {}

EventAcceleration::~EventAcceleration() = default;

} // namespace kite
