/*
 * Builds MOUSE-tagged mouse events; the button starts unset, and the scroll and cursor values
 * start at zero.
 */
#include "base/EventMouse.h"

namespace kite {

EventMouse::EventMouse(MouseEventType mouseEventType) : Event(Type::MOUSE), _mouseEventType(mouseEventType) {}

EventMouse::~EventMouse() = default;

} // namespace kite
