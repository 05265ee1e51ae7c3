#include "base/EventListener.h"

namespace kite {

EventListener::EventListener() = default;

EventListener::~EventListener() = default;

bool EventListener::init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback) {
    _onEvent = callback;
    _type = type;
    _listenerID = listenerID;
    _isRegistered = false;
    _paused = true;
    _isEnabled = true;
    return true;
}

// Shared body for kinds whose only requirement is the event callable.
bool EventListener::checkAvailable() {
    return static_cast<bool>(_onEvent);
}

} // namespace kite
