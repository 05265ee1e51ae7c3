/*
 * Copies the installed device clock's time of day into seconds and microseconds; a failed read
 * returns false and leaves both untouched.
 */
#include "platform/EngineTime.h"

#include "platform/device/Clock.h"

namespace kite {

bool readEngineTime(int64_t& seconds, int64_t& microseconds) {
    device::TimeOfDay now;
    if (!device::clock().timeOfDay(now)) {
        return false;
    }
    seconds = now.seconds;
    microseconds = now.microseconds;
    return true;
}

} // namespace kite
