/*
 * Creates EGL pbuffer surfaces, each with an OpenGL ES 2.0 context, all sharing one process-wide
 * EGL display that acquireDisplay opens lazily, alongside a count of live surfaces. create()
 * checks the size and the GL dispatch table. init() then picks a config, makes the pbuffer and the
 * context, and makes them current; the destructor undoes these steps and lowers the count.
 * releaseOffscreenDisplay terminates the display only when that count is zero, and a later surface
 * opens it again.
 */
#include "platform/device/OffscreenSurface.h"

#include "base/Log.h"
#include "platform/device/GLDriver.h"

namespace kite {
namespace device {

namespace {

// The process-wide display, plus the count releaseOffscreenDisplay checks before terminating it.
struct SharedDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
    // The off-screen surfaces alive on it.
    int surfaces = 0;
};

SharedDisplay& sharedDisplay() {
    static SharedDisplay shared;
    return shared;
}

EGLDisplay openDisplay() {
    EGLDisplay display = EGL_NO_DISPLAY;
    // Client extensions are queried without a display; a null result skips straight to the default
    // display.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (eglGetPlatformDisplay && clientExtensions &&
        std::string(clientExtensions).find("EGL_MESA_platform_surfaceless") != std::string::npos) {
        display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor)) {
            return display;
        }
    }
    // The fallback when the surfaceless platform is absent or fails to initialise.
    display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor)) {
        return display;
    }
    log("Surface: no EGL display can be initialised (EGL error 0x%04X)",
        static_cast<unsigned>(eglGetError()));
    return EGL_NO_DISPLAY;
}

// The display is initialised once and kept until releaseOffscreenDisplay():
// surfaces come and go far more often than a display is worth opening.
// Terminating it would unload the driver and leave its bookkeeping
// unattributable at exit, so the driver is kept loaded once it is in.
EGLDisplay acquireDisplay() {
    SharedDisplay& shared = sharedDisplay();
    if (shared.display == EGL_NO_DISPLAY) {
        shared.display = openDisplay();
        // The driver is pinned only after a successful open; a failed open leaves the display
        // unset, so the next surface tries again.
        if (shared.display != EGL_NO_DISPLAY) {
            keepGLDriverLoaded();
        }
    }
    return shared.display;
}

} // namespace

std::unique_ptr<OffscreenSurface> OffscreenSurface::create(const SurfaceConfig& config) {
    if (config.pixelWidth <= 0 || config.pixelHeight <= 0) {
        log("Surface: an off-screen surface of %dx%d pixels is not possible", config.pixelWidth,
            config.pixelHeight);
        return nullptr;
    }
    if (!gl::loadDispatchTable()) {
        log("Surface: OpenGL ES is not available");
        return nullptr;
    }
    std::unique_ptr<OffscreenSurface> surface(new OffscreenSurface(config));
    if (!surface->init()) {
        return nullptr;
    }
    return surface;
}

bool OffscreenSurface::init() {
    _display = acquireDisplay();
    if (_display == EGL_NO_DISPLAY) {
        return false;
    }
    // Counted as soon as the display is held: a failed init still runs the destructor, which sees
    // _display set and decrements, keeping the count balanced.
    ++sharedDisplay().surfaces;
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8,
        EGL_NONE,
    };
    EGLConfig eglConfig = nullptr;
    EGLint count = 0;
    // count < 1 covers a call that succeeds but matches no config.
    if (!eglChooseConfig(_display, configAttributes, &eglConfig, 1, &count) || count < 1) {
        log("Surface: no EGL config with RGBA8888, depth 24 and stencil 8 for OpenGL ES 2.0");
        return false;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, _config.pixelWidth, EGL_HEIGHT, _config.pixelHeight,
                                        EGL_NONE};
    _surface = eglCreatePbufferSurface(_display, eglConfig, surfaceAttributes);
    if (_surface == EGL_NO_SURFACE) {
        log("Surface: cannot create a %dx%d pbuffer (EGL error 0x%04X)", _config.pixelWidth,
            _config.pixelHeight, static_cast<unsigned>(eglGetError()));
        return false;
    }
    // Binds the ES API on this thread so that eglCreateContext makes an OpenGL ES context.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    _context = eglCreateContext(_display, eglConfig, EGL_NO_CONTEXT, contextAttributes);
    if (_context == EGL_NO_CONTEXT) {
        log("Surface: cannot create an OpenGL ES 2.0 context (EGL error 0x%04X)",
            static_cast<unsigned>(eglGetError()));
        return false;
    }
    if (!makeCurrent()) {
        return false;
    }
    // The actual size is read back rather than assumed from the config; pixelWidth and pixelHeight
    // report these values.
    eglQuerySurface(_display, _surface, EGL_WIDTH, &_width);
    eglQuerySurface(_display, _surface, EGL_HEIGHT, &_height);
    // Runs after makeCurrent, with the new context current on this thread.
    gl::resolveExtensions();
    return true;
}

OffscreenSurface::~OffscreenSurface() {
    if (_display == EGL_NO_DISPLAY) {
        return;
    }
    // Unbinds first only when this context is current on the calling thread.
    if (_context != EGL_NO_CONTEXT && eglGetCurrentContext() == _context) {
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (_context != EGL_NO_CONTEXT) {
        eglDestroyContext(_display, _context);
    }
    if (_surface != EGL_NO_SURFACE) {
        eglDestroySurface(_display, _surface);
    }
    --sharedDisplay().surfaces;
}

bool OffscreenSurface::makeCurrent() {
    // Skips eglMakeCurrent when this context and surface are already bound, as on each swap after
    // the first.
    if (eglGetCurrentContext() == _context && eglGetCurrentSurface(EGL_DRAW) == _surface) {
        return true;
    }
    if (!eglMakeCurrent(_display, _surface, _surface, _context)) {
        log("Surface: cannot make the off-screen context current (EGL error 0x%04X)",
            static_cast<unsigned>(eglGetError()));
        return false;
    }
    return true;
}

bool OffscreenSurface::swap() {
    // A pbuffer has a single buffer: the frame stays readable and there is
    // nothing to show, but the queued drawing is sent on like a real swap.
    if (!makeCurrent()) {
        return false;
    }
    glFlush();
    return true;
}

bool releaseOffscreenDisplay() {
    SharedDisplay& shared = sharedDisplay();
    // Refused while any surface lives, because terminating would pull the display out from under
    // it.
    if (shared.surfaces > 0) {
        return false;
    }
    if (shared.display == EGL_NO_DISPLAY) {
        return true;
    }
    // Unbinds this thread's current context before terminating; eglReleaseThread then frees the
    // thread's EGL state.
    eglMakeCurrent(shared.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglTerminate(shared.display);
    eglReleaseThread();
    // Reset so that acquireDisplay opens a fresh display for the next surface.
    shared.display = EGL_NO_DISPLAY;
    return true;
}

std::unique_ptr<Surface> createOffscreenSurface(const SurfaceConfig& config) {
    return OffscreenSurface::create(config);
}

} // namespace device
} // namespace kite
