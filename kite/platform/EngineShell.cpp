#include "platform/EngineShell.h"

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/Log.h"
#include "platform/Application.h"
#include "platform/GLViewImpl.h"
#include "platform/KTDirectorCaller.h"
#include "platform/KTEAGLView.h"
#include "platform/device/RunLoop.h"
#include "platform/device/Surface.h"

namespace kite {
namespace shell {

namespace {

void drainPool() {
    PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace

GLViewImpl* attachGLView(device::Surface& surface, device::RunLoop& loop) {
    if (Application* application = Application::getInstance()) {
        application->initGLContextAttrs();
    }
    GLViewImpl::convertAttrs();
    KTEAGLView* view = KTEAGLView::viewWithFrame(&surface, KTEAGLView::surfaceFrame(surface),
                                                 GLViewImpl::_pixelFormat, GLViewImpl::_depthFormat);
    if (!view) {
        log("EngineShell: the surface view cannot be made");
        return nullptr;
    }
    view->addToRunLoop(loop);
    GLViewImpl* glview = GLViewImpl::createWithEAGLView(view);
    if (!glview) {
        log("EngineShell: the GL view cannot be made");
        view->removeFromSuperview();
        return nullptr;
    }
    Director::getInstance()->setOpenGLView(glview);
    // The platform lays a new view out before its first frame.
    view->layoutSubviews();
    return glview;
}

void shutDownEngine(device::Surface* surface, device::RunLoop& loop) {
    if (surface) {
        surface->makeCurrent();
    }
    // What is left in the pool goes while the engine and the context still
    // exist; then the purge, and what the purge let go of.
    drainPool();
    Director::destroyInstance();
    drainPool();
    KTDirectorCaller::destroy();
    loop.reset();
    // A leftover that asked for the director while it went made a new one.
    Director::destroyInstance();
}

} // namespace shell
} // namespace kite
