#include "platform/device/DeviceSession.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/device/Folders.h"
#include "platform/device/GameControllers.h"
#include "platform/device/RunLoop.h"
#include "platform/device/TerminationSignals.h"
#include "platform/device/TouchScript.h"

namespace kite {
namespace device {

namespace {

// A resource folder the options name must be a folder, and one that the
// program needs files from must hold them: either way a program started
// without its resources would only show a black screen. One line says
// which folder and what is wrong. Without either, a missing default folder
// is fine (a program may draw without any files).
bool resourceFolderUsable(const Options& options) {
    if (options.resourceDirectory.empty() && options.requiredResources.empty()) {
        return true;
    }
    const std::string folder = bundleDirectory();
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0) {
        log("DeviceSession: not starting: the resource folder %s cannot be used: %s", folder.c_str(),
            std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        log("DeviceSession: not starting: the resource folder %s is not a folder", folder.c_str());
        return false;
    }
    std::string missing;
    size_t count = 0;
    for (const std::string& name : options.requiredResources) {
        const std::string path = folder + name;
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            continue;
        }
        if (++count <= 3) {
            missing += (missing.empty() ? "" : ", ") + name;
        }
    }
    if (count > 3) {
        missing += " and " + std::to_string(count - 3) + " more";
    }
    if (count > 0) {
        log("DeviceSession: not starting: the resource folder %s lacks the program's files (%s)", folder.c_str(),
            missing.c_str());
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<DeviceSession> DeviceSession::start(const Options& options, StartFailure* failure) {
    StartFailure ignored = StartFailure::None;
    StartFailure& why = failure ? *failure : ignored;
    why = StartFailure::Refused;
    if (!applyOptions(options)) {
        log("DeviceSession: the program's name cannot be used");
        return nullptr;
    }
    if (!resourceFolderUsable(options)) {
        return nullptr;
    }
    std::unique_ptr<DeviceSession> session(new DeviceSession(options));

    if (!options.touchScript.empty() && !loadTouchScript(options.touchScript, session->_script)) {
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
    config.windowContext = options.windowContext;
    session->_surface = createSurface(config, options.surface);
    if (!session->_surface) {
        if (options.surface == SurfaceKind::Window) {
            const char* display = std::getenv("DISPLAY");
            const char* wayland = std::getenv("WAYLAND_DISPLAY");
            log("DeviceSession: not starting: no window can be opened (DISPLAY \"%s\", WAYLAND_DISPLAY \"%s\")",
                display ? display : "", wayland ? wayland : "");
            why = StartFailure::NoWindow;
        } else {
            log("DeviceSession: no surface to draw on");
        }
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

    if (session->_screenshots) {
        session->_screenshots->attach(*session->_surface);
    }
    why = StartFailure::None;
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
    // The script's times count from here, not from the start of the
    // session: on the real clock the launch in between (a game loads and
    // builds its first scene) would otherwise use up the script's first
    // events before anything is there to take them. The virtual clock
    // stands still in between, so off-screen runs see no difference.
    scheduleTouchScript(_script, clock().now(), RunLoop::main().events());
    _script.clear();
    // Ctrl-C or a kill ends the run like a closed window.
    TerminationSignals signals;
    return RunLoop::main().run();
}

} // namespace device
} // namespace kite
