// A drawable screen with an OpenGL ES 2.0 context: an off-screen EGL pbuffer
// or an SDL2 window (GLX or EGL), behind one interface.
//
// The context is RGBA8888 with a 24-bit depth and 8-bit stencil buffer. After
// creation the context is current on the calling thread and the GL dispatch
// table is loaded, with extensions resolved for this context. The default
// framebuffer (0) is the surface.
//
// Frame order for the code that draws: makeCurrent(), draw, optionally
// readPixels()/saveFrame() (the back buffer is only defined before present),
// present(). Callers own the surface (unique_ptr); GL objects made in its
// context die with it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kite {
namespace device {

class EventQueue;

// How a window makes its OpenGL ES 2.0 context. Off-screen surfaces are
// always EGL pbuffers.
enum class WindowContext {
    Fastest, // on X11 through GLX where the server makes ES 2 contexts, else EGL
    Egl,     // through EGL everywhere
};

struct SurfaceConfig {
    int pixelWidth = 1136;
    int pixelHeight = 640;
    // Surface pixels per screen point; window input is converted with it.
    float pointScale = 2.0f;
    std::string title = "kite";
    WindowContext windowContext = WindowContext::Fastest;
};

class Surface {
public:
    virtual ~Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Makes the surface's context current on this thread.
    virtual bool makeCurrent() = 0;
    // Size of the default framebuffer in pixels.
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;
    virtual bool isWindowed() const = 0;
    // Moves pending platform events (window input, close requests) into the
    // queue, stamped with the device clock. Off-screen surfaces have none.
    virtual void pollEvents(EventQueue& queue) = 0;

    float pointScale() const { return _config.pointScale; }
    const SurfaceConfig& config() const { return _config; }

    // Shows the finished frame: runs the before-present hook, then swaps.
    // A window, like a phone's display, puts a presented frame on screen at
    // the next refresh (showPresentedFrame); its drawing goes on meanwhile.
    bool present();
    uint64_t presentedFrames() const { return _presented; }
    // Puts the frame presented since the last refresh on screen; the run
    // loop calls it once a refresh has come, before anything draws again,
    // and once more at a refresh after its last frame. Nothing to do
    // off-screen, or when nothing was presented.
    virtual void showPresentedFrame() {}
    // A frame was presented and waits for a refresh to be shown.
    virtual bool hasFrameToShow() const { return false; }
    // Called with the surface just before each swap, while the frame can
    // still be read back (screenshots). Empty to remove.
    void setBeforePresent(std::function<void(Surface&)> hook) { _beforePresent = std::move(hook); }
    // The hook set now (empty when none), so that another observer can call
    // it from its own hook.
    const std::function<void(Surface&)>& beforePresent() const { return _beforePresent; }

    // Text input from the keyboard and input method (window text events)
    // flows only between these two calls. The rectangle, in points, is where
    // the text is edited, for the input method's candidate window.
    // Off-screen surfaces have no keyboard: only the state is kept.
    virtual void startTextInput(float x, float y, float width, float height);
    virtual void stopTextInput();
    bool isTextInputActive() const { return _textInputActive; }

    // The default framebuffer's pixels as RGBA8, rows top to bottom
    // (pixelWidth x pixelHeight x 4 bytes). Makes the surface's context
    // current (and leaves it so) and restores the framebuffer binding it
    // found there. Empty, with a log line, when the surface cannot be read.
    std::vector<uint8_t> readPixels();
    // The picture as the screen shows it: readPixels() with every pixel's
    // alpha 255. The screen is opaque; what blending leaves in the
    // framebuffer's alpha (191 under a translucent veil) is not shown.
    std::vector<uint8_t> readScreenPixels();
    // readScreenPixels() written as a PNG file (a screenshot); false with a
    // log line on failure.
    bool saveFrame(const std::string& path);

protected:
    explicit Surface(const SurfaceConfig& config) : _config(config) {}
    virtual bool swap() = 0;

    SurfaceConfig _config;

private:
    std::function<void(Surface&)> _beforePresent;
    uint64_t _presented = 0;
    bool _textInputActive = false;
};

enum class SurfaceKind {
    Auto,      // a window when a display is present and usable, else off-screen
    Window,
    Offscreen,
};

// True when an X11 or Wayland display is named in the environment.
bool displayAvailable();

// An off-screen EGL pbuffer surface; null with a log line on failure.
std::unique_ptr<Surface> createOffscreenSurface(const SurfaceConfig& config);
// An SDL2 window surface; null with a log line on failure.
std::unique_ptr<Surface> createWindowSurface(const SurfaceConfig& config);
// Either of the above by kind. Auto tries a window when displayAvailable()
// and falls back, with a log line, to off-screen.
std::unique_ptr<Surface> createSurface(const SurfaceConfig& config, SurfaceKind kind = SurfaceKind::Auto);

} // namespace device
} // namespace kite
