// One run of the program on this device, set up from the command-line
// options: device facts, the program's name and folders applied, the
// resource folder checked, the clock chosen (virtual off-screen, real in a
// window), the surface made (a window titled with the program's title) and
// connected to the main run loop, the touch script read and screenshots
// attached. The run's frames are the frames the surface presents.
//
// kite::ApplicationHost (platform/ApplicationHost.h) is what a program's
// main() uses: it starts a session, creates the engine's GL view on
// session.surface() (the surface view becoming the run loop's input
// handler), calls the application's run(), then session.run().
//
// Ownership: start() returns the only owner. The session owns its surface
// and screenshot recorder; the references and pointers it hands out stay
// valid until it is destroyed. Destroying it disconnects it from the main
// run loop (its links are reset), destroys the surface (and with it every
// GL object made in its context) and puts the previous clock back. One
// session at a time. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/device/Clock.h"
#include "platform/device/Input.h"
#include "platform/device/Options.h"
#include "platform/device/ScreenshotRecorder.h"
#include "platform/device/Surface.h"

namespace kite {
namespace device {

class RunLoop;

// Why a session did not start.
enum class StartFailure {
    None,
    // The options cannot be used: the program's name, the resource folder,
    // the touch script, the screenshot folder, or no surface at all.
    Refused,
    // A window was asked for (--window) and none can be opened.
    NoWindow,
};

class DeviceSession {
public:
    // Null, with a log line, when the program's name cannot name a folder,
    // the resource folder cannot be used (a folder named in the options that
    // is missing or not a folder, or one where a required resource cannot
    // be opened and read as a file, symbolic links followed),
    // the touch script cannot be read, the screenshot folder cannot be made
    // or written, or the surface cannot be made; `failure` (when given) then
    // says which kind of failure it was.
    static std::unique_ptr<DeviceSession> start(const Options& options, StartFailure* failure = nullptr);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    Surface& surface() { return *_surface; }
    RunLoop& runLoop();
    const Options& options() const { return _options; }
    // The screenshot recorder, or null without a screenshot folder.
    ScreenshotRecorder* screenshots() { return _screenshots.get(); }

    // Plays the touch script, its times counted from now in the run's
    // refreshes (RunLoop::playScript), and runs the main run loop until quit
    // (SIGINT and SIGTERM included) or the options' frame limit; returns the
    // frames presented.
    int64_t run();

private:
    explicit DeviceSession(const Options& options) : _options(options) {}

    Options _options;
    VirtualClock _virtualClock;
    Clock* _previousClock = nullptr;
    bool _clockInstalled = false;
    std::unique_ptr<Surface> _surface;
    std::unique_ptr<ScreenshotRecorder> _screenshots;
    // The touch script, until run() queues it.
    std::vector<InputEvent> _script;
};

} // namespace device
} // namespace kite
