// One-shot timers on the device clock, as the phone's run-loop timers: each
// fires once, from the main run loop's refresh, at the first refresh whose
// device-clock time has reached its fire time. They do not depend on the
// director, so they also fire while it is paused or its animation stopped.
//
// kite::OneShotTimer (platform/OneShotTimer.h) is the handle engine and game
// code use; the run loop calls fireDue() once per refresh. Tests may call
// fireDue() themselves after moving a virtual clock.
//
// Ownership: the queue owns the callbacks until they fire or are cancelled;
// a callback is taken out of the queue before it runs, so it may cancel,
// add or restart timers (its own included). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kite {
namespace device {

class TimerQueue {
public:
    using Callback = std::function<void()>;
    using TimerId = uint64_t; // 0 is never a timer

    // The queue the main run loop fires.
    static TimerQueue& main();

    // Adds a timer due at the device-clock time `fireTime`; returns its id.
    TimerId add(double fireTime, Callback callback);
    // Removes a pending timer; false when it is not pending (fired, cancelled
    // or unknown).
    bool cancel(TimerId id);
    bool isPending(TimerId id) const;
    // The fire time of a pending timer, 0 otherwise.
    double fireTimeOf(TimerId id) const;
    size_t pendingCount() const { return _timers.size(); }

    // Fires every timer due at `now` that was added before this call, earliest
    // fire time first (equal times in the order they were added). Timers a
    // callback adds wait for the next call, however short their delay, so a
    // timer restarting itself cannot spin. Returns how many fired.
    int fireDue(double now);

    // Drops every pending timer unfired.
    void clear() { _timers.clear(); }

private:
    struct Timer {
        TimerId id;
        double fireTime;
        Callback callback;
    };
    std::vector<Timer> _timers;
    TimerId _nextId = 1;
};

} // namespace device
} // namespace kite
