#include "platform/device/Options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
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

void badValue(Options& options, const std::string& option, const std::string& value) {
    ++options.rejectedArguments;
    log("Options: bad value \"%s\" for %s; keeping the default", value.c_str(), option.c_str());
}

} // namespace

DeviceFacts Options::deviceFacts() const {
    DeviceFacts facts = DeviceFacts::defaults(model);
    int width = pixelWidth > 0 ? pixelWidth : facts.pixelWidth();
    int height = pixelHeight > 0 ? pixelHeight : facts.pixelHeight();
    facts.setPixelSize(width, height, scale > 0.0f ? scale : facts.scale);
    return facts;
}

int64_t Options::frameLimit(bool windowed) const {
    if (frames > 0) {
        return frames;
    }
    return windowed ? 0 : DEFAULT_OFFSCREEN_FRAMES;
}

Options parseOptions(int argc, const char* const argv[]) {
    Options options;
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
                log("Options: %s takes no value; ignoring \"%s\"", name.c_str(), value.c_str());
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
                                             "--data", "--resources"};
        bool known = false;
        for (const char* option : valued) {
            known = known || name == option;
        }
        if (!known) {
            ++options.rejectedArguments;
            log("Options: unknown argument \"%s\" ignored", argument.c_str());
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= argc || !argv[i + 1]) {
                ++options.rejectedArguments;
                log("Options: %s needs a value", name.c_str());
                continue;
            }
            value = argv[++i];
        }

        int64_t number = 0;
        if (name == "--device") {
            if (value == "phone") {
                options.model = DeviceModel::Phone;
            } else if (value == "tablet") {
                options.model = DeviceModel::Tablet;
            } else {
                badValue(options, name, value);
            }
        } else if (name == "--size") {
            if (!parseSize(value, options.pixelWidth, options.pixelHeight)) {
                badValue(options, name, value);
            }
        } else if (name == "--scale") {
            if (!parseScale(value, options.scale)) {
                badValue(options, name, value);
            }
        } else if (name == "--frames") {
            if (parseInteger(value, 1, INT64_MAX, number)) {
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
    return options;
}

const char* optionsHelp() {
    return "Options:\n"
           "  --window | --offscreen        surface kind (default: window when a display is present)\n"
           "  --device=phone|tablet         device model (default phone)\n"
           "  --size=WxH                    screen size in pixels, landscape\n"
           "  --scale=S                     pixels per point, 1 to 4 (default 2)\n"
           "  --frames=N                    stop after N frames\n"
           "  --touch-script=FILE           touches and keys to play\n"
           "  --screenshots=DIR             write frames as PNG files into DIR\n"
           "  --screenshot-every=N          frames between screenshots (default 60)\n"
           "  --data=DIR                    folder for documents, caches and settings\n"
           "  --resources=DIR               resource folder\n"
           "  --help                        show this list\n";
}

void applyOptions(const Options& options) {
    setDeviceFacts(options.deviceFacts());
    if (!options.dataDirectory.empty()) {
        setDataDirectory(options.dataDirectory);
    }
    if (!options.resourceDirectory.empty()) {
        setBundleDirectory(options.resourceDirectory);
    }
}

} // namespace device
} // namespace kite
