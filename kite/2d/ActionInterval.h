// Timed actions: kite::FiniteTimeAction (an action with a duration),
// kite::ActionInterval (one that turns its elapsed time into a progress from 0
// to 1 and hands it to update) and kite::RepeatForever (restarts an inner
// interval action every time it ends, without end).
//
// Ownership: a RepeatForever retains its inner action for its whole life; the
// inner action is started and stepped by the RepeatForever, never by the
// action manager. Subclasses (frame animations, the game's own actions) work
// on the protected fields directly.
#pragma once

#include "2d/Action.h"

namespace kite {

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    FiniteTimeAction* clone() const override;
    FiniteTimeAction* reverse() const override;

protected:
    FiniteTimeAction() = default;
    ~FiniteTimeAction() override = default;

    float _duration = 0.0f;  // seconds
};

class ActionInterval : public FiniteTimeAction {
public:
    // Duration d seconds (FLT_EPSILON when d is 0, so the progress is never a
    // division by zero), elapsed 0, first tick pending. Returns true.
    bool initWithDuration(float d);

    float getElapsed() const { return _elapsed; }

    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;

    // elapsed >= duration.
    bool isDone() const override;
    // Action's start, then elapsed 0 and first tick pending.
    void startWithTarget(Node* target) override;
    // The first step after a start only resets the elapsed time (dt is
    // dropped); later steps add dt. Then update(elapsed / duration), clamped to
    // [0, 1].
    void step(float dt) override;

protected:
    ActionInterval() = default;
    ~ActionInterval() override = default;

    float _elapsed = 0.0f;   // seconds since the first tick
    bool _firstTick = true;  // the next step restarts the elapsed time at 0
};

class RepeatForever : public ActionInterval {
public:
    // A new autoreleased RepeatForever (duration 0) retaining the inner action;
    // null when the inner action is null or memory runs out.
    static RepeatForever* create(ActionInterval* action);

    // Retains the new inner action before releasing the old one.
    void setInnerAction(ActionInterval* action);
    ActionInterval* getInnerAction() const { return _innerAction; }

    // A RepeatForever around a clone of the inner action; null when the inner
    // action cannot be cloned.
    RepeatForever* clone() const override;
    // A RepeatForever around the inner action's reverse; null when it has none.
    RepeatForever* reverse() const override;

    // Never done: it runs until it is removed.
    bool isDone() const override;
    // The interval's start, then the inner action's start on the same node.
    void startWithTarget(Node* target) override;
    // Steps the inner action; when that ends, restarts it and carries the time
    // it overshot into the new cycle (whole extra cycles are dropped).
    void step(float dt) override;

protected:
    RepeatForever() = default;
    ~RepeatForever() override;

    ActionInterval* _innerAction = nullptr;  // retained
};

} // namespace kite
