// A timer that fires once per display refresh, or once every `frameInterval`
// refreshes, while it is scheduled on a run loop.
//
// The frame driver creates one, sets its interval from the director's
// animation interval (frameIntervalForSeconds), and adds it to the main run
// loop; invalidate() removes it for good. Links are shared objects: the run
// loop holds a reference while a link is scheduled and while its callback
// runs, so the owner may drop or invalidate a link from inside its own
// callback. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace kite {
namespace device {

class RunLoop;

class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
public:
    using Callback = std::function<void(DisplayLink& link)>;

    // A new, unscheduled link with a frame interval of 1.
    static std::shared_ptr<DisplayLink> create(Callback callback);

    // Refreshes per frame for an animation interval in seconds: seconds x 60
    // truncated toward zero (1/60 s gives 1, 1/30 s gives 2, 0.25 s gives 15).
    static int frameIntervalForSeconds(double seconds);

    // Refreshes between firings. Values below 1 are logged and taken as 1.
    // The count towards the next firing starts again.
    void setFrameInterval(int refreshes);
    int frameInterval() const { return _interval; }

    // Schedules the link on the loop; it fires from the loop's next refresh
    // on. Adding it again to the same loop changes nothing; adding it to
    // another loop moves it. An invalidated link cannot be scheduled again.
    void addToRunLoop(RunLoop& loop);
    // Removes the link from its run loop for good. Safe from any callback.
    void invalidate();

    bool isValid() const { return !_invalidated; }
    bool isScheduled() const { return _loop != nullptr; }
    // Device-clock time of the last firing (0 before the first).
    double timestamp() const { return _timestamp; }
    int64_t firings() const { return _firings; }

private:
    friend class RunLoop;
    explicit DisplayLink(Callback callback) : _callback(std::move(callback)) {}
    // Called by the run loop once per refresh; true when the link fired.
    bool refresh(double now);
    void detach() { _loop = nullptr; }

    Callback _callback;
    RunLoop* _loop = nullptr;
    int _interval = 1;
    int _sinceLastFiring = 0;
    bool _invalidated = false;
    double _timestamp = 0.0;
    int64_t _firings = 0;
};

} // namespace device
} // namespace kite
