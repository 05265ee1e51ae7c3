/*
 * Builds TOUCH events, reserving room for MAX_TOUCHES pointers so addTouch up to that count never
 * reallocates.
 */
#include "base/EventTouch.h"

namespace kite {

EventTouch::EventTouch() : Event(Type::TOUCH) {
    _touches.reserve(MAX_TOUCHES);
}

EventTouch::~EventTouch() = default;

} // namespace kite
