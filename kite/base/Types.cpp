/*
 * Defines the named colour and blend constants and the conversions between byte and float colours.
 * Float to byte goes through the saturating colorChannelToByte; byte to float divides by 255 with
 * no clamping.
 */
#include "base/Types.h"

namespace kite {

// All constexpr-constructed: constant-initialised, so valid during other
// translation units' static initialisers too.
const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::YELLOW(255, 255, 0);
const Color3B Color3B::GREEN(0, 255, 0);
const Color3B Color3B::BLUE(0, 0, 255);
const Color3B Color3B::RED(255, 0, 0);
const Color3B Color3B::MAGENTA(255, 0, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const Color3B Color3B::ORANGE(255, 127, 0);
const Color3B Color3B::GRAY(166, 166, 166);

const Color4B Color4B::WHITE(255, 255, 255, 255);
const Color4B Color4B::YELLOW(255, 255, 0, 255);
const Color4B Color4B::GREEN(0, 255, 0, 255);
const Color4B Color4B::BLUE(0, 0, 255, 255);
const Color4B Color4B::RED(255, 0, 0, 255);
const Color4B Color4B::MAGENTA(255, 0, 255, 255);
const Color4B Color4B::BLACK(0, 0, 0, 255);
const Color4B Color4B::ORANGE(255, 127, 0, 255);
const Color4B Color4B::GRAY(166, 166, 166, 255);

const Color4F Color4F::WHITE(1.0f, 1.0f, 1.0f, 1.0f);
const Color4F Color4F::YELLOW(1.0f, 1.0f, 0.0f, 1.0f);
const Color4F Color4F::GREEN(0.0f, 1.0f, 0.0f, 1.0f);
const Color4F Color4F::BLUE(0.0f, 0.0f, 1.0f, 1.0f);
const Color4F Color4F::RED(1.0f, 0.0f, 0.0f, 1.0f);
const Color4F Color4F::MAGENTA(1.0f, 0.0f, 1.0f, 1.0f);
const Color4F Color4F::BLACK(0.0f, 0.0f, 0.0f, 1.0f);
const Color4F Color4F::ORANGE(1.0f, 0.5f, 0.0f, 1.0f);
const Color4F Color4F::GRAY(0.65f, 0.65f, 0.65f, 1.0f);

// Blend pairs are aggregate-initialised as {src, dst}, so OFF equals a default-constructed
// BlendFunc.
const BlendFunc BlendFunc::OFF = {1, 0};
const BlendFunc BlendFunc::PREMULTIPLIED_ALPHA = {1, 0x303};
const BlendFunc BlendFunc::STRAIGHT_ALPHA = {0x302, 0x303};

std::uint8_t colorChannelToByte(float channel) {
    // Scaling is done in double before any test; for example a channel of 0.5 gives 127.5, so
    // Color4B(Color4F::ORANGE) has green 127, the same as Color4B::ORANGE.
    const double scaled = static_cast<double>(channel) * 255.0;
    // Saturate before converting: an out-of-range double-to-int conversion is
    // undefined, and wrapping would turn a slightly-too-bright 1.2 into a dark 50.
    // The negated test also sends NaN to 0.
    if (!(scaled > 0.0)) return 0;
    // Exactly 1.0 scales to 255.0 and lands here, giving 255, as does anything brighter.
    if (scaled >= 255.0) return 255;
    // Truncation, not rounding: 0.999 scales to 254.745 and becomes 254.
    return static_cast<std::uint8_t>(static_cast<int>(scaled));
}

// Both sides are bytes, so the channels are copied with no scaling.
Color3B::Color3B(const Color4B& color) : r(color.r), g(color.g), b(color.b) {}

Color3B::Color3B(const Color4F& color)
    : r(colorChannelToByte(color.r)), g(colorChannelToByte(color.g)), b(colorChannelToByte(color.b)) {}

Color4B::Color4B(const Color4F& color)
    : r(colorChannelToByte(color.r)),
      g(colorChannelToByte(color.g)),
      b(colorChannelToByte(color.b)),
      a(colorChannelToByte(color.a)) {}

// Alpha is taken as given because it is already a float; e.g. GRAY's 166 becomes about 0.651 per
// channel.
Color4F::Color4F(const Color3B& color, float aa)
    : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(aa) {}

Color4F::Color4F(const Color4B& color)
    : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(color.a / 255.0f) {}

} // namespace kite
