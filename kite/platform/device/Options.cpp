#include "platform/device/Options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/device/Folders.h"

namespace kite {
namespace device {

namespace {

constexpr int MAX_SIDE = 16384;

bool parseInteger(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

bool parseSize(const std::string& text, int& width, int& height) {
    size_t x = text.find_first_of("xX");
    int64_t w = 0, h = 0;
    if (x == std::string::npos || !parseInteger(text.substr(0, x), 1, MAX_SIDE, w) ||
        !parseInteger(text.substr(x + 1), 1, MAX_SIDE, h)) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool parseScale(const std::string& text, float& out) {
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !(value >= 1.0 && value <= 4.0)) {
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

// Every refusal names the argument and where the list of options is, and
// what the option takes where that is not plain from its name.
void badValue(Options& options, const std::string& option, const std::string& value, const std::string& takes = "") {
    ++options.rejectedArguments;
    log("Options: bad value \"%s\" for %s%s (see --help)", value.c_str(), option.c_str(),
        takes.empty() ? "" : (": " + takes).c_str());
}

// The points of a model's side that a scale alone keeps: as many as make
// whole pixels, so that the screen is whole points as a sized one must be
// (at 1.2, six pixels to five points, the phone's 568 points keep 565, 678
// pixels, where 568 would make 681.6). 0 when the side is shorter than the
// fewest points that make whole pixels.
int64_t keptPoints(int64_t points, const ExactScale& exact) {
    return points / exact.points * exact.points;
}

// The pixels of a model's side at a scale without a size: its kept points'.
// A scale that keeps none is refused on the command line; one set in code
// gets the model's whole points as near as pixels go.
int pixelsOfModelPoints(float points, float scale) {
    ExactScale exact;
    if (exactScale(scale, exact)) {
        const int64_t whole = keptPoints(static_cast<int64_t>(points), exact);
        if (whole > 0) return static_cast<int>(whole * exact.pixels / exact.points);
    }
    return pixelsOfWholePoints(points, scale);
}

// A model's screen in whole points, as a scale alone starts from.
struct ModelScreen {
    const char* name;
    int64_t pointsWide;
    int64_t pointsHigh;
};

ModelScreen modelScreen(DeviceModel model) {
    const DeviceFacts facts = DeviceFacts::defaults(model);
    return {model == DeviceModel::Tablet ? "tablet" : "phone", static_cast<int64_t>(facts.screenWidth),
            static_cast<int64_t>(facts.screenHeight)};
}

// Whether a scale alone keeps a point each way; cheap, for the search below.
bool keepsPoints(const ModelScreen& model, const ExactScale& exact) {
    return keptPoints(model.pointsWide, exact) > 0 && keptPoints(model.pointsHigh, exact) > 0;
}

// Why the model's points that `scale` keeps (keptPoints) make no screen
// the program can lay out on, as the end of a sentence; empty when they
// make one. They make whole pixels, so they are judged as a size of those
// pixels is.
std::string scaleAloneFault(const ModelScreen& model, float scale, ScreenShape shape) {
    ExactScale exact;
    if (!exactScale(scale, exact)) {
        return "it is no scale";
    }
    if (!keepsPoints(model, exact)) {
        return StringUtils::format("at this scale a side of whole points makes whole pixels only as a multiple "
                                   "of %lld points, and the %s has %lldx%lld points",
                                   static_cast<long long>(exact.points), model.name,
                                   static_cast<long long>(model.pointsWide), static_cast<long long>(model.pointsHigh));
    }
    const int64_t wide = keptPoints(model.pointsWide, exact);
    const int64_t high = keptPoints(model.pointsHigh, exact);
    const int64_t pixelsWide = wide / exact.points * exact.pixels;
    const int64_t pixelsHigh = high / exact.points * exact.pixels;
    const ScreenSize size =
        fitScreenSize(static_cast<int>(pixelsWide), static_cast<int>(pixelsHigh), scale, shape);
    if (size.fault.empty()) {
        return {};
    }
    return StringUtils::format("at this scale the %s keeps %lldx%lld of its %lldx%lld points, as many as make "
                               "whole pixels (%lldx%lld); %s",
                               model.name, static_cast<long long>(wide), static_cast<long long>(high),
                               static_cast<long long>(model.pointsWide), static_cast<long long>(model.pointsHigh),
                               static_cast<long long>(pixelsWide), static_cast<long long>(pixelsHigh),
                               size.fault.c_str());
}

// `units` over 10^`places` as a decimal without trailing zeros ("1.024", "1").
std::string decimalText(int64_t units, int places) {
    std::string text = std::to_string(units);
    if (places > 0) {
        text.insert(text.size() - static_cast<size_t>(places), ".");
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

// The scale nearest `scale` that a scale alone can run at, as the decimal
// to give; empty when there is none. The rule: among the decimals with as
// many places as the one given (1.025 looks at 1.024 and 1.026, then 1.023
// and 1.027, ...), within 1 to 4, the first outward from it that keeps a
// screen the program takes, the lower on a tie. Each is judged as the
// program reads it when given (a float, whose shortest decimal is the
// scale), so the scale named is one the program takes: a decimal finer
// than a float holds (2.0015625, 1281/640) reads as another (2.0015626),
// which keeps no points, and is passed over. A whole scale keeps all the
// model's points, a screen every shape takes, so the search ends by the
// nearest whole scale at the latest.
std::string nearestScaleAlone(const ModelScreen& model, float scale, ScreenShape shape) {
    const std::string given = scaleDecimal(scale);
    const size_t point = given.find('.');
    const int places = point == std::string::npos ? 0 : static_cast<int>(given.size() - point - 1);
    int64_t unit = 1;
    for (int i = 0; i < places; ++i) unit *= 10;
    // A scale of 1 to 4 has at most nine digits (exactScale takes it).
    const std::string digits = point == std::string::npos ? given : given.substr(0, point) + given.substr(point + 1);
    const int64_t units = std::stoll(digits);
    for (int64_t step = 1; units - step >= unit || units + step <= 4 * unit; ++step) {
        for (const int64_t candidate : {units - step, units + step}) {
            if (candidate < unit || candidate > 4 * unit) continue;
            const int64_t common = std::gcd(candidate, unit);
            if (!keepsPoints(model, ExactScale{candidate / common, unit / common})) continue;
            const std::string text = decimalText(candidate, places);
            const float asGiven = std::strtof(text.c_str(), nullptr);
            if (scaleAloneFault(model, asGiven, shape).empty()) {
                return text;
            }
        }
    }
    return {};
}

// Judged once the line is read, since a --scale after --size changes what
// the size comes to. A size refused goes back to the one set in code.
void judgeSize(Options& options, const Options& defaults, bool sizeGiven) {
    if (options.pixelWidth <= 0 || options.pixelHeight <= 0) {
        return;
    }
    const ScreenSize size =
        fitScreenSize(options.pixelWidth, options.pixelHeight, options.pixelsPerPoint(), options.screenShape);
    // A size set in code is named as such: the line only changed its scale.
    const std::string asked = std::string(sizeGiven ? "--size=" : "the program's size ") +
                              std::to_string(options.pixelWidth) + "x" + std::to_string(options.pixelHeight);
    if (!size.fault.empty()) {
        ++options.rejectedArguments;
        log("Options: %s is refused: %s (see --help)", asked.c_str(), size.fault.c_str());
        options.pixelWidth = defaults.pixelWidth;
        options.pixelHeight = defaults.pixelHeight;
        return;
    }
    if (size.turned) {
        log("Options: %s is portrait; this program is landscape, so it runs on the same device turned: %dx%d",
            asked.c_str(), size.pixelWidth, size.pixelHeight);
        options.pixelWidth = size.pixelWidth;
        options.pixelHeight = size.pixelHeight;
    }
}

// A scale without a size, judged once the line is read: the model it keeps
// points of may come after it. A scale refused goes back to the one set in
// code, and the line names one that works.
void judgeScaleAlone(Options& options, const Options& defaults, bool scaleGiven) {
    // Without a scale the model's own keeps all its points; one out of 1 to
    // 4 can only be set in code, and the host refuses it as out of range.
    if (options.pixelWidth > 0 || options.pixelHeight > 0 || !(options.scale >= 1.0f && options.scale <= 4.0f)) {
        return;
    }
    const ModelScreen model = modelScreen(options.model);
    const std::string fault = scaleAloneFault(model, options.scale, options.screenShape);
    if (fault.empty()) {
        return;
    }
    ++options.rejectedArguments;
    // A scale set in code is named as such: the line only changed its model.
    const std::string asked =
        (scaleGiven ? "--scale=" : "the program's scale ") + scaleDecimal(options.scale);
    const std::string nearest = nearestScaleAlone(model, options.scale, options.screenShape);
    log("Options: %s is refused: %s%s (see --help)", asked.c_str(), fault.c_str(),
        nearest.empty() ? "" : ("; the nearest scale that works is " + nearest).c_str());
    options.scale = defaults.scale;
}

} // namespace

DeviceFacts Options::deviceFacts() const {
    DeviceFacts facts = DeviceFacts::defaults(model);
    const float perPoint = pixelsPerPoint();
    // Without a size the model keeps its points: a scale alone changes the
    // pixels, not the screen the game and a touch script lay out on.
    int width = pixelWidth > 0 ? pixelWidth : pixelsOfModelPoints(facts.screenWidth, perPoint);
    int height = pixelHeight > 0 ? pixelHeight : pixelsOfModelPoints(facts.screenHeight, perPoint);
    facts.setPixelSize(width, height, perPoint);
    return facts;
}

float Options::pixelsPerPoint() const {
    return scale > 0.0f ? scale : DeviceFacts::defaults(model).scale;
}

int64_t Options::frameLimit(bool windowed) const {
    if (frames > 0) {
        return frames;
    }
    return windowed ? 0 : DEFAULT_OFFSCREEN_FRAMES;
}

Options parseOptions(int argc, const char* const argv[], const Options& defaults) {
    Options options = defaults;
    options.rejectedArguments = 0;
    bool sizeGiven = false;
    bool scaleGiven = false;
    bool deviceGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i] ? argv[i] : "";
        std::string name = argument;
        std::string value;
        bool hasValue = false;
        size_t equals = argument.find('=');
        if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
            hasValue = true;
        }
        // Options without a value.
        if (name == "--window" || name == "--offscreen" || name == "--help" || name == "-h") {
            if (hasValue) {
                ++options.rejectedArguments;
                log("Options: %s takes no value, but was given \"%s\" (see --help)", name.c_str(), value.c_str());
                continue;
            }
            if (name == "--window") {
                options.surface = SurfaceKind::Window;
            } else if (name == "--offscreen") {
                options.surface = SurfaceKind::Offscreen;
            } else {
                options.showHelp = true;
            }
            continue;
        }
        static const char* const valued[] = {"--device", "--size", "--scale", "--frames",
                                             "--touch-script", "--screenshots", "--screenshot-every",
                                             "--mark-frame", "--frame-times", "--data", "--resources"};
        bool known = false;
        for (const char* option : valued) {
            known = known || name == option;
        }
        if (!known) {
            ++options.rejectedArguments;
            log("Options: unknown argument \"%s\" (see --help for the options)", argument.c_str());
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= argc || !argv[i + 1]) {
                ++options.rejectedArguments;
                log("Options: %s needs a value (see --help)", name.c_str());
                continue;
            }
            value = argv[++i];
        }

        int64_t number = 0;
        if (name == "--device") {
            if (value == "phone") {
                options.model = DeviceModel::Phone;
                deviceGiven = true;
            } else if (value == "tablet") {
                options.model = DeviceModel::Tablet;
                deviceGiven = true;
            } else {
                badValue(options, name, value);
            }
        } else if (name == "--size") {
            if (parseSize(value, options.pixelWidth, options.pixelHeight)) {
                sizeGiven = true;
            } else {
                badValue(options, name, value,
                         "a size is WxH pixels, each side 1 to " + std::to_string(MAX_SIDE));
            }
        } else if (name == "--scale") {
            if (parseScale(value, options.scale)) {
                scaleGiven = true;
            } else {
                badValue(options, name, value);
            }
        } else if (name == "--frames") {
            // 0 asks for the default, as in the options made in code.
            if (parseInteger(value, 0, INT64_MAX, number)) {
                options.frames = number;
            } else {
                badValue(options, name, value);
            }
        } else if (name == "--screenshot-every") {
            if (parseInteger(value, 1, 1000000, number)) {
                options.screenshotInterval = static_cast<int>(number);
            } else {
                badValue(options, name, value);
            }
        } else if (name == "--mark-frame") {
            if (parseInteger(value, 1, INT64_MAX, number)) {
                options.markFrame = number;
            } else {
                badValue(options, name, value);
            }
        } else if (name == "--frame-times") {
            if (parseInteger(value, 1, INT64_MAX, number)) {
                options.frameTimes = number;
            } else {
                badValue(options, name, value);
            }
        } else if (value.empty()) {
            badValue(options, name, value);
        } else if (name == "--touch-script") {
            options.touchScript = value;
        } else if (name == "--screenshots") {
            options.screenshotDirectory = value;
        } else if (name == "--data") {
            options.dataDirectory = value;
        } else if (name == "--resources") {
            options.resourceDirectory = value;
        }
    }
    if (sizeGiven || scaleGiven) {
        judgeSize(options, defaults, sizeGiven);
    }
    // With a size on the line the scale is judged with that size, accepted
    // or refused (a refusal's line said why), never again as a scale alone.
    if (!sizeGiven && (scaleGiven || deviceGiven)) {
        judgeScaleAlone(options, defaults, scaleGiven);
    }
    return options;
}

const char* optionsHelp() {
    static_assert(DEFAULT_OFFSCREEN_FRAMES == 600, "the list below names the default");
    static_assert(MAX_SIDE == 16384, "the list below names the largest side");
    return "Options:\n"
           "  --window | --offscreen     a window, or an off-screen surface on a virtual clock\n"
           "                             (default: a window when a display is present)\n"
           "  --device=phone|tablet      phone: 568x320 points (default); tablet: 1024x768 points\n"
           "  --size=WxH                 screen size in pixels, a whole number of points at the scale\n"
           "                             (default: points x scale), each side 1 to 16384; a landscape\n"
           "                             program takes a portrait size as the device turned and refuses\n"
           "                             a square one, one narrower than 4:3 or one wider than 19:8\n"
           "  --scale=S                  pixels per point, 1 to 4 (default 2); 1.2 means exactly 6/5;\n"
           "                             without --size the device keeps as many of its points as make\n"
           "                             whole pixels, and a scale is refused where they make no screen\n"
           "                             the program takes\n"
           "  --frames=N                 stop after N frames shown on the screen; 0 is the default:\n"
           "                             unlimited in a window, 600 off-screen\n"
           "  --touch-script=FILE        timed touches and keys to play, positions in points\n"
           "                             from the top left\n"
           "  --screenshots=DIR          write every N-th frame shown as DIR/frame_<number>.png\n"
           "  --screenshot-every=N       frames between screenshots (default 60)\n"
           "  --mark-frame=N             print \"frame N shown\" when the N-th frame is shown\n"
           "  --frame-times=N            print each of the first N frames' wall time and main thread\n"
           "                             CPU time since the frame before, as it is shown\n"
           "  --data=DIR                 folder for documents, caches and settings\n"
           "                             (default $XDG_DATA_HOME/<program name>/)\n"
           "  --resources=DIR            resource folder (default Resources/ beside the program)\n"
           "  --help, -h                 show this list and exit\n";
}

bool applyOptions(const Options& options) {
    if (!setGameName(options.gameName)) {
        return false;
    }
    setDeviceFacts(options.deviceFacts());
    if (!options.dataDirectory.empty()) {
        setDataDirectory(options.dataDirectory);
    }
    if (!options.resourceDirectory.empty()) {
        setBundleDirectory(options.resourceDirectory);
    }
    return true;
}

} // namespace device
} // namespace kite
