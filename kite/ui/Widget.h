// kite::ui::Widget: the base of the interface controls. A widget can take
// touches on its own rectangle (with a pressed look that follows the finger),
// reports touch and click events to callbacks, sizes and places itself in
// absolute units or as fractions of its parent's size, carries layout
// parameters for the layout containers, takes part in focus movement between
// widgets and clones itself with its widget children. A bare widget draws
// nothing; subclasses supply renderers through the protected hooks.
//
// Ownership:
// - create() and clone() return autoreleased widgets.
// - The widget retains its touch listener (while touch is enabled; the event
//   dispatcher retains it too) and one layout parameter per kind.
// - The touch-event target of addTouchEventListener(target, selector) is not
//   retained: it must outlive the widget or be replaced first.
// - getCurrentFocusedWidget() is a plain, process-wide pointer, cleared when
//   that widget is destroyed.
// - Event callbacks run with the widget retained, so a callback may remove
//   (and so release) its own widget.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "base/Map.h"
#include "ui/LayoutParameter.h"
#include "ui/ProtectedNode.h"

namespace kite {

class Event;
class EventListenerTouchOneByOne;
class Touch;

namespace ui {

class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class FocusDirection : int { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    enum class TouchEventType : int { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    enum class BrightStyle : int { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };
    enum class SizeType : int { ABSOLUTE = 0, PERCENT = 1 };
    enum class PositionType : int { ABSOLUTE = 0, PERCENT = 1 };

    using ktWidgetTouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ktWidgetClickCallback = std::function<void(Ref* sender)>;
    using ktWidgetEventCallback = std::function<void(Ref* sender, int eventType)>;
    // A member of the touch-event target taking (sender, type).
    using SEL_TouchEvent = void (Ref::*)(Ref* sender, TouchEventType type);

    // A new autoreleased widget (anchor at the centre, following its
    // renderer's size, enabled, bright, not touchable); null when it cannot
    // initialise.
    static Widget* create();

    // ---- state ----
    // Only stores the flag; the look does not change.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // True: normal look (runs onPressStateChangedToNormal); false: disabled look.
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlight; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return _brightStyle; }

    // ---- touches ----
    // On: a swallowing one-by-one listener bound to this widget at
    // scene-graph priority; off: the listener is removed.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // Stored only; the widget never calls it.
    virtual void setEventCallback(const ktWidgetEventCallback& callback);
    void addTouchEventListener(const ktWidgetTouchCallback& callback);
    void addTouchEventListener(Ref* target, SEL_TouchEvent selector);
    void addClickEventListener(const ktWidgetClickCallback& callback);
    // True: touch phases also go to the parent widget's interceptTouchEvent.
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    // World points of the last began, moved and ended phases.
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    // True when the world point lies in (0, 0) .. content size, edges included.
    virtual bool hitTest(const Vec2& worldPoint);
    // True when the point passes every clipping layout container above this
    // widget (through widget parents only).
    bool isClippingParentContainsPoint(const Vec2& worldPoint);

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // Passes the call to the parent widget; containers that react to their
    // descendants' touches override it.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

    // ---- flipping and scale (the flip is kept as the scale's sign; the
    //      getters always return the unflipped scale) ----
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    float getScale() const override;
    void setScale(float scaleX, float scaleY) override;

    // ---- size and position ----
    // Also updates the percent position when running under a widget parent.
    void setPosition(const Vec2& position) override;
    using Node::setPosition;
    void setPositionPercent(const Vec2& percent) { _positionPercent = percent; }
    const Vec2& getPositionPercent() const { return _positionPercent; }
    void setPositionType(PositionType type) { _positionType = type; }
    PositionType getPositionType() const { return _positionType; }
    void setSizeType(SizeType type) { _sizeType = type; }
    SizeType getSizeType() const { return _sizeType; }
    // Stores the requested size (the renderer's size wins while ignoring
    // it), recomputes the percent size when running and tells the children.
    void setContentSize(const Size& size) override;
    virtual void setSize(const Size& size);
    virtual void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent() const { return _sizePercent; }
    const Size& getCustomSize() const { return _customSize; }
    virtual const Size& getLayoutSize();
    // True: the content size follows the renderer's natural size.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    virtual Node* getVirtualRenderer();
    virtual Size getVirtualRendererSize() const;
    // Re-derives size and position from the parent's size by the size and
    // position types.
    void updateSizeAndPosition(const Size& parentSize);
    // The parent when it is a widget, else null.
    Widget* getWidgetParent();
    // Edges of the widget's box in the parent's coordinates.
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;

    // ---- layout parameters (one per kind; the last one set is current) ----
    // Ignores null; retains the parameter and releases the one it replaces.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const override;
    // The parameter held for a kind, current or not; null when none.
    LayoutParameter* getLayoutParameter(LayoutParameter::Type type) const;

    // ---- focus ----
    bool isFocused() const { return _focused; }
    void setFocused(bool focused) { _focused = focused; }
    bool isFocusEnabled() const { return _focusEnabled; }
    void setFocusEnabled(bool enabled) { _focusEnabled = enabled; }
    static Widget* getCurrentFocusedWidget();
    // The widget that should take the focus when it moves in `direction`
    // from `current`.
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    // Moves the focus from `lost` (or the focused widget, when `lost` is not
    // focused) to `gained`, telling both and dispatching a focus event; nothing
    // when they are the same.
    void dispatchFocusEvent(Widget* lost, Widget* gained);
    // The default focus bookkeeping (onFocusChanged after init).
    void onFocusChange(Widget* lost, Widget* gained);
    std::function<void(Widget* lost, Widget* gained)> onFocusChanged;
    std::function<Widget*(FocusDirection direction)> onNextFocusedWidget;

    // ---- cloning ----
    // A new autoreleased widget of the same class with this widget's
    // settings, parameters and (recursively) widget children.
    Widget* clone();
    void copyProperties(Widget* model);

    // ---- node ----
    std::string getDescription() const override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    bool init() override;

    ~Widget() override;

protected:
    Widget() = default;

    // Tells the widget children the new size (not the protected children).
    virtual void onSizeChanged();
    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void adaptRenderers() {}
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* /*model*/) {}
    virtual void copyClonedWidgetChildren(Widget* model);

    // The parent widget's content size, else the plain parent's; zero
    // without a parent.
    Size parentContentSize() const;
    // Reports one event to the callbacks, with the widget retained.
    void reportEvent(TouchEventType type);

    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    bool _ignoreSize = false;
    bool _propagateTouchEvents = true;
    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    bool _hitted = false;
    EventListenerTouchOneByOne* _touchListener = nullptr;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    Map<int, LayoutParameter*> _layoutParameterDictionary;
    LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;
    bool _focused = false;
    bool _focusEnabled = true;

    Ref* _touchEventListener = nullptr;  // not retained
    SEL_TouchEvent _touchEventSelector = nullptr;
    ktWidgetTouchCallback _touchEventCallback;
    ktWidgetClickCallback _clickEventListener;
    ktWidgetEventCallback _ktEventCallback;

private:
    static Widget* s_focusedWidget;
};

} // namespace ui
} // namespace kite
