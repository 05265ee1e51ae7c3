// kite::GLView: the engine's platform-neutral drawing surface object. It knows
// the frame size (the surface size in pixels), the design resolution scenes
// are laid out in, the policy mapping one onto the other, and the resulting
// scales and viewport; it converts viewport and scissor rectangles from design
// units to surface pixels; and it is the one entry point through which the
// platform's touches become the engine's touch events.
//
// kite::GLViewImpl (platform/GLViewImpl.h) is the concrete view over the
// surface view KTEAGLView.
//
// Ownership: reference counted. The director retains the view it is given;
// end() (at the director's purge) releases the view itself once.
//
// Touches: process-wide bookkeeping shared by every GL view (only one exists
// at a time): 15 slots, each holding one kite::Touch from its BEGAN report to
// its ENDED or CANCELLED report. The view owns those touches (one reference
// each) and releases them after the ENDED/CANCELLED event was dispatched, so
// a Touch stays the same object for the whole life of one finger.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "base/math/Geometry.h"
#include "base/math/Vec2.h"

namespace kite {

class KTEAGLView;
class Touch;

// How the design resolution is fitted into the frame.
enum class ResolutionPolicy : int {
    // Fills the frame; the two axes are scaled independently.
    EXACT_FIT = 0,
    // Fills the frame with one scale; what sticks out is cut off.
    NO_BORDER = 1,
    // Shows the whole design with one scale; borders may remain.
    SHOW_ALL = 2,
    // The design height fills the frame; the design width follows.
    FIXED_HEIGHT = 3,
    // The design width fills the frame; the design height follows.
    FIXED_WIDTH = 4,
    UNKNOWN = 5,
};

// Bits of the GL context a view is made with. Process-wide; set before the
// view is made (the application's initGLContextAttrs hook).
struct GLContextAttrs {
    int redBits;
    int greenBits;
    int blueBits;
    int alphaBits;
    int depthBits;
    int stencilBits;
};

class GLView : public Ref {
public:
    // Most touches tracked at once.
    static constexpr int MAX_TOUCHES = 15;

    GLView();
    ~GLView() override;

    // The context attributes views are made with. The defaults are those of
    // the device's surface: RGBA8888, depth 24, stencil 8.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // ---- Operations a platform view implements ----
    // Stops the frame driver, detaches the platform view and releases this
    // view once.
    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    // Presents the finished frame.
    virtual void swapBuffers() = 0;
    // Shows (true) or hides (false) the text-input keyboard.
    virtual void setIMEKeyboardState(bool open) = 0;
    virtual bool windowShouldClose() { return false; }
    virtual void pollInputEvents() { pollEvents(); }
    // Nothing here: the device delivers input through its run loop.
    virtual void pollEvents() {}

    // ---- Sizes ----
    virtual const Size& getFrameSize() const { return _screenSize; }
    // Sets the frame size and the design resolution size to (width, height);
    // scales and viewport are not recomputed.
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float /*zoomFactor*/) {}
    virtual float getFrameZoomFactor() const { return 1.0f; }
    virtual int getRetinaFactor() const { return 1; }
    // False here: the base cannot change its content scale.
    virtual bool setContentScaleFactor(float scaleFactor);
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }
    // The platform surface view, or null.
    virtual KTEAGLView* getEAGLView() const { return nullptr; }

    // Under NO_BORDER the part of the design that is on screen; else the
    // design resolution size.
    virtual Size getVisibleSize() const;
    // Under NO_BORDER the design point at the frame's bottom-left corner;
    // else (0, 0).
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;

    // ---- Design resolution ----
    // Nothing when width or height is exactly 0. Otherwise stores the design
    // size and policy and recomputes scales and viewport (a negative size is
    // stored but leaves them as they were), then gives the director the
    // design size as its window size and has it re-apply its GL defaults.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    // ---- Viewport and scissor, in design units ----
    // glViewport(x*sx + vx, y*sy + vy, w*sx, h*sy), each truncated to int.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    // The same mapping for glScissor.
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    // The current GL scissor box mapped back to design units.
    virtual Rect getScissorRect();

    virtual void setViewName(const std::string& viewname) { _viewName = viewname; }
    const std::string& getViewName() const { return _viewName; }

    // ---- Touches ----
    // `num` entries of parallel arrays: platform ids (stable for the life of a
    // finger) and positions in surface pixels (origin top-left, y down). Each
    // call dispatches at most one kite::EventTouch, and none when no entry
    // applied. num <= 0 or null arrays: nothing.
    virtual void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);

    const Rect& getViewPortRect() const { return _viewPortRect; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    // Touches currently tracked (slots in use), for tests and diagnostics.
    static int getActiveTouchCount();
    // Tests only: releases every tracked touch and frees every slot without
    // dispatching anything.
    static void resetTouchesForTesting();
    // Tests only: makes new touches with `factory` (null restores the
    // default), so a test can make touch creation fail.
    using TouchFactory = Touch* (*)();
    static void setTouchFactoryForTesting(TouchFactory factory);

protected:
    // Recomputes scales and viewport from frame size, design size and policy
    // (nothing unless all four sizes are positive), then tells the director.
    void updateDesignResolutionSize();
    // Shared by handleTouchesEnd and handleTouchesCancel.
    void handleTouchesOfEndOrCancel(int eventCode, int num, const intptr_t ids[], const float xs[],
                                    const float ys[]);

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
};

} // namespace kite
