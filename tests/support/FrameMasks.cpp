/*
 * Turns captured RGBA frames into boolean masks, and masks into bounding boxes. colourMask and
 * changedPixels make masks from one or two frames; strokes, within and both narrow a mask; boxOf
 * and overlap measure it, and Box's helpers compare the resulting boxes. A default Box has left
 * and top at 1<<30 and right and bottom at -1, so boxOf can widen it with min and max, and a mask
 * with nothing set yields count 0, which is what empty() tests.
 */
#include "support/FrameMasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace kitetest {

Box Box::spanning(int left, int top, int right, int bottom) {
    Box b;
    b.left = left;
    b.top = top;
    b.right = right;
    b.bottom = bottom;
    // count is the area, zero when either side is inverted; 2,3 to 4,3 spans 3 x 1 = 3 pixels.
    b.count = std::max(0, right - left + 1) * std::max(0, bottom - top + 1);
    return b;
}

Box Box::grown(int margin) const {
    // count is kept, so growing an empty box leaves it empty.
    Box b = *this;
    b.left -= margin;
    b.right += margin;
    b.top -= margin;
    b.bottom += margin;
    return b;
}

bool Box::intersects(const Box& other) const {
    if (empty() || other.empty()) return false;
    // Edges are inclusive, so boxes sharing one column intersect.
    return left <= other.right && other.left <= right && top <= other.bottom && other.top <= bottom;
}

bool Box::holds(const Box& other) const {
    return !empty() && !other.empty() && left <= other.left && other.right <= right && top <= other.top &&
           other.bottom <= bottom;
}

std::string describe(const Box& b) {
    if (b.empty()) return "(nothing)";
    return std::to_string(b.left) + ".." + std::to_string(b.right) + " x " + std::to_string(b.top) + ".." +
           std::to_string(b.bottom) + " (" + std::to_string(b.count) + " pixels)";
}

Mask colourMask(const Frame& f, const RGB& c, int tolerance) {
    Mask mask(f.width, f.height);
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            const uint8_t* p = f.at(x, y);
            // Each channel is compared on its own; alpha is ignored.
            if (std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance &&
                std::abs(p[2] - c.b) <= tolerance) {
                mask.set(x, y);
            }
        }
    }
    return mask;
}

Mask changedPixels(const Frame& a, const Frame& b, int threshold) {
    EXPECT_TRUE(a.width == b.width && a.height == b.height) << "frames of different sizes";
    Mask mask(a.width, a.height);
    // A size mismatch fails the test and returns an empty mask of a's size.
    if (a.width != b.width || a.height != b.height) return mask;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const uint8_t* p = a.at(x, y);
            const uint8_t* q = b.at(x, y);
            // Sums the absolute differences over RGB, so a change of 10 on each channel sums to 30
            // and passes the default threshold of 24.
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > threshold) mask.set(x, y);
        }
    }
    return mask;
}

Mask strokes(const Mask& mask, int radius, double share) {
    const int w = mask.width, h = mask.height;
    // Summed-area table of the mask.
    std::vector<int> sums(static_cast<size_t>(w + 1) * (h + 1), 0);
    auto sum = [&](int x, int y) -> int& { return sums[static_cast<size_t>(y) * (w + 1) + x]; };
    for (int y = 0; y < h; ++y) {
        // sum(x, y) counts the set pixels with column below x and row below y, so any rectangle's
        // count takes four lookups.
        for (int x = 0; x < w; ++x) sum(x + 1, y + 1) = mask.at(x, y) + sum(x, y + 1) + sum(x + 1, y) - sum(x, y);
    }
    Mask out(w, h);
    // With radius 2 and share 0.5 the window holds 25 pixels, so least is 12.
    const int least = static_cast<int>(share * (2 * radius + 1) * (2 * radius + 1));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!mask.at(x, y)) continue;
            // The window is clipped to the mask but least stays that of the full square, so pixels
            // near an edge need a larger share of their smaller window.
            const int x0 = std::max(0, x - radius), x1 = std::min(w, x + radius + 1);
            const int y0 = std::max(0, y - radius), y1 = std::min(h, y + radius + 1);
            if (sum(x1, y1) - sum(x0, y1) - sum(x1, y0) + sum(x0, y0) >= least) out.set(x, y);
        }
    }
    return out;
}

Mask within(const Mask& mask, const Box& region) {
    Mask out(mask.width, mask.height);
    // The region is clamped to the mask, so boxes reaching past the frame are allowed.
    for (int y = std::max(0, region.top); y <= std::min(mask.height - 1, region.bottom); ++y) {
        for (int x = std::max(0, region.left); x <= std::min(mask.width - 1, region.right); ++x) {
            if (mask.at(x, y)) out.set(x, y);
        }
    }
    return out;
}

Mask both(const Mask& a, const Mask& b) {
    Mask out(a.width, a.height);
    // Sizes come from a; bits past the shorter mask stay clear.
    for (size_t i = 0; i < a.bits.size() && i < b.bits.size(); ++i) out.bits[i] = a.bits[i] && b.bits[i];
    return out;
}

Box boxOf(const Mask& mask) {
    Box box;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (!mask.at(x, y)) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            ++box.count;
        }
    }
    return box;
}

int overlap(const Mask& a, const Mask& b) {
    int n = 0;
    // Counts the pixels set in both masks, over their common length.
    for (size_t i = 0; i < a.bits.size() && i < b.bits.size(); ++i) n += a.bits[i] && b.bits[i];
    return n;
}

} // namespace kitetest
