// Widget: taking touches, the pressed look that follows the finger, and
// reporting touch and click events.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Log.h"
#include "base/Touch.h"
#include "ui/Layout.h"  // clipping containers limit where a widget can be hit
#include "ui/Widget.h"

namespace kite {
namespace ui {

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == _touchEnabled) return;
    _touchEnabled = enabled;
    if (_touchEnabled) {
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
        if (listener == nullptr) {
            log("Widget::setTouchEnabled: no touch listener could be made");
            _touchEnabled = false;
            return;
        }
        _touchListener = listener;
        _touchListener->retain();
        _touchListener->setSwallowTouches(true);
        // Through the virtual operations, so subclasses' overrides are reached.
        _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else {
        _eventDispatcher->removeEventListener(_touchListener);
        KT_SAFE_RELEASE_NULL(_touchListener);
    }
}

void Widget::addTouchEventListener(const ktWidgetTouchCallback& callback) { _touchEventCallback = callback; }

void Widget::addTouchEventListener(Ref* target, SEL_TouchEvent selector) {
    _touchEventListener = target;
    _touchEventSelector = selector;
}

void Widget::addClickEventListener(const ktWidgetClickCallback& callback) { _clickEventListener = callback; }

bool Widget::hitTest(const Vec2& worldPoint) {
    const Vec2 p = convertToNodeSpace(worldPoint);
    // Edges are included. A touch location comes through inverse matrices
    // (the GL view's projection, then this node's transform) and lands a few
    // ulps off: a point within that rounding of an edge is on it.
    const float extent = std::max({1.0f, std::fabs(p.x), std::fabs(p.y), _contentSize.width, _contentSize.height});
    const float slack = 16.0f * FLT_EPSILON * extent;
    return p.x >= -slack && p.x <= _contentSize.width + slack && p.y >= -slack &&
           p.y <= _contentSize.height + slack;
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) {
    // Only widget parents count: the climb stops at the first plain node.
    Layout* clipping = nullptr;
    for (Widget* parent = getWidgetParent(); parent != nullptr; parent = parent->getWidgetParent()) {
        auto* layout = dynamic_cast<Layout*>(parent);
        if (layout != nullptr && layout->isClippingEnabled()) {
            clipping = layout;
            break;
        }
    }
    if (clipping == nullptr) return true;
    return clipping->hitTest(worldPoint) && clipping->isClippingParentContainsPoint(worldPoint);
}

namespace {

// True when this widget and every widget above it is enabled and every node
// above it is visible.
bool ancestorsAllowTouch(Widget* widget) {
    for (Node* n = widget->getParent(); n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) return false;
        auto* w = dynamic_cast<Widget*>(n);
        if (w != nullptr && !w->isEnabled()) return false;
    }
    return true;
}

} // namespace

bool Widget::onTouchBegan(Touch* touch, Event* /*event*/) {
    _hitted = false;
    if (isVisible() && isEnabled() && ancestorsAllowTouch(this)) {
        _touchBeganPosition = touch->getLocation();
        if (hitTest(_touchBeganPosition) && isClippingParentContainsPoint(_touchBeganPosition)) {
            _hitted = true;
        }
    }
    if (!_hitted) return false;

    // The callbacks below may release this widget.
    retain();
    setHighlighted(true);
    Widget* parent = getWidgetParent();
    if (_propagateTouchEvents && parent != nullptr) {
        parent->interceptTouchEvent(TouchEventType::BEGAN, this, touch);
    }
    reportEvent(TouchEventType::BEGAN);
    release();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* /*event*/) {
    retain();
    _touchMovePosition = touch->getLocation();
    setHighlighted(hitTest(_touchMovePosition));
    Widget* parent = getWidgetParent();
    if (_propagateTouchEvents && parent != nullptr) {
        parent->interceptTouchEvent(TouchEventType::MOVED, this, touch);
    }
    reportEvent(TouchEventType::MOVED);
    release();
}

void Widget::onTouchEnded(Touch* touch, Event* /*event*/) {
    retain();
    _touchEndPosition = touch->getLocation();
    Widget* parent = getWidgetParent();
    if (_propagateTouchEvents && parent != nullptr) {
        parent->interceptTouchEvent(TouchEventType::ENDED, this, touch);
    }
    const bool inside = _highlight;
    setHighlighted(false);
    if (inside) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
    release();
}

void Widget::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
    retain();
    setHighlighted(false);
    cancelUpEvent();
    release();
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(type, sender, touch);
}

void Widget::releaseUpEvent() { reportEvent(TouchEventType::ENDED); }

void Widget::cancelUpEvent() { reportEvent(TouchEventType::CANCELED); }

void Widget::reportEvent(TouchEventType type) {
    // Copies: a callback may replace the callbacks (or destroy the widget's
    // last other reference) while it runs.
    retain();
    if (_touchEventCallback) {
        const ktWidgetTouchCallback callback = _touchEventCallback;
        callback(this, type);
    }
    if (_touchEventListener != nullptr && _touchEventSelector != nullptr) {
        (_touchEventListener->*_touchEventSelector)(this, type);
    }
    if (type == TouchEventType::ENDED && _clickEventListener) {
        const ktWidgetClickCallback callback = _clickEventListener;
        callback(this);
    }
    release();
}

} // namespace ui
} // namespace kite
