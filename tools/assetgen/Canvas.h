// A cairo image surface to draw one picture or sprite frame on. Drawing
// coordinates are design units with the origin at the centre of the canvas
// and y pointing up, the engine's convention for a sprite anchored at (0.5,
// 0.5); the canvas owns its surface and context for its whole life.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen {

// Pixels as cairo keeps them: premultiplied ARGB in one native-endian
// 32-bit word per pixel, rows from the top down.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;

    uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The context, already set to centre-origin, y-up coordinates.
    cairo_t* cr() const { return _cr; }
    int width() const { return _width; }
    int height() const { return _height; }

    // A copy of the pixels drawn so far.
    Pixels pixels();

private:
    int _width;
    int _height;
    cairo_surface_t* _surface;
    cairo_t* _cr;
};

// Straight (not premultiplied) RGBA bytes, the form PNG files keep.
std::vector<uint8_t> straightRgba(const Pixels& pixels);
// Premultiplied RGBA bytes.
std::vector<uint8_t> premultipliedRgba(const Pixels& pixels);

} // namespace assetgen
