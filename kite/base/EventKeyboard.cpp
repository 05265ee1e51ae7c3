/*
 * Builds KEYBOARD-tagged key events carrying the key code and whether the key went down or up.
 */
#include "base/EventKeyboard.h"

namespace kite {

EventKeyboard::EventKeyboard(KeyCode keyCode, bool pressed)
    : Event(Type::KEYBOARD), _keyCode(keyCode), _pressed(pressed) {}

EventKeyboard::~EventKeyboard() = default;

} // namespace kite
