/*
 * Runs one interval timer per frame. The scheduler calls update with each frame's delta, update
 * decides when to fire, and trigger hands the elapsed time either to a member function of a Ref or
 * to a stored callback. When a finite timer has fired repeat + 1 times, cancel asks the scheduler
 * to remove it by its target.
 */
#include "base/Timer.h"

#include <utility>

#include "base/Scheduler.h"

namespace kite {

void Timer::setupTimer(Scheduler* scheduler, float interval, unsigned int repeat, float delay) {
    _scheduler = scheduler;
    _started = false;
    _elapsed = -1.0f;
    _interval = interval;
    _delay = delay;
    _useDelay = delay > 0.0f;
    _repeat = repeat;
    _runForever = repeat == KT_REPEAT_FOREVER;
    _timesExecuted = 0;
}

void Timer::update(float dt) {
    if (!_started) {
        // A timer scheduled in the middle of a frame must not count the time
        // that passed before it existed, so its first update only starts it.
        _started = true;
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }

    _elapsed += dt;
    if (_useDelay) {
        if (_elapsed >= _delay) {
            trigger(_elapsed);
            // Only the delay is subtracted, so time past it counts toward the first interval. With
            // delay 1, a 1.5 s frame fires once and leaves 0.5 already elapsed.
            _elapsed -= _delay;
            _timesExecuted += 1;
            _useDelay = false;
        }
    } else if (_elapsed >= _interval) {
        trigger(_elapsed);
        // The overshoot is dropped: the next firing is a full interval away.
        _elapsed = 0.0f;
        // Forever timers never count their firings here, and the check below skips them.
        if (!_runForever) _timesExecuted += 1;
    }

    // With repeat 2 the timer is cancelled right after its third firing, when _timesExecuted
    // reaches 3. A delayed first firing counts as one of them.
    if (!_runForever && _timesExecuted > _repeat) {
        cancel();
    }
}

void Timer::removeFromScheduler(void* target) {
    if (_scheduler) _scheduler->removeTimer(this, target);
}

TimerTargetSelector::TimerTargetSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target,
                                         float interval, unsigned int repeat, float delay)
    : _target(target), _selector(selector) {
    setupTimer(scheduler, interval, repeat, delay);
}

void TimerTargetSelector::trigger(float elapsed) {
    if (_target && _selector) {
        (_target->*_selector)(elapsed);
    }
}

void TimerTargetSelector::cancel() {
    removeFromScheduler(_target);
}

TimerTargetCallback::TimerTargetCallback(Scheduler* scheduler, ktSchedulerFunc callback, void* target,
                                         const std::string& key, float interval, unsigned int repeat,
                                         float delay)
    : _target(target), _callback(std::move(callback)), _key(key) {
    setupTimer(scheduler, interval, repeat, delay);
}

void TimerTargetCallback::trigger(float elapsed) {
    if (_callback) {
        _callback(elapsed);
    }
}

void TimerTargetCallback::cancel() {
    removeFromScheduler(_target);
}

} // namespace kite
