// What the X server shows of a window: the screen side of a frame, as
// opposed to the back buffer that readPixels() reads. Kept apart from the
// tests because X11's names (KeyCode, Window) clash with the device layer's.
#pragma once

#include <vector>

namespace kitetest {

// The colour the X server shows at pixel (x, y) of the current GL window, as
// 8-bit red, green, blue; {-1, -1, -1} when the window is not on an X screen.
std::vector<int> shownColour(int x, int y);

} // namespace kitetest
