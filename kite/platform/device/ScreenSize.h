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
    // Wider than tall by 4:3 to 19:8, for a layout whose centred 4:3 area
    // must show whole and whose full-screen pictures, 19:8 wide, must cover
    // the screen; a size taller than wide is the same device turned.
    LandscapeFrom4To3To19To8,
};

// The size a program runs at, or why it cannot run at the one asked for.
struct ScreenSize {
    int pixelWidth = 0;
    int pixelHeight = 0;
    // The size asked for was portrait and was turned to landscape.
    bool turned = false;
    // Why the size cannot be used, as the end of a sentence ("at scale 2
    // it is less than one point high"); empty when it can. A size of no
    // whole points is told the nearest size below that the program can
    // take, where there is one.
    std::string fault;
};

// The screen of `pixelWidth` x `pixelHeight` pixels (both at least 1) at
// `scale` pixels per point for a program of `shape`. Whole points are
// judged exactly, the scale being the decimal exactScale (DeviceFacts.h)
// takes it for.
ScreenSize fitScreenSize(int pixelWidth, int pixelHeight, float scale, ScreenShape shape);

} // namespace device
} // namespace kite
