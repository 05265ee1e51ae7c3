#include "platform/device/ScreenSize.h"

#include <cstdint>
#include <utility>

#include "base/StringUtils.h"
#include "platform/device/DeviceFacts.h"

namespace kite {
namespace device {

namespace {

const char* const kNeedsLandscape = "this program needs a landscape screen at least 4:3 wide";

// Width over height below 4:3: the centred 4:3 area would be cut at the sides.
bool narrowerThanFourThirds(int width, int height) {
    return static_cast<int64_t>(width) * 3 < static_cast<int64_t>(height) * 4;
}

} // namespace

ScreenSize fitScreenSize(int pixelWidth, int pixelHeight, float scale, ScreenShape shape) {
    ScreenSize size;
    size.pixelWidth = pixelWidth;
    size.pixelHeight = pixelHeight;
    DeviceFacts facts;
    if (!facts.setPixelSize(pixelWidth, pixelHeight, scale)) {
        size.fault = StringUtils::format("it is no screen at scale %g", static_cast<double>(scale));
        return size;
    }
    // The device keeps whole points, so anything else would run at a size
    // other than the one asked for; the caller's pictures would not match.
    const bool noWidth = static_cast<int>(facts.screenWidth) < 1;
    const bool noHeight = static_cast<int>(facts.screenHeight) < 1;
    if (noWidth || noHeight) {
        size.fault = StringUtils::format("at scale %g it is less than one point %s", static_cast<double>(scale),
                                         noWidth && noHeight ? "wide and high" : noWidth ? "wide" : "high");
        return size;
    }
    if (facts.pixelWidth() != pixelWidth || facts.pixelHeight() != pixelHeight) {
        size.fault = StringUtils::format("at scale %g it is %gx%g points, not whole points; the nearest size below "
                                         "is %dx%d",
                                         static_cast<double>(scale), static_cast<double>(facts.screenWidth),
                                         static_cast<double>(facts.screenHeight), facts.pixelWidth(),
                                         facts.pixelHeight());
        return size;
    }
    if (shape == ScreenShape::Any) {
        return size;
    }
    if (pixelWidth == pixelHeight) {
        size.fault = std::string("the screen is square, and ") + kNeedsLandscape;
        return size;
    }
    if (pixelHeight > pixelWidth) {
        std::swap(size.pixelWidth, size.pixelHeight);
        size.turned = true;
    }
    if (narrowerThanFourThirds(size.pixelWidth, size.pixelHeight)) {
        size.fault = size.turned ? StringUtils::format("turned to landscape (%dx%d) the screen is narrower than 4:3, "
                                                       "and %s",
                                                       size.pixelWidth, size.pixelHeight, kNeedsLandscape)
                                 : std::string("the screen is narrower than 4:3, and ") + kNeedsLandscape;
    }
    return size;
}

} // namespace device
} // namespace kite
