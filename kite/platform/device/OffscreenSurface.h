// The off-screen surface: an EGL pbuffer of the configured pixel size on
// Mesa's surfaceless platform (no display server needed), falling back to the
// default EGL display. Made by createOffscreenSurface() (Surface.h).
//
// All surfaces share one EGL display connection, initialised with the first
// and kept until releaseOffscreenDisplay() ends it (or the process ends).
// Main thread only.
#pragma once

#include "platform/GL.h" // EGL handle types
#include "platform/device/Surface.h"

namespace kite {
namespace device {

class OffscreenSurface : public Surface {
public:
    // Null with a log line when EGL, the config, the pbuffer or the context
    // cannot be made.
    static std::unique_ptr<OffscreenSurface> create(const SurfaceConfig& config);
    ~OffscreenSurface() override;

    bool makeCurrent() override;
    int pixelWidth() const override { return _width; }
    int pixelHeight() const override { return _height; }
    bool isWindowed() const override { return false; }
    void pollEvents(EventQueue&) override {}

protected:
    bool swap() override;

private:
    explicit OffscreenSurface(const SurfaceConfig& config) : Surface(config) {}
    bool init();

    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLSurface _surface = EGL_NO_SURFACE;
    EGLContext _context = EGL_NO_CONTEXT;
    int _width = 0;
    int _height = 0;
};

// Ends the shared EGL display once no off-screen surface is left: the
// driver's screen goes with it, and with the screen its worker threads
// (llvmpipe's rasterisers and compute pool), which are joined before this
// returns. Also frees this thread's EGL state. The driver itself stays
// loaded (GLDriver.h). A later surface opens the display again. Returns
// false, leaving the display as it is, while a surface is still alive.
//
// A program (or test executable) calls it after its last surface is gone
// and before exit, so that no driver thread is still running when the
// process ends: the leak checker stops and scans every thread at exit.
bool releaseOffscreenDisplay();

} // namespace device
} // namespace kite
