// Input as the device reports it: touches (the mouse counts as one touch),
// keys, text from the keyboard and input method, the application's move to
// and from the background (a minimised window), accelerometer samples and
// game controllers coming and going, each stamped with the device clock's
// time. Touches, keys, text and the background go to the InputHandler;
// samples go to the motion manager (MotionManager.h) and controllers to the
// controller list (GameControllers.h), as the phone's sensors and
// controllers reach a program outside its view.
//
// Touch positions are in points of the screen (origin top-left, y downwards),
// as the phone reported them; the surface view multiplies them by the screen
// scale to get surface pixels. Touch ids are stable for the life of one finger.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace device {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// The id the mouse (button 1) uses as a touch.
constexpr intptr_t MOUSE_TOUCH_ID = 1;

// Most touches handed to one InputHandler call; larger batches are split.
constexpr int MAX_TOUCHES_PER_CALL = 10;

// Key symbols follow SDL's key codes: printable keys are their lower-case
// ASCII code, Return 13, Escape 27, Backspace 8, Tab 9, Space 32, Delete 127;
// other keys carry SDL's scancode-derived values (bit 30 set).
using KeyCode = int32_t;

struct TouchPoint {
    intptr_t id = 0;
    float x = 0.0f; // points
    float y = 0.0f; // points
};

struct InputEvent {
    enum class Kind {
        Touches,
        KeyDown,
        KeyUp,
        Quit,
        EnterBackground,
        EnterForeground,
        TextInput,
        TextEditing,
        Acceleration,
        ControllerAdded,
        ControllerRemoved,
    };
    Kind kind = Kind::Touches;
    double timestamp = 0.0; // device clock seconds; delivered once the clock reaches it
    TouchPhase phase = TouchPhase::Began; // Touches only
    std::vector<TouchPoint> touches;      // Touches only
    KeyCode key = 0;                      // KeyDown and KeyUp only
    std::string text;                     // TextInput and TextEditing (UTF-8); a controller's name
    // Acceleration only: units of gravity along the device's own axes
    // (portrait: x to the right, y to the top, z out of the screen), gravity
    // itself included, as the phone's motion manager reports it (lying flat
    // face up: z = -1).
    double acceleration[3] = {0.0, 0.0, 0.0};
    int controller = 0; // ControllerAdded and ControllerRemoved: the controller's id
};

// Receives delivered input. The touch calls are shaped like the GL view's
// touch entry points: a count (1 .. MAX_TOUCHES_PER_CALL) and parallel arrays
// of ids and positions, valid only during the call. The defaults ignore the
// input, so a handler overrides what it needs.
class InputHandler {
public:
    virtual ~InputHandler() = default;
    virtual void touchesBegan(int count, const intptr_t ids[], const float xs[], const float ys[],
                              double timestamp);
    virtual void touchesMoved(int count, const intptr_t ids[], const float xs[], const float ys[],
                              double timestamp);
    virtual void touchesEnded(int count, const intptr_t ids[], const float xs[], const float ys[],
                              double timestamp);
    virtual void touchesCancelled(int count, const intptr_t ids[], const float xs[],
                                  const float ys[], double timestamp);
    virtual void keyPressed(KeyCode key, double timestamp);
    virtual void keyReleased(KeyCode key, double timestamp);
    // Text committed by the keyboard or the input method (UTF-8), and the
    // input method's provisional text (empty: none). Only reported while
    // the surface takes text input.
    virtual void textInput(const std::string& text, double timestamp);
    virtual void textEditing(const std::string& text, double timestamp);
    // The application went to the background, or is coming back from it.
    virtual void didEnterBackground(double timestamp);
    virtual void willEnterForeground(double timestamp);
};

} // namespace device
} // namespace kite
