/*
 * Builds and drives the GL view over a surface view. Each factory allocates a view, runs one init
 * path and returns it autoreleased, or returns null after releasing a view that failed to init.
 * initWithEAGLView wraps a given surface view. initWithFullScreen and initWithRect make a new
 * surface view on the main run loop's surface, using the formats convertAttrs fixes, attach it to
 * that loop and take the frame size from it. end() stops the frame driver, detaches the surface
 * view and drops the view's own reference.
 */
#include "platform/GLViewImpl.h"

#include <new>

#include "base/Log.h"
#include "platform/GL.h"
#include "platform/KTDirectorCaller.h"
#include "platform/device/RunLoop.h"
#include "platform/device/Surface.h"

namespace kite {

// The device surface's own formats.
KTColorFormat GLViewImpl::_pixelFormat = KTColorFormat::RGBA8;
uint32_t GLViewImpl::_depthFormat = GL_DEPTH24_STENCIL8_OES;

GLViewImpl* GLViewImpl::createWithEAGLView(KTEAGLView* eaglview) {
    // A nothrow new yields null instead of throwing, so an allocation failure is logged and
    // reported as null.
    GLViewImpl* view = new (std::nothrow) GLViewImpl();
    if (!view) {
        log("GLViewImpl: out of memory");
        return nullptr;
    }
    if (!view->initWithEAGLView(eaglview)) {
        // The failed view holds its only reference, so this release destroys it.
        view->release();
        return nullptr;
    }
    // On success the caller gets an autoreleased view and must retain it; the director does so.
    view->autorelease();
    return view;
}

GLViewImpl* GLViewImpl::create(const std::string& viewName) {
    GLViewImpl* view = new (std::nothrow) GLViewImpl();
    if (!view) {
        log("GLViewImpl: out of memory");
        return nullptr;
    }
    if (!view->initWithFullScreen(viewName)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, const Rect& rect) {
    GLViewImpl* view = new (std::nothrow) GLViewImpl();
    if (!view) {
        log("GLViewImpl: out of memory");
        return nullptr;
    }
    if (!view->initWithRect(viewName, rect)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

void GLViewImpl::convertAttrs() {
    const GLContextAttrs attrs = getGLContextAttrs();
    // With the default 8/8/8/8 and 24/8 attributes, the formats keep their defaults.
    if (attrs.redBits == 8 && attrs.greenBits == 8 && attrs.blueBits == 8 && attrs.alphaBits == 8) {
        _pixelFormat = KTColorFormat::RGBA8;
    }
    if (attrs.depthBits == 24 && attrs.stencilBits == 8) {
        _depthFormat = GL_DEPTH24_STENCIL8_OES;
    }
}

bool GLViewImpl::initWithEAGLView(KTEAGLView* eaglview) {
    if (!eaglview) {
        log("GLViewImpl: no surface view to wrap");
        return false;
    }
    _eaglview = eaglview;
    // Both the frame size and the design size become the surface view's size in pixels. The policy
    // stays UNKNOWN.
    setFrameSize(static_cast<float>(eaglview->getWidth()), static_cast<float>(eaglview->getHeight()));
    return true;
}

bool GLViewImpl::initWithRect(const std::string& /*viewName*/, const Rect& rect) {
    convertAttrs();
    device::RunLoop& loop = device::RunLoop::main();
    // The surface view is made without a preserved back buffer and without multisampling, with 0
    // samples.
    KTEAGLView* eaglview = KTEAGLView::viewWithFrame(loop.surface(), rect, _pixelFormat, _depthFormat, false, false, 0);
    if (!eaglview) {
        log("GLViewImpl: the surface view cannot be made");
        return false;
    }
    // The main run loop stands in for the window: it owns the view and
    // delivers its input (multiple touches).
    eaglview->addToRunLoop(loop);
    // The size is read only after the surface view exists, so it reflects that view's frame and
    // content scale.
    setFrameSize(static_cast<float>(eaglview->getWidth()), static_cast<float>(eaglview->getHeight()));
    _eaglview = eaglview;
    return true;
}

bool GLViewImpl::initWithFullScreen(const std::string& viewName) {
    device::Surface* surface = device::RunLoop::main().surface();
    if (!surface) {
        log("GLViewImpl: no screen to cover (the main run loop has no surface)");
        return false;
    }
    return initWithRect(viewName, KTEAGLView::surfaceFrame(*surface));
}

void GLViewImpl::end() {
    // The frame driver is stopped before teardown, so no later display-link firing reaches the
    // director through this view.
    KTDirectorCaller::destroy();
    if (_eaglview) {
        KTEAGLView* eaglview = _eaglview;
        // The member is cleared before detaching, because detaching may destroy the surface view.
        _eaglview = nullptr;
        eaglview->removeFromSuperview();
    }
    // This balances the director's retain. Nothing of the view may be touched after this call.
    release(); // may destroy this view
}

void GLViewImpl::swapBuffers() {
    if (_eaglview) {
        _eaglview->swapBuffers();
    }
}

void GLViewImpl::setIMEKeyboardState(bool open) {
    if (!_eaglview) {
        return;
    }
    if (open) {
        _eaglview->becomeFirstResponder();
    } else {
        _eaglview->resignFirstResponder();
    }
}

bool GLViewImpl::setContentScaleFactor(float contentScaleFactor) {
    // The negated test also rejects NaN, as well as zero and negative factors.
    if (!(contentScaleFactor > 0.0f)) {
        log("GLViewImpl: ignoring content scale factor %g", static_cast<double>(contentScaleFactor));
        return false;
    }
    // Only the engine-side scales change. The surface view's own content scale is read back in
    // getContentScaleFactor.
    _scaleX = _scaleY = contentScaleFactor;
    if (_eaglview) {
        _eaglview->setNeedsLayout();
    }
    return true;
}

float GLViewImpl::getContentScaleFactor() const {
    // With no surface view, the factor is 1.
    return _eaglview ? _eaglview->getContentScaleFactor() : 1.0f;
}

} // namespace kite
