#include "WindowScreen_helpers.h"

#include <SDL.h>
#include <SDL_syswm.h>     // the window's X display and id
#include <X11/Xlib.h>
#include <X11/Xutil.h>     // XGetPixel, XDestroyImage

namespace kitetest {

// The colour the X server shows at a pixel of the current GL window, as 8-bit
// red, green, blue; {-1, -1, -1} when the window is not on screen.
std::vector<int> shownColour(int x, int y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info) || info.subsystem != SDL_SYSWM_X11) return {-1, -1, -1};
    Display* display = info.info.x11.display;
    const ::Window window = info.info.x11.window;
    XWindowAttributes attributes{}; // unmapped when never answered
    for (int i = 0; i < 100; ++i) {
        XSync(display, False);
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) break;
        SDL_PumpEvents();
        SDL_Delay(10);
    }
    if (attributes.map_state != IsViewable) return {-1, -1, -1};
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return {-1, -1, -1};
    const unsigned long pixel = XGetPixel(image, 0, 0);
    const auto channel = [pixel](unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<int>(((pixel >> shift) & mask) * 255 / (mask != 0 ? mask : 1));
    };
    std::vector<int> colour{channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask)};
    XDestroyImage(image);
    return colour;
}

} // namespace kitetest
