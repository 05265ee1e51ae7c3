#include "platform/KTDirectorCaller.h"

#include <new>

#include "base/Director.h"
#include "base/Log.h"
#include "platform/GLView.h"
#include "platform/KTEAGLView.h"
#include "platform/device/DisplayLink.h"
#include "platform/device/RunLoop.h"

namespace kite {

namespace {
KTDirectorCaller* s_sharedDirectorCaller = nullptr;
} // namespace

KTDirectorCaller* KTDirectorCaller::sharedDirectorCaller() {
    if (!s_sharedDirectorCaller) {
        s_sharedDirectorCaller = new (std::nothrow) KTDirectorCaller();
        if (!s_sharedDirectorCaller) {
            log("KTDirectorCaller: out of memory");
        }
    }
    return s_sharedDirectorCaller;
}

void KTDirectorCaller::destroy() {
    if (s_sharedDirectorCaller) {
        KTDirectorCaller* caller = s_sharedDirectorCaller;
        s_sharedDirectorCaller = nullptr;
        caller->stopMainLoop();
        delete caller;
    }
}

bool KTDirectorCaller::hasSharedInstance() {
    return s_sharedDirectorCaller != nullptr;
}

KTDirectorCaller::~KTDirectorCaller() {
    stopMainLoop();
}

void KTDirectorCaller::startMainLoop() {
    stopMainLoop();
    // The link's callback holds no pointer to this caller: it goes through
    // the shared instance, which a purge inside the firing may delete.
    _displayLink = device::DisplayLink::create([](device::DisplayLink&) {
        if (KTDirectorCaller* caller = s_sharedDirectorCaller) {
            caller->doCaller();
        }
    });
    _displayLink->setFrameInterval(_interval);
    _displayLink->addToRunLoop(device::RunLoop::main());
}

void KTDirectorCaller::stopMainLoop() {
    if (_displayLink) {
        _displayLink->invalidate();
        _displayLink.reset();
    }
}

void KTDirectorCaller::setAnimationInterval(double seconds) {
    stopMainLoop();
    _interval = device::DisplayLink::frameIntervalForSeconds(seconds);
    startMainLoop();
}

void KTDirectorCaller::doCaller() {
    Director* director = Director::getInstance();
    if (GLView* glview = director->getOpenGLView()) {
        if (KTEAGLView* view = glview->getEAGLView()) {
            view->makeCurrent();
            // A pending layout draws its own frame first, as the platform
            // lays views out before the display link fires.
            view->layoutIfNeeded();
        }
    }
    // May purge the director, which destroys this caller: nothing of `this`
    // is used after it.
    director->mainLoop();
}

} // namespace kite
