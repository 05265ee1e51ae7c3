/*
 * Keeps one entry of the main timer queue by its id, with 0 meaning none.
 */
#include "platform/OneShotTimer.h"

#include <utility>

#include "platform/device/Clock.h"
#include "platform/device/TimerQueue.h"

namespace kite {

double OneShotTimer::now() { return device::clock().now(); }

void OneShotTimer::start(double seconds, std::function<void()> callback) {
    stop();
    if (seconds < 0.0) seconds = 0.0;
    _id = device::TimerQueue::main().add(now() + seconds, std::move(callback));
}

void OneShotTimer::stop() {
    if (_id != 0) {
        device::TimerQueue::main().cancel(_id);
        _id = 0;
    }
}

// The id is not cleared when the callback fires, so the queue is asked whether it is still
// pending.
bool OneShotTimer::isActive() const { return _id != 0 && device::TimerQueue::main().isPending(_id); }

double OneShotTimer::fireTime() const { return _id != 0 ? device::TimerQueue::main().fireTimeOf(_id) : 0.0; }

} // namespace kite
