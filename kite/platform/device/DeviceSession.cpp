#include "platform/device/DeviceSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/FileUtils.h"  // openRegularFile: a FIFO is named, never waited on
#include "base/Log.h"
#include "platform/device/Folders.h"
#include "platform/device/GameControllers.h"
#include "platform/device/RunLoop.h"
#include "platform/device/TerminationSignals.h"
#include "platform/device/TouchScript.h"

namespace kite {
namespace device {

namespace {

// The fault of a required file that is simply not there.
const char* const kMissing = "missing";

// What keeps a required file from serving the program: "" when it can be
// opened and read as a regular file (symbolic links followed, as every
// later read follows them), kMissing when nothing of that name is there,
// else the reason in words.
std::string requiredFileFault(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return kMissing;
        }
        return std::string("cannot be examined: ") + std::strerror(errno);
    }
    const bool link = S_ISLNK(info.st_mode);
    int64_t size = 0;
    std::string notAFile;
    const int fd = FileUtils::openRegularFile(path, size, notAFile);
    if (fd < 0) {
        if (!notAFile.empty()) {
            return notAFile;
        }
        if (link && (errno == ENOENT || errno == ELOOP)) {
            return "a symbolic link that leads nowhere";
        }
        if (errno == ENOENT || errno == ENOTDIR) {
            return kMissing;
        }
        return std::string("cannot be opened: ") + std::strerror(errno);
    }
    std::string fault;
    char byte = 0;
    ssize_t got;
    do {
        got = ::read(fd, &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        fault = std::string("cannot be read: ") + std::strerror(errno);
    } else if (got == 0) {
        fault = "empty";
    }
    ::close(fd);
    return fault;
}

// A resource folder the options name must be a folder, and one that the
// program needs files from must serve them: each must open and read as a
// regular file. Either way a program started without its resources would
// only show a black screen, or screens without their pictures or text. One
// line says which folder and what is wrong. Without either, a missing
// default folder is fine (a program may draw without any files).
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
    // A missing file is named alone; any other fault is named with it.
    std::string faults;
    size_t count = 0;
    for (const std::string& name : options.requiredResources) {
        const std::string fault = requiredFileFault(folder + name);
        if (fault.empty()) {
            continue;
        }
        if (++count <= 3) {
            faults += (faults.empty() ? "" : ", ") + name + (fault == kMissing ? "" : ": " + fault);
        }
    }
    if (count > 3) {
        faults += " and " + std::to_string(count - 3) + " more";
    }
    if (count > 0) {
        log("DeviceSession: not starting: the resource folder %s lacks the program's files (%s)", folder.c_str(),
            faults.c_str());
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
    // Settings and saves go there: a run that could keep none of them would
    // play a whole game and lose it without a word.
    std::string dataFolder;
    std::string dataFault;
    if (!prepareDataDirectories(dataFolder, dataFault)) {
        log("DeviceSession: not starting: the data folder %s cannot be used: %s", dataFolder.c_str(),
            dataFault.c_str());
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
    // session, and in the run's refreshes, not in real time: on the real
    // clock the launch in between (a game loads and builds its first scene)
    // and the first frames (a window's first swap, a game's loading screen
    // loading everything in one frame) would otherwise use up the script's
    // first events before the scene that takes them is up. The virtual
    // clock counts refreshes the same way, so a script delivers each event
    // before the same frame in a window as off-screen.
    RunLoop::main().playScript(_script);
    _script.clear();
    // Ctrl-C or a kill ends the run like a closed window.
    TerminationSignals signals;
    return RunLoop::main().run();
}

} // namespace device
} // namespace kite
