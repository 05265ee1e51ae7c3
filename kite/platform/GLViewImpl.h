// kite::GLViewImpl: the GL view over the device's surface view (KTEAGLView).
// It takes its frame size from the surface view, presents through it, and
// ends by stopping the frame driver and detaching the surface view from the
// main run loop.
//
// Ownership: create functions return autoreleased views (null on failure).
// The surface view is not retained: its attachment to the run loop (the
// "window") owns it, and end() detaches it, which releases it.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/math/Geometry.h"
#include "platform/GLView.h"
#include "platform/KTEAGLView.h"

namespace kite {

class GLViewImpl : public GLView {
public:
    // Wraps an existing surface view: frame size and design resolution size
    // both become its getWidth() x getHeight(); scales stay 1, the viewport
    // empty and the policy UNKNOWN.
    static GLViewImpl* createWithEAGLView(KTEAGLView* eaglview);
    // A full-screen view on the main run loop's surface (the view name is
    // not kept). Null, with a log line, when there is no surface.
    static GLViewImpl* create(const std::string& viewName);
    // The same with an explicit frame in points.
    static GLViewImpl* createWithRect(const std::string& viewName, const Rect& rect);

    // Fixes the surface view's colour and depth formats from the context
    // attributes: 8/8/8/8 gives RGBA8, depth 24 with stencil 8 gives
    // GL_DEPTH24_STENCIL8_OES; anything else leaves them as they are.
    static void convertAttrs();
    // The formats a surface view is made with (RGBA8 and depth 24 / stencil 8
    // by default, the device surface's own).
    static KTColorFormat _pixelFormat;
    static uint32_t _depthFormat;

    // ---- GLView ----
    void end() override;
    bool isOpenGLReady() override { return _eaglview != nullptr; }
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override;
    // Sets both scales to the factor, lays the surface view out again; true.
    bool setContentScaleFactor(float contentScaleFactor) override;
    // Surface pixels per view point.
    float getContentScaleFactor() const override;
    bool isRetinaDisplay() const override { return getContentScaleFactor() == 2.0f; }
    KTEAGLView* getEAGLView() const override { return _eaglview; }

protected:
    GLViewImpl() = default;
    ~GLViewImpl() override = default;

    bool initWithEAGLView(KTEAGLView* eaglview);
    bool initWithRect(const std::string& viewName, const Rect& rect);
    bool initWithFullScreen(const std::string& viewName);

    KTEAGLView* _eaglview = nullptr; // not retained
};

} // namespace kite
