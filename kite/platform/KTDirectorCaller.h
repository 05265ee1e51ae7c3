// KTDirectorCaller: the frame driver. It owns the display-link timer on the
// device's main run loop and, once per firing, makes the surface view's GL
// context current and runs the director's main loop.
//
// The timer fires every `interval` display refreshes; setAnimationInterval
// turns the director's animation interval (seconds) into that count (seconds
// x 60, truncated). Changing the interval always leaves a running timer.
//
// Ownership: one process-wide instance, created by sharedDirectorCaller() and
// deleted by destroy() (the GL view's end does so at the director's purge,
// which runs inside a firing: doCaller touches nothing of the caller after
// the main loop). The display link is shared with the run loop that fires
// it. Main thread only.
#pragma once

#include <memory>

namespace kite {

namespace device {
class DisplayLink;
} // namespace device

class KTDirectorCaller {
public:
    // The shared instance, made on first use with interval 1 and no timer.
    static KTDirectorCaller* sharedDirectorCaller();
    // Stops the timer, deletes the shared instance and forgets it.
    static void destroy();
    // True while a shared instance exists (does not create one).
    static bool hasSharedInstance();

    // Replaces any timer by a new one at the current interval, scheduled on
    // the main run loop.
    void startMainLoop();
    // Invalidates the timer (if any). Safe without one.
    void stopMainLoop();
    // Stops the timer, sets the interval to (int)(seconds x 60) and starts a
    // new timer.
    void setAnimationInterval(double seconds);
    // One firing: context current, then the director's main loop.
    void doCaller();

    int interval() const { return _interval; }
    void setInterval(int interval) { _interval = interval; }
    // The current timer, or null.
    device::DisplayLink* displayLink() const { return _displayLink.get(); }

private:
    KTDirectorCaller() = default;
    ~KTDirectorCaller();
    KTDirectorCaller(const KTDirectorCaller&) = delete;
    KTDirectorCaller& operator=(const KTDirectorCaller&) = delete;

    std::shared_ptr<device::DisplayLink> _displayLink;
    int _interval = 1;
};

} // namespace kite
