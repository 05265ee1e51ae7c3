// kite::EventKeyboard: a key going down or up. The device layer turns host
// keys into these; keyboard listeners receive them.
//
// Key code 6 is both the escape key and the platform's back key: the game's
// menus treat it as "go back".
#pragma once

#include "base/Event.h"

namespace kite {

class EventKeyboard : public Event {
public:
    enum class KeyCode {
        KEY_NONE = 0,
        KEY_PAUSE = 1,
        KEY_SCROLL_LOCK = 2,
        KEY_PRINT = 3,
        KEY_SYSREQ = 4,
        KEY_BREAK = 5,
        KEY_ESCAPE = 6,
        KEY_BACK = KEY_ESCAPE,
        KEY_BACKSPACE = 7,
        KEY_TAB = 8,
        KEY_ENTER = 9,
        KEY_SHIFT = 10,
        KEY_CTRL = 11,
        KEY_ALT = 12,
        KEY_MENU = 13,
        KEY_INSERT = 14,
        KEY_DELETE = 15,
        KEY_HOME = 16,
        KEY_END = 17,
        KEY_PAGE_UP = 18,
        KEY_PAGE_DOWN = 19,
        KEY_LEFT_ARROW = 20,
        KEY_RIGHT_ARROW = 21,
        KEY_UP_ARROW = 22,
        KEY_DOWN_ARROW = 23,
        KEY_SPACE = 24,
        KEY_F1 = 30,
        KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
        KEY_0 = 50,
        KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
        KEY_A = 70,
        KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
        KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
    };

    EventKeyboard(KeyCode keyCode, bool pressed);
    ~EventKeyboard() override;

    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _pressed; }

private:
    KeyCode _keyCode;
    bool _pressed;
};

} // namespace kite
