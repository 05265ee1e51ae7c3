/*
 * Implements the timed actions. ActionInterval converts accumulated seconds into a clamped
 * progress and passes it to update. A subclass supplies update and calls initWithDuration before
 * the action is started. RepeatForever owns one inner interval and forwards start and step to it.
 * When the inner action finishes, RepeatForever restarts it on the running target and replays the
 * overshoot, so the action manager only ever sees a never-ending action.
 */
#include "2d/ActionInterval.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "base/Log.h"

namespace kite {

// ---------------------------------------------------------------------------
// FiniteTimeAction

FiniteTimeAction* FiniteTimeAction::clone() const {
    return nullptr;
}

FiniteTimeAction* FiniteTimeAction::reverse() const {
    return nullptr;
}

// ---------------------------------------------------------------------------
// ActionInterval

bool ActionInterval::initWithDuration(float d) {
    _duration = d;
    // Only an exact zero is replaced. A negative duration is kept, and such an action counts as
    // done from its first step.
    if (_duration == 0.0f) {
        _duration = FLT_EPSILON;
    }
    _elapsed = 0.0f;
    _firstTick = true;
    return true;
}

ActionInterval* ActionInterval::clone() const {
    return nullptr;
}

ActionInterval* ActionInterval::reverse() const {
    return nullptr;
}

bool ActionInterval::isDone() const {
    return _elapsed >= _duration;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
}

void ActionInterval::step(float dt) {
    // The frame on which the action starts shows progress 0, whatever its dt.
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0f;
    } else {
        _elapsed += dt;
    }

    // fmax also guards a duration set to 0 or below later through setDuration. With a duration of
    // 2, an elapsed time of 0.5 gives t = 0.25, and 2.3 clamps to 1.
    float t = _elapsed / std::fmax(_duration, FLT_EPSILON);
    if (t >= 1.0f) {
        t = 1.0f;
    } else if (!(t > 0.0f)) {
        t = 0.0f;  // negative, or not a number
    }
    update(t);
}

// ---------------------------------------------------------------------------
// RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        log("RepeatForever::create: no action to repeat");
        return nullptr;
    }
    auto* repeat = new (std::nothrow) RepeatForever();
    if (!repeat) {
        log("RepeatForever::create: out of memory");
        return nullptr;
    }
    // autorelease balances the new; setInnerAction holds the only lasting reference to the inner
    // action.
    repeat->setInnerAction(action);
    repeat->autorelease();
    return repeat;
}

RepeatForever::~RepeatForever() {
    if (_innerAction) {
        _innerAction->release();
    }
}

void RepeatForever::setInnerAction(ActionInterval* action) {
    if (_innerAction == action) return;
    // The retain comes before the release, so an old action that the new one depends on is not
    // freed in between.
    if (action) action->retain();
    if (_innerAction) _innerAction->release();
    _innerAction = action;
}

RepeatForever* RepeatForever::clone() const {
    // A null clone makes create log and return null.
    return _innerAction ? RepeatForever::create(_innerAction->clone()) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
    return _innerAction ? RepeatForever::create(_innerAction->reverse()) : nullptr;
}

bool RepeatForever::isDone() const {
    // Never done, so the manager never stops it; it has to be removed explicitly.
    return false;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (_innerAction) {
        _innerAction->startWithTarget(target);
    }
}

void RepeatForever::step(float dt) {
    if (!_innerAction) return;
    _innerAction->step(dt);
    if (!_innerAction->isDone()) return;

    // Carry the time past the end of this cycle into the next one; whole
    // cycles beyond it are dropped rather than replayed.
    const float duration = _innerAction->getDuration();
    // With a duration of 1, an elapsed time of 1.3 carries 0.3 into the next cycle. An elapsed
    // time of 3.4 gives a difference of 2.4, which fmod reduces to 0.4.
    float diff = _innerAction->getElapsed() - duration;
    if (!(duration > 0.0f)) {
        diff = 0.0f;  // a cycle of no length has nothing to carry over
    } else if (diff > duration) {
        diff = std::fmod(diff, duration);
    }
    // The inner action restarts on the running target, not on the start target.
    _innerAction->startWithTarget(_target);
    // The first step after a start only consumes the first tick.
    _innerAction->step(0.0f);
    // Without the step(0) before it, this diff would be swallowed by the first tick and the cycle
    // would lose the overshoot.
    _innerAction->step(diff);
}

} // namespace kite
