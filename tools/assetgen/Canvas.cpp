/*
 * Draws on a cairo ARGB32 image surface and reads it back. The constructor creates the surface and
 * its context and sets centre-origin, y-up coordinates with round joins and caps; the destructor
 * frees both. pixels() copies the surface into tightly packed rows, and straightRgba and
 * premultipliedRgba turn those words into RGBA bytes.
 */
#include "Canvas.h"

#include <cstring>
#include <stdexcept>

namespace assetgen {

Canvas::Canvas(int width, int height)
    : _width(width), _height(height),
      _surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      _cr(nullptr) {
    // The destructor does not run when a constructor throws, so the failed surface is destroyed
    // here.
    if (cairo_surface_status(_surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(_surface);
        throw std::runtime_error("cannot create a drawing surface");
    }
    _cr = cairo_create(_surface);
    // Translating to the centre and then flipping y maps a point on a 100 by 60 canvas at (10, 5)
    // to pixel (60, 25).
    cairo_translate(_cr, width / 2.0, height / 2.0);
    cairo_scale(_cr, 1.0, -1.0);
    cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    cairo_destroy(_cr);
    cairo_surface_destroy(_surface);
}

Pixels Canvas::pixels() {
    // Flushing puts any pending drawing into memory before the data is read.
    cairo_surface_flush(_surface);
    Pixels out;
    out.width = _width;
    out.height = _height;
    out.argb.resize(static_cast<size_t>(_width) * _height);
    const unsigned char* data = cairo_image_surface_get_data(_surface);
    // The stride can be wider than width×4, so rows are copied one at a time into tightly packed
    // storage.
    const int stride = cairo_image_surface_get_stride(_surface);
    for (int y = 0; y < _height; ++y) {
        std::memcpy(&out.argb[static_cast<size_t>(y) * _width], data + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(_width) * 4);
    }
    return out;
}

std::vector<uint8_t> straightRgba(const Pixels& pixels) {
    std::vector<uint8_t> out(pixels.argb.size() * 4);
    for (size_t i = 0; i < pixels.argb.size(); ++i) {
        const uint32_t p = pixels.argb[i];
        // The channels are taken from the 32-bit word with shifts, which gives the same result on
        // any byte order.
        const unsigned a = p >> 24;
        unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // Undoes the premultiplication with rounding: r = 64 at a = 128 gives (16320+64)/128 =
        // 128. Zero and full alpha leave the values unchanged.
        if (a != 0 && a != 255) {
            r = (r * 255 + a / 2) / a;
            g = (g * 255 + a / 2) / a;
            b = (b * 255 + a / 2) / a;
        }
        uint8_t* o = &out[i * 4];
        o[0] = static_cast<uint8_t>(r > 255 ? 255 : r);
        o[1] = static_cast<uint8_t>(g > 255 ? 255 : g);
        o[2] = static_cast<uint8_t>(b > 255 ? 255 : b);
        o[3] = static_cast<uint8_t>(a);
    }
    return out;
}

std::vector<uint8_t> premultipliedRgba(const Pixels& pixels) {
    std::vector<uint8_t> out(pixels.argb.size() * 4);
    for (size_t i = 0; i < pixels.argb.size(); ++i) {
        const uint32_t p = pixels.argb[i];
        uint8_t* o = &out[i * 4];
        // The values are already premultiplied, so only the byte order changes, to R, G, B, A.
        o[0] = static_cast<uint8_t>(p >> 16);
        o[1] = static_cast<uint8_t>(p >> 8);
        o[2] = static_cast<uint8_t>(p);
        o[3] = static_cast<uint8_t>(p >> 24);
    }
    return out;
}

} // namespace assetgen
