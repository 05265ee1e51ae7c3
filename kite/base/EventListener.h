// kite::EventListener: the receiving end of event delivery, the common base
// of the listener kinds (one-by-one and all-at-once touch, keyboard, mouse,
// acceleration, focus and named custom events).
//
// A listener is made by its kind's create (autoreleased, unregistered,
// paused, enabled), gets its callbacks assigned, and is registered with the
// event dispatcher, either bound to a node (scene-graph priority: it follows
// the node's drawing order and running state) or with a fixed priority.
//
// Ownership: the dispatcher retains every listener it accepts until the
// listener is removed (or its node is destroyed), so the creator's
// autoreleased reference may lapse once the listener is registered. A
// listener never retains its node. Callbacks are copied into the listener
// and destroyed with it; whatever they capture must outlive the
// registration.
#pragma once

#include <functional>
#include <string>

#include "base/Ref.h"

namespace kite {

class Event;
class Node;

class EventListener : public Ref {
public:
    enum class Type {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        MOUSE = 4,
        ACCELERATION = 5,
        FOCUS = 6,
        GAME_CONTROLLER = 7,  // no listener kind in this engine
        CUSTOM = 8,
    };

    using ListenerID = std::string;

    ~EventListener() override;

    // Whether the listener has what it needs to be registered (a listener
    // that answers false is silently refused by the dispatcher).
    virtual bool checkAvailable() = 0;

    // A new autoreleased listener of the same kind with copies of the user
    // callbacks: unregistered, paused, enabled. Null when memory runs out.
    virtual EventListener* clone() = 0;

    // A disabled listener stays registered but is skipped by every dispatch.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }

    // Set by the dispatcher: accepted and not removed.
    bool isRegistered() const { return _isRegistered; }
    // Skipped by dispatch while paused: a fresh listener is paused until it is
    // registered with a fixed priority or its node is running.
    bool isPaused() const { return _paused; }
    // 0 for scene-graph priority, else the fixed priority.
    int getFixedPriority() const { return _fixedPriority; }
    // The node of a scene-graph listener; null for fixed priority and when
    // not registered.
    Node* getAssociatedNode() const { return _node; }

protected:
    EventListener();

    // Stores the type, id and the callable the dispatcher invokes for every
    // non-touch event of this id; registered false, paused, enabled.
    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    std::function<void(Event*)> _onEvent;

private:
    friend class EventDispatcher;

    Type _type = Type::UNKNOWN;
    ListenerID _listenerID;
    bool _isRegistered = false;
    int _fixedPriority = 0;
    Node* _node = nullptr;  // not retained
    bool _paused = true;
    bool _isEnabled = true;
    // Dispatcher bookkeeping: queued in the dispatcher's pending list
    // (registered during a dispatch, waiting to join its list).
    bool _isPending = false;
};

} // namespace kite
