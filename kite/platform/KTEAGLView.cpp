/*
 * Implements the engine's surface view over a device surface. It holds the ES2 renderer, the
 * view's frame in screen points and its content scale, meaning pixels per point. Device input
 * reaches it through the nested InputAdapter, which the view installs as the main run loop's
 * handler while attached; addToRunLoop retains the view and removeFromSuperview releases it.
 * Touches are split between native subviews and the GL view, which receives them in surface
 * pixels. Keys go to an editing native field, to the engine's own text input, or out as keyboard
 * events. Editing a native field stands in for a keyboard of zero size, whose frames are mapped to
 * design units for the IME dispatcher.
 */
#include "platform/KTEAGLView.h"

#include <SDL_keycode.h> // the device layer's key codes are SDL's

#include <algorithm>
#include <cstdlib>
#include <new>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/IMEDispatcher.h"
#include "base/Log.h"
#include "platform/Application.h"
#include "platform/AudioOutput.h"
#include "platform/GL.h"
#include "platform/GLView.h"
#include "platform/KTES2Renderer.h"
#include "platform/TextFieldOverlay.h"
#include "platform/UserDefault.h"
#include "platform/device/DeviceFacts.h"
#include "platform/device/Input.h"
#include "platform/device/NativeView.h"
#include "platform/device/RunLoop.h"
#include "platform/device/Surface.h"
#include "platform/device/TextField.h"

namespace kite {

namespace {

// These are the phase codes that routeTouches and forwardTouches pass along. forwardTouches treats
// anything past ENDED as a cancel.
enum TouchPhaseIndex { PHASE_BEGAN, PHASE_MOVED, PHASE_ENDED, PHASE_CANCELLED };

// Point size of the platform's small system font: the caret sits this far
// above the keyboard.
constexpr float kSmallSystemFontSize = 12.0f;

EventKeyboard::KeyCode keyCodeFromDevice(int32_t key) {
    using K = EventKeyboard::KeyCode;
    // Letters rely on KEY_A to KEY_Z being consecutive in the engine enum. For example, 'c' gives
    // KEY_A + 2. Only lowercase codes count as letters here.
    if (key >= 'a' && key <= 'z') {
        return static_cast<K>(static_cast<int>(K::KEY_A) + (key - 'a'));
    }
    if (key >= '0' && key <= '9') {
        return static_cast<K>(static_cast<int>(K::KEY_0) + (key - '0'));
    }
    // SDLK_F1 to SDLK_F12 are consecutive SDL codes, so F5 maps to KEY_F1 + 4.
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<K>(static_cast<int>(K::KEY_F1) + (key - SDLK_F1));
    }
    switch (key) {
    // The platform's back key doubles as Escape.
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return K::KEY_ESCAPE;
    case SDLK_BACKSPACE:
        return K::KEY_BACKSPACE;
    case SDLK_TAB:
        return K::KEY_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return K::KEY_ENTER;
    case SDLK_SPACE:
        return K::KEY_SPACE;
    case SDLK_DELETE:
        return K::KEY_DELETE;
    case SDLK_INSERT:
        return K::KEY_INSERT;
    case SDLK_HOME:
        return K::KEY_HOME;
    case SDLK_END:
        return K::KEY_END;
    case SDLK_PAGEUP:
        return K::KEY_PAGE_UP;
    case SDLK_PAGEDOWN:
        return K::KEY_PAGE_DOWN;
    case SDLK_LEFT:
        return K::KEY_LEFT_ARROW;
    case SDLK_RIGHT:
        return K::KEY_RIGHT_ARROW;
    case SDLK_UP:
        return K::KEY_UP_ARROW;
    case SDLK_DOWN:
        return K::KEY_DOWN_ARROW;
    case SDLK_PAUSE:
        return K::KEY_PAUSE;
    case SDLK_SCROLLLOCK:
        return K::KEY_SCROLL_LOCK;
    case SDLK_PRINTSCREEN:
        return K::KEY_PRINT;
    case SDLK_SYSREQ:
        return K::KEY_SYSREQ;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return K::KEY_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return K::KEY_CTRL;
    case SDLK_LALT:
    case SDLK_RALT:
        return K::KEY_ALT;
    case SDLK_MENU:
    case SDLK_APPLICATION:
        return K::KEY_MENU;
    default:
        // Any code without a mapping ends here, including uppercase letters and keys past F12. The
        // caller then drops it.
        return K::KEY_NONE;
    }
}

void dispatchKeyboardEvent(int32_t key, bool pressed) {
    EventKeyboard::KeyCode code = keyCodeFromDevice(key);
    if (code == EventKeyboard::KeyCode::KEY_NONE) {
        return; // a key the engine has no name for
    }
    // The pressed flag is the only thing that tells a key-down event from a key-up event.
    EventKeyboard event(code, pressed);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

// The device's orientation as the keyboard mapping needs it: portrait on
// systems of version 8 and later (their keyboard frames are already in
// interface orientation), else the interface orientation.
device::Orientation keyboardOrientation() {
    const device::DeviceFacts& facts = device::deviceFacts();
    // strtof reads only the leading number, so "7.1.2" gives 7.1. A string with no leading number
    // gives 0 and falls back to the interface orientation.
    float version = std::strtof(facts.systemVersion.c_str(), nullptr);
    if (version >= 8.0f) {
        return device::Orientation::Portrait;
    }
    return facts.orientation;
}

} // namespace

// Feeds the device's input into the view.
class KTEAGLView::InputAdapter : public device::InputHandler {
public:
    // The adapter keeps a raw pointer. The view's destructor takes the adapter off the run loop
    // before the adapter itself is freed.
    explicit InputAdapter(KTEAGLView* view) : _view(view) {}

    // Every callback drops the device timestamp, because the view's handlers take no time.
    void touchesBegan(int count, const intptr_t ids[], const float xs[], const float ys[], double) override {
        _view->touchesBegan(count, ids, xs, ys);
    }
    void touchesMoved(int count, const intptr_t ids[], const float xs[], const float ys[], double) override {
        _view->touchesMoved(count, ids, xs, ys);
    }
    void touchesEnded(int count, const intptr_t ids[], const float xs[], const float ys[], double) override {
        _view->touchesEnded(count, ids, xs, ys);
    }
    void touchesCancelled(int count, const intptr_t ids[], const float xs[], const float ys[],
                          double) override {
        _view->touchesCancelled(count, ids, xs, ys);
    }
    void keyPressed(device::KeyCode key, double) override { _view->keyPressed(key); }
    void keyReleased(device::KeyCode key, double) override { _view->keyReleased(key); }
    void textInput(const std::string& text, double) override { _view->textInput(text); }
    void textEditing(const std::string& text, double) override { _view->textEditing(text); }
    // Without an Application object, the user defaults and the audio output get their background
    // notices directly.
    void didEnterBackground(double) override {
        if (Application* app = Application::getInstance()) {
            app->notifyDidEnterBackground();
        } else {
            UserDefault::onEnterBackground();
            AudioOutput::applicationDidEnterBackground();
        }
    }
    // On return to the foreground without an Application, only the audio output is told.
    void willEnterForeground(double) override {
        if (Application* app = Application::getInstance()) {
            app->notifyWillEnterForeground();
        } else {
            AudioOutput::applicationWillEnterForeground();
        }
    }

private:
    KTEAGLView* _view;
};

// What the native subviews see of the view.
class KTEAGLView::SubviewHost : public device::NativeViewHost {
public:
    explicit SubviewHost(KTEAGLView* view) : _view(view) {}
    void removeSubview(device::NativeView* view) override { _view->onSubviewRemoved(view); }
    bool textFieldWillBecomeFirstResponder(device::TextField* field) override {
        device::TextField* editing = _view->firstResponderTextField();
        // A field may become first responder when nothing edits, when it already edits, or when
        // the editing field agrees to resign. If that field refuses, it keeps editing.
        return editing == nullptr || editing == field || editing->resignFirstResponder();
    }
    void textFieldResponderChanged(device::TextField* field, bool firstResponder) override {
        _view->onTextFieldResponderChanged(field, firstResponder);
    }

private:
    KTEAGLView* _view;
};

// ---------------------------------------------------------------------------
// Creation

uint32_t KTEAGLView::convertPixelFormat(KTColorFormat format) {
    // Only RGB565 keeps its own format. Every other colour format gets the RGBA8 renderbuffer
    // format.
    return format == KTColorFormat::RGB565 ? GL_RGB565 : GL_RGBA8_OES;
}

Rect KTEAGLView::surfaceFrame(const device::Surface& surface) {
    // Whole points stay whole at a fractional scale, so that the view's
    // pixels (below) are the surface's again.
    float scale = surface.pointScale() > 0.0f ? surface.pointScale() : 1.0f;
    // A point scale that fails the positive test counts as 1. This covers zero, negative values
    // and NaN.
    return Rect(0.0f, 0.0f, device::pointsOfPixels(surface.pixelWidth(), scale),
                device::pointsOfPixels(surface.pixelHeight(), scale));
}

KTEAGLView* KTEAGLView::viewWithFrame(device::Surface* surface, const Rect& frame, KTColorFormat format,
                                      uint32_t depthFormat, bool preserveBackbuffer, bool multiSampling,
                                      unsigned int numberOfSamples) {
    // This follows the GL view's factory pattern: it returns null on allocation or init failure,
    // releasing a half-made view. Otherwise the view is autoreleased, so the caller must retain
    // it, as addToRunLoop does.
    KTEAGLView* view = new (std::nothrow) KTEAGLView();
    if (!view) {
        log("KTEAGLView: out of memory");
        return nullptr;
    }
    if (!view->initWithFrame(surface, frame, format, depthFormat, preserveBackbuffer, multiSampling,
                             numberOfSamples)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool KTEAGLView::initWithFrame(device::Surface* surface, const Rect& frame, KTColorFormat format,
                               uint32_t depthFormat, bool preserveBackbuffer, bool multiSampling,
                               unsigned int numberOfSamples) {
    if (!surface) {
        log("KTEAGLView: no surface to draw on");
        return false;
    }
    // The surface, formats and sampling settings are stored before setupSurface, because it reads
    // them.
    _surface = surface;
    _frame = frame;
    // The view starts with native fields in charge of text input. becomeFirstResponder later hands
    // typed text to the view itself.
    _isUseUITextField = true;
    _pixelformat = format;
    _depthFormat = depthFormat;
    _multiSampling = multiSampling;
    _requestedSamples = numberOfSamples;
    _preserveBackbuffer = preserveBackbuffer;
    clearMarkedText();

    if (!setupSurface()) {
        return false;
    }

    // The keyboard shift in doAnimationWhenKeyboardMoveWithDuration is always measured from this
    // starting frame.
    _originalRect = _frame;
    _hasKeyboardShowNotification = false;
    _contentScaleFactor = surface->pointScale() > 0.0f ? surface->pointScale() : 1.0f;
    _inputAdapter.reset(new (std::nothrow) InputAdapter(this));
    _subviewHost.reset(new (std::nothrow) SubviewHost(this));
    _textFieldOverlay.reset(new (std::nothrow) TextFieldOverlay());
    // On failure viewWithFrame releases the view. The destructor then finds no run loop and no
    // subviews to detach.
    if (!_inputAdapter || !_subviewHost || !_textFieldOverlay) {
        log("KTEAGLView: out of memory");
        return false;
    }
    // This forces the first layoutIfNeeded to size the renderer and draw, whatever the surface
    // size.
    _needsLayout = true;
    return true;
}

bool KTEAGLView::setupSurface() {
    // The renderer gets the depth format as given and the colour format translated by
    // convertPixelFormat.
    _renderer.reset(KTES2Renderer::create(_surface, _depthFormat, convertPixelFormat(_pixelformat),
                                          _multiSampling, _requestedSamples));
    if (!_renderer) {
        log("OpenGL ES 2.O is required.");
        return false;
    }
    // Discarding is a hint the driver may not offer.
    _discardFramebufferSupported = gl::hasExtension("GL_EXT_discard_framebuffer") &&
                                   gl::table().DiscardFramebufferEXT != nullptr;
    KITE_GL_CHECK_ERROR("KTEAGLView::setupSurface");
    return true;
}

KTEAGLView::~KTEAGLView() {
    // The handler is cleared only while it is still this view's adapter, so a handler installed
    // since then is left alone.
    if (_runLoop && _runLoop->inputHandler() == _inputAdapter.get()) {
        _runLoop->setInputHandler(nullptr);
    }
    // The subviews outlive the view: they must not call back into it.
    for (device::NativeView* view : _subviews) view->setSuperviewByHost(nullptr);
    _subviews.clear();
    // Text input started for a native field is stopped, so the surface does not keep it after the
    // view is gone.
    if (_surface != nullptr && _surface->isTextInputActive()) _surface->stopTextInput();
}

// ---------------------------------------------------------------------------
// The window

void KTEAGLView::addToRunLoop(device::RunLoop& loop) {
    // Attaching to the same loop again is a no-op, so the window's reference is taken only once.
    if (_runLoop == &loop) {
        return;
    }
    // Moving from another loop keeps the single reference and only takes the input handler away
    // from the old loop.
    if (_runLoop) {
        if (_runLoop->inputHandler() == _inputAdapter.get()) {
            _runLoop->setInputHandler(nullptr);
        }
    } else {
        retain(); // the window's reference
    }
    _runLoop = &loop;
    // The adapter replaces whatever handler the loop had before.
    loop.setInputHandler(_inputAdapter.get());
}

void KTEAGLView::removeFromSuperview() {
    // When not attached there is nothing to release, so a second detach, for example through
    // end(), releases nothing more.
    if (!_runLoop) {
        return;
    }
    if (_runLoop->inputHandler() == _inputAdapter.get()) {
        _runLoop->setInputHandler(nullptr);
    }
    _runLoop = nullptr;
    // This balances the retain in addToRunLoop. If it was the last reference, the view is
    // destroyed here and must not be used afterwards.
    release(); // may destroy the view
}

// ---------------------------------------------------------------------------
// Surface

bool KTEAGLView::makeCurrent() {
    // Returns false without a renderer, or when the renderer cannot make its context current.
    return _renderer && _renderer->makeCurrent();
}

void KTEAGLView::layoutSubviews() {
    // The flag is cleared before drawing, so a layout request made during drawScene stays pending
    // for the next firing.
    _needsLayout = false;
    _renderer->resizeFromLayer(); // an incomplete framebuffer is logged; draw anyway
    // _size holds the backing size in surface pixels. layoutIfNeeded and the point conversions
    // compare and scale against it.
    _size = _renderer->backingSize();
    // A resized surface is never shown empty.
    Director::getInstance()->drawScene();
}

void KTEAGLView::layoutIfNeeded() {
    // The view is laid out again when asked to, or when the surface's pixel size no longer matches
    // the backing size, such as a 1280x720 surface after a 720x1280 layout.
    if (_needsLayout || _surface->pixelWidth() != static_cast<int>(_size.width) ||
        _surface->pixelHeight() != static_cast<int>(_size.height)) {
        layoutSubviews();
    }
}

void KTEAGLView::swapBuffers() {
    // The native-field overlay is painted after the scene, so it lies on top of the frame being
    // presented.
    if (_textFieldOverlay) _textFieldOverlay->paint(*this);
    // Discarding needs both the extension and a non-zero depth format.
    if (_discardFramebufferSupported && _depthFormat != 0) {
        // The next frame clears depth anyway; the driver need not keep it.
        const GLenum attachments[] = {GL_DEPTH_EXT};
        glDiscardFramebufferEXT(GL_FRAMEBUFFER, 1, attachments);
    }
    _surface->present();
}

int KTEAGLView::getWidth() const {
    // The width is derived from the frame's width in points and the content scale.
    return device::pixelsOfWholePoints(_frame.size.width, _contentScaleFactor);
}

int KTEAGLView::getHeight() const {
    return device::pixelsOfWholePoints(_frame.size.height, _contentScaleFactor);
}

void KTEAGLView::setContentScaleFactor(float scale) {
    // Zero, negative and NaN scales are rejected and logged.
    if (!(scale > 0.0f)) {
        log("KTEAGLView: ignoring content scale factor %g", static_cast<double>(scale));
        return;
    }
    _contentScaleFactor = scale;
    // The new scale takes effect only at the next layout.
    _needsLayout = true;
}

Vec2 KTEAGLView::convertPointFromViewToSurface(const Vec2& point) const {
    const Rect bounds = getBounds();
    // The point is mapped linearly from the view's bounds onto the backing size. With bounds of
    // 320x480 at (0,0) and a 640x960 backing, (160, 240) becomes (320, 480).
    return Vec2((point.x - bounds.origin.x) / bounds.size.width * _size.width,
                (point.y - bounds.origin.y) / bounds.size.height * _size.height);
}

Rect KTEAGLView::convertRectFromViewToSurface(const Rect& rect) const {
    const Rect bounds = getBounds();
    // Origins are shifted and scaled, while sizes are only scaled, by the same two ratios.
    return Rect((rect.origin.x - bounds.origin.x) / bounds.size.width * _size.width,
                (rect.origin.y - bounds.origin.y) / bounds.size.height * _size.height,
                rect.size.width * _size.width / bounds.size.width,
                rect.size.height * _size.height / bounds.size.height);
}

// ---------------------------------------------------------------------------
// Touches

void KTEAGLView::forwardTouches(int phase, int count, const intptr_t ids[], const float xs[],
                                const float ys[]) {
    // Empty or null input does nothing, matching the GL view's own rule.
    if (count <= 0 || !ids || !xs || !ys) {
        return;
    }
    GLView* glview = Director::getInstance()->getOpenGLView();
    if (!glview) {
        return;
    }
    // Long reports are cut into chunks of at most device::MAX_TOUCHES_PER_CALL entries. Each chunk
    // is a separate GL view call, so it becomes a separate touch event.
    for (int start = 0; start < count; start += device::MAX_TOUCHES_PER_CALL) {
        const int n = std::min(count - start, device::MAX_TOUCHES_PER_CALL);
        intptr_t touchIds[device::MAX_TOUCHES_PER_CALL];
        float pixelXs[device::MAX_TOUCHES_PER_CALL];
        float pixelYs[device::MAX_TOUCHES_PER_CALL];
        for (int i = 0; i < n; ++i) {
            // Screen points -> this view's points -> surface pixels.
            touchIds[i] = ids[start + i];
            // Example: with the frame moved to x 10 by the keyboard shift and a scale of 2, screen
            // x 110 becomes pixel 200. The GL view then maps pixels to design units.
            pixelXs[i] = (xs[start + i] - _frame.origin.x) * _contentScaleFactor;
            pixelYs[i] = (ys[start + i] - _frame.origin.y) * _contentScaleFactor;
        }
        switch (phase) {
        case PHASE_BEGAN:
            glview->handleTouchesBegin(n, touchIds, pixelXs, pixelYs);
            break;
        case PHASE_MOVED:
            glview->handleTouchesMove(n, touchIds, pixelXs, pixelYs);
            break;
        case PHASE_ENDED:
            glview->handleTouchesEnd(n, touchIds, pixelXs, pixelYs);
            break;
        // PHASE_CANCELLED and any other code are delivered as cancels.
        default:
            glview->handleTouchesCancel(n, touchIds, pixelXs, pixelYs);
            break;
        }
    }
}

void KTEAGLView::routeTouches(int phase, int count, const intptr_t ids[], const float xs[],
                              const float ys[]) {
    if (count <= 0 || !ids || !xs || !ys) {
        return;
    }
    // With no native subviews and no touch still owned by one, everything goes straight to the
    // engine.
    if (_subviews.empty() && _subviewTouches.empty()) {
        // A new touch while the zero-size keyboard is shown first ends native editing.
        if (phase == PHASE_BEGAN && _isKeyboardShown) {
            handleTouchesAfterKeyboardShow();
        }
        forwardTouches(phase, count, ids, xs, ys);
        return;
    }
    // A touch that begins on a visible native view is that view's for its
    // whole life; the engine sees the others.
    std::vector<intptr_t> keptIds;
    std::vector<float> keptXs, keptYs;
    device::TextField* tappedField = nullptr;
    for (int i = 0; i < count; ++i) {
        // Ownership is decided only at BEGAN, and later phases follow the set. A finger that
        // started on a subview stays with it even over the scene, and the reverse also holds.
        bool subviews = _subviewTouches.count(ids[i]) != 0;
        if (phase == PHASE_BEGAN && !subviews) {
            if (device::NativeView* view = subviewAt(xs[i], ys[i])) {
                _subviewTouches.insert(ids[i]);
                subviews = true;
                // Only the topmost hit subview counts. If several fingers in one report land on
                // text fields, the last one found is the one that gets focus.
                if (auto* field = dynamic_cast<device::TextField*>(view)) tappedField = field;
            }
        }
        if (subviews) {
            // The id is forgotten when its touch ends, so the platform may reuse it for a new
            // finger.
            if (phase == PHASE_ENDED || phase == PHASE_CANCELLED) _subviewTouches.erase(ids[i]);
            continue;
        }
        keptIds.push_back(ids[i]);
        keptXs.push_back(xs[i]);
        keptYs.push_back(ys[i]);
    }
    // Editing ends only when some new touch reaches the engine. Touches that all land on subviews
    // keep the keyboard.
    if (phase == PHASE_BEGAN && _isKeyboardShown && !keptIds.empty()) {
        handleTouchesAfterKeyboardShow();
    }
    // The tapped field asks for focus only after the loop. The host's check then resigns any other
    // editing field, which switches between fields.
    if (tappedField != nullptr) tappedField->becomeFirstResponder();
    if (!keptIds.empty()) {
        // Only the engine's share is forwarded, in the original order and still in screen points.
        forwardTouches(phase, static_cast<int>(keptIds.size()), keptIds.data(), keptXs.data(), keptYs.data());
    }
}

void KTEAGLView::touchesBegan(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    routeTouches(PHASE_BEGAN, count, ids, xs, ys);
}

void KTEAGLView::touchesMoved(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    routeTouches(PHASE_MOVED, count, ids, xs, ys);
}

void KTEAGLView::touchesEnded(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    routeTouches(PHASE_ENDED, count, ids, xs, ys);
}

void KTEAGLView::touchesCancelled(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    routeTouches(PHASE_CANCELLED, count, ids, xs, ys);
}

void KTEAGLView::handleTouchesAfterKeyboardShow() {
    if (device::TextField* field = firstResponderTextField()) {
        field->resignFirstResponder();
    }
}

// ---------------------------------------------------------------------------
// Native subviews

void KTEAGLView::addSubview(device::NativeView* view) {
    if (view == nullptr) {
        return;
    }
    // Re-adding a child only moves it to the end of the list, which is the top for subviewAt.
    if (view->superview() == _subviewHost.get()) {
        // Already here: to the top.
        _subviews.erase(std::remove(_subviews.begin(), _subviews.end(), view), _subviews.end());
        _subviews.push_back(view);
        return;
    }
    // A view coming from elsewhere is detached from its old host first, then becomes the topmost
    // child.
    view->removeFromSuperview();
    _subviews.push_back(view);
    view->setSuperviewByHost(_subviewHost.get());
}

// Returns the first editing field in list order, or null when no field edits.
device::TextField* KTEAGLView::firstResponderTextField() const {
    for (device::NativeView* view : _subviews) {
        auto* field = dynamic_cast<device::TextField*>(view);
        if (field != nullptr && field->isFirstResponder()) {
            return field;
        }
    }
    return nullptr;
}

device::NativeView* KTEAGLView::subviewAt(float x, float y) const {
    // Subview frames are relative to this view, so screen points first lose the view's origin.
    const float vx = x - _frame.origin.x;
    const float vy = y - _frame.origin.y;
    // The search runs from the topmost view downward. Hidden views never take a touch.
    for (auto it = _subviews.rbegin(); it != _subviews.rend(); ++it) {
        if (!(*it)->isHidden() && (*it)->frame().contains(vx, vy)) {
            return *it;
        }
    }
    return nullptr;
}

void KTEAGLView::onSubviewRemoved(device::NativeView* view) {
    // Removing a view that is not in the list only clears its host pointer.
    _subviews.erase(std::remove(_subviews.begin(), _subviews.end(), view), _subviews.end());
    view->setSuperviewByHost(nullptr);
}

void KTEAGLView::onTextFieldResponderChanged(device::TextField* field, bool firstResponder) {
    // No on-screen keyboard here: a keyboard of zero size is shown while a
    // field edits, so a touch elsewhere ends the editing and nothing has to
    // move out of the keyboard's way.
    KTKeyboardNotificationInfo info;
    if (firstResponder) {
        const device::ViewRect& f = field->frame();
        // The surface gets the field's rectangle in screen points: the field frame is relative to
        // the view, so the view's origin is added.
        _surface->startTextInput(f.x + _frame.origin.x, f.y + _frame.origin.y, f.width, f.height);
        // The WILL and DID notices go out back to back, carrying the info's default frames and
        // duration.
        info.name = KTKeyboardNotification::WILL_SHOW;
        onKeyboardNotification(info);
        info.name = KTKeyboardNotification::DID_SHOW;
        onKeyboardNotification(info);
    } else {
        // Text input stops only when no field still edits, so switching between fields keeps it
        // running.
        if (firstResponderTextField() == nullptr) {
            _surface->stopTextInput();
        }
        info.name = KTKeyboardNotification::WILL_HIDE;
        onKeyboardNotification(info);
        info.name = KTKeyboardNotification::DID_HIDE;
        onKeyboardNotification(info);
    }
}

// ---------------------------------------------------------------------------
// Keys and text input

void KTEAGLView::keyPressed(int32_t key) {
    // While a native field edits, only backspace and return reach it from here, and no keyboard
    // event is sent. keyReleased stays silent too, so presses and releases stay paired.
    if (device::TextField* field = firstResponderTextField()) {
        // The editing native field has the keyboard; its text arrives as
        // text input.
        if (key == SDLK_BACKSPACE) {
            field->deleteBackward();
        } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            field->returnPressed();
        }
        return;
    }
    // When the view itself takes text, each printable ASCII key (0x20 to 0x7E) inserts one
    // character, and return inserts a newline. The keyboard event still follows.
    if (isFirstResponder()) {
        if (key == SDLK_BACKSPACE) {
            deleteBackward();
        } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            insertText("\n");
        } else if (key >= 0x20 && key < 0x7F) {
            insertText(std::string(1, static_cast<char>(key)));
        }
    }
    dispatchKeyboardEvent(key, true);
}

void KTEAGLView::keyReleased(int32_t key) {
    if (firstResponderTextField() != nullptr) {
        return;
    }
    dispatchKeyboardEvent(key, false);
}

void KTEAGLView::textInput(const std::string& text) {
    if (device::TextField* field = firstResponderTextField()) {
        // Committed text goes to the editing field. With no field editing, it is dropped, because
        // the view's own text comes from keyPressed.
        field->insertText(text);
    }
}

void KTEAGLView::textEditing(const std::string& text) {
    if (device::TextField* field = firstResponderTextField()) {
        // A composition in progress becomes the field's marked text.
        field->setMarkedText(text);
    }
}

void KTEAGLView::clearMarkedText() {
    _markedText.clear();
    _hasMarkedText = false;
}

bool KTEAGLView::canBecomeFirstResponder() {
    // The marked text is cleared even when the answer is false. The answer is true only after
    // becomeFirstResponder has taken text input for the view.
    clearMarkedText();
    return !_isUseUITextField;
}

bool KTEAGLView::becomeFirstResponder() {
    // This is always accepted. Typed keys now go to the IME dispatcher through keyPressed.
    _isUseUITextField = false;
    return true;
}

bool KTEAGLView::resignFirstResponder() {
    // Text input goes back to the native fields.
    _isUseUITextField = true;
    return true;
}

void KTEAGLView::insertText(const std::string& text) {
    // Any pending composition is dropped, not committed, before the insert.
    clearMarkedText();
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), text.size());
}

void KTEAGLView::deleteBackward() {
    clearMarkedText();
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

void KTEAGLView::setMarkedText(const std::string& text) {
    // The text is only held here. Nothing is dispatched until unmarkText commits it.
    _markedText = text;
    _hasMarkedText = true;
}

void KTEAGLView::unmarkText() {
    // Without marked text there is nothing to commit. Marked text that was set but is empty still
    // dispatches an empty insert.
    if (!_hasMarkedText) {
        return;
    }
    std::string text;
    // The text is swapped out before clearMarkedText empties the member, so it survives for the
    // dispatch.
    text.swap(_markedText);
    clearMarkedText();
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), text.size());
}

// ---------------------------------------------------------------------------
// Keyboard notifications

void KTEAGLView::onKeyboardNotification(const KTKeyboardNotificationInfo& info) {
    // The info is copied, so the stored WILL_SHOW info stays raw and a replay maps it again from
    // the start.
    Rect begin = info.beginFrame;
    Rect end = info.endFrame;
    const float viewWidth = _frame.size.width;
    const float viewHeight = _frame.size.height;

    auto mapRect = [](Rect& r, device::Orientation orientation, float w, float h) {
        const float x = r.origin.x, y = r.origin.y, rw = r.size.width, rh = r.size.height;
        switch (orientation) {
        case device::Orientation::Portrait:
            // Portrait flips y from a top-left origin to a bottom-left one. In a 480-point-high
            // view, a keyboard at y 264 with height 216 becomes y 0.
            r = Rect(x, h - y - rh, rw, rh);
            break;
        case device::Orientation::PortraitUpsideDown:
            r = Rect(w - x - rw, y, rw, rh);
            break;
        case device::Orientation::LandscapeRight:
            // Landscape swaps the axes, and the width with the height.
            r = Rect(y, x, rh, rw);
            break;
        case device::Orientation::LandscapeLeft:
            r = Rect(y, w - x - rw, rh, rw);
            break;
        }
    };

    const device::Orientation orientation = keyboardOrientation();
    // The caret is measured against the view's extent along the keyboard's vertical axis, which is
    // the view's width in landscape.
    float referenceHeight = viewHeight;
    if (orientation == device::Orientation::LandscapeLeft || orientation == device::Orientation::LandscapeRight) {
        referenceHeight = viewWidth;
    }
    mapRect(begin, orientation, viewWidth, viewHeight);
    mapRect(end, orientation, viewWidth, viewHeight);

    // Points to pixels.
    auto scaleRect = [](Rect& r, float sx, float sy) {
        r = Rect(r.origin.x * sx, r.origin.y * sy, r.size.width * sx, r.size.height * sy);
    };
    scaleRect(begin, _contentScaleFactor, _contentScaleFactor);
    scaleRect(end, _contentScaleFactor, _contentScaleFactor);

    GLView* glview = Director::getInstance()->getOpenGLView();
    const float scaleX = glview ? glview->getScaleX() : 1.0f;
    const float scaleY = glview ? glview->getScaleY() : 1.0f;
    const float offsetY = glview ? glview->getViewPortRect().origin.y : 0.0f;
    // A viewport whose y origin lies below the surface grows both frames' heights by that overhang
    // and moves the begin frame down by it.
    if (offsetY < 0.0f) {
        begin.origin.y += offsetY;
        begin.size.height -= offsetY;
        end.size.height -= offsetY;
    }

    // Pixels to design units.
    scaleRect(begin, 1.0f / scaleX, 1.0f / scaleY);
    scaleRect(end, 1.0f / scaleX, 1.0f / scaleY);

    IMEKeyboardNotificationInfo notification;
    notification.begin = begin;
    notification.end = end;
    notification.duration = info.duration;

    IMEDispatcher* dispatcher = IMEDispatcher::sharedDispatcher();
    switch (info.name) {
    case KTKeyboardNotification::WILL_SHOW:
        // The raw info is kept so that doAnimationWhenAnotherEditBeClicked can replay this show.
        _keyboardShowNotification = info;
        _hasKeyboardShowNotification = true;
        dispatcher->dispatchKeyboardWillShow(notification);
        break;
    case KTKeyboardNotification::DID_SHOW:
        dispatcher->dispatchKeyboardDidShow(notification);
        // The caret's y is measured down from the top and sits a small font's height above the
        // keyboard. With a reference height of 480 and a keyboard at y 0 with height 216, y is 480
        // - 228 = 252.
        _caretRect = Rect(end.origin.x, referenceHeight - (end.origin.y + end.size.height + kSmallSystemFontSize),
                          end.size.width, 0.0f);
        // The flag is set after the dispatch. routeTouches reads it to end editing on the next
        // engine touch.
        _isKeyboardShown = true;
        break;
    case KTKeyboardNotification::WILL_HIDE:
        dispatcher->dispatchKeyboardWillHide(notification);
        break;
    case KTKeyboardNotification::DID_HIDE:
        // The caret is cleared before the hide is dispatched.
        _caretRect = Rect();
        dispatcher->dispatchKeyboardDidHide(notification);
        _isKeyboardShown = false;
        break;
    }
}

void KTEAGLView::doAnimationWhenKeyboardMoveWithDuration(float /*duration*/, float distance) {
    // No animation system here: the view takes its new frame at once.
    GLView* glview = Director::getInstance()->getOpenGLView();
    const float scaleY = glview ? glview->getScaleY() : 1.0f;
    // The design distance is converted to view points: 100 with scaleY 2 and content scale 2 gives
    // 100. Negative distances count as 0.
    const float d = std::max(distance, 0.0f) * scaleY / _contentScaleFactor;

    // The shift always starts from the original frame, so shifts never add up, and a distance of 0
    // restores the original frame.
    Rect frame = _originalRect;
    switch (keyboardOrientation()) {
    case device::Orientation::Portrait:
        frame.origin.y -= d;
        break;
    case device::Orientation::PortraitUpsideDown:
        frame.origin.y += d;
        break;
    case device::Orientation::LandscapeRight:
        frame.origin.x += d;
        break;
    case device::Orientation::LandscapeLeft:
        frame.origin.x -= d;
        break;
    }
    // The new origin is used at once by touch conversion, hit testing and text-input rectangles,
    // all of which subtract or add _frame.origin.
    _frame = frame;
}

void KTEAGLView::doAnimationWhenAnotherEditBeClicked() {
    // Before any keyboard has been shown there is nothing to replay. After one has been shown, the
    // replay dispatches WILL_SHOW again.
    if (_hasKeyboardShowNotification) {
        KTKeyboardNotificationInfo again = _keyboardShowNotification;
        onKeyboardNotification(again);
    }
}

} // namespace kite
