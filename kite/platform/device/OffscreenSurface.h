// The off-screen surface: an EGL pbuffer of the configured pixel size on
// Mesa's surfaceless platform (no display server needed), falling back to the
// default EGL display. Made by createOffscreenSurface() (Surface.h).
//
// All surfaces share one EGL display connection, initialised with the first
// and kept until the process ends. Main thread only.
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

} // namespace device
} // namespace kite
