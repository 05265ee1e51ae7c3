// The game executable's command line. Only the device layer reads it; the
// game sees its effects (device facts, folders, surface, run length).
//
//   --window | --offscreen        surface kind (default: window when a display is present)
//   --device=phone|tablet         device model (default phone)
//   --size=WxH                    screen size in pixels, each side 1 to 16384,
//                                 a whole number of points at the scale
//                                 (default by model); a program of a landscape
//                                 shape turns a portrait size and refuses one
//                                 it cannot lay out on
//   --scale=S                     pixels per point, 1 to 4 (default 2), the
//                                 decimal given (1.2 is 6/5; see exactScale);
//                                 without a size the model keeps as many of
//                                 its points as make whole pixels
//   --frames=N                    stop after N frames shown (presented); 0 is
//                                 the default: unlimited in a window,
//                                 DEFAULT_OFFSCREEN_FRAMES off-screen
//   --touch-script=FILE           input to play (see TouchScript.h)
//   --screenshots=DIR             write frames as PNG files into DIR
//   --screenshot-every=N          frames between screenshots (default 60)
//   --mark-frame=N                print "frame N shown" on standard output as the
//                                 N-th frame is shown (for timing a start-up)
//   --frame-times=N               print "frame K took T ms (main thread CPU C ms)"
//                                 on standard output for each of the first N
//                                 frames shown (since the frame before was shown)
//   --data=DIR                    data root (documents, caches, settings)
//   --resources=DIR               resource (bundle) directory
//   --help                        print the list and do nothing else
// Values may follow the option after "=" or as the next argument. Every
// argument that cannot be used (an unknown one, a bad or missing value, a
// value given to an option that takes none) is logged, naming it, and
// counted in rejectedArguments; a run must not start with any (the
// application host refuses it). The size is judged once the whole line is
// read, at the scale the run will have (see ScreenSize.h): a size that is
// not whole points, or that the program's screenShape cannot lay out on,
// is refused the same way; a portrait one that the shape takes turned is
// turned, with a line saying so. A scale without a size (from the line, or
// from code when the line names the model) is judged by the same rule on
// the model's points it keeps: where they make no screen the program can
// lay out on, it is refused, and the line names the nearest scale that
// works. The program's name and window title are not on the command line:
// the program sets them in code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/device/DeviceFacts.h"
#include "platform/device/ScreenSize.h"
#include "platform/device/Surface.h"

namespace kite {
namespace device {

constexpr int64_t DEFAULT_OFFSCREEN_FRAMES = 600;

struct Options {
    SurfaceKind surface = SurfaceKind::Auto;
    // How a window makes its GL context. Set in code, never from the command line.
    WindowContext windowContext = WindowContext::Fastest;
    DeviceModel model = DeviceModel::Phone;
    int pixelWidth = 0;  // 0: the model's default
    int pixelHeight = 0;
    float scale = 0.0f;  // 0: the model's default; the decimal it is written as (see exactScale)
    // The screens the program can lay out on. Set in code, never from the
    // command line.
    ScreenShape screenShape = ScreenShape::Any;
    int64_t frames = 0;  // presented frames; 0: the default for the surface kind
    std::string touchScript;
    std::string screenshotDirectory;
    int screenshotInterval = 60;
    int64_t markFrame = 0; // 0: no mark
    int64_t frameTimes = 0; // frames whose times are printed; 0: none
    std::string dataDirectory;
    std::string resourceDirectory;
    // Files the program cannot start without, named as in the resource
    // folder: each must open and read as a file. Set in code, never from
    // the command line.
    std::vector<std::string> requiredResources;
    // The program's folder name under the data root (see Folders.h) and its
    // window's title (empty: the name). Set in code, never from the command line.
    std::string gameName = "kite";
    std::string windowTitle;
    bool showHelp = false;
    // Arguments that could not be used (bad or missing values, unknown
    // arguments, a value given to an option that takes none), each logged.
    int rejectedArguments = 0;

    // The device these options describe: the model's defaults with the size
    // and scale applied.
    DeviceFacts deviceFacts() const;
    // The scale, or the model's own without one.
    float pixelsPerPoint() const;
    // Frames to run on a surface of the given kind (0: unlimited).
    int64_t frameLimit(bool windowed) const;
};

// Reads the command line (argv[0] is the program) over `defaults`: what the
// command line does not set keeps its value there.
Options parseOptions(int argc, const char* const argv[], const Options& defaults = Options());

// The option list for --help, one option a line, ending in a line feed.
const char* optionsHelp();

// Installs the options' device facts, game name and folder overrides. False,
// with a log line, when the game name cannot name a folder (nothing else is
// installed then).
bool applyOptions(const Options& options);

} // namespace device
} // namespace kite
