#include "platform/device/MotionManager.h"

#include <utility>

namespace kite {
namespace device {

MotionManager& MotionManager::shared() {
    static MotionManager manager;
    return manager;
}

void MotionManager::startAccelerometerUpdates(Handler handler) {
    _handler = std::move(handler);
}

void MotionManager::stopAccelerometerUpdates() {
    _handler = nullptr;
}

void MotionManager::deliver(const AccelerometerSample& sample) {
    if (!_handler) {
        return;
    }
    // A copy: the handler may stop the updates (and so destroy itself).
    Handler handler = _handler;
    handler(sample);
}

void MotionManager::reset() {
    _handler = nullptr;
    _interval = 0.0;
}

bool SampleThinner::take(double timestamp, double interval) {
    if (!(interval > 0.0)) {
        return true;
    }
    if (_started && timestamp < _due) {
        return false;
    }
    // After a gap longer than the interval the schedule starts again here
    // rather than letting a burst of samples catch up.
    _due = _started && timestamp < _due + interval ? _due + interval : timestamp + interval;
    _started = true;
    return true;
}

} // namespace device
} // namespace kite
