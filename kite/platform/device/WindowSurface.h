// The windowed surface: an SDL2 window with an OpenGL ES 2.0 context (on
// X11 through GLX where the server offers ES 2 contexts, else through EGL;
// SurfaceConfig::windowContext), sized in pixels like the device's screen.
// GL calls go to the context's own driver entries (gl::useContextEntries). Mouse button 1 and touch
// fingers become touches in points, keys become key events, closing the
// window becomes a quit request; game controllers and the accelerometer's
// samples come through SdlDeviceInput. A presented frame is handed to the
// driver to draw and shown at the next refresh, when the run loop calls
// showPresentedFrame(). Made by createWindowSurface() (Surface.h).
//
// Each window holds a reference on SDL's video and game controller
// subsystems. Main thread only.
#pragma once

#include "platform/device/Input.h"
#include "platform/device/SdlDeviceInput.h"
#include "platform/device/Surface.h"

struct SDL_Window;

namespace kite {
namespace device {

// Finger touches carry SDL's finger id plus this offset, so they never share
// an id with the mouse.
constexpr intptr_t FINGER_TOUCH_ID_OFFSET = 0x100;

class WindowSurface : public Surface {
public:
    // Null with a log line when SDL, the window or the context cannot be made.
    static std::unique_ptr<WindowSurface> create(const SurfaceConfig& config);
    ~WindowSurface() override;

    bool makeCurrent() override;
    int pixelWidth() const override;
    int pixelHeight() const override;
    bool isWindowed() const override { return true; }
    void pollEvents(EventQueue& queue) override;
    // SDL's text input, with the editing rectangle for the input method.
    void startTextInput(float x, float y, float width, float height) override;
    void stopTextInput() override;
    // "GLX" or "EGL": the API that made the window's context.
    const char* contextApi() const { return _contextApi; }

    void showPresentedFrame() override;
    bool hasFrameToShow() const override { return _framePresented; }

protected:
    // Starts drawing the frame and leaves it for the next refresh to show.
    bool swap() override;

private:
    explicit WindowSurface(const SurfaceConfig& config) : Surface(config) {}
    bool init();
    // Window coordinates to screen points, and back.
    float toPointsX(float windowX) const;
    float toPointsY(float windowY) const;
    int toWindowX(float points) const;
    int toWindowY(float points) const;

    SDL_Window* _window = nullptr;
    void* _context = nullptr; // SDL_GLContext
    bool _videoStarted = false;
    const char* _contextApi = "";
    // The driver took a swap interval of 1 (which it may not keep): the
    // clock is told so with each swap.
    bool _swapWaitsForRefresh = false;
    // A frame was presented and waits for the next refresh to be shown.
    bool _framePresented = false;
    SdlDeviceInput _deviceInput; // stopped before the video subsystem goes
    bool _mouseDown = false;
    bool _minimized = false;
    float _mouseX = 0.0f; // points, last position of a held mouse
    float _mouseY = 0.0f;
};

} // namespace device
} // namespace kite
