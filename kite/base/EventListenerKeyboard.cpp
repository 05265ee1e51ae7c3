#include "base/EventListenerKeyboard.h"

#include <new>

#include "base/Log.h"

namespace kite {

EventListenerKeyboard::EventListenerKeyboard() = default;

EventListenerKeyboard::~EventListenerKeyboard() = default;

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    if (!listener) {
        log("EventListenerKeyboard: out of memory");
        return nullptr;
    }
    listener->init();
    listener->autorelease();
    return listener;
}

bool EventListenerKeyboard::init() {
    // Only keyboard events are dispatched under the keyboard id.
    auto onEvent = [this](Event* event) {
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        if (keyboardEvent->isPressed()) {
            if (onKeyPressed) onKeyPressed(keyboardEvent->getKeyCode(), event);
        } else {
            if (onKeyReleased) onKeyReleased(keyboardEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, onEvent);
}

bool EventListenerKeyboard::checkAvailable() {
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone() {
    EventListenerKeyboard* copy = create();
    if (!copy) return nullptr;
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

} // namespace kite
