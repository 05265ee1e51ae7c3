// kite::ApplicationHost: what a program's main() starts the engine with. It
// starts a run on this device from the command line (or from Options), puts
// the engine's views on the device's surface and hands the GL view to the
// director; run() then launches the application and runs its frames; the
// destructor takes everything down in the engine's order.
//
//   int main(int argc, char** argv) {
//       AppDelegate app;                       // made first, destroyed last
//       kite::ApplicationHost::Options options;
//       options.name = "mygame";               // data in $XDG_DATA_HOME/mygame/, window "mygame"
//       int status = 0;
//       std::unique_ptr<kite::ApplicationHost> host =
//           kite::ApplicationHost::create(argc, argv, options, status);
//       if (!host) return status;              // 0 after --help, else the reason is logged
//       return host->run(app);
//   }
//
// Start-up, in the platform shell's order: the device run is started (device
// facts and folders from the options, the clock: virtual off-screen, real in
// a window; the surface; the touch script queued; screenshots attached), the
// running application is asked for its GL context attributes, a surface view
// is made over the whole surface and attached to the run loop as its input
// handler, a GLViewImpl around it is handed to the director
// (Director::setOpenGLView) and the view is laid out once.
//
// The end of the run: once run() has run its frames (or, without a run, at
// the start of the shut-down) the will-terminate notice is posted
// (ApplicationNotices.h), once per host, while the director still exists.
//
// Shut-down (destructor), with the GL context current: the autorelease pool
// is drained, the director purged (which ends the GL view and writes the
// settings), the pool drained again, the frame driver destroyed, the run loop
// reset, the sound shut down (SimpleAudioEngine::end: music stopped, its
// player's thread joined, OpenAL closed; harmless when the program did it
// already), the surface destroyed and the previous clock put back.
// Afterwards Director::hasInstance() and KTDirectorCaller::hasSharedInstance()
// are false.
//
// Ownership: create() returns the only owner. The application object is not
// owned; make it before the host (its initGLContextAttrs is asked at
// start-up) and let it outlive the host (destroying an application destroys
// the autorelease pool manager the shut-down still drains). One host at a
// time; nothing else may use the device's main run loop meanwhile. Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kite {

class Application;
class GLView;

namespace device {
class DeviceSession;
} // namespace device

class ApplicationHost {
public:
    // The run, as the program and its command line describe it (see
    // argumentsHelp()).
    struct Options {
        // The program's name: its data folder ($XDG_DATA_HOME/<name>/, or
        // ~/.local/share/<name>/, where the settings store keeps its file)
        // and, without a windowTitle, its window's title. Set in code; empty,
        // ".", ".." or a name holding "/" cannot start a run.
        std::string name = "kite";
        // The window's title; empty for the name.
        std::string windowTitle;

        enum class Surface {
            Auto,      // a window when a display is present, else off-screen
            Window,    // an SDL2 window on the real clock
            Offscreen, // an EGL pbuffer on a virtual clock (one refresh per frame, no sleeping)
        };
        enum class Device { Phone, Tablet };

        // How a window makes its OpenGL ES 2.0 context (off-screen is
        // always EGL). Set in code, never from the command line.
        enum class WindowContext {
            Fastest, // on X11 through GLX where the server makes ES 2 contexts, else EGL
            Egl,     // through EGL everywhere (the slower way, to compare with)
        };

        Surface surface = Surface::Auto;
        WindowContext windowContext = WindowContext::Fastest;
        Device device = Device::Phone;
        // Screen size in pixels; both 0 for the device's own, else both
        // 1..16384 and a whole number of points at the scale, of a shape
        // the screen below allows.
        int pixelWidth = 0;
        int pixelHeight = 0;
        // Pixels per point, 1..4; 0 for the device's own (2). Taken as the
        // decimal it is written as (1.2f as 6/5; see device::exactScale),
        // by which the size above is whole points or not. Without a size
        // the device keeps as many of its points as make whole pixels; a
        // --scale at which they make no screen of the shape below is
        // refused (EXIT_BAD_ARGUMENTS), its line naming the nearest that works.
        float scale = 0.0f;

        // The screens the program can lay out on. Set in code, never from
        // the command line.
        enum class Screen {
            Any, // every size, square and portrait included
            // Wider than tall by 4:3 to 19:8 (a layout with a centred 4:3
            // area that must show whole, under full-screen pictures 19:8
            // wide that must cover the screen). A portrait --size is taken
            // as the same device turned, with a line saying so; a square
            // one, or one narrower than 4:3 or wider than 19:8, is refused
            // (EXIT_BAD_ARGUMENTS). Sizes set in code must already be of
            // this shape.
            LandscapeFrom4To3To19To8,
        };
        Screen screen = Screen::Any;
        // Frames to show (presented on the surface; the director's first
        // firing only measures time and shows nothing); 0 for unlimited in a
        // window and 600 off-screen.
        int64_t frames = 0;
        // A file of timed touches and keys to play (empty: none), its times
        // counted from the start of run(), after the launch, in the run's
        // refreshes (1/60 s each) in a window as off-screen, so that a
        // frame that runs long uses up none of them.
        std::string touchScript;
        // A folder to write every screenshotInterval-th frame shown into as
        // PNG, "frame_000060.png" for the 60th (empty: none); the interval is
        // at least 1. A folder that cannot be made or written into stops the
        // start.
        std::string screenshotDirectory;
        int screenshotInterval = 60;
        // When at least 1: "frame N shown" and a line feed go to standard
        // output (flushed) just before the N-th frame is presented, so that
        // a caller outside can time the way to that frame. 0: nothing.
        int64_t markFrame = 0;
        // When at least 1: "frame K took T ms (main thread CPU C ms)" (T:
        // the wall time since the frame before was shown, for the first
        // since the host was made; C: the main thread's CPU time over the
        // same span) goes to standard output, flushed, just before each of
        // the first frameTimes frames is presented, so that stalls can be
        // seen from outside. 0: nothing.
        int64_t frameTimes = 0;
        // The data root (documents, caches, settings) and the resource
        // folder; empty for the defaults. A resource folder named here or
        // with --resources must exist.
        std::string dataDirectory;
        std::string resourceDirectory;
        // Files the program cannot start without, named as in the resource
        // folder ("images/logo.png"). Set in code: when one is missing or
        // cannot be opened and read as a file (symbolic links followed: a
        // link that leads nowhere, an empty or unreadable file) the start
        // stops with a line naming the folder and the files, rather than
        // run a program that has nothing to draw.
        std::vector<std::string> requiredResources;
        // --help was given: the caller shows argumentsHelp() and runs nothing.
        bool showHelp = false;
    };

    // One presented frame, read back just before it was shown.
    struct Frame {
        // Counted from 1 over every frame the surface presented.
        uint64_t number = 0;
        int width = 0;
        int height = 0;
        // width x height RGBA8 pixels, rows top to bottom, as the screen
        // shows them: every alpha 255.
        std::vector<uint8_t> rgba;
    };
    // Receives each presented frame; the frame is valid during the call only.
    using FrameCallback = std::function<void(const Frame& frame)>;

    // What main() returns when create() gave no host: after --help (the
    // list was printed), for a command line that cannot be used, when the
    // engine cannot start, and when a window was asked for (--window) but
    // none can be opened (a script can then run the program off-screen).
    static constexpr int EXIT_HELP_SHOWN = 0;
    static constexpr int EXIT_BAD_ARGUMENTS = 2;
    static constexpr int EXIT_START_FAILED = 1;
    static constexpr int EXIT_NO_WINDOW = 3;

    // Reads the command line (argv[0] is the program) into `out`, over the
    // values it holds: what the command line does not set is kept. False,
    // with a log line naming each, when an argument is unknown or has a bad
    // or missing value.
    static bool parseArguments(int argc, const char* const argv[], Options& out);
    // The option list, one option a line, for --help.
    static const char* argumentsHelp();

    // Starts the engine for a run. Null, with a log line, when the options
    // are out of range, the name cannot name a folder, the resource folder
    // cannot be used (see resourceDirectory and requiredResources), the
    // touch script cannot be read, the screenshot folder cannot be made or
    // written, there is no surface to draw on or the views cannot be made.
    // The lines of a start that failed go to standard error as well
    // (unless it is standard output's file, which has them already).
    static std::unique_ptr<ApplicationHost> create(const Options& options);
    // The same from the command line over `defaults` (the program's name and
    // whatever it sets in code). Null, with `exitStatus` set, when nothing is
    // to run: --help printed argumentsHelp() to standard output
    // (EXIT_HELP_SHOWN); an argument could not be used (EXIT_BAD_ARGUMENTS,
    // each logged with a pointer to --help); no window could be opened for
    // --window (EXIT_NO_WINDOW); the start failed otherwise
    // (EXIT_START_FAILED, logged). Every line of a refused command line or
    // a failed start also goes to standard error, unless that is standard
    // output's file (a terminal, or `>f 2>&1`), which the log wrote them to
    // already. With a host, `exitStatus` is 0.
    static std::unique_ptr<ApplicationHost> create(int argc, const char* const argv[], const Options& defaults,
                                                   int& exitStatus);

    ~ApplicationHost();
    ApplicationHost(const ApplicationHost&) = delete;
    ApplicationHost& operator=(const ApplicationHost&) = delete;

    // Launches the application (Application::run: its
    // applicationDidFinishLaunching builds the first scene and the frame
    // driver starts), then runs frames until a quit request (a closed
    // window, requestQuit(), SIGINT or SIGTERM during the run), the frame
    // limit, or, off-screen, nothing left to run, and posts the
    // will-terminate notice. Returns the exit status: 0, or 1 with a log
    // line when the launch failed (the frame driver was not started; no
    // frame is run) or run() was called before. Once per host.
    int run(Application& application);
    // Frames run by run() so far.
    int64_t framesRun() const { return _framesRun; }
    // Ends run() after the current refresh.
    void requestQuit();

    // Calls `callback` with the pixels of every frame from now on, just
    // before the frame is presented (after any screenshot of it). Empty to
    // stop. Reading back costs a GL read per frame.
    void setFrameCallback(FrameCallback callback);
    // Writes a frame as a PNG file. False, with a log line, for an empty
    // frame or a file that cannot be written.
    static bool writePng(const std::string& path, const Frame& frame);

    // The surface's size in pixels and whether it is a window.
    int pixelWidth() const;
    int pixelHeight() const;
    bool isWindowed() const;
    // The director's GL view (the one made at start-up until the director is
    // purged), or null.
    GLView* glview() const;

private:
    explicit ApplicationHost(std::unique_ptr<device::DeviceSession> session);
    // create() without the start-up log; `exitStatus` as create() sets it.
    static std::unique_ptr<ApplicationHost> start(const Options& options, int& exitStatus);
    void postWillTerminate();

    std::unique_ptr<device::DeviceSession> _session;
    FrameCallback _frameCallback;
    int64_t _framesRun = 0;
    bool _ran = false;
    bool _willTerminatePosted = false;
};

} // namespace kite
