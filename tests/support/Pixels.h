// Reading colours out of a frame's pixels (RGBA8, rows top to bottom, as
// HeadlessApp::tickAndCapture and the PNG reader give them) the way GL places
// them, and comparing them with a tolerance: render tests never compare a
// whole frame exactly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace kitetest {

struct RGB {
    int r, g, b;
};
constexpr RGB kBlack{0, 0, 0};
constexpr RGB kRed{255, 0, 0};
constexpr RGB kGreen{0, 255, 0};
constexpr RGB kBlue{0, 0, 255};
constexpr RGB kWhite{255, 255, 255};
std::ostream& operator<<(std::ostream& out, const RGB& colour);

// The colour at (x, y), y counted from the bottom as in GL; black outside
// the frame.
RGB rgbAt(const std::vector<uint8_t>& rgba, int width, int height, int x, int y);

// Success when each channel is within `tolerance` of the expected one; the
// failure names both colours.
::testing::AssertionResult rgbNear(const RGB& got, const RGB& expected, int tolerance);

// A PNG file decoded with libpng's own reader (independent of the engine's
// writer) into RGBA8 rows, top to bottom.
struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // The colour at (fx, fy) in fractions of the image, fy from the bottom.
    RGB at(float fx, float fy) const {
        return rgbAt(rgba, width, height, static_cast<int>(fx * width), static_cast<int>(fy * height));
    }
};

// False when the file is missing or not a readable PNG.
bool readPng(const std::string& path, PngImage* image);

} // namespace kitetest
