// Trimming a drawn frame to what it shows: the sheets store only the part
// of each canvas that is not clear, and the property list gives back the
// canvas size and where that part lies on it, so that the engine draws the
// frame at its full size.
#pragma once

#include "Canvas.h"

namespace assetgen {

// A rectangle on a frame's canvas, in pixels, y down from the top-left.
struct CanvasRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool operator==(const CanvasRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    bool operator!=(const CanvasRect& o) const { return !(*this == o); }
};

// The part of the canvas a sheet keeps: the smallest rectangle holding
// every pixel that is not fully clear, grown by a ring of one clear pixel
// (within the canvas) so that filtering at the kept part's edge blends in
// the same clear pixel the whole canvas would have given. The whole canvas
// when `keepWhole` is set; one clear pixel in the middle when nothing is
// drawn.
CanvasRect keptRect(const Pixels& drawn, bool keepWhole);

} // namespace assetgen
