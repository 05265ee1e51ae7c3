// Image: WebP through libwebp, decoded into RGBA8888 with premultiplied
// colours (libwebp's "rgbA" mode), so the flag is true.
#include <webp/decode.h>

#include <cstdlib>

#include "base/Log.h"
#include "renderer/Image.h"

namespace kite {

bool Image::initWithWebpData(const unsigned char* data, int64_t length) {
    WebPDecoderConfig config;
    // This fails only when the linked library's version does not match the header the code was
    // compiled against.
    if (!WebPInitDecoderConfig(&config)) {
        log("Image: the WebP library does not match its header");
        return false;
    }
    const size_t size = static_cast<size_t>(length);
    // Only the header is parsed here, which fills in the width and height without decoding any
    // pixels.
    if (WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK) {
        log("Image: not a readable WebP file");
        return false;
    }
    const int width = config.input.width;
    const int height = config.input.height;
    const int64_t bytes = static_cast<int64_t>(width) * height * 4;
    // The dimensions must be positive before they are used as a stride and a buffer size.
    if (width <= 0 || height <= 0 || !acceptSize("WebP", width, height, 4)) {
        return false;
    }
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
    if (pixels == nullptr) {
        log("Image: out of memory for a %d x %d WebP", width, height);
        return false;
    }
    config.output.colorspace = MODE_rgbA;
    // With external memory, libwebp decodes straight into pixels. Example: a 100 x 50 image gets
    // stride 400 and size 20,000.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
    config.output.u.RGBA.stride = width * 4;
    config.output.u.RGBA.size = static_cast<size_t>(bytes);
    const VP8StatusCode status = WebPDecode(data, size, &config);
    // This is called on both outcomes. With external memory it leaves pixels alone, so they are
    // freed or kept below.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        std::free(pixels);
        log("Image: WebP decoding failed (status %d)", static_cast<int>(status));
        return false;
    }
    // The old pixels are replaced only after a successful decode.
    releasePixels();
    _pixels = pixels;
    _pixelBytes = bytes;
    _width = width;
    _height = height;
    _pixelFormat = Texture2D::PixelFormat::RGBA8888;
    _premultiplied = true;
    return true;
}

} // namespace kite
