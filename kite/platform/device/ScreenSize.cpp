#include "platform/device/ScreenSize.h"

#include <cstdint>
#include <utility>

#include "base/StringUtils.h"
#include "platform/device/DeviceFacts.h"

namespace kite {
namespace device {

namespace {

const char* const kNeedsLandscape = "this program needs a landscape screen from 4:3 to 19:8 wide";

// Width over height below 4:3: the centred 4:3 area would be cut at the sides.
bool narrowerThanFourThirds(int64_t width, int64_t height) {
    return width * 3 < height * 4;
}

// Width over height above 19:8: the full-screen pictures would leave bands
// at the sides.
bool widerThanNineteenEighths(int64_t width, int64_t height) {
    return width * 8 > height * 19;
}

// The largest multiple of `step` up to `value` (0 when `step` is larger).
int64_t downToMultiple(int64_t value, int64_t step) {
    return value / step * step;
}

// A side's points: as %g, but with the digits it takes to show a fraction
// that six digits would round away (810.0004, not 810).
std::string pointsText(int pixels, const ExactScale& exact) {
    if (pixels % exact.pixels == 0) {
        return std::to_string(pixels / exact.pixels * exact.points);
    }
    const double points = static_cast<double>(pixels) * static_cast<double>(exact.points) /
                          static_cast<double>(exact.pixels);
    std::string text;
    for (int digits = 6; digits <= 17; ++digits) {
        text = StringUtils::format("%.*g", digits, points);
        if (text.find('.') != std::string::npos && text.find('e') == std::string::npos) {
            break;
        }
    }
    return text;
}

// The largest size up to `width` x `height` of whole points that `shape`
// takes, as the sides were given (a portrait one stays portrait); 0x0 when
// there is none.
std::pair<int64_t, int64_t> nearestSizeBelow(int width, int height, const ExactScale& exact, ScreenShape shape) {
    int64_t wide = downToMultiple(width, exact.pixels);
    int64_t high = downToMultiple(height, exact.pixels);
    if (shape != ScreenShape::Any && wide > 0 && high > 0) {
        // Keep the long side where the shape allows it.
        const bool portrait = high > wide;
        int64_t& longSide = portrait ? high : wide;
        int64_t& shortSide = portrait ? wide : high;
        if (narrowerThanFourThirds(longSide, shortSide)) {
            shortSide = downToMultiple(longSide * 3 / 4, exact.pixels);
        }
        if (widerThanNineteenEighths(longSide, shortSide)) {
            longSide = downToMultiple(shortSide * 19 / 8, exact.pixels);
        }
        if (shortSide <= 0 || narrowerThanFourThirds(longSide, shortSide) ||
            widerThanNineteenEighths(longSide, shortSide)) {
            wide = high = 0;
        }
    }
    if (wide <= 0 || high <= 0) {
        return {0, 0};
    }
    return {wide, high};
}

} // namespace

ScreenSize fitScreenSize(int pixelWidth, int pixelHeight, float scale, ScreenShape shape) {
    ScreenSize size;
    size.pixelWidth = pixelWidth;
    size.pixelHeight = pixelHeight;
    ExactScale exact;
    if (pixelWidth < 1 || pixelHeight < 1 || !exactScale(scale, exact)) {
        size.fault = StringUtils::format("it is no screen at scale %g", static_cast<double>(scale));
        return size;
    }
    // The device keeps whole points, so anything else would run at a size
    // other than the one asked for; the caller's pictures would not match.
    // Judged in whole numbers: a float's quotient of 1200 by 1.2 is 999.99994.
    const bool noWidth = pixelWidth * exact.points < exact.pixels;
    const bool noHeight = pixelHeight * exact.points < exact.pixels;
    if (noWidth || noHeight) {
        size.fault = StringUtils::format("at scale %s it is less than one point %s", scaleDecimal(scale).c_str(),
                                         noWidth && noHeight ? "wide and high" : noWidth ? "wide" : "high");
        return size;
    }
    if (pixelWidth % exact.pixels != 0 || pixelHeight % exact.pixels != 0) {
        const std::pair<int64_t, int64_t> below = nearestSizeBelow(pixelWidth, pixelHeight, exact, shape);
        size.fault = StringUtils::format("at scale %s it is %sx%s points, not whole points",
                                         scaleDecimal(scale).c_str(), pointsText(pixelWidth, exact).c_str(),
                                         pointsText(pixelHeight, exact).c_str());
        size.fault += below.first > 0
                          ? StringUtils::format("; the nearest size below is %lldx%lld",
                                                static_cast<long long>(below.first),
                                                static_cast<long long>(below.second))
                          : StringUtils::format(", nor is any size below: at this scale a side of whole points is "
                                                "a multiple of %lld pixels",
                                                static_cast<long long>(exact.pixels));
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
    const char* unfit = narrowerThanFourThirds(size.pixelWidth, size.pixelHeight)      ? "narrower than 4:3"
                        : widerThanNineteenEighths(size.pixelWidth, size.pixelHeight) ? "wider than 19:8"
                                                                                       : nullptr;
    if (unfit) {
        size.fault = size.turned ? StringUtils::format("turned to landscape (%dx%d) the screen is %s, and %s",
                                                       size.pixelWidth, size.pixelHeight, unfit, kNeedsLandscape)
                                 : StringUtils::format("the screen is %s, and %s", unfit, kNeedsLandscape);
    }
    return size;
}

} // namespace device
} // namespace kite
