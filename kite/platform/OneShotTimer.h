// kite::OneShotTimer: a timer that calls its callback once, a number of
// seconds from now on the device clock, from the main run loop. Like the
// phone's run-loop timers it keeps running while the director is paused or
// its animation is stopped (retries, delays and refreshes of platform
// services rely on that).
//
// Ownership: the handle owns its pending timer: stop(), start() again or
// destroying the handle cancels it. The callback is held by the device's
// timer queue until it fires or is cancelled; it may restart or stop its own
// handle, but must not outlive what it captures (owners stop the timer in
// their destructor, which the handle's destructor does for them). Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace kite {

class OneShotTimer {
public:
    OneShotTimer() = default;
    ~OneShotTimer() { stop(); }
    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    // Cancels a pending firing, then schedules `callback` for `seconds` from
    // now (0 or less: the next refresh of the run loop).
    void start(double seconds, std::function<void()> callback);
    // Cancels a pending firing; nothing when none is pending.
    void stop();
    // True from start() until the callback runs or the timer is stopped.
    bool isActive() const;
    // Device-clock time of the pending firing (0 when not active).
    double fireTime() const;

    // The device clock's current time in seconds.
    static double now();

private:
    uint64_t _id = 0;
};

} // namespace kite
