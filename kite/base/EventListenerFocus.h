// kite::EventListenerFocus: told whenever keyboard focus moves between UI
// widgets (the focus events the widgets dispatch).
//
// Ownership: as for every listener (see base/EventListener.h). The widgets
// are plain pointers, valid during the call; either may be null.
#pragma once

#include <functional>

#include "base/EventListener.h"

namespace kite {

namespace ui {
class Widget;
}

class EventListenerFocus : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__kt_focus_event";

    using Callback = std::function<void(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)>;

    // Autoreleased; no callback. Null when memory runs out.
    static EventListenerFocus* create();

    ~EventListenerFocus() override;

    // True once onFocusChanged is set.
    bool checkAvailable() override;
    EventListenerFocus* clone() override;

    Callback onFocusChanged;

protected:
    EventListenerFocus();
    bool init();
};

} // namespace kite
