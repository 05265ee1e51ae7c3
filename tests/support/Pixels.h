// Reading colours out of a frame's pixels (RGBA8, rows top to bottom, as
// HeadlessApp::tickAndCapture and the PNG reader give them) the way GL places
// them, and comparing them with a tolerance: render tests never compare a
// whole frame exactly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace kitetest {

struct RGB {
    int r, g, b;
};
std::ostream& operator<<(std::ostream& out, const RGB& colour);

// The colour at (x, y), y counted from the bottom as in GL; black outside
// the frame.
RGB rgbAt(const std::vector<uint8_t>& rgba, int width, int height, int x, int y);

// Success when each channel is within `tolerance` of the expected one; the
// failure names both colours.
::testing::AssertionResult rgbNear(const RGB& got, const RGB& expected, int tolerance);

} // namespace kitetest
