#include "platform/ApplicationHost.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <utility>

#include "audio/PlatformSimpleAudioEngine.h"
#include "base/Director.h"
#include "base/Log.h"
#include "platform/Application.h"
#include "platform/ApplicationNotices.h"
#include "platform/EngineShell.h"
#include "platform/KTDirectorCaller.h"
#include "platform/device/DeviceSession.h"
#include "platform/device/DisplayLink.h" // the frame driver's link, to see that the launch started it
#include "platform/device/Options.h"
#include "platform/device/PngFile.h"
#include "platform/device/RunLoop.h"
#include "platform/device/ScreenSize.h"
#include "platform/device/StartupLog.h"
#include "platform/device/Surface.h"

namespace kite {

namespace {

constexpr int MAX_SIDE = 16384;
constexpr int MAX_SCREENSHOT_INTERVAL = 1000000;

device::SurfaceKind toDevice(ApplicationHost::Options::Surface surface) {
    switch (surface) {
    case ApplicationHost::Options::Surface::Window:
        return device::SurfaceKind::Window;
    case ApplicationHost::Options::Surface::Offscreen:
        return device::SurfaceKind::Offscreen;
    case ApplicationHost::Options::Surface::Auto:
        break;
    }
    return device::SurfaceKind::Auto;
}

ApplicationHost::Options::Surface fromDevice(device::SurfaceKind surface) {
    switch (surface) {
    case device::SurfaceKind::Window:
        return ApplicationHost::Options::Surface::Window;
    case device::SurfaceKind::Offscreen:
        return ApplicationHost::Options::Surface::Offscreen;
    case device::SurfaceKind::Auto:
        break;
    }
    return ApplicationHost::Options::Surface::Auto;
}

device::Options toDevice(const ApplicationHost::Options& options) {
    device::Options out;
    out.surface = toDevice(options.surface);
    out.windowContext = options.windowContext == ApplicationHost::Options::WindowContext::Egl
                            ? device::WindowContext::Egl
                            : device::WindowContext::Fastest;
    out.model = options.device == ApplicationHost::Options::Device::Tablet ? device::DeviceModel::Tablet
                                                                           : device::DeviceModel::Phone;
    out.pixelWidth = options.pixelWidth;
    out.pixelHeight = options.pixelHeight;
    out.scale = options.scale;
    out.screenShape = options.screen == ApplicationHost::Options::Screen::LandscapeFrom4To3To19To8
                          ? device::ScreenShape::LandscapeFrom4To3To19To8
                          : device::ScreenShape::Any;
    out.frames = options.frames;
    out.touchScript = options.touchScript;
    out.screenshotDirectory = options.screenshotDirectory;
    out.screenshotInterval = options.screenshotInterval;
    out.markFrame = options.markFrame;
    out.frameTimes = options.frameTimes;
    out.dataDirectory = options.dataDirectory;
    out.resourceDirectory = options.resourceDirectory;
    out.requiredResources = options.requiredResources;
    out.gameName = options.name;
    out.windowTitle = options.windowTitle;
    out.showHelp = options.showHelp;
    return out;
}

// Over `out`: the name and title are not on the command line and stay.
void fromDevice(const device::Options& options, ApplicationHost::Options& out) {
    out.surface = fromDevice(options.surface);
    out.device = options.model == device::DeviceModel::Tablet ? ApplicationHost::Options::Device::Tablet
                                                              : ApplicationHost::Options::Device::Phone;
    out.pixelWidth = options.pixelWidth;
    out.pixelHeight = options.pixelHeight;
    out.scale = options.scale;
    out.frames = options.frames;
    out.touchScript = options.touchScript;
    out.screenshotDirectory = options.screenshotDirectory;
    out.screenshotInterval = options.screenshotInterval;
    out.markFrame = options.markFrame;
    out.frameTimes = options.frameTimes;
    out.dataDirectory = options.dataDirectory;
    out.resourceDirectory = options.resourceDirectory;
    out.showHelp = options.showHelp;
}

// The ranges the command line accepts; options made in code are held to them
// too. Logs the first value out of range.
bool inRange(const ApplicationHost::Options& options) {
    const bool noSize = options.pixelWidth == 0 && options.pixelHeight == 0;
    const bool size = options.pixelWidth >= 1 && options.pixelWidth <= MAX_SIDE && options.pixelHeight >= 1 &&
                      options.pixelHeight <= MAX_SIDE;
    if (!noSize && !size) {
        log("ApplicationHost: the screen size %dx%d is out of range", options.pixelWidth, options.pixelHeight);
        return false;
    }
    if (!(options.scale == 0.0f || (options.scale >= 1.0f && options.scale <= 4.0f))) {
        log("ApplicationHost: the scale %g is out of range", static_cast<double>(options.scale));
        return false;
    }
    if (size) {
        // The command line turns a portrait size for a landscape program;
        // a program that sets one in code has made a mistake to report.
        const device::Options asDevice = toDevice(options);
        const device::ScreenSize fitted = device::fitScreenSize(options.pixelWidth, options.pixelHeight,
                                                                asDevice.pixelsPerPoint(), asDevice.screenShape);
        if (!fitted.fault.empty() || fitted.turned) {
            log("ApplicationHost: the screen size %dx%d cannot be used: %s", options.pixelWidth,
                options.pixelHeight,
                fitted.turned ? "it is portrait, and this program needs a landscape screen" : fitted.fault.c_str());
            return false;
        }
    }
    if (options.frames < 0) {
        log("ApplicationHost: a negative frame count (%lld)", static_cast<long long>(options.frames));
        return false;
    }
    if (options.screenshotInterval < 1 || options.screenshotInterval > MAX_SCREENSHOT_INTERVAL) {
        log("ApplicationHost: the screenshot interval %d is out of range", options.screenshotInterval);
        return false;
    }
    if (options.markFrame < 0) {
        log("ApplicationHost: a negative frame to mark (%lld)", static_cast<long long>(options.markFrame));
        return false;
    }
    if (options.frameTimes < 0) {
        log("ApplicationHost: a negative count of frames to time (%lld)",
            static_cast<long long>(options.frameTimes));
        return false;
    }
    return true;
}

// CPU time the calling thread has used (user and system), in milliseconds.
double threadCpuMilliseconds() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) {
        return 0.0;
    }
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

} // namespace

bool ApplicationHost::parseArguments(int argc, const char* const argv[], Options& out) {
    const device::Options parsed = device::parseOptions(argc, argv, toDevice(out));
    fromDevice(parsed, out);
    return parsed.rejectedArguments == 0;
}

const char* ApplicationHost::argumentsHelp() {
    return device::optionsHelp();
}

std::unique_ptr<ApplicationHost> ApplicationHost::create(int argc, const char* const argv[],
                                                         const Options& defaults, int& exitStatus) {
    device::StartupLog startup;
    Options options = defaults;
    const bool usable = parseArguments(argc, argv, options);
    // Asked for, the list is shown whatever else the line holds.
    if (options.showHelp) {
        const char* program = argc > 0 && argv[0] ? argv[0] : defaults.name.c_str();
        std::printf("Usage: %s [options]\n", program);
        std::fputs(argumentsHelp(), stdout);
        std::fflush(stdout);
        exitStatus = EXIT_HELP_SHOWN;
        return nullptr;
    }
    if (!usable) {
        log("ApplicationHost: not starting: the command line has arguments it cannot use (see --help)");
        startup.startFailed();
        exitStatus = EXIT_BAD_ARGUMENTS;
        return nullptr;
    }
    std::unique_ptr<ApplicationHost> host = start(options, exitStatus);
    if (!host) {
        startup.startFailed();
    }
    return host;
}

std::unique_ptr<ApplicationHost> ApplicationHost::create(const Options& options) {
    device::StartupLog startup;
    int exitStatus = 0;
    std::unique_ptr<ApplicationHost> host = start(options, exitStatus);
    if (!host) {
        startup.startFailed();
    }
    return host;
}

std::unique_ptr<ApplicationHost> ApplicationHost::start(const Options& options, int& exitStatus) {
    exitStatus = EXIT_START_FAILED;
    if (!inRange(options)) {
        return nullptr;
    }
    if (options.showHelp) {
        log("ApplicationHost: help was asked for; nothing is run");
        return nullptr;
    }
    device::StartFailure failure = device::StartFailure::None;
    std::unique_ptr<device::DeviceSession> session = device::DeviceSession::start(toDevice(options), &failure);
    if (!session) {
        // The session said why in its own line.
        if (failure == device::StartFailure::NoWindow) {
            exitStatus = EXIT_NO_WINDOW;
        }
        return nullptr;
    }
    std::unique_ptr<ApplicationHost> host(new ApplicationHost(std::move(session)));

    device::Surface& surface = host->_session->surface();
    if (!shell::attachGLView(surface, host->_session->runLoop())) {
        log("ApplicationHost: the engine's views cannot be made");
        return nullptr; // the destructor takes down what was started
    }
    exitStatus = 0;
    // Frames go to the session's own observer (screenshots) first, then to
    // the frame callback. The recorder removes this hook when the session
    // ends; without one it goes with the surface, which the host owns.
    ApplicationHost* self = host.get();
    const uint64_t markFrame = static_cast<uint64_t>(options.markFrame);
    const uint64_t frameTimes = static_cast<uint64_t>(options.frameTimes);
    // The first frame's times count from here: the start up to it. The
    // main thread's CPU time beside the wall time tells a frame that worked
    // long from one the machine's load kept waiting.
    struct LastShown {
        std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
        double cpuMs = threadCpuMilliseconds();
    };
    auto lastShown = std::make_shared<LastShown>();
    std::function<void(device::Surface&)> previous = surface.beforePresent();
    surface.setBeforePresent([self, previous, markFrame, frameTimes, lastShown](device::Surface& s) {
        if (previous) {
            previous(s);
        }
        const uint64_t shown = s.presentedFrames() + 1;
        if (markFrame != 0 && shown == markFrame) {
            std::printf("frame %llu shown\n", static_cast<unsigned long long>(markFrame));
            std::fflush(stdout);
        }
        if (shown <= frameTimes) {
            const auto now = std::chrono::steady_clock::now();
            const double cpuMs = threadCpuMilliseconds();
            const double ms = std::chrono::duration<double, std::milli>(now - lastShown->wall).count();
            std::printf("frame %llu took %.3f ms (main thread CPU %.3f ms)\n", static_cast<unsigned long long>(shown),
                        ms, cpuMs - lastShown->cpuMs);
            lastShown->wall = now;
            lastShown->cpuMs = cpuMs;
            std::fflush(stdout);
        }
        if (!self->_frameCallback) {
            return;
        }
        Frame frame;
        frame.number = s.presentedFrames() + 1;
        frame.width = s.pixelWidth();
        frame.height = s.pixelHeight();
        frame.rgba = s.readScreenPixels();
        if (frame.rgba.empty()) {
            return; // logged by the surface
        }
        self->_frameCallback(frame);
    });
    return host;
}

ApplicationHost::ApplicationHost(std::unique_ptr<device::DeviceSession> session) : _session(std::move(session)) {}

ApplicationHost::~ApplicationHost() {
    _frameCallback = nullptr;
    postWillTerminate();
    device::Surface* surface = _session ? &_session->surface() : nullptr;
    shell::shutDownEngine(surface, device::RunLoop::main());
    // The sound closes after the last node that might play one: a music
    // player's thread left running past main() meets OpenAL's own exit
    // handlers and the process aborts. A program that ended it already
    // loses nothing (ending twice is harmless).
    SimpleAudioEngine::end();
    // The surface goes and the previous clock comes back.
    _session.reset();
}

void ApplicationHost::postWillTerminate() {
    if (_willTerminatePosted) {
        return;
    }
    _willTerminatePosted = true;
    ApplicationNotices::post(ApplicationNotice::WillTerminate);
}

int ApplicationHost::run(Application& application) {
    if (_ran) {
        log("ApplicationHost: run() was called before; a host runs once");
        return 1;
    }
    _ran = true;
    application.run();
    KTDirectorCaller* caller =
        KTDirectorCaller::hasSharedInstance() ? KTDirectorCaller::sharedDirectorCaller() : nullptr;
    if (!caller || !caller->displayLink() || !caller->displayLink()->isScheduled()) {
        log("ApplicationHost: the application did not finish launching; no frame is run");
        return 1;
    }
    _framesRun = _session->run();
    // However the run ended (the window closed, a quit, the frame limit,
    // SIGINT or SIGTERM), the program is ending: said while the director
    // and its scenes still exist.
    postWillTerminate();
    return 0;
}

void ApplicationHost::requestQuit() {
    _session->runLoop().requestQuit();
}

void ApplicationHost::setFrameCallback(FrameCallback callback) {
    _frameCallback = std::move(callback);
}

bool ApplicationHost::writePng(const std::string& path, const Frame& frame) {
    if (frame.rgba.empty() || frame.width <= 0 || frame.height <= 0) {
        log("ApplicationHost: no frame to write to %s", path.c_str());
        return false;
    }
    return device::writePng(path, frame.rgba, frame.width, frame.height);
}

int ApplicationHost::pixelWidth() const {
    return _session->surface().pixelWidth();
}

int ApplicationHost::pixelHeight() const {
    return _session->surface().pixelHeight();
}

bool ApplicationHost::isWindowed() const {
    return _session->surface().isWindowed();
}

GLView* ApplicationHost::glview() const {
    return Director::hasInstance() ? Director::getInstance()->getOpenGLView() : nullptr;
}

} // namespace kite
