#include "platform/device/DeviceSession.h"

#include <vector>

#include "base/Log.h"
#include "platform/device/GameControllers.h"
#include "platform/device/RunLoop.h"
#include "platform/device/TerminationSignals.h"
#include "platform/device/TouchScript.h"

namespace kite {
namespace device {

std::unique_ptr<DeviceSession> DeviceSession::start(const Options& options) {
    if (!applyOptions(options)) {
        log("DeviceSession: the program's name cannot be used");
        return nullptr;
    }
    std::unique_ptr<DeviceSession> session(new DeviceSession(options));

    std::vector<InputEvent> script;
    if (!options.touchScript.empty() && !loadTouchScript(options.touchScript, script)) {
        log("DeviceSession: the touch script cannot be used");
        return nullptr;
    }
    // Before any window opens: a run asked to record that cannot record is
    // refused rather than run without pictures.
    if (!options.screenshotDirectory.empty()) {
        session->_screenshots.reset(
            new ScreenshotRecorder(options.screenshotDirectory, options.screenshotInterval));
        if (!session->_screenshots->isEnabled()) {
            log("DeviceSession: not starting: screenshots cannot be written into %s",
                options.screenshotDirectory.c_str());
            return nullptr;
        }
    }

    const DeviceFacts& facts = deviceFacts();
    SurfaceConfig config;
    config.pixelWidth = facts.pixelWidth();
    config.pixelHeight = facts.pixelHeight();
    config.pointScale = facts.scale;
    config.title = options.windowTitle.empty() ? options.gameName : options.windowTitle;
    session->_surface = createSurface(config, options.surface);
    if (!session->_surface) {
        log("DeviceSession: no surface to draw on");
        return nullptr;
    }
    if (!session->_surface->isWindowed()) {
        session->_previousClock = setClock(&session->_virtualClock);
        session->_clockInstalled = true;
    }

    RunLoop& loop = RunLoop::main();
    loop.reset();
    loop.setSurface(session->_surface.get());
    loop.setFrameCount(FrameCount::Presentations);
    loop.setFrameLimit(options.frameLimit(session->_surface->isWindowed()));
    scheduleTouchScript(script, clock().now(), loop.events());

    if (session->_screenshots) {
        session->_screenshots->attach(*session->_surface);
    }
    return session;
}

DeviceSession::~DeviceSession() {
    RunLoop& loop = RunLoop::main();
    if (_surface && loop.surface() == _surface.get()) {
        loop.reset();
    }
    // The run's controllers go with it; a next run announces its own.
    GameControllers::shared().forgetControllers();
    _screenshots.reset();
    _surface.reset();
    if (_clockInstalled) {
        setClock(_previousClock);
    }
}

RunLoop& DeviceSession::runLoop() {
    return RunLoop::main();
}

int64_t DeviceSession::run() {
    // Ctrl-C or a kill ends the run like a closed window.
    TerminationSignals signals;
    return RunLoop::main().run();
}

} // namespace device
} // namespace kite
