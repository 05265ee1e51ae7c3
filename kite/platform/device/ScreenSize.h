// What a screen size asked for in pixels comes to on this device: a screen
// is a whole number of points, each `scale` pixels (as DeviceFacts holds
// it), and a program may lay out on some shapes only.
#pragma once

#include <string>

namespace kite {
namespace device {

// The screens a program can lay out on. Set by the program in code.
enum class ScreenShape {
    Any, // every size, square and portrait included (a test's 64x64 surface)
    // Wider than tall by at least 4:3, for a layout whose centred 4:3 area
    // must show whole; a size taller than wide is the same device turned.
    LandscapeAtLeast4To3,
};

// The size a program runs at, or why it cannot run at the one asked for.
struct ScreenSize {
    int pixelWidth = 0;
    int pixelHeight = 0;
    // The size asked for was portrait and was turned to landscape.
    bool turned = false;
    // Why the size cannot be used, as the end of a sentence ("at scale 2
    // it is less than one point high"); empty when it can.
    std::string fault;
};

// The screen of `pixelWidth` x `pixelHeight` pixels (both at least 1) at
// `scale` pixels per point for a program of `shape`.
ScreenSize fitScreenSize(int pixelWidth, int pixelHeight, float scale, ScreenShape shape);

} // namespace device
} // namespace kite
