/*
 * Samples frame pixels in GL coordinates, compares colours with a per-channel tolerance, and
 * decodes PNG files to RGBA8 through libpng's simplified API.
 */
#include "support/Pixels.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

#include "support/HeadlessApp.h"

namespace kitetest {

std::ostream& operator<<(std::ostream& out, const RGB& colour) {
    return out << "(" << colour.r << ", " << colour.g << ", " << colour.b << ")";
}

RGB rgbAt(const std::vector<uint8_t>& rgba, int width, int height, int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return RGB{0, 0, 0};
    // Rows are stored top to bottom, so GL's y is flipped: in a 4-row frame, y 0 reads row 3.
    const uint32_t p = HeadlessApp::pixelAt(rgba, width, x, height - 1 - y);
    // The top byte of pixelAt's value is red; the low byte is ignored.
    return RGB{int(p >> 24), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF)};
}

::testing::AssertionResult rgbNear(const RGB& got, const RGB& expected, int tolerance) {
    const bool near = std::abs(got.r - expected.r) <= tolerance && std::abs(got.g - expected.g) <= tolerance &&
                      std::abs(got.b - expected.b) <= tolerance;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got << ", expected " << expected << " within " << tolerance;
}

bool readPng(const std::string& path, PngImage* image) {
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // Setting the format before finishing makes libpng convert any PNG to 8-bit RGBA, so
    // PNG_IMAGE_SIZE is then width x height x 4 bytes.
    png.format = PNG_FORMAT_RGBA;
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

} // namespace kitetest
