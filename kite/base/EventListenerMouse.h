// kite::EventListenerMouse: receives mouse button, move and scroll events.
//
// Ownership: as for every listener (see base/EventListener.h).
#pragma once

#include <functional>

#include "base/EventListener.h"
#include "base/EventMouse.h"

namespace kite {

class EventListenerMouse : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__kt_mouse";

    using MouseCallback = std::function<void(EventMouse*)>;

    // Autoreleased; no callbacks. Null when memory runs out.
    static EventListenerMouse* create();

    ~EventListenerMouse() override;

    // Always true: a mouse listener is accepted with any set of callbacks.
    bool checkAvailable() override;
    EventListenerMouse* clone() override;

    // Mouse event types 1, 2, 3, 4 go to down, up, move, scroll, each only
    // when set; other types reach no callback.
    MouseCallback onMouseDown;
    MouseCallback onMouseUp;
    MouseCallback onMouseMove;
    MouseCallback onMouseScroll;

protected:
    EventListenerMouse();
    bool init();
};

} // namespace kite
