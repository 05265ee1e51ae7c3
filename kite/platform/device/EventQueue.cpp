/*
 * Keeps pending input in a deque sorted by timestamp and hands it out by kind. Each push method
 * fills one InputEvent and passes it to push(), which finds its place by binary search.
 * deliverDue() pops every due event: touches, keys, text and lifecycle go to the handler, samples
 * to MotionManager, controllers to GameControllers, and a quit request only sets the returned
 * flag.
 */
#include "platform/device/EventQueue.h"

#include <algorithm>

#include "platform/device/GameControllers.h"
#include "platform/device/MotionManager.h"

namespace kite {
namespace device {

namespace {

// Splits one touch batch into calls of at most MAX_TOUCHES_PER_CALL touches, copied into the
// parallel stack arrays the handler methods take.
void deliverTouches(const InputEvent& event, InputHandler& handler) {
    const std::vector<TouchPoint>& all = event.touches;
    for (size_t first = 0; first < all.size(); first += MAX_TOUCHES_PER_CALL) {
        intptr_t ids[MAX_TOUCHES_PER_CALL];
        float xs[MAX_TOUCHES_PER_CALL];
        float ys[MAX_TOUCHES_PER_CALL];
        // The last chunk holds the remainder: a batch of 2 x MAX_TOUCHES_PER_CALL + 1 touches
        // makes three calls, the last with a count of 1.
        int count = static_cast<int>(std::min<size_t>(MAX_TOUCHES_PER_CALL, all.size() - first));
        for (int i = 0; i < count; ++i) {
            ids[i] = all[first + i].id;
            xs[i] = all[first + i].x;
            ys[i] = all[first + i].y;
        }
        // Every chunk of a batch goes to the same handler method, chosen by the batch's phase,
        // with the batch's timestamp.
        switch (event.phase) {
        case TouchPhase::Began:
            handler.touchesBegan(count, ids, xs, ys, event.timestamp);
            break;
        case TouchPhase::Moved:
            handler.touchesMoved(count, ids, xs, ys, event.timestamp);
            break;
        case TouchPhase::Ended:
            handler.touchesEnded(count, ids, xs, ys, event.timestamp);
            break;
        case TouchPhase::Cancelled:
            handler.touchesCancelled(count, ids, xs, ys, event.timestamp);
            break;
        }
    }
}

} // namespace

void EventQueue::push(const InputEvent& event) {
    // A batch with no touches would make no handler call, so it is not stored.
    if (event.kind == InputEvent::Kind::Touches && event.touches.empty()) {
        return;
    }
    // Insert after every event of the same or an earlier time.
    auto at = std::upper_bound(_events.begin(), _events.end(), event.timestamp,
                               [](double t, const InputEvent& e) { return t < e.timestamp; });
    // With stamps 1, 2, 2, 3 queued, a new event at 2 goes before the 3 and after both 2s.
    _events.insert(at, event);
}

void EventQueue::pushTouches(TouchPhase phase, const std::vector<TouchPoint>& touches,
                             double timestamp) {
    InputEvent event;
    event.kind = InputEvent::Kind::Touches;
    event.phase = phase;
    event.touches = touches;
    event.timestamp = timestamp;
    push(event);
}

void EventQueue::pushTouch(TouchPhase phase, intptr_t id, float x, float y, double timestamp) {
    pushTouches(phase, {TouchPoint{id, x, y}}, timestamp);
}

void EventQueue::pushKey(bool down, KeyCode key, double timestamp) {
    InputEvent event;
    event.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    event.key = key;
    event.timestamp = timestamp;
    push(event);
}

void EventQueue::pushText(const std::string& text, double timestamp) {
    InputEvent event;
    event.kind = InputEvent::Kind::TextInput;
    event.text = text;
    event.timestamp = timestamp;
    push(event);
}

void EventQueue::pushTextEditing(const std::string& text, double timestamp) {
    InputEvent event;
    event.kind = InputEvent::Kind::TextEditing;
    event.text = text;
    event.timestamp = timestamp;
    push(event);
}

void EventQueue::pushQuit(double timestamp) {
    InputEvent event;
    event.kind = InputEvent::Kind::Quit;
    event.timestamp = timestamp;
    push(event);
}

void EventQueue::pushLifecycle(bool enterBackground, double timestamp) {
    InputEvent event;
    event.kind = enterBackground ? InputEvent::Kind::EnterBackground : InputEvent::Kind::EnterForeground;
    event.timestamp = timestamp;
    push(event);
}

void EventQueue::pushAcceleration(double x, double y, double z, double timestamp) {
    InputEvent event;
    event.kind = InputEvent::Kind::Acceleration;
    event.acceleration[0] = x;
    event.acceleration[1] = y;
    event.acceleration[2] = z;
    event.timestamp = timestamp;
    push(event);
}

void EventQueue::pushController(bool added, int id, const std::string& name, double timestamp) {
    InputEvent event;
    event.kind = added ? InputEvent::Kind::ControllerAdded : InputEvent::Kind::ControllerRemoved;
    event.controller = id;
    // The controller's name travels in the text field and reaches GameControllers::connected on
    // delivery.
    event.text = name;
    event.timestamp = timestamp;
    push(event);
}

bool EventQueue::deliverDue(double now, InputHandler* handler) {
    bool quit = false;
    // Only the front is checked, which push() keeps earliest, so the loop stops at the first event
    // stamped after now; an empty queue returns false at once.
    while (!_events.empty() && _events.front().timestamp <= now) {
        // Taken out before the call: the handler may push more events.
        InputEvent event = std::move(_events.front());
        _events.pop_front();
        switch (event.kind) {
        case InputEvent::Kind::Touches:
            // Without a handler these events are still popped, so they are lost, not kept for
            // later.
            if (handler) {
                deliverTouches(event, *handler);
            }
            break;
        case InputEvent::Kind::KeyDown:
            if (handler) {
                handler->keyPressed(event.key, event.timestamp);
            }
            break;
        case InputEvent::Kind::KeyUp:
            if (handler) {
                handler->keyReleased(event.key, event.timestamp);
            }
            break;
        case InputEvent::Kind::TextInput:
            if (handler) {
                handler->textInput(event.text, event.timestamp);
            }
            break;
        case InputEvent::Kind::TextEditing:
            if (handler) {
                handler->textEditing(event.text, event.timestamp);
            }
            break;
        case InputEvent::Kind::EnterBackground:
            if (handler) {
                handler->didEnterBackground(event.timestamp);
            }
            break;
        case InputEvent::Kind::EnterForeground:
            if (handler) {
                handler->willEnterForeground(event.timestamp);
            }
            break;
        case InputEvent::Kind::Acceleration:
            MotionManager::shared().deliver(AccelerometerSample{event.acceleration[0], event.acceleration[1],
                                                                event.acceleration[2], event.timestamp});
            break;
        case InputEvent::Kind::ControllerAdded:
            GameControllers::shared().connected(event.controller, event.text);
            break;
        case InputEvent::Kind::ControllerRemoved:
            GameControllers::shared().disconnected(event.controller);
            break;
        // A quit request does not stop the loop: later due events are still delivered.
        case InputEvent::Kind::Quit:
            quit = true;
            break;
        }
    }
    return quit;
}

} // namespace device
} // namespace kite
