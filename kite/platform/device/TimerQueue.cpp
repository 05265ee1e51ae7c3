#include "platform/device/TimerQueue.h"

#include <utility>

namespace kite {
namespace device {

namespace {
// The virtual clock counts refreshes in sixtieths, so a 4 s timer set at one
// refresh and the time 240 refreshes later may differ in the last bit.
constexpr double kDueSlack = 1e-9;
} // namespace

TimerQueue& TimerQueue::main() {
    // Never destroyed: timer handles held by other process-wide objects may
    // be destroyed after it at exit, and they cancel through it.
    static TimerQueue* queue = new TimerQueue();
    return *queue;
}

TimerQueue::TimerId TimerQueue::add(double fireTime, Callback callback) {
    TimerId id = _nextId++;
    _timers.push_back(Timer{id, fireTime, std::move(callback)});
    return id;
}

bool TimerQueue::cancel(TimerId id) {
    for (auto it = _timers.begin(); it != _timers.end(); ++it) {
        if (it->id == id) {
            _timers.erase(it);
            return true;
        }
    }
    return false;
}

bool TimerQueue::isPending(TimerId id) const {
    for (const Timer& timer : _timers) {
        if (timer.id == id) return true;
    }
    return false;
}

double TimerQueue::fireTimeOf(TimerId id) const {
    for (const Timer& timer : _timers) {
        if (timer.id == id) return timer.fireTime;
    }
    return 0.0;
}

int TimerQueue::fireDue(double now) {
    const TimerId firstLater = _nextId;
    int fired = 0;
    for (;;) {
        // The earliest due timer that existed when this call began. The
        // queue holds a handful of timers, so a scan is cheapest.
        size_t best = _timers.size();
        for (size_t i = 0; i < _timers.size(); ++i) {
            const Timer& t = _timers[i];
            if (t.id >= firstLater || t.fireTime > now + kDueSlack) continue;
            if (best == _timers.size() || t.fireTime < _timers[best].fireTime ||
                (t.fireTime == _timers[best].fireTime && t.id < _timers[best].id)) {
                best = i;
            }
        }
        if (best == _timers.size()) break;
        Callback callback = std::move(_timers[best].callback);
        _timers.erase(_timers.begin() + static_cast<std::ptrdiff_t>(best));
        ++fired;
        if (callback) callback();
    }
    return fired;
}

} // namespace device
} // namespace kite
