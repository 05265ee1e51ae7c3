/*
 * Checks the image size and pixel count, then hands the RGBA8 pixels to libpng's simplified write
 * API in one call, logging and returning false on any failure.
 */
#include "platform/device/PngFile.h"

#include <png.h>

#include "base/Log.h"

namespace kite {
namespace device {

bool writePng(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height) {
    if (width <= 0 || height <= 0) {
        log("PNG: cannot write an empty %dx%d image to %s", width, height, path.c_str());
        return false;
    }
    // Multiplied in size_t so a large image (16384x16384 needs 1 GiB) cannot overflow int; extra
    // trailing bytes are accepted.
    size_t needed = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (pixels.size() < needed) {
        log("PNG: %zu bytes are too few for a %dx%d image (%s)", pixels.size(), width, height,
            path.c_str());
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 has libpng read rows as tightly packed width x 4 bytes.
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) {
        log("PNG: cannot write %s: %s", path.c_str(), image.message);
        // libpng removes a partly written file itself.
        png_image_free(&image);
        return false;
    }
    return true;
}

} // namespace device
} // namespace kite
