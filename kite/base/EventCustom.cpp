/*
 * Out-of-line members of the named custom event; the constructor copies the name and leaves the
 * user data null.
 */
#include "base/EventCustom.h"

namespace kite {

EventCustom::EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}

EventCustom::~EventCustom() = default;

} // namespace kite
