// Widget: creation, display state, sizes and positions, flipping, layout
// parameters, cloning and the node overrides. Touches are in
// WidgetTouch.cpp, focus in WidgetFocus.cpp.
#include "ui/Widget.h"

#include <new>

#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Log.h"

namespace kite {
namespace ui {

// Two-phase construction: a nothrow allocation, then init(). A failed init releases the new
// object, which holds its only reference, so nothing leaks. On success the caller gets an
// autoreleased widget and must retain it to keep it.
Widget* Widget::create() {
    Widget* widget = new (std::nothrow) Widget();
    if (widget == nullptr) {
        log("Widget::create: out of memory");
        return nullptr;
    }
    if (!widget->init()) {
        widget->release();
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

// Order matters here. The base node is set up first and the renderers second, so setBright(true)
// runs onPressStateChangedToNormal against renderers that already exist. _ignoreSize starts false,
// so ignoreContentAdaptWithSize(true) does not return early and sets the content size from the
// renderer.
bool Widget::init() {
    if (!ProtectedNode::init()) return false;
    initRenderer();
    setBright(true);
    // The default focus handler captures this. copyProperties never copies onFocusChanged, so a
    // clone keeps its own handler.
    onFocusChanged = [this](Widget* lost, Widget* gained) { onFocusChange(lost, gained); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreContentAdaptWithSize(true);
    return true;
}

Widget::~Widget() {
    // The listener is removed from the dispatcher before the widget drops its reference, so its
    // lambdas, which capture this, cannot be called after destruction.
    if (_touchListener != nullptr) {
        _eventDispatcher->removeEventListener(_touchListener);
        KT_SAFE_RELEASE_NULL(_touchListener);
    }
    // A destroyed widget must not stay the focused one.
    if (s_focusedWidget == this) s_focusedWidget = nullptr;
    // Clearing the map drops the widget's references to its layout parameters.
    _layoutParameterDictionary.clear();
}

std::string Widget::getDescription() const { return "Widget"; }

// ---- display state ----

void Widget::setEnabled(bool enabled) { _enabled = enabled; }

void Widget::setBright(bool bright) {
    _bright = bright;
    if (_bright) {
        // Reset first, so the normal look is always applied.
        _brightStyle = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        // Turning brightness off leaves _brightStyle untouched and only shows the disabled look.
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style) {
    // Repeating the current style does nothing, which is why setBright resets to NONE first.
    // Setting NONE stores the style but runs no look hook.
    if (_brightStyle == style) return;
    _brightStyle = style;
    switch (_brightStyle) {
    case BrightStyle::NORMAL:
        onPressStateChangedToNormal();
        break;
    case BrightStyle::HIGHLIGHT:
        onPressStateChangedToPressed();
        break;
    case BrightStyle::NONE:
        break;
    }
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == _highlight) return;
    _highlight = highlighted;
    if (_bright) {
        setBrightStyle(_highlight ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    } else {
        // While not bright, a highlight change only re-shows the disabled look and leaves
        // _brightStyle as it was.
        onPressStateChangedToDisabled();
    }
}

void Widget::setEventCallback(const ktWidgetEventCallback& callback) { _ktEventCallback = callback; }

// ---- sizes and positions ----

Size Widget::parentContentSize() const {
    const Node* parent = getParent();
    return parent != nullptr ? parent->getContentSize() : Size();
}

void Widget::setContentSize(const Size& size) {
    ProtectedNode::setContentSize(size);
    // The request is kept as _customSize even while ignoring it. For the bare widget,
    // getVirtualRendererSize returns the size just applied, so the request stands. An override
    // that returns a renderer size of 40x20 would make the node 40x20 while _customSize stays
    // 100x50.
    _customSize = size;
    if (_ignoreSize) {
        // Through the node's setter, so the anchor in points follows.
        ProtectedNode::setContentSize(getVirtualRendererSize());
    }
    // The percent size is refreshed only while running, and a zero parent dimension yields 0
    // instead of a division. For example, a width of 100 under a 400-wide parent gives 0.25.
    if (_running) {
        const Size parentSize = parentContentSize();
        _sizePercent.x = parentSize.width > 0.0f ? _customSize.width / parentSize.width : 0.0f;
        _sizePercent.y = parentSize.height > 0.0f ? _customSize.height / parentSize.height : 0.0f;
    }
    // Runs on every call, even when the size did not change, so children are always re-laid out.
    onSizeChanged();
}

void Widget::setSize(const Size& size) { setContentSize(size); }

void Widget::setSizePercent(const Vec2& percent) {
    _sizePercent = percent;
    Size size = _customSize;
    // When not running or without a parent, only the percent is stored and the size falls back to
    // _customSize. For example, 0.5 x 0.25 of an 800x600 parent gives 400x150.
    if (_running && getParent() != nullptr) {
        const Size parentSize = parentContentSize();
        size = Size(parentSize.width * percent.x, parentSize.height * percent.y);
    }
    setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
    // setContentSize stored the renderer's size as _customSize when ignoring; writing the derived
    // size back keeps it for when ignoring is turned off.
    _customSize = size;
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    if (_ignoreSize == ignore) return;
    _ignoreSize = ignore;
    // Turning ignoring off restores the last requested size.
    setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
}

const Size& Widget::getLayoutSize() { return _contentSize; }

// The bare widget is its own renderer and reports its content size, so ignoring the size changes
// nothing for it.
Node* Widget::getVirtualRenderer() { return this; }

Size Widget::getVirtualRendererSize() const { return _contentSize; }

void Widget::updateSizeAndPosition(const Size& parentSize) {
    switch (_sizeType) {
    case SizeType::ABSOLUTE:
        setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
        // This percent uses the given parentSize, whether or not the widget is running.
        _sizePercent.x = parentSize.width > 0.0f ? _customSize.width / parentSize.width : 0.0f;
        _sizePercent.y = parentSize.height > 0.0f ? _customSize.height / parentSize.height : 0.0f;
        break;
    case SizeType::PERCENT: {
        const Size size(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
        setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
        // Set after setContentSize, which may have stored the renderer's size instead.
        _customSize = size;
        break;
    }
    }

    Vec2 position = getPosition();
    switch (_positionType) {
    case PositionType::ABSOLUTE:
        if (parentSize.width <= 0.0f || parentSize.height <= 0.0f) {
            _positionPercent = Vec2::ZERO;
        } else {
            _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
        }
        break;
    case PositionType::PERCENT:
        // For example, a percent position of 0.5 x 0.5 in an 800x600 parent gives (400, 300).
        position = Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
        break;
    }
    // When running under a widget parent, setPosition also recomputes _positionPercent from the
    // final position.
    setPosition(position);
}

void Widget::onSizeChanged() {
    // A child's update may change the list: walk a snapshot.
    const Vector<Node*> children(_children);
    for (Node* child : children) {
        // Each widget child gets this widget's content size as its parent size. A child's own
        // setContentSize calls onSizeChanged, so the update cascades down nested widgets.
        if (auto* widget = dynamic_cast<Widget*>(child)) widget->updateSizeAndPosition(getContentSize());
    }
}

void Widget::setPosition(const Vec2& position) {
    // Under a plain node, or while not running, _positionPercent keeps its old value.
    if (_running) {
        if (Widget* parent = getWidgetParent()) {
            const Size& parentSize = parent->getContentSize();
            if (parentSize.width <= 0.0f || parentSize.height <= 0.0f) {
                _positionPercent = Vec2::ZERO;
            } else {
                _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
            }
        }
    }
    ProtectedNode::setPosition(position);
}

Widget* Widget::getWidgetParent() { return dynamic_cast<Widget*>(getParent()); }

float Widget::getLeftBoundary() const {
    // Scale and rotation are not included. For example, x = 100, anchor 0.5 and width 40 give a
    // left edge at 80 and a right edge at 120.
    return getPosition().x - getAnchorPoint().x * _contentSize.width;
}

float Widget::getBottomBoundary() const {
    return getPosition().y - getAnchorPoint().y * _contentSize.height;
}

float Widget::getRightBoundary() const { return getLeftBoundary() + _contentSize.width; }

float Widget::getTopBoundary() const { return getBottomBoundary() + _contentSize.height; }

// ---- flipping and scale ----

void Widget::setScaleX(float scaleX) { ProtectedNode::setScaleX(_flippedX ? -scaleX : scaleX); }

float Widget::getScaleX() const {
    const float s = ProtectedNode::getScaleX();
    // The stored scale carries the flip as its sign, and negating again returns the unflipped
    // value. With flippedX set, setScaleX(2) stores -2 and getScaleX returns 2.
    return _flippedX ? -s : s;
}

void Widget::setScaleY(float scaleY) { ProtectedNode::setScaleY(_flippedY ? -scaleY : scaleY); }

float Widget::getScaleY() const {
    const float s = ProtectedNode::getScaleY();
    return _flippedY ? -s : s;
}

void Widget::setScale(float scale) {
    setScaleX(scale);
    setScaleY(scale);
    // Z has no flip, so it goes straight to the node.
    ProtectedNode::setScaleZ(scale);
}

void Widget::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

// Only the X scale is reported, even after setScale(x, y) with different values.
float Widget::getScale() const { return getScaleX(); }

void Widget::setFlippedX(bool flippedX) {
    // The unflipped value is read before the flag changes and written back after it, which applies
    // the new sign. Flipping an unflipped scale of 2 stores -2, and flipping it again the same way
    // leaves -2.
    const float unflipped = getScaleX();
    _flippedX = flippedX;
    setScaleX(unflipped);
}

void Widget::setFlippedY(bool flippedY) {
    const float unflipped = getScaleY();
    _flippedY = flippedY;
    setScaleY(unflipped);
}

// ---- layout parameters ----

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    if (parameter == nullptr) return;
    _layoutParameterDictionary.insert(static_cast<int>(parameter->getLayoutType()), parameter);
    // The last parameter set becomes current, whatever its type.
    _layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const { return getLayoutParameter(_layoutParameterType); }

LayoutParameter* Widget::getLayoutParameter(LayoutParameter::Type type) const {
    return _layoutParameterDictionary.at(static_cast<int>(type));
}

// ---- cloning ----

Widget* Widget::createCloneInstance() { return create(); }

Widget* Widget::clone() {
    // createCloneInstance is virtual, so the copy has the model's class. Properties are copied
    // before the children.
    Widget* copy = createCloneInstance();
    if (copy == nullptr) return nullptr;
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

void Widget::copyClonedWidgetChildren(Widget* model) {
    const Vector<Node*> children(model->getChildren());
    for (Node* child : children) {
        auto* widgetChild = dynamic_cast<Widget*>(child);
        // Only widget children are cloned. Plain nodes and children whose clone fails are skipped.
        if (widgetChild == nullptr) continue;
        Widget* copy = widgetChild->createCloneInstance();
        if (copy == nullptr) continue;
        copy->copyProperties(widgetChild);
        copy->copyClonedWidgetChildren(widgetChild);
        addChild(copy);
    }
}

void Widget::copyProperties(Widget* model) {
    if (model == nullptr) return;
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    // The copy builds its own listener, bound to itself, instead of sharing the model's.
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    // Set directly before setContentSize, so the size resolves under the model's rule. _customSize
    // is copied afterwards because setContentSize may have stored the renderer's size.
    _ignoreSize = model->_ignoreSize;
    setContentSize(model->getContentSize());
    _customSize = model->_customSize;
    _sizeType = model->_sizeType;
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    // Unflipped values; the flips follow and turn them into signs.
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    _touchEventCallback = model->_touchEventCallback;
    _touchEventListener = model->_touchEventListener;
    _touchEventSelector = model->_touchEventSelector;
    _clickEventListener = model->_clickEventListener;
    // Copies only the flag; the process-wide focused widget is not changed.
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    _propagateTouchEvents = model->_propagateTouchEvents;

    // The subclass hook runs after the common state and before the layout parameters.
    copySpecialProperties(model);

    // The model's current parameter goes last, so it is the copy's current
    // one too (the map has no order of its own).
    LayoutParameter* current = model->getLayoutParameter();
    for (const auto& entry : model->_layoutParameterDictionary) {
        // Each parameter is cloned, so the copy holds its own parameter objects rather than the
        // model's.
        if (entry.second != current) setLayoutParameter(entry.second->clone());
    }
    if (current != nullptr) setLayoutParameter(current->clone());
}

// ---- node ----

void Widget::onEnter() {
    // A widget entered without a parent (a scene root) has nothing to
    // follow: it keeps its size and position.
    if (getParent() != nullptr) updateSizeAndPosition(getParent()->getContentSize());
    ProtectedNode::onEnter();
}

void Widget::onExit() {
    // Stops any scheduled per-frame update while the widget is out of the scene.
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // An invisible widget skips adaptRenderers and the traversal of its whole subtree.
    if (!_visible) return;
    // Renderers are brought up to date just before every drawing.
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

} // namespace ui
} // namespace kite
