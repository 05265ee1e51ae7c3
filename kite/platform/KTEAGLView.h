// KTEAGLView: the platform view the engine draws into, over one device
// surface (an off-screen EGL pbuffer or an SDL2 window, platform/device/).
//
// It presents each finished frame, reports its size in pixels, turns the
// device's touches (in points) into surface pixels for the director's GL
// view's touch entry points, acts as a minimal text-input target that
// forwards typed text to the engine's text-input dispatcher, and maps
// keyboard-frame notifications into design units for that dispatcher.
//
// It also hosts the device's native views (text fields, web views, movie
// views) as subviews over the GL surface: touches that land on a visible
// subview stay with it (a tap on a text field starts its editing), the
// first-responder text field takes the window's text input, Backspace and
// Return, and while one edits the device reports a keyboard of zero height
// shown, so a touch elsewhere ends the editing and nothing shifts.
//
// Ownership: reference counted. viewWithFrame returns an autoreleased view;
// addToRunLoop() retains it for as long as it is attached (the stand-in for a
// window's view hierarchy) and removeFromSuperview() detaches and releases
// it. The view does not own the device surface, which must outlive it; it
// owns its KTES2Renderer. Subviews are not owned: a native view leaves the
// view when it is destroyed, and the view lets go of its subviews when it
// is destroyed.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/math/Geometry.h"
#include "base/math/Vec2.h"

namespace kite {

namespace device {
class NativeView;
class RunLoop;
class Surface;
class TextField;
} // namespace device

class KTES2Renderer;
class TextFieldOverlay;

// Colour formats a surface view can be asked for.
enum class KTColorFormat {
    RGB565,
    RGBA8,
};

// Keyboard notifications the text-input system sends.
enum class KTKeyboardNotification {
    WILL_SHOW,
    DID_SHOW,
    WILL_HIDE,
    DID_HIDE,
};

// The keyboard notification as the platform reports it: frames in points of
// the screen, before any orientation mapping.
struct KTKeyboardNotificationInfo {
    KTKeyboardNotification name = KTKeyboardNotification::WILL_SHOW;
    Rect beginFrame;
    Rect endFrame;
    float duration = 0.0f;
};

class KTEAGLView : public Ref {
public:
    // GL internal format of a colour format: RGB565 gives GL_RGB565, RGBA8
    // gives GL_RGBA8_OES.
    static uint32_t convertPixelFormat(KTColorFormat format);

    // A view over `surface` with the given frame (points), formats and
    // options; autoreleased, or null (logged) when no surface is given or its
    // context cannot be made current. Multisampling is recorded but the
    // device surfaces have no multisample buffers.
    static KTEAGLView* viewWithFrame(device::Surface* surface, const Rect& frame,
                                     KTColorFormat format = KTColorFormat::RGBA8,
                                     uint32_t depthFormat = 0, bool preserveBackbuffer = false,
                                     bool multiSampling = false, unsigned int numberOfSamples = 0);
    // The frame of the whole surface: its pixel size divided by its point scale.
    static Rect surfaceFrame(const device::Surface& surface);

    ~KTEAGLView() override;

    // ---- The window ----
    // Attaches the view to a run loop: the loop delivers its input to this
    // view. Retains the view while attached. Attaching again moves it.
    void addToRunLoop(device::RunLoop& loop);
    // Detaches from the run loop (if attached) and releases that reference.
    void removeFromSuperview();
    bool isAttached() const { return _runLoop != nullptr; }

    // ---- Surface ----
    // Makes the surface's context current on this thread (the frame driver
    // does so before every frame).
    bool makeCurrent();
    device::Surface* getSurface() const { return _surface; }
    // Re-reads the surface size, then has the director draw one frame at
    // once so a resized surface is never shown empty.
    void layoutSubviews();
    // Asks for a layout at the next frame (the frame driver runs
    // layoutIfNeeded before the main loop).
    void setNeedsLayout() { _needsLayout = true; }
    // Lays out when asked to or when the surface changed size.
    void layoutIfNeeded();
    // Paints the visible native text fields over the frame, discards the
    // depth buffer when the driver can, then presents.
    void swapBuffers();
    // Bounds in whole points times the content scale factor, truncated.
    int getWidth() const;
    int getHeight() const;
    // The renderer's backing size after the last layout, in pixels.
    Size surfaceSize() const { return _size; }
    KTColorFormat pixelFormat() const { return _pixelformat; }
    uint32_t depthFormat() const { return _depthFormat; }
    bool multiSampling() const { return _multiSampling; }
    void setMultiSampling(bool multiSampling) { _multiSampling = multiSampling; }
    KTES2Renderer* getRenderer() const { return _renderer.get(); }

    // Surface pixels per point.
    float getContentScaleFactor() const { return _contentScaleFactor; }
    void setContentScaleFactor(float scale);
    // The view's frame and bounds, in points.
    const Rect& getFrame() const { return _frame; }
    void setFrame(const Rect& frame) { _frame = frame; }
    Rect getBounds() const { return Rect(0.0f, 0.0f, _frame.size.width, _frame.size.height); }
    const Rect& getOriginalRect() const { return _originalRect; }

    // View points to surface pixels (by surface size / bounds size).
    Vec2 convertPointFromViewToSurface(const Vec2& point) const;
    Rect convertRectFromViewToSurface(const Rect& rect) const;

    // ---- Touches (points of the view, origin top-left) ----
    // Scale the positions to pixels and call the director's GL view's entry
    // point of the same phase; at most ten entries per call (more are passed
    // on in further calls). Nothing without a director GL view.
    void touchesBegan(int count, const intptr_t ids[], const float xs[], const float ys[]);
    void touchesMoved(int count, const intptr_t ids[], const float xs[], const float ys[]);
    void touchesEnded(int count, const intptr_t ids[], const float xs[], const float ys[]);
    void touchesCancelled(int count, const intptr_t ids[], const float xs[], const float ys[]);
    // Takes the keyboard focus away from the first-responder native text
    // field (a touch landed elsewhere while the keyboard was shown).
    void handleTouchesAfterKeyboardShow();

    // ---- Native subviews ----
    // Puts the view on top of the others (taking it from another host
    // first); nothing for null or a view already here (it moves to the top).
    void addSubview(device::NativeView* view);
    // Back to front.
    const std::vector<device::NativeView*>& subviews() const { return _subviews; }
    // The subview text field that is editing, or null.
    device::TextField* firstResponderTextField() const;
    // What paints the visible text fields over each frame (see swapBuffers).
    const TextFieldOverlay* textFieldOverlay() const { return _textFieldOverlay.get(); }

    // ---- Keys ----
    // Key codes follow the device layer (SDL's). While the view is the
    // keyboard's first responder, printable keys insert their text, Return
    // inserts "\n" and Backspace deletes backward. Every key also becomes a
    // keyboard event through the director's dispatcher.
    void keyPressed(int32_t key);
    void keyReleased(int32_t key);

    // ---- Text input ----
    // The window's (or a test's) text and the input method's provisional
    // text go to the editing native text field; without one they are
    // dropped (the engine's own text input takes key presses).
    void textInput(const std::string& text);
    void textEditing(const std::string& text);
    // Clears the marked text; true exactly when the view is not in text-field
    // mode (see becomeFirstResponder).
    bool canBecomeFirstResponder();
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return !_isUseUITextField; }
    // Clears the marked text, then dispatches the UTF-8 bytes.
    void insertText(const std::string& text);
    void deleteBackward();
    // Keeps a provisional text of an input method; nothing is dispatched.
    void setMarkedText(const std::string& text);
    // Dispatches the marked text (if any) as inserted text, then clears it.
    void unmarkText();
    bool hasMarkedText() const { return _hasMarkedText; }
    const std::string& markedText() const { return _markedText; }
    bool hasText() const { return false; }
    const Rect& caretRect() const { return _caretRect; }

    // ---- Keyboard notifications ----
    // Maps the frames to design units (orientation, content scale, viewport
    // origin, GL view scales) and tells the text-input dispatcher.
    void onKeyboardNotification(const KTKeyboardNotificationInfo& info);
    bool isKeyboardShown() const { return _isKeyboardShown; }
    // The last will-show notification, re-sent by
    // doAnimationWhenAnotherEditBeClicked.
    bool hasKeyboardShowNotification() const { return _hasKeyboardShowNotification; }
    const KTKeyboardNotificationInfo& keyboardShowNotification() const { return _keyboardShowNotification; }
    // Shifts the view away from the keyboard by `distance` design units
    // (negative counts as 0: back to the original frame).
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
    void doAnimationWhenAnotherEditBeClicked();

private:
    class InputAdapter; // the device::InputHandler that feeds this view
    class SubviewHost;  // the device::NativeViewHost its subviews see

    KTEAGLView() = default;
    bool initWithFrame(device::Surface* surface, const Rect& frame, KTColorFormat format,
                       uint32_t depthFormat, bool preserveBackbuffer, bool multiSampling,
                       unsigned int numberOfSamples);
    bool setupSurface();
    void clearMarkedText();
    // Calls the GL view entry point for one phase, ten entries at a time.
    void forwardTouches(int phase, int count, const intptr_t ids[], const float xs[], const float ys[]);
    // Forwards the touches that do not belong to a subview; ends a subview's
    // hold on a touch when it ends.
    void routeTouches(int phase, int count, const intptr_t ids[], const float xs[], const float ys[]);
    // The topmost visible subview under a point in screen points, or null.
    device::NativeView* subviewAt(float x, float y) const;
    void onSubviewRemoved(device::NativeView* view);
    void onTextFieldResponderChanged(device::TextField* field, bool firstResponder);

    std::unique_ptr<KTES2Renderer> _renderer;
    device::Surface* _surface = nullptr;
    KTColorFormat _pixelformat = KTColorFormat::RGBA8;
    uint32_t _depthFormat = 0;
    bool _preserveBackbuffer = false;
    Size _size;
    bool _discardFramebufferSupported = false;
    unsigned int _requestedSamples = 0;
    bool _multiSampling = false;
    bool _isUseUITextField = true;
    bool _hasMarkedText = false;
    std::string _markedText;
    Rect _caretRect;
    Rect _frame;
    Rect _originalRect;
    float _contentScaleFactor = 1.0f;
    KTKeyboardNotificationInfo _keyboardShowNotification;
    bool _hasKeyboardShowNotification = false;
    bool _isKeyboardShown = false;
    bool _needsLayout = true;

    device::RunLoop* _runLoop = nullptr;
    std::unique_ptr<InputAdapter> _inputAdapter;
    std::unique_ptr<SubviewHost> _subviewHost;
    std::unique_ptr<TextFieldOverlay> _textFieldOverlay; // made with the view
    std::vector<device::NativeView*> _subviews;
    std::set<intptr_t> _subviewTouches;  // ids of touches that began on a subview
};

} // namespace kite
