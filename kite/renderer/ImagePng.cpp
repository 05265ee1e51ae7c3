// Image: PNG through libpng, read from memory. Palette, low-bit grey and
// transparency chunks expand to 8-bit channels, 16-bit channels are
// stripped; RGBA results are premultiplied.
//
// libpng reports errors by longjmp: no object with a destructor lives in the
// decoding function, and what it changes after setjmp is volatile.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "renderer/Image.h"

namespace kite {

namespace {

// pngRead advances this cursor. Each read is checked against the remaining bytes first, so offset
// never passes size.
struct PngSource {
    const unsigned char* data;
    int64_t size;
    int64_t offset;
};

// pngError fills this buffer before it jumps, and the recovery block logs it.
struct PngErrorText {
    char text[256];
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // A short read raises a libpng error, which jumps back to the setjmp in initWithPngData
    // instead of handing back partial data.
    if (static_cast<int64_t>(length) > source->size - source->offset) {
        png_error(png, "pngReaderCallback failed");
    }
    std::memcpy(out, source->data + source->offset, length);
    source->offset += static_cast<int64_t>(length);
}

void pngError(png_structp png, png_const_charp message) {
    PngErrorText* error = static_cast<PngErrorText*>(png_get_error_ptr(png));
    if (error != nullptr) {
        // The message is truncated to fit the 256-byte buffer. A null message is stored as an
        // empty string.
        std::snprintf(error->text, sizeof(error->text), "%s", message ? message : "");
    }
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {
    // Warnings (a bad ancillary chunk and the like) do not stop the decode.
}

} // namespace

bool Image::initWithPngData(const unsigned char* data, int64_t length) {
    if (length < 8 || png_sig_cmp(data, 0, 8) != 0) {
        log("Image: not a PNG file");
        return false;
    }
    PngErrorText error{};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
    if (png == nullptr) {
        log("Image: out of memory starting the PNG decoder");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        log("Image: out of memory starting the PNG decoder");
        return false;
    }
    PngSource source{data, length, 0};
    // These are volatile because they are assigned after setjmp and freed in its recovery block.
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;

    // Every png_error below, including the ones raised by this function, lands here. free ignores
    // null, so the handler works however far allocation got.
    if (setjmp(png_jmpbuf(png))) {
        std::free(pixels);
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        log("Image: PNG decoding failed: %s", error.text);
        return false;
    }

    png_set_read_fn(png, &source, pngRead);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    // Nothing below is allocated for an image larger than an image may be.
    if (!acceptSize("PNG", width, height, 4)) {
        png_error(png, "image too large");
    }

    // Together these transforms leave 8 bits per channel: palettes become RGB, low-bit grey is
    // widened, transparency chunks become an alpha channel, and 16-bit channels are cut to 8.
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    if (bitDepth < 8) {
        png_set_packing(png);
    }
    // Lets png_read_image hand back whole final rows for interlaced files too.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    Texture2D::PixelFormat format = Texture2D::PixelFormat::NONE;
    switch (png_get_color_type(png, info)) {
    case PNG_COLOR_TYPE_GRAY:
        format = Texture2D::PixelFormat::I8;
        break;
    case PNG_COLOR_TYPE_RGB:
        format = Texture2D::PixelFormat::RGB888;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        format = Texture2D::PixelFormat::AI88;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        format = Texture2D::PixelFormat::RGBA8888;
        break;
    default:
        png_error(png, "unexpected colour type after expansion");
    }

    // Read after png_read_update_info, so it counts the expanded channels: a 100-pixel-wide RGBA
    // row is 400 bytes.
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    const int64_t bytes = static_cast<int64_t>(rowBytes) * height;
    pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (pixels == nullptr || rows == nullptr) {
        png_error(png, "out of memory");
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = pixels + y * rowBytes;
    }
    png_read_image(png, rows);

    // On success only the row table and the libpng structs are released; the image keeps pixels.
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);

    releasePixels();
    _pixels = pixels;
    _pixelBytes = bytes;
    _width = static_cast<int32_t>(width);
    _height = static_cast<int32_t>(height);
    _pixelFormat = format;
    // Only RGBA8888 results are premultiplied; grey-alpha AI88 keeps straight alpha and is marked
    // as not premultiplied.
    if (format == Texture2D::PixelFormat::RGBA8888) {
        premultiplyAlpha();
    } else {
        _premultiplied = false;
    }
    return true;
}

} // namespace kite
