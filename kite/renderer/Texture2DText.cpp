// kite::Texture2D::initWithString: a texture holding a text drawn in a
// system font by the device services (platform/Device.h).
#include "renderer/Texture2D.h"

#include <cstdlib>

#include "base/Director.h"
#include "base/SystemFontSpec.h"
#include "platform/Device.h"

namespace kite {

// Returns false for null or empty text, for an unknown vertical alignment, when the device draws
// nothing, or when the upload fails. Otherwise it draws the text at the content scale and uploads
// the RGBA8888 bitmap. The bitmap is converted first when the default alpha pixel format is
// neither AUTO nor RGBA8888.
bool Texture2D::initWithString(const char* text, const SystemFontSpec& fontSpec) {
    if (!text || !*text) {
        return false;
    }
    // Vertical alignment takes the high nibble and horizontal the low one, joined by OR: TOP with
    // LEFT gives 0x11, and CENTER with CENTER gives 0x33. An unknown vertical value fails, but any
    // horizontal value other than LEFT or CENTER falls to 0x02.
    unsigned vertical = 0;
    switch (fontSpec.vertAlignment) {
    case TextVAlignment::TOP: vertical = 0x10; break;
    case TextVAlignment::BOTTOM: vertical = 0x20; break;
    case TextVAlignment::CENTER: vertical = 0x30; break;
    default: return false;
    }
    unsigned horizontal = 0;
    switch (fontSpec.alignment) {
    case TextHAlignment::LEFT: horizontal = 0x01; break;
    case TextHAlignment::CENTER: horizontal = 0x03; break;
    default: horizontal = 0x02; break;
    }
    const auto align = static_cast<Device::TextAlign>(vertical | horizontal);

    // The device draws in pixels.
    const float scale = Director::hasInstance() ? Director::getInstance()->getContentScaleFactor() : 1.0f;
    // The size, box and stroke are multiplied by the scale, which is 1 without a director. At
    // scale 2, a 12-point font in a 100x40 box is drawn at 24 in 200x80. The font size is
    // truncated to an int, and the device's copy has its shadow turned off.
    SystemFontSpec spec = fontSpec;
    spec.fontSize = static_cast<int>(static_cast<float>(fontSpec.fontSize) * scale);
    spec.dimensions.width = fontSpec.dimensions.width * scale;
    spec.dimensions.height = fontSpec.dimensions.height * scale;
    spec.stroke.strokeSize = fontSpec.stroke.strokeSize * scale;
    spec.shadow.shadowEnabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    const Data bitmap = Device::getTextureDataForText(text, spec, align, width, height, premultiplied);
    if (bitmap.isNull()) {
        return false;
    }

    const PixelFormat target = getDefaultAlphaPixelFormat();
    const unsigned char* pixels = bitmap.getBytes();
    // The device bitmap counts as 4 bytes per pixel, so 64x32 gives 8192. The product is taken in
    // 64 bits so large sizes cannot overflow an int.
    int64_t length = static_cast<int64_t>(width) * height * 4;
    PixelFormat format = PixelFormat::RGBA8888;
    unsigned char* converted = nullptr;
    if (target != PixelFormat::AUTO && target != PixelFormat::RGBA8888) {
        int64_t convertedLength = 0;
        format = convertFromRGBA8888(pixels, length, target, &converted, &convertedLength);
        // When the converter hands back the source pointer, pixels and length keep the device's
        // values. converted is then cleared so the free after the upload never touches the
        // device's data.
        if (converted != pixels) {
            pixels = converted;
            length = convertedLength;
        } else {
            converted = nullptr; // nothing was converted, nothing to free
        }
    }
    // The content size equals the pixel size; it is not divided back by the scale.
    const bool uploaded = initWithData(pixels, length, format, width, height, Size(static_cast<float>(width),
                                                                                     static_cast<float>(height)));
    std::free(converted);
    // The premultiplied flag is recorded only when the upload succeeded.
    if (uploaded) {
        _premultiplied = premultiplied;
    }
    return uploaded;
}

} // namespace kite
