#include "platform/device/DisplayLink.h"

#include "base/Log.h"
#include "platform/device/Clock.h"
#include "platform/device/RunLoop.h"

namespace kite {
namespace device {

std::shared_ptr<DisplayLink> DisplayLink::create(Callback callback) {
    return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(callback)));
}

int DisplayLink::frameIntervalForSeconds(double seconds) {
    double refreshes = seconds * REFRESH_RATE;
    // Out-of-range values would make the conversion undefined.
    if (!(refreshes > -2147483648.0 && refreshes < 2147483647.0)) {
        return 0;
    }
    return static_cast<int>(refreshes);
}

void DisplayLink::setFrameInterval(int refreshes) {
    if (refreshes < 1) {
        log("DisplayLink: frame interval %d is below one refresh; using 1", refreshes);
        refreshes = 1;
    }
    _interval = refreshes;
    _sinceLastFiring = 0;
}

void DisplayLink::addToRunLoop(RunLoop& loop) {
    if (_invalidated) {
        log("DisplayLink: an invalidated link cannot be scheduled again");
        return;
    }
    if (_loop == &loop) {
        return;
    }
    // Keeps this link alive while the old loop lets go of it.
    std::shared_ptr<DisplayLink> self = shared_from_this();
    if (_loop) {
        _loop->unschedule(this);
    }
    _loop = &loop;
    _sinceLastFiring = 0;
    loop.schedule(self);
}

void DisplayLink::invalidate() {
    _invalidated = true;
    if (_loop) {
        // The loop may hold the last reference; keep this alive until done.
        std::shared_ptr<DisplayLink> self = weak_from_this().lock();
        RunLoop* loop = _loop;
        _loop = nullptr;
        loop->unschedule(this);
    }
}

bool DisplayLink::refresh(double now) {
    if (++_sinceLastFiring < _interval) {
        return false;
    }
    _sinceLastFiring = 0;
    _timestamp = now;
    ++_firings;
    if (_callback) {
        _callback(*this);
    }
    return true;
}

} // namespace device
} // namespace kite
