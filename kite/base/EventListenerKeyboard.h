// kite::EventListenerKeyboard: receives key presses and releases.
//
// Ownership: as for every listener (see base/EventListener.h).
#pragma once

#include <functional>

#include "base/EventKeyboard.h"
#include "base/EventListener.h"

namespace kite {

class EventListenerKeyboard : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__kt_keyboard";

    using KeyCallback = std::function<void(EventKeyboard::KeyCode, Event*)>;

    // Autoreleased; no callbacks. Null when memory runs out.
    static EventListenerKeyboard* create();

    ~EventListenerKeyboard() override;

    // True once either callback is set.
    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    // A pressed event goes to onKeyPressed, a released one to onKeyReleased;
    // nothing happens when that callback is empty.
    KeyCallback onKeyPressed;
    KeyCallback onKeyReleased;

protected:
    EventListenerKeyboard();
    bool init();
};

} // namespace kite
