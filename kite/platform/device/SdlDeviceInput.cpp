/*
 * Connects SDL's game controller and sensor input to the engine's event queue. start() and stop()
 * take and release SDL's subsystems, and the controller and sensor handles opened between them are
 * closed again by stop(). update() runs before each frame's events and opens or closes the
 * accelerometer to follow the motion manager. handle() then takes each SDL event: it keeps open
 * controllers by instance id and turns accelerometer readings into thinned samples in units of
 * gravity.
 */
#include "platform/device/SdlDeviceInput.h"

#include <SDL.h>

#include "base/Log.h"
#include "platform/device/EventQueue.h"

namespace kite {
namespace device {

SdlDeviceInput::~SdlDeviceInput() {
    stop();
}

bool SdlDeviceInput::start() {
    // A second start() takes no second reference, so one stop() always balances it.
    if (_controllersStarted) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log("Surface: game controllers are not available: %s", SDL_GetError());
        return false;
    }
    _controllersStarted = true;
    return true;
}

void SdlDeviceInput::stop() {
    // The sensor is closed before its subsystem is released, and the controllers before theirs.
    closeAccelerometer();
    if (_sensorsStarted) {
        SDL_QuitSubSystem(SDL_INIT_SENSOR);
        _sensorsStarted = false;
    }
    for (auto& entry : _controllers) {
        SDL_GameControllerClose(entry.second);
    }
    _controllers.clear();
    if (_controllersStarted) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        _controllersStarted = false;
    }
}

void SdlDeviceInput::update() {
    if (MotionManager::shared().isAccelerometerActive()) {
        // _sensorSearched stops a machine with no accelerometer from being searched on every frame
        // while updates stay on.
        if (!_sensor && !_sensorSearched) {
            openAccelerometer();
        }
    } else {
        closeAccelerometer();
        // Clearing the flag lets the next switch-on search again, for example after a sensor has
        // been plugged in.
        _sensorSearched = false;
    }
}

void SdlDeviceInput::openAccelerometer() {
    // The flag is set before anything can fail, so a refused subsystem is also tried only once per
    // switch-on.
    _sensorSearched = true;
    if (!_sensorsStarted) {
        if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) {
            log("Surface: sensors are not available: %s", SDL_GetError());
            return;
        }
        _sensorsStarted = true;
    }
    // The first accelerometer that opens is used; one that fails to open lets the search go on to
    // the next.
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) {
            continue;
        }
        _sensor = SDL_SensorOpen(i);
        if (_sensor) {
            _sensorId = SDL_SensorGetInstanceID(_sensor);
            // The thinner starts counting from the open, so the first reading is judged afresh.
            _thinner.restart();
            return;
        }
    }
    // Most desktops have none: the program simply receives no samples.
}

void SdlDeviceInput::closeAccelerometer() {
    if (_sensor) {
        SDL_SensorClose(_sensor);
        _sensor = nullptr;
        _sensorId = -1;
    }
}

bool SdlDeviceInput::handle(const SDL_Event& event, EventQueue& queue, double now) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        // Added events name a device index; the rest of SDL names instances.
        SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
        if (!controller) {
            log("Surface: a game controller cannot be opened: %s", SDL_GetError());
            return true;
        }
        // Later events for this controller name this instance id, so the map is keyed by it.
        const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (_controllers.count(id) != 0) {
            // A second added event for an id already held gives an extra open, which is closed
            // again so each id keeps one open.
            SDL_GameControllerClose(controller); // announced already
            return true;
        }
        _controllers[id] = controller;
        const char* name = SDL_GameControllerName(controller);
        queue.pushController(true, id, name ? name : "", now);
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        // Removal events carry the instance id; an id never opened is ignored and queues nothing.
        auto it = _controllers.find(event.cdevice.which);
        if (it != _controllers.end()) {
            SDL_GameControllerClose(it->second);
            _controllers.erase(it);
            queue.pushController(false, event.cdevice.which, "", now);
        }
        return true;
    }
    case SDL_SENSORUPDATE: {
        // Readings from other sensors, or ones arriving after the close, are consumed without
        // being queued.
        if (!_sensor || event.sensor.which != _sensorId) {
            return true;
        }
        // Readings that come sooner than the motion manager's interval are dropped.
        if (!_thinner.take(now, MotionManager::shared().accelerometerUpdateInterval())) {
            return true;
        }
        const double g = SDL_STANDARD_GRAVITY;
        // For example, a device lying face up reads +9.8 on z, and this queues z = -1.
        queue.pushAcceleration(-event.sensor.data[0] / g, -event.sensor.data[1] / g, -event.sensor.data[2] / g,
                               now);
        return true;
    }
    default:
        // A true result means the event was consumed even when nothing was queued, so the window
        // never acts on these event types.
        return false;
    }
}

} // namespace device
} // namespace kite
