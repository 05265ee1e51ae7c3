// kite::Timer and its two kinds: the interval timers a kite::Scheduler runs
// for its targets. A timer counts the time it is given, fires after an
// optional delay and then every interval, and removes itself from its
// scheduler once it has fired repeat + 1 times (unless it repeats forever).
//
// Ownership: timers are made only by kite::Scheduler, which keeps each in the
// target's timer array (one reference, dropped on removal). A timer does not
// retain its scheduler nor its target; both must outlive it, which the
// scheduler guarantees by removing a target's timers when asked to
// (kite::Scheduler::unscheduleAllForTarget) and all of them when it is
// destroyed. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "base/Ref.h"

namespace kite {

class Scheduler;

// A member function of a kite::Ref subclass taking the elapsed seconds,
// written KT_SCHEDULE_SELECTOR(MyNode::tick).
typedef void (Ref::*SEL_SCHEDULE)(float);
#define KT_SCHEDULE_SELECTOR(_SELECTOR) static_cast<kite::SEL_SCHEDULE>(&_SELECTOR)

// A callback taking the elapsed seconds: per-frame updates and keyed timers.
using ktSchedulerFunc = std::function<void(float)>;

// Repeat count meaning "fire until unscheduled" (the unsigned form of -2).
static constexpr unsigned int KT_REPEAT_FOREVER = 0xfffffffeu;

class Timer : public Ref {
public:
    // Advances the timer by dt seconds and fires it when due. The first call
    // after scheduling only starts the clock: dt is not counted.
    void update(float dt);

    // Called when the timer fires, with the time accumulated since it was
    // started or last fired (not the frame's dt).
    virtual void trigger(float elapsed) = 0;
    // Removes this very timer from its scheduler.
    virtual void cancel() = 0;

    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }
    float getDelay() const { return _delay; }
    unsigned int getRepeat() const { return _repeat; }
    bool isRunForever() const { return _runForever; }
    unsigned int getTimesExecuted() const { return _timesExecuted; }

protected:
    Timer() = default;
    void setupTimer(Scheduler* scheduler, float interval, unsigned int repeat, float delay);
    // Takes this timer (by identity, not by selector or key) out of the
    // target's timers. Cancelling by identity matters when a callback has
    // unscheduled its own timer and scheduled a fresh one under the same
    // name: the finished timer must not take the fresh one with it.
    void removeFromScheduler(void* target);

    Scheduler* _scheduler = nullptr;  // not retained
    bool _started = false;            // false until the first update
    float _elapsed = -1.0f;           // -1 until started
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0;         // repetitions after the first firing
    float _delay = 0.0f;
    float _interval = 0.0f;
};

// Calls a member function of a kite::Ref target.
class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target,
                        float interval, unsigned int repeat, float delay);

    SEL_SCHEDULE getSelector() const { return _selector; }
    Ref* getTarget() const { return _target; }

    void trigger(float elapsed) override;
    void cancel() override;

private:
    Ref* _target;  // not retained
    SEL_SCHEDULE _selector;
};

// Calls a function; identified within its target by a string key.
class TimerTargetCallback : public Timer {
public:
    TimerTargetCallback(Scheduler* scheduler, ktSchedulerFunc callback, void* target,
                        const std::string& key, float interval, unsigned int repeat, float delay);

    const std::string& getKey() const { return _key; }
    void* getTarget() const { return _target; }
    const ktSchedulerFunc& getCallback() const { return _callback; }

    void trigger(float elapsed) override;
    void cancel() override;

private:
    void* _target;
    ktSchedulerFunc _callback;
    std::string _key;
};

} // namespace kite
