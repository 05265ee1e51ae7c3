// kite::Device: the engine's static platform services: the accelerometer
// switch that layers use (Layer::setAccelerometerEnabled) and the drawing of
// a system-font text into an RGBA bitmap, from which the texture's text
// initialisation makes a texture (device layer: platform/device/TextRenderer).
//
// kite::KTAccelerometerDispatcher turns motion samples into acceleration
// events: it remaps the axes to the interface orientation (device facts) and
// dispatches one kite::EventAcceleration per sample through the director's
// event dispatcher, at once, on the calling (main) thread.
//
// Switching the accelerometer on starts the device's motion updates
// (platform/device/MotionManager) with a handler that passes each sample to
// accelerometer(): a window's SDL accelerometer, where the machine has one,
// thinned to the interval; off-screen, a touch script's `accel` lines as the
// script gives them. Samples are delivered only while it is on.
//
// Ownership: the shared dispatcher is created on first use and lives until
// process exit (resetForTesting() puts it back to its first state). It owns
// its acceleration record, overwritten by every sample; the events it
// dispatches carry their own copy. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "base/Data.h"
#include "base/EventAcceleration.h" // Acceleration
#include "base/SystemFontSpec.h"

namespace kite {

class Device {
public:
    Device() = delete;

    // Where a text sits in its bitmap: the high four bits vertically (1 top,
    // 2 bottom, 3 centre), the low four bits horizontally (1 left, 2 right,
    // 3 centre).
    enum class TextAlign : unsigned char {
        CENTER = 0x33,
        TOP = 0x13,
        TOP_RIGHT = 0x12,
        RIGHT = 0x32,
        BOTTOM_RIGHT = 0x22,
        BOTTOM = 0x23,
        BOTTOM_LEFT = 0x21,
        LEFT = 0x31,
        TOP_LEFT = 0x11,
    };

    // Draws a UTF-8 text with the definition's font, size, box, fill colour
    // and stroke (its shadow is not drawn) into a new bitmap of width x
    // height RGBA pixels, colours premultiplied by alpha, rows from the top;
    // sets the three outputs (premultiplied true). The bitmap is the box
    // where the box is larger than the text, else the text's size rounded
    // up, plus twice the rounded-up stroke size with a stroke. A font the
    // project does not ship is replaced by the default font. Empty data and
    // untouched outputs for a null or ill-formed text, a text without size,
    // or a bitmap whose side would exceed the largest texture side (GPU
    // configuration; 4096 before it is known).
    static Data getTextureDataForText(const char* text, const SystemFontSpec& textDefinition, TextAlign align,
                                      int& width, int& height, bool& hasPremultipliedAlpha);

    // Switches the device's motion sampling on or off.
    static void setAccelerometerEnabled(bool isEnabled);
    // Sets the sampling interval in seconds.
    static void setAccelerometerInterval(float interval);
};

class KTAccelerometerDispatcher {
public:
    // The shared dispatcher, created on first use.
    static KTAccelerometerDispatcher* sharedAccelerometerDispather();
    // Switched off, interval 0 and the record zeroed again (tests only).
    static void resetForTesting();

    // True starts the device's motion updates (samples come to
    // accelerometer()), false stops them.
    void setAccelerometerEnabled(bool isEnabled);
    // The update interval in seconds (0 until set: the sensor's own rate).
    void setAccelerometerInterval(float interval);

    bool isAccelerometerEnabled() const { return _enabled; }
    float getAccelerometerInterval() const { return _interval; }

    // One motion sample in units of gravity along the device's own axes,
    // with its timestamp in seconds. While updates are off it is dropped, as
    // a stopped sensor delivers nothing. Otherwise it is copied into the
    // record, x and y are remapped by the interface orientation (portrait:
    // unchanged; upside down: (-y, -x); landscape right: (-y, x); landscape
    // left: (y, -x)) and one acceleration event is dispatched through the
    // director's event dispatcher. Nothing is dispatched while no director
    // exists.
    void accelerometer(double x, double y, double z, double timestamp);

    // The last sample as it was dispatched.
    const Acceleration& getAcceleration() const { return _acceleration; }

private:
    KTAccelerometerDispatcher() = default;

    Acceleration _acceleration;
    bool _enabled = false;
    float _interval = 0.0f;
};

// A game controller as the connection notices name it.
struct GameController {
    int id = 0; // unique among the connected controllers
    std::string name;
};

// Reports game-controller connections to two callbacks. Nothing in the
// engine starts it: a program that wants controller notices installs its
// callbacks with observerConnection, which starts listening to the device's
// controller notices (platform/device/GameControllers: a window's SDL game
// controllers, a touch script's controller lines); each notice then calls
// onControllerConnected / onControllerDisconnected. The controller passed to
// a callback is valid during the call.
// The shared instance lives until destroyInstance, which stops listening.
// Main thread only.
class GCControllerConnectionEventHandler {
public:
    using Callback = std::function<void(const GameController& controller)>;

    static GCControllerConnectionEventHandler* getInstance();
    static void destroyInstance();

    // Stores both callbacks (copies) and starts listening; a second call
    // replaces the callbacks.
    void observerConnection(Callback connection, Callback disconnection);
    bool isObserving() const { return _observing; }

    void onControllerConnected(const GameController& controller);
    void onControllerDisconnected(const GameController& controller);

private:
    GCControllerConnectionEventHandler() = default;
    ~GCControllerConnectionEventHandler();

    Callback _connectionBlock;
    Callback _disconnectionBlock;
    int _observerToken = 0;
    bool _observing = false;
};

} // namespace kite
