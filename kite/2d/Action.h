// kite::Action: something that changes a node over time. An action is started
// on a target node (startWithTarget), stepped once per frame with the elapsed
// time (step) while it runs, and stopped when it is done. The director's
// kite::ActionManager does the starting, stepping and stopping; nodes reach it
// through Node::runAction and friends.
//
// Ownership: an action never retains its targets. The action manager retains
// the action (and its target) while the action runs; the target pointer stays
// valid from startWithTarget until stop or the action's removal. The start
// target is kept after stop only as the key under which the manager files the
// action and must not be dereferenced then.
#pragma once

#include <string>

#include "base/Ref.h"

namespace kite {

class Node;

class Action : public Ref, public Clonable {
public:
    // The tag of an action nobody tagged.
    static constexpr int INVALID_TAG = -1;

    // "<Action | Tag = %d>" with the tag, for every kind of action.
    virtual std::string getDescription() const;

    // An autoreleased copy, or null for a kind of action that cannot copy itself
    // (the plain base classes cannot).
    Action* clone() const override;
    // An autoreleased action doing the opposite, or null when there is none.
    virtual Action* reverse() const;

    // True when the action has finished; the manager then stops and removes it.
    virtual bool isDone() const;
    // Sets both the start target and the running target.
    virtual void startWithTarget(Node* target);
    // Clears the running target; the start target stays.
    virtual void stop();
    // Advances by dt seconds; called once per frame while the action runs.
    virtual void step(float dt);
    // Applies the progress t (0 to 1 for timed actions).
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    // The node the action was last started on.
    Node* getStartTarget() const { return _startTarget; }
    void setStartTarget(Node* startTarget) { _startTarget = startTarget; }

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;
    ~Action() override = default;

    Node* _startTarget = nullptr;  // not retained
    Node* _target = nullptr;       // not retained; null while not running
    int _tag = INVALID_TAG;
};

} // namespace kite
