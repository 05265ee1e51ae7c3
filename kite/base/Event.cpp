/*
 * Out-of-line constructor and destructor of the event base; the constructor only records the type.
 */
#include "base/Event.h"

namespace kite {

Event::Event(Type type) : _type(type) {}

Event::~Event() = default;

} // namespace kite
