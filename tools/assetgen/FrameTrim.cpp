/*
 * Finds the part of a drawn canvas that a sheet keeps by scanning the alpha byte of every pixel
 * once, then grows the box found by the clear ring and falls back as the header describes.
 */
#include "FrameTrim.h"

#include <algorithm>

namespace assetgen {

CanvasRect keptRect(const Pixels& drawn, bool keepWhole) {
    if (keepWhole) return {0, 0, drawn.width, drawn.height};
    int left = drawn.width, right = -1, top = drawn.height, bottom = -1;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            // The top byte of each packed ARGB value is alpha, and zero means fully clear.
            if ((drawn.at(x, y) >> 24) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            // Rows are visited top to bottom, so the last row with a hit is the bottom one.
            bottom = y;
        }
    }
    // right stays -1 only when no pixel had any alpha.
    if (right < 0) return {drawn.width / 2, drawn.height / 2, 1, 1};
    // For a 10-pixel-wide canvas drawn only at x = 0, left stays 0 after clamping and right grows
    // to 1, so the width is 2.
    left = std::max(0, left - 1);
    top = std::max(0, top - 1);
    right = std::min(drawn.width - 1, right + 1);
    bottom = std::min(drawn.height - 1, bottom + 1);
    return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace assetgen
