/*
 * Builds FOCUS-tagged focus events that store both widget pointers without retaining either.
 */
#include "base/EventFocus.h"

namespace kite {

EventFocus::EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
    : Event(Type::FOCUS), _widgetGettingFocus(widgetGetFocus), _widgetLosingFocus(widgetLoseFocus) {}

EventFocus::~EventFocus() = default;

} // namespace kite
