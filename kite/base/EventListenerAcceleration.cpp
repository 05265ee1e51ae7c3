/*
 * Makes acceleration listeners: create allocates one, init wraps the user callback in a
 * type-checking event callable registered under the fixed acceleration id, and autorelease hands
 * the listener to the caller's pool, unregistered and paused.
 */
#include "base/EventListenerAcceleration.h"

#include <new>

#include "base/EventAcceleration.h"
#include "base/Log.h"

namespace kite {

EventListenerAcceleration::EventListenerAcceleration() = default;

EventListenerAcceleration::~EventListenerAcceleration() = default;

EventListenerAcceleration* EventListenerAcceleration::create(const Callback& callback) {
    auto* listener = new (std::nothrow) EventListenerAcceleration();
    if (!listener) {
        log("EventListenerAcceleration: out of memory");
        return nullptr;
    }
    listener->init(callback);
    listener->autorelease();
    return listener;
}

bool EventListenerAcceleration::init(const Callback& callback) {
    onAccelerationEvent = callback;
    // A custom event may be dispatched under the acceleration id; only
    // acceleration events are passed on.
    auto onEvent = [this](Event* event) {
        // The lambda reads onAccelerationEvent at each call, so assigning the public member after
        // create changes what gets delivered, and clearing it stops delivery.
        if (event->getType() != Event::Type::ACCELERATION || !onAccelerationEvent) return;
        auto* accelerationEvent = static_cast<EventAcceleration*>(event);
        onAccelerationEvent(accelerationEvent->getAccelerationPtr(), event);
    };
    return EventListener::init(Type::ACCELERATION, LISTENER_ID, onEvent);
}

bool EventListenerAcceleration::checkAvailable() {
    return true;
}

EventListenerAcceleration* EventListenerAcceleration::clone() {
    // Rebuilt from the current callback only, so the clone starts unregistered and paused whatever
    // this listener's state.
    return create(onAccelerationEvent);
}

} // namespace kite
