// kite::EventMouse: a mouse button going down or up, the cursor moving, or
// the wheel scrolling. The device layer produces them on desktop hosts.
//
// The cursor position is in view coordinates (origin top left, y down), as
// the host reports it; listeners convert it themselves.
#pragma once

#include "base/Event.h"

namespace kite {

class EventMouse : public Event {
public:
    enum class MouseEventType {
        MOUSE_NONE = 0,
        MOUSE_DOWN = 1,
        MOUSE_UP = 2,
        MOUSE_MOVE = 3,
        MOUSE_SCROLL = 4,
    };

    // Button numbers as the device layer reports them (1 is the primary one).
    static constexpr int BUTTON_UNSET = -1;

    explicit EventMouse(MouseEventType mouseEventType);
    ~EventMouse() override;

    MouseEventType getMouseEventType() const { return _mouseEventType; }

    void setMouseButton(int button) { _mouseButton = button; }
    int getMouseButton() const { return _mouseButton; }

    // Wheel movement of a scroll event (units of the host).
    void setScrollData(float scrollX, float scrollY) {
        _scrollX = scrollX;
        _scrollY = scrollY;
    }
    float getScrollX() const { return _scrollX; }
    float getScrollY() const { return _scrollY; }

    void setCursorPosition(float x, float y) {
        _x = x;
        _y = y;
    }
    float getCursorX() const { return _x; }
    float getCursorY() const { return _y; }

private:
    MouseEventType _mouseEventType;
    int _mouseButton = BUTTON_UNSET;
    float _scrollX = 0.0f;
    float _scrollY = 0.0f;
    float _x = 0.0f;
    float _y = 0.0f;
};

} // namespace kite
