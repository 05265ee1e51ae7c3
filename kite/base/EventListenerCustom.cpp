/*
 * Makes custom-event listeners keyed by event name: the name becomes the listener id, and init
 * wraps the user callback in an event callable that passes on only CUSTOM events, cast to
 * EventCustom.
 */
#include "base/EventListenerCustom.h"

#include <new>

#include "base/EventCustom.h"
#include "base/Log.h"

namespace kite {

EventListenerCustom::EventListenerCustom() = default;

EventListenerCustom::~EventListenerCustom() = default;

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, const Callback& callback) {
    auto* listener = new (std::nothrow) EventListenerCustom();
    if (!listener) {
        log("EventListenerCustom: out of memory");
        return nullptr;
    }
    listener->init(eventName, callback);
    listener->autorelease();
    return listener;
}

bool EventListenerCustom::init(const ListenerID& listenerId, const Callback& callback) {
    _onCustomEvent = callback;
    // A custom name may collide with a kind's id; only custom events are passed on.
    auto onEvent = [this](Event* event) {
        if (event->getType() != Event::Type::CUSTOM) return;
        if (_onCustomEvent) _onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, listenerId, onEvent);
}

bool EventListenerCustom::checkAvailable() {
    // For a listener built by create the base check always passes, since init installs a non-empty
    // wrapper lambda, so the answer rests on the user callback.
    return EventListener::checkAvailable() && static_cast<bool>(_onCustomEvent);
}

EventListenerCustom* EventListenerCustom::clone() {
    // Reuses this listener's id, so the clone hears the same event name.
    return create(getListenerID(), _onCustomEvent);
}

} // namespace kite
