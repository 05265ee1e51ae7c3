// A window's motion samples and game controllers, from SDL: the machine's
// accelerometer (an SDL sensor, where the machine has one) while the motion
// manager's updates run, thinned to its interval; SDL's game controllers
// coming and going. Both go into the event queue like the window's other
// input (Input.h).
//
// SDL's accelerometer reports m/s^2 with the reaction to gravity (a device
// at rest reads +9.8 upwards); the phone's motion manager reported units of
// gravity with gravity itself (lying face up: z = -1). Samples are divided
// by standard gravity and negated to match.
//
// Owned by the window surface. start() takes a reference on SDL's game
// controller subsystem (and the sensor subsystem once a sensor is wanted);
// stop() or destruction closes what was opened and lets them go. Main
// thread only.
#pragma once

#include <map>

#include "platform/device/MotionManager.h"

typedef union SDL_Event SDL_Event;
struct _SDL_GameController;
struct _SDL_Sensor;

namespace kite {
namespace device {

class EventQueue;

class SdlDeviceInput {
public:
    SdlDeviceInput() = default;
    ~SdlDeviceInput();
    SdlDeviceInput(const SdlDeviceInput&) = delete;
    SdlDeviceInput& operator=(const SdlDeviceInput&) = delete;

    // Starts SDL's game controllers: the ones connected now are announced
    // by SDL's first events. False, with a log line, when SDL refuses (the
    // window then goes on without controllers).
    bool start();
    void stop();

    // Before the window's events are read: opens the accelerometer while
    // motion updates run, closes it while they do not.
    void update();
    // Turns a controller or sensor event into queued input. False for any
    // other event (the window handles those).
    bool handle(const SDL_Event& event, EventQueue& queue, double now);

    bool hasAccelerometer() const { return _sensor != nullptr; }

private:
    void openAccelerometer();
    void closeAccelerometer();

    bool _controllersStarted = false;
    bool _sensorsStarted = false;
    // Looked for once per switch-on: a machine without one is not searched
    // every frame.
    bool _sensorSearched = false;
    _SDL_Sensor* _sensor = nullptr;
    int _sensorId = -1;
    SampleThinner _thinner;
    // Open controllers by SDL instance id.
    std::map<int, _SDL_GameController*> _controllers;
};

} // namespace device
} // namespace kite
