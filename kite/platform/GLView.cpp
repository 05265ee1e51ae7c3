/*
 * Converts between screen pixels and design-resolution points for a GL view, and turns platform
 * touch reports into touch events sent through the director's dispatcher. setFrameSize and
 * setDesignResolutionSize feed updateDesignResolutionSize, which derives the per-axis scales and a
 * centred viewport rect. The viewport, scissor and touch code all use those values to map points
 * to pixels and back. Touch state lives at file scope and is shared by every view: a slot array, a
 * bitmask of used slots and a map from platform id to slot. Begin fills a slot, move reuses it,
 * and end or cancel empties it and releases the touch after dispatch.
 */
#include "platform/GLView.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>
#include <vector>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventTouch.h"
#include "base/Log.h"
#include "base/Touch.h"
#include "platform/GL.h"

namespace kite {

namespace {

// The device's surface: RGBA8888 with depth 24 and stencil 8.
GLContextAttrs g_glContextAttrs = {8, 8, 8, 8, 24, 8};

// Touch bookkeeping, shared by every GL view. A platform id is in the map
// exactly while its slot holds its touch (one reference, the view's).
Touch* g_touches[GLView::MAX_TOUCHES] = {};
// Bit i set means slot i is taken; getActiveTouchCount counts these bits, and
// resetTouchesForTesting clears them all.
unsigned int g_indexBitsUsed = 0;

// Nothrow new yields null when allocation fails, and handleTouchesBegin then hands the claimed
// slot back.
Touch* newTouch() {
    return new (std::nothrow) Touch();
}
GLView::TouchFactory g_touchFactory = &newTouch;

// A function-local static, so the map is built on first use.
std::unordered_map<intptr_t, int>& touchIdMap() {
    static std::unordered_map<intptr_t, int> map;
    return map;
}

// Claims the lowest free slot: with bits 0b0101 it returns 1 and leaves 0b0111.
int getUnUsedIndex() {
    for (int i = 0; i < GLView::MAX_TOUCHES; ++i) {
        if (!(g_indexBitsUsed & (1u << i))) {
            g_indexBitsUsed |= (1u << i);
            return i;
        }
    }
    return -1; // all slots in use
}

void removeUsedIndexBit(int index) {
    // Out-of-range indexes, including the -1 that getUnUsedIndex gives when full, are ignored.
    if (index < 0 || index >= GLView::MAX_TOUCHES) {
        return;
    }
    g_indexBitsUsed &= ~(1u << index);
}

// Places the touch, in slot `index`, at the surface point (x, y) converted
// into the view's design points, and adds it to the event.
void addTouchAt(const GLView& view, EventTouch& event, Touch* touch, int index, float x, float y) {
    // Example: viewport origin x 40, scaleX 2, surface x 140 gives (140 - 40) / 2 = 50 design
    // points.
    const Rect& viewPort = view.getViewPortRect();
    touch->setTouchInfo(index, (x - viewPort.origin.x) / view.getScaleX(),
                        (y - viewPort.origin.y) / view.getScaleY());
    event.addTouch(touch);
}

// Sends the event with that code through the director's dispatcher, unless
// no touch went into it.
void dispatchTouches(EventTouch& event, EventTouch::EventCode code) {
    if (event.getTouches().empty()) {
        return;
    }
    event.setEventCode(code);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

} // namespace

GLView::GLView() = default;

GLView::~GLView() = default;

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) {
    // Stored at file scope, so it applies to every view and to calls made before any view exists.
    g_glContextAttrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs() {
    return g_glContextAttrs;
}

// ---------------------------------------------------------------------------
// Sizes

void GLView::setFrameSize(float width, float height) {
    // Design size starts equal to the screen; scales and viewport are not recomputed here.
    _designResolutionSize = _screenSize = Size(width, height);
}

bool GLView::setContentScaleFactor(float /*scaleFactor*/) {
    return false;
}

Size GLView::getVisibleSize() const {
    // NO_BORDER crops the screen. With screen 1000x500 and design 500x500, both scales become 2,
    // so the visible size is 500x250.
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    }
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        // Centres the cropped area: for that example, ((500 - 500) / 2, (500 - 250) / 2) = (0,
        // 125).
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
    }
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const {
    return Rect(getVisibleOrigin(), getVisibleSize());
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy) {
    // The zero check keeps updateDesignResolutionSize from dividing by zero; negative sizes pass
    // here but stop there.
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    _designResolutionSize.setSize(width, height);
    _resolutionPolicy = resolutionPolicy;
    updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize() {
    // Until both sizes are positive, scales and viewport keep their previous values and the
    // director is not told.
    if (!(_screenSize.width > 0 && _screenSize.height > 0 && _designResolutionSize.width > 0 &&
          _designResolutionSize.height > 0)) {
        return;
    }

    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;

    switch (_resolutionPolicy) {
    case ResolutionPolicy::NO_BORDER:
        // The larger scale fills the screen and crops one axis; the smaller one in SHOW_ALL fits
        // the whole design and leaves bars.
        _scaleX = _scaleY = std::max(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::SHOW_ALL:
        _scaleX = _scaleY = std::min(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        _scaleX = _scaleY;
        // The design width is rewritten to fill the screen. With screen 1136x640 and design
        // 960x640, scale 1 gives width ceil(1136) = 1136.
        _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        _scaleY = _scaleX;
        _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
        break;
    default:
        break; // exact fit and unknown: the axes keep their own scales
    }

    // Centres the viewport: SHOW_ALL with screen 1000x500 and design 500x500 gives scale 1 and a
    // 500x500 rect at (250, 0).
    const float viewPortW = _designResolutionSize.width * _scaleX;
    const float viewPortH = _designResolutionSize.height * _scaleY;
    _viewPortRect.setRect((_screenSize.width - viewPortW) / 2, (_screenSize.height - viewPortH) / 2, viewPortW,
                          viewPortH);

    // The director lays its scenes out in the design resolution.
    Director* director = Director::getInstance();
    // Passes the design size after any FIXED_HEIGHT or FIXED_WIDTH adjustment.
    director->setWinSizeInPoints(getDesignResolutionSize());
    director->createStatsLabel();
    director->setGLDefaultValues();
}

// ---------------------------------------------------------------------------
// Viewport and scissor

void GLView::setViewPortInPoints(float x, float y, float w, float h) {
    // Design points become pixels by scale plus viewport offset; the casts truncate toward zero.
    glViewport(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
               static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y), static_cast<GLsizei>(w * _scaleX),
               static_cast<GLsizei>(h * _scaleY));
}

void GLView::setScissorInPoints(float x, float y, float w, float h) {
    glScissor(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
              static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y), static_cast<GLsizei>(w * _scaleX),
              static_cast<GLsizei>(h * _scaleY));
}

bool GLView::isScissorEnabled() {
    return glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
}

// Reverses setScissorInPoints on whatever box GL currently holds, so truncation there can make a
// round trip differ slightly.
Rect GLView::getScissorRect() {
    GLfloat params[4] = {0, 0, 0, 0};
    glGetFloatv(GL_SCISSOR_BOX, params);
    const float x = (params[0] - _viewPortRect.origin.x) / _scaleX;
    const float y = (params[1] - _viewPortRect.origin.y) / _scaleY;
    const float w = params[2] / _scaleX;
    const float h = params[3] / _scaleY;
    return Rect(x, y, w, h);
}

// ---------------------------------------------------------------------------
// Touches

void GLView::handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    if (num <= 0 || !ids || !xs || !ys) {
        return;
    }
    std::unordered_map<intptr_t, int>& idMap = touchIdMap();
    EventTouch touchEvent;

    for (int i = 0; i < num; ++i) {
        const intptr_t id = ids[i];
        // A repeated begin for a live id keeps its existing slot and adds nothing to the event.
        if (idMap.find(id) != idMap.end()) {
            continue; // already began
        }
        const int unusedIndex = getUnUsedIndex();
        if (unusedIndex == -1) {
            continue; // all slots taken: this touch is ignored for its whole life
        }
        Touch* touch = g_touchFactory();
        if (!touch) {
            log("GLView: out of memory for a touch; it is ignored");
            // Hands the slot back so a later touch can use it.
            removeUsedIndexBit(unusedIndex);
            continue;
        }
        // Slot and map are written together, keeping the invariant that an id is mapped exactly
        // while its slot holds its touch.
        g_touches[unusedIndex] = touch;
        idMap.emplace(id, unusedIndex);
        addTouchAt(*this, touchEvent, touch, unusedIndex, xs[i], ys[i]);
    }
    // The whole batch goes out as one BEGAN event.
    dispatchTouches(touchEvent, EventTouch::EventCode::BEGAN);
}

void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    if (num <= 0 || !ids || !xs || !ys) {
        return;
    }
    std::unordered_map<intptr_t, int>& idMap = touchIdMap();
    EventTouch touchEvent;

    for (int i = 0; i < num; ++i) {
        auto iter = idMap.find(ids[i]);
        if (iter == idMap.end()) {
            continue; // never began (or a 16th touch)
        }
        const int index = iter->second;
        Touch* touch = g_touches[index];
        // Returning here means no MOVED event is dispatched for this batch, even for touches
        // already added.
        if (!touch) {
            log("GLView: touch slot %d is empty; moves ignored", index);
            return;
        }
        addTouchAt(*this, touchEvent, touch, index, xs[i], ys[i]);
    }
    dispatchTouches(touchEvent, EventTouch::EventCode::MOVED);
}

// eventCode is cast back to an EventCode; the two wrappers below pass ENDED or CANCELLED.
void GLView::handleTouchesOfEndOrCancel(int eventCode, int num, const intptr_t ids[], const float xs[],
                                        const float ys[]) {
    if (num <= 0 || !ids || !xs || !ys) {
        return;
    }
    std::unordered_map<intptr_t, int>& idMap = touchIdMap();
    EventTouch touchEvent;

    for (int i = 0; i < num; ++i) {
        auto iter = idMap.find(ids[i]);
        if (iter == idMap.end()) {
            continue;
        }
        const int index = iter->second;
        Touch* touch = g_touches[index];
        if (!touch) {
            log("GLView: touch slot %d is empty; ends ignored", index);
            return;
        }
        addTouchAt(*this, touchEvent, touch, index, xs[i], ys[i]);
        // The slot is free while listeners run.
        g_touches[index] = nullptr;
        removeUsedIndexBit(index);
        // Erasing through the iterator is fine because the loop looks ids up rather than walking
        // the map.
        idMap.erase(iter);
    }

    // Copied before dispatch, so the releases below don't depend on what listeners do to the
    // event's list.
    const std::vector<Touch*> finished = touchEvent.getTouches();
    dispatchTouches(touchEvent, static_cast<EventTouch::EventCode>(eventCode));

    // The view's references: the touches die here unless a listener kept one.
    for (Touch* touch : finished) {
        touch->release();
    }
}

void GLView::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::ENDED), num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::CANCELLED), num, ids, xs, ys);
}

int GLView::getActiveTouchCount() {
    // Counts slots in use, which under the slot/map invariant equals the number of mapped ids.
    int count = 0;
    for (int i = 0; i < MAX_TOUCHES; ++i) {
        if (g_indexBitsUsed & (1u << i)) {
            ++count;
        }
    }
    return count;
}

void GLView::setTouchFactoryForTesting(TouchFactory factory) {
    // Passing null restores the default nothrow factory.
    g_touchFactory = factory ? factory : &newTouch;
}

void GLView::resetTouchesForTesting() {
    // Drops the view's reference on each held touch and clears the bits and map, so the next begin
    // starts at slot 0.
    for (Touch*& touch : g_touches) {
        if (touch) {
            touch->release();
            touch = nullptr;
        }
    }
    g_indexBitsUsed = 0;
    touchIdMap().clear();
}

} // namespace kite
