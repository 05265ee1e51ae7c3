// kite::Device::getTextureDataForText: the system-font text drawing, through
// the device layer's FreeType text renderer.
#include "platform/Device.h"

#include <cstdlib>
#include <cstring>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/device/TextRenderer.h"
#include "renderer/Configuration.h" // the largest texture side

namespace kite {

namespace {

// Without a GL context the largest side is not known yet; every GLES 2.0
// device of this engine's kind offers at least this much.
constexpr int kFallbackMaxTextureSide = 4096;
// The width and height outputs keep 16 bits.
constexpr int kLargestSide = 32767;

int largestTextureSide() {
    int side = 0;
    if (Configuration* config = Configuration::getInstance()) {
        side = config->getMaxTextureSize();
    }
    if (side <= 0) side = kFallbackMaxTextureSide;
    return side < kLargestSide ? side : kLargestSide;
}

unsigned boxSide(float value) {
    // Negative and non-finite sides leave the side to the text; anything
    // beyond the largest bitmap is refused later by the size check.
    if (!(value > 0.0f)) return 0;
    if (value >= 4294967295.0f) return 4294967295u;
    return static_cast<unsigned>(value);
}

// A font file among the resources when the name names one.
std::string resourceFontFile(const std::string& fontName) {
    if (fontName.empty()) return std::string();
    FileUtils* files = FileUtils::getInstance();
    if (!files) return std::string();
    const std::string path = files->fullPathForFilename(fontName);
    return files->isAbsolutePath(path) && files->isFileExist(path) ? path : std::string();
}

} // namespace

Data Device::getTextureDataForText(const char* text, const SystemFontSpec& textDefinition, TextAlign align,
                                   int& width, int& height, bool& hasPremultipliedAlpha) {
    if (!text) {
        return Data();
    }
    std::u32string utf32;
    if (!StringUtils::UTF8ToUTF32(text, utf32)) {
        log("Device: a text that is not UTF-8 is not drawn");
        return Data();
    }

    device::TextStyle style;
    style.fontName = textDefinition.fontName;
    style.fontFile = resourceFontFile(textDefinition.fontName);
    style.fontSize = static_cast<float>(textDefinition.fontSize);
    style.boxWidth = boxSide(textDefinition.dimensions.width);
    style.boxHeight = boxSide(textDefinition.dimensions.height);
    const unsigned code = static_cast<unsigned>(align);
    style.vertical = static_cast<int>((code >> 4) & 0x0F);
    style.horizontal = static_cast<int>(code & 0x0F);
    style.fill = textDefinition.fontFillColor;
    style.stroke = textDefinition.stroke.strokeEnabled;
    style.strokeColor = textDefinition.stroke.strokeColor;
    style.strokeSize = textDefinition.stroke.strokeSize;

    device::TextBitmap bitmap;
    if (!device::renderText(utf32, style, largestTextureSide(), bitmap)) {
        return Data();
    }
    const size_t size = bitmap.rgba.size();
    unsigned char* bytes = static_cast<unsigned char*>(std::malloc(size));
    if (!bytes) {
        log("Device: out of memory for a text bitmap of %d x %d", bitmap.width, bitmap.height);
        return Data();
    }
    std::memcpy(bytes, bitmap.rgba.data(), size);
    Data data;
    data.fastSet(bytes, static_cast<int64_t>(size));
    width = bitmap.width;
    height = bitmap.height;
    hasPremultipliedAlpha = true;
    return data;
}

} // namespace kite
