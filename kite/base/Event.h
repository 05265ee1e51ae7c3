// kite::Event: the base of every value that travels through the event
// dispatcher (touches, keys, mouse, accelerometer samples, focus changes and
// named custom events).
//
// Ownership: a producer makes an event (on the stack or the heap), fills it,
// hands it to EventDispatcher::dispatchEvent and destroys it afterwards; the
// dispatcher never keeps or retains an event. The current target is a plain
// pointer to the node of the listener being called and is valid only during
// that call.
#pragma once

#include "base/Ref.h"

namespace kite {

class Node;

class Event : public Ref {
public:
    enum class Type {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6,
    };

    ~Event() override;

    Type getType() const { return _type; }

    // Ends the delivery of this event: no further listener receives it.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }

    // The node of the listener being called (null for fixed-priority
    // listeners and outside a dispatch until the first listener ran).
    Node* getCurrentTarget() const { return _currentTarget; }

protected:
    explicit Event(Type type);

private:
    friend class EventDispatcher;
    void setCurrentTarget(Node* target) { _currentTarget = target; }
    void setStopped(bool stopped) { _stopped = stopped; }

    Type _type;
    bool _stopped = false;
    Node* _currentTarget = nullptr;  // not retained
};

} // namespace kite
