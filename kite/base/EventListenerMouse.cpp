/*
 * Makes mouse listeners whose wrapper lambda routes each mouse event, by its type, to one of four
 * public callbacks; they are read at dispatch time, so they can be set after create.
 */
#include "base/EventListenerMouse.h"

#include <new>

#include "base/Log.h"

namespace kite {

EventListenerMouse::EventListenerMouse() = default;

EventListenerMouse::~EventListenerMouse() = default;

EventListenerMouse* EventListenerMouse::create() {
    auto* listener = new (std::nothrow) EventListenerMouse();
    if (!listener) {
        log("EventListenerMouse: out of memory");
        return nullptr;
    }
    listener->init();
    listener->autorelease();
    return listener;
}

bool EventListenerMouse::init() {
    // A custom event may be dispatched under the mouse id; only mouse events
    // are passed on.
    auto onEvent = [this](Event* event) {
        if (event->getType() != Event::Type::MOUSE) return;
        auto* mouseEvent = static_cast<EventMouse*>(event);
        // Stays null for MOUSE_NONE or any unmatched type, so the final call is skipped; pointing
        // at the member avoids copying the std::function.
        const MouseCallback* callback = nullptr;
        switch (mouseEvent->getMouseEventType()) {
            case EventMouse::MouseEventType::MOUSE_DOWN: callback = &onMouseDown; break;
            case EventMouse::MouseEventType::MOUSE_UP: callback = &onMouseUp; break;
            case EventMouse::MouseEventType::MOUSE_MOVE: callback = &onMouseMove; break;
            case EventMouse::MouseEventType::MOUSE_SCROLL: callback = &onMouseScroll; break;
            default: break;
        }
        // Both checks are needed: the type may match no case, and the chosen callback may be
        // empty; e.g. a MOUSE_SCROLL event with no onMouseScroll set does nothing.
        if (callback && *callback) (*callback)(mouseEvent);
    };
    return EventListener::init(Type::MOUSE, LISTENER_ID, onEvent);
}

bool EventListenerMouse::checkAvailable() {
    // Accepted even with no callbacks, unlike keyboard and touch listeners; such a listener simply
    // receives nothing.
    return true;
}

EventListenerMouse* EventListenerMouse::clone() {
    EventListenerMouse* copy = create();
    if (!copy) return nullptr;
    copy->onMouseDown = onMouseDown;
    copy->onMouseUp = onMouseUp;
    copy->onMouseMove = onMouseMove;
    copy->onMouseScroll = onMouseScroll;
    return copy;
}

} // namespace kite
