/*
 * Makes focus listeners under the fixed focus id; create leaves onFocusChanged empty, and the
 * wrapper lambda installed by init reads that public member at each event, so it can be set after
 * create.
 */
#include "base/EventListenerFocus.h"

#include <new>

#include "base/EventFocus.h"
#include "base/Log.h"

namespace kite {

EventListenerFocus::EventListenerFocus() = default;

EventListenerFocus::~EventListenerFocus() = default;

EventListenerFocus* EventListenerFocus::create() {
    auto* listener = new (std::nothrow) EventListenerFocus();
    if (!listener) {
        log("EventListenerFocus: out of memory");
        return nullptr;
    }
    listener->init();
    listener->autorelease();
    return listener;
}

bool EventListenerFocus::init() {
    // A custom event may be dispatched under the focus id; only focus events
    // are passed on.
    auto onEvent = [this](Event* event) {
        if (event->getType() != Event::Type::FOCUS || !onFocusChanged) return;
        auto* focusEvent = static_cast<EventFocus*>(event);
        // Passes the losing widget first, then the gaining one, the same order the event
        // constructor takes them; either may be null.
        onFocusChanged(focusEvent->getWidgetLosingFocus(), focusEvent->getWidgetGettingFocus());
    };
    return EventListener::init(Type::FOCUS, LISTENER_ID, onEvent);
}

bool EventListenerFocus::checkAvailable() {
    return static_cast<bool>(onFocusChanged);
}

EventListenerFocus* EventListenerFocus::clone() {
    // create leaves the callback empty, so it is copied in afterwards; registration and pause
    // state are not copied.
    EventListenerFocus* copy = create();
    if (!copy) return nullptr;
    copy->onFocusChanged = onFocusChanged;
    return copy;
}

} // namespace kite
