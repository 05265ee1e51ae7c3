#include "platform/device/WindowSurface.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "base/Log.h"
#include "platform/GL.h"
#include "platform/device/Clock.h"
#include "platform/device/EventQueue.h"
#include "platform/device/GLDriver.h"

namespace kite {
namespace device {

std::unique_ptr<WindowSurface> WindowSurface::create(const SurfaceConfig& config) {
    if (config.pixelWidth <= 0 || config.pixelHeight <= 0 || !(config.pointScale > 0.0f)) {
        log("Surface: a window of %dx%d pixels at scale %g is not possible", config.pixelWidth,
            config.pixelHeight, static_cast<double>(config.pointScale));
        return nullptr;
    }
    std::unique_ptr<WindowSurface> surface(new WindowSurface(config));
    if (!surface->init()) {
        return nullptr;
    }
    return surface;
}

namespace {

// GL entry points as SDL finds them for the context it made: glXGetProcAddress
// for a GLX context, eglGetProcAddress for an EGL one.
gl::ProcAddress contextProcAddress(const char* name) {
    return reinterpret_cast<gl::ProcAddress>(SDL_GL_GetProcAddress(name));
}

} // namespace

bool WindowSurface::init() {
    // On X11 the OpenGL ES 2.0 context comes through GLX where the server's
    // GLX makes ES 2 contexts (Mesa's does): there a frame is shown far
    // faster than through EGL, whose software swap waits on the X server
    // for tens of milliseconds. EGL stays where GLX cannot, and when asked
    // for. The program chooses, whatever the environment says.
    const bool egl = _config.windowContext == WindowContext::Egl;
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, egl ? "1" : "0", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_OPENGL_ES_DRIVER, egl ? "1" : "0", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("Surface: SDL video cannot start: %s", SDL_GetError());
        return false;
    }
    _videoStarted = true;
    // Without a display SDL falls back to drivers that show nothing; the
    // off-screen surface is the right choice there, so refuse them.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        log("Surface: no display to open a window on (SDL video driver \"%s\")", driver ? driver : "none");
        return false;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    _window = SDL_CreateWindow(_config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               _config.pixelWidth, _config.pixelHeight,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) {
        log("Surface: cannot open a %dx%d window: %s", _config.pixelWidth, _config.pixelHeight,
            SDL_GetError());
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        log("Surface: cannot create an OpenGL ES 2.0 context for the window: %s", SDL_GetError());
        return false;
    }
    // SDL made the context current. A context made through EGL is EGL's
    // current one; otherwise GLX made it.
    if (!gl::loadDispatchTable()) {
        log("Surface: OpenGL ES is not available");
        return false;
    }
    _contextApi = eglGetCurrentContext() == EGL_NO_CONTEXT ? "GLX" : "EGL";
    if (!gl::useContextEntries(&contextProcAddress, _contextApi)) {
        return false;
    }
    if (!makeCurrent()) {
        return false;
    }
    // Wait for the screen's refresh where the driver can; the clock paces
    // frames itself and leaves its wait to the swaps only while they are
    // seen to return on the refresh (Clock::timeSwap).
    _swapWaitsForRefresh = SDL_GL_SetSwapInterval(1) == 0;
    gl::resolveExtensions();
    // Closing the window's display would unload the driver (GLDriver.h).
    keepGLDriverLoaded();
    // Text events flow only while a text field edits (startTextInput).
    SDL_StopTextInput();
    // A window without controllers still works.
    _deviceInput.start();
    return true;
}

WindowSurface::~WindowSurface() {
    _deviceInput.stop();
    if (_context) {
        SDL_GL_MakeCurrent(_window, nullptr);
        SDL_GL_DeleteContext(_context);
    }
    if (_window) {
        SDL_DestroyWindow(_window);
    }
    if (_videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool WindowSurface::makeCurrent() {
    if (SDL_GL_MakeCurrent(_window, _context) != 0) {
        log("Surface: cannot make the window's context current: %s", SDL_GetError());
        return false;
    }
    return true;
}

int WindowSurface::pixelWidth() const {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(_window, &width, &height);
    return width;
}

int WindowSurface::pixelHeight() const {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(_window, &width, &height);
    return height;
}

bool WindowSurface::swap() {
    if (_framePresented) {
        // Presented twice without a refresh between (drawing outside the run
        // loop): the back buffer holds the newer frame, shown now.
        showPresentedFrame();
        return true;
    }
    // The driver draws the frame on its own threads from here while the run
    // loop waits for the refresh; a software driver's swap would otherwise
    // keep this thread waiting for all of it, and a frame would cost its
    // whole drawing time on top of the game's own work.
    glFlush();
    _framePresented = true;
    return true;
}

void WindowSurface::showPresentedFrame() {
    if (!_framePresented) {
        return;
    }
    _framePresented = false;
    // Another surface's context may have been made current since.
    makeCurrent();
    // A driver may take a swap interval it does not keep (Mesa's EGL on an
    // X server without vsync copies the frame to the server for several
    // milliseconds and waits for no refresh): the clock tells from the
    // swap's timing whether it waited, and paces the frames itself when it
    // did not.
    clock().timeSwap(_swapWaitsForRefresh, [this] { SDL_GL_SwapWindow(_window); });
}

float WindowSurface::toPointsX(float windowX) const {
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(_window, &windowWidth, &windowHeight);
    float pixelsPerUnit = windowWidth > 0 ? static_cast<float>(pixelWidth()) / windowWidth : 1.0f;
    return windowX * pixelsPerUnit / _config.pointScale;
}

float WindowSurface::toPointsY(float windowY) const {
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(_window, &windowWidth, &windowHeight);
    float pixelsPerUnit = windowHeight > 0 ? static_cast<float>(pixelHeight()) / windowHeight : 1.0f;
    return windowY * pixelsPerUnit / _config.pointScale;
}

int WindowSurface::toWindowX(float points) const {
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(_window, &windowWidth, &windowHeight);
    float unitsPerPixel = pixelWidth() > 0 ? static_cast<float>(windowWidth) / pixelWidth() : 1.0f;
    return static_cast<int>(points * _config.pointScale * unitsPerPixel);
}

int WindowSurface::toWindowY(float points) const {
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(_window, &windowWidth, &windowHeight);
    float unitsPerPixel = pixelHeight() > 0 ? static_cast<float>(windowHeight) / pixelHeight() : 1.0f;
    return static_cast<int>(points * _config.pointScale * unitsPerPixel);
}

void WindowSurface::startTextInput(float x, float y, float width, float height) {
    Surface::startTextInput(x, y, width, height);
    SDL_Rect rect{toWindowX(x), toWindowY(y), toWindowX(width), toWindowY(height)};
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
}

void WindowSurface::stopTextInput() {
    Surface::stopTextInput();
    SDL_StopTextInput();
}

void WindowSurface::pollEvents(EventQueue& queue) {
    const Uint32 ownId = SDL_GetWindowID(_window);
    _deviceInput.update();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        const double now = clock().now();
        if (_deviceInput.handle(event, queue, now)) {
            continue;
        }
        switch (event.type) {
        case SDL_QUIT:
            queue.pushQuit(now);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != ownId) {
                break;
            }
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                queue.pushQuit(now);
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && _mouseDown) {
                // The release will never reach us: the touch is cancelled.
                _mouseDown = false;
                queue.pushTouch(TouchPhase::Cancelled, MOUSE_TOUCH_ID, _mouseX, _mouseY, now);
            } else if (event.window.event == SDL_WINDOWEVENT_MINIMIZED && !_minimized) {
                // A minimised window is what the phone calls the background.
                _minimized = true;
                queue.pushLifecycle(true, now);
            } else if (event.window.event == SDL_WINDOWEVENT_RESTORED && _minimized) {
                _minimized = false;
                queue.pushLifecycle(false, now);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touch-screen fingers arrive as finger events; skip their mouse echo.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
                !_mouseDown) {
                _mouseDown = true;
                _mouseX = toPointsX(event.button.x);
                _mouseY = toPointsY(event.button.y);
                queue.pushTouch(TouchPhase::Began, MOUSE_TOUCH_ID, _mouseX, _mouseY, now);
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID && _mouseDown) {
                _mouseX = toPointsX(event.motion.x);
                _mouseY = toPointsY(event.motion.y);
                queue.pushTouch(TouchPhase::Moved, MOUSE_TOUCH_ID, _mouseX, _mouseY, now);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
                _mouseDown) {
                _mouseDown = false;
                queue.pushTouch(TouchPhase::Ended, MOUSE_TOUCH_ID, toPointsX(event.button.x),
                                toPointsY(event.button.y), now);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) {
                break;
            }
            int windowWidth = 0, windowHeight = 0;
            SDL_GetWindowSize(_window, &windowWidth, &windowHeight);
            TouchPhase phase = event.type == SDL_FINGERDOWN   ? TouchPhase::Began
                               : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                            : TouchPhase::Moved;
            intptr_t id = static_cast<intptr_t>(event.tfinger.fingerId) + FINGER_TOUCH_ID_OFFSET;
            queue.pushTouch(phase, id, toPointsX(event.tfinger.x * windowWidth),
                            toPointsY(event.tfinger.y * windowHeight), now);
            break;
        }
        case SDL_KEYDOWN:
            if (!event.key.repeat) {
                queue.pushKey(true, event.key.keysym.sym, now);
            }
            break;
        case SDL_KEYUP:
            queue.pushKey(false, event.key.keysym.sym, now);
            break;
        case SDL_TEXTINPUT:
            queue.pushText(event.text.text, now);
            break;
        case SDL_TEXTEDITING:
            queue.pushTextEditing(event.edit.text, now);
            break;
        default:
            break;
        }
    }
}

std::unique_ptr<Surface> createWindowSurface(const SurfaceConfig& config) {
    return WindowSurface::create(config);
}

} // namespace device
} // namespace kite
