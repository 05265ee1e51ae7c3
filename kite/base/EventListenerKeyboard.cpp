/*
 * Makes keyboard listeners: the wrapper lambda installed by init splits keyboard events by their
 * pressed flag between the two public callbacks, which it reads at dispatch time, so they may be
 * assigned after create.
 */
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
    // A custom event may be dispatched under the keyboard id; only keyboard
    // events are passed on.
    auto onEvent = [this](Event* event) {
        if (event->getType() != Event::Type::KEYBOARD) return;
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        // A press with only onKeyReleased set, or a release with only onKeyPressed set, is
        // silently dropped rather than redirected.
        if (keyboardEvent->isPressed()) {
            if (onKeyPressed) onKeyPressed(keyboardEvent->getKeyCode(), event);
        } else {
            if (onKeyReleased) onKeyReleased(keyboardEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, onEvent);
}

bool EventListenerKeyboard::checkAvailable() {
    // Each std::function converts to bool, so a listener with just one of the two callbacks is
    // accepted.
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone() {
    // Starts from create, so the copy is unregistered and paused before both callbacks are copied
    // in.
    EventListenerKeyboard* copy = create();
    if (!copy) return nullptr;
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

} // namespace kite
