// Where things are in a drawn frame: masks over a frame's pixels (by colour,
// or by what changes when a node is shown) and the boxes they fill, in
// pixel columns and rows from the top left. The picture tests find the
// pieces of a screen this way and check that they stay apart and on the
// screen, with a tolerance, never against a golden frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/Pixels.h"

namespace kitetest {

// One frame's pixels, RGBA8 rows top to bottom (as the device reads them
// back).
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// A box of pixels, both ends included; `count` is how many pixels of the
// mask it was taken from are set (0: empty).
struct Box {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int count = 0;

    // Every pixel from (left, top) to (right, bottom).
    static Box spanning(int left, int top, int right, int bottom);

    bool empty() const { return count == 0; }
    // The box with `margin` more pixels on every side.
    Box grown(int margin) const;
    bool intersects(const Box& other) const;
    // `other` lies inside this box.
    bool holds(const Box& other) const;
    double centreX() const { return (left + right) / 2.0; }
    double centreY() const { return (top + bottom) / 2.0; }
};
std::string describe(const Box& box);

struct Mask {
    int width = 0;
    int height = 0;
    std::vector<bool> bits;

    Mask() = default;
    Mask(int w, int h) : width(w), height(h), bits(static_cast<size_t>(w) * h, false) {}
    bool at(int x, int y) const { return bits[static_cast<size_t>(y) * width + x]; }
    void set(int x, int y) { bits[static_cast<size_t>(y) * width + x] = true; }
};

// The pixels within `tolerance` of the colour on every channel.
Mask colourMask(const Frame& frame, const RGB& colour, int tolerance);
// The pixels whose colours differ by more than `threshold` (summed over
// the channels) between two frames of one size: what a node drew.
Mask changedPixels(const Frame& a, const Frame& b, int threshold = 24);
// Only the pixels in dense patches (at least `share` of the square of
// `radius` around each set): strokes of letters and shapes, not the odd
// speck of a colour elsewhere.
Mask strokes(const Mask& mask, int radius, double share);
// Only the pixels inside the box.
Mask within(const Mask& mask, const Box& region);
// Both masks set.
Mask both(const Mask& a, const Mask& b);

Box boxOf(const Mask& mask);
int overlap(const Mask& a, const Mask& b);

} // namespace kitetest
