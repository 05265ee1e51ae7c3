// Pending input, in time order, waiting to be delivered to an InputHandler
// (accelerometer samples to the motion manager, controllers to the
// controller list: Input.h).
//
// The platform (window events), tests and the touch-script player push
// events; the run loop delivers those whose time has come once per refresh.
// Events with equal timestamps keep the order they were pushed in. Events are
// copied in; the queue owns them until delivery. Main thread only.
#pragma once

#include <cstddef>
#include <deque>

#include "platform/device/Input.h"

namespace kite {
namespace device {

class EventQueue {
public:
    // One touch batch of the given phase. An empty batch is dropped.
    void pushTouches(TouchPhase phase, const std::vector<TouchPoint>& touches, double timestamp);
    void pushTouch(TouchPhase phase, intptr_t id, float x, float y, double timestamp);
    void pushKey(bool down, KeyCode key, double timestamp);
    // Committed text (TextInput) or the input method's provisional text
    // (TextEditing), UTF-8.
    void pushText(const std::string& text, double timestamp);
    void pushTextEditing(const std::string& text, double timestamp);
    // A request to end the run (window closed).
    void pushQuit(double timestamp);
    // The application leaves for the background (true) or comes back (false).
    void pushLifecycle(bool enterBackground, double timestamp);
    // An accelerometer sample in units of gravity (Input.h).
    void pushAcceleration(double x, double y, double z, double timestamp);
    // A game controller came (with its name) or went.
    void pushController(bool added, int id, const std::string& name, double timestamp);
    void push(const InputEvent& event);

    bool empty() const { return _events.empty(); }
    size_t size() const { return _events.size(); }
    // Timestamp of the earliest pending event; only valid when not empty.
    double nextTimestamp() const { return _events.front().timestamp; }
    void clear() { _events.clear(); }

    // Delivers, in order, every event stamped at or before `now`. Touch
    // batches larger than MAX_TOUCHES_PER_CALL go out in several calls.
    // Events reach `handler` when it is not null and are dropped otherwise;
    // samples and controllers go to their device services either way.
    // Returns true when a quit request was among them. Events pushed by the
    // handler while this runs are delivered too when their time has come.
    bool deliverDue(double now, InputHandler* handler);

private:
    std::deque<InputEvent> _events;
};

} // namespace device
} // namespace kite
