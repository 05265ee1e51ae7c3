// kite::EventFocus: keyboard focus moving from one UI widget to another. A
// widget builds and dispatches one when its focus changes to a different
// widget; focus listeners receive it.
//
// Ownership: the two widgets are plain pointers (either may be null), valid
// during the dispatch.
#pragma once

#include "base/Event.h"

namespace kite {

namespace ui {
class Widget;
}

class EventFocus : public Event {
public:
    // Note the order: the widget losing focus comes first.
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus);
    ~EventFocus() override;

    ui::Widget* getWidgetGettingFocus() const { return _widgetGettingFocus; }
    ui::Widget* getWidgetLosingFocus() const { return _widgetLosingFocus; }

private:
    ui::Widget* _widgetGettingFocus;  // not retained
    ui::Widget* _widgetLosingFocus;   // not retained
};

} // namespace kite
