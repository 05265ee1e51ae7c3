// Layers: full-window nodes that can receive input, and two coloured kinds.
//
// kite::Layer creates, on request, its own touch listener (all touches at
// once, or one touch at a time, optionally swallowing), acceleration
// listener and keyboard listener, each calling the layer's overridable
// handlers and registered with scene-graph priority, so the layer's place in
// the tree decides who is asked first; they are paused and resumed with the
// layer. kite::LayerColor draws a rectangle of its content size in its
// displayed colour and opacity with one custom render command per frame;
// kite::LayerGradient colours the rectangle's corners for a two-colour
// gradient along a direction.
//
// Ownership: create() functions return autoreleased layers (null when
// allocation or init fails). The event dispatcher holds each registered
// listener; the layer retains its own listeners too while their switch is
// on (so that switching off stays safe even when someone else already
// removed them from the dispatcher) and releases them when switched off or
// destroyed; the dispatcher drops them when the layer is destroyed. A colour
// layer keeps the shared program state of its program (held by the
// program-state cache).
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/BlendProtocol.h"
#include "2d/Node.h"
#include "base/EventKeyboard.h" // EventKeyboard::KeyCode
#include "base/Types.h"
#include "base/math/Vec2.h"
#include "base/math/Vec3.h"
#include "renderer/CustomCommand.h"

namespace kite {

class Acceleration;
class Event;
class EventListener;
class EventListenerAcceleration;
class EventListenerKeyboard;
class Renderer;
class Touch;

class Layer : public Node {
public:
    // Touch modes: 0 delivers all touches at once, any other value one touch
    // at a time.
    enum TouchMode : int32_t {
        ALL_AT_ONCE = 0,
        ONE_BY_ONE = 1,
    };

    // Autoreleased, initialised (window size); null when allocation or init fails.
    static Layer* create();

    // Ignores the anchor point for the position, anchor (0.5, 0.5); touch,
    // accelerometer and keyboard off, touch mode 0, swallowing on.
    Layer();
    ~Layer() override;

    // Content size = the director's window size. True.
    bool init() override;
    // "<Layer | Tag = %d>"
    std::string getDescription() const override;

    // Kept from older versions of the engine; they do nothing (the began
    // one refuses the touch).
    virtual bool legacyTouchBegan(Touch* touch, Event* event);
    virtual void legacyTouchMoved(Touch* touch, Event* event);
    virtual void legacyTouchEnded(Touch* touch, Event* event);
    virtual void legacyTouchCancelled(Touch* touch, Event* event);
    virtual void legacyTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    // One-at-a-time handlers. The began one returns true: the layer claims
    // every touch that reaches it.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // All-at-once handlers; do nothing.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    virtual void legacyAccelerate(Acceleration* acceleration);
    // Called with every acceleration sample while the accelerometer is on;
    // does nothing.
    virtual void onAcceleration(Acceleration* acceleration, Event* event);

    virtual void legacyRegisterWithTouchDispatcher();

    // On: makes the layer's touch listener and registers it with the event
    // dispatcher at scene-graph priority (it hears touches while the layer
    // is in the running scene). In touch mode ALL_AT_ONCE, the default, the
    // listener calls the onTouches* handlers; in any other mode (set
    // ONE_BY_ONE first) it calls onTouchBegan/Moved/Ended/Cancelled, one
    // touch at a time, swallowing the touches it claims when
    // isSwallowsTouches(). Off: removes and releases the listener. Setting
    // the current value does nothing; when the listener cannot be made,
    // touch stays off (logged).
    virtual void setTouchEnabled(bool enabled);
    virtual bool isTouchEnabled() const { return _touchEnabled; }
    // Store the value; while touch is on, the listener is replaced by one
    // made with the new setting.
    virtual void setTouchMode(int32_t mode);
    virtual int32_t getTouchMode() const { return _touchMode; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    // Switches the device accelerometer together with the layer's
    // acceleration listener.
    virtual void setAccelerometerEnabled(bool enabled);
    // Sets the device's sampling interval, but only while the accelerometer
    // is on and the layer is running.
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);

    virtual void legacyKeyBackClicked();
    virtual void legacyKeyMenuClicked();
    // Called for every key press and release while the keyboard is on; do
    // nothing.
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);

    // The keyboard switch under its older name.
    virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
    virtual void setKeypadEnabled(bool enabled);
    virtual void legacyKeypadHook1();
    virtual void legacyKeypadHook2();

    // The listeners while their switch is on, else null.
    EventListener* getTouchListener() const { return _touchListener; }
    EventListenerKeyboard* getKeyboardListener() const { return _keyboardListener; }
    EventListenerAcceleration* getAccelerationListener() const { return _accelerationListener; }

protected:
    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    EventListener* _touchListener = nullptr;
    EventListenerKeyboard* _keyboardListener = nullptr;
    EventListenerAcceleration* _accelerationListener = nullptr;
    int32_t _touchMode = ALL_AT_ONCE;
    bool _swallowsTouches = true;
};

class LayerColor : public Layer, public BlendProtocol {
public:
    // Transparent black, the size of the window; null on failure.
    static LayerColor* create();
    // The colour, the size of the window; null on failure.
    static LayerColor* create(const Color4B& color);
    // The colour and size; null on failure.
    static LayerColor* create(const Color4B& color, float width, float height);

    LayerColor();
    ~LayerColor() override;

    // initWithColor((0, 0, 0, 0), window width, window height).
    bool init() override;
    // initWithColor(colour, window width, window height).
    virtual bool initWithColor(const Color4B& color);
    // Window-sized layer first, then blend (GL_SRC_ALPHA,
    // GL_ONE_MINUS_SRC_ALPHA), the colour and opacity, the corners for the
    // size and the program "ShaderPositionColor_noMVP". True.
    virtual bool initWithColor(const Color4B& color, float width, float height);

    // "<LayerColor | Tag = %d>"
    std::string getDescription() const override;

    // Places the corners at (0, 0), (w, 0), (0, h), (w, h) (always), then
    // the node's content size.
    void setContentSize(const Size& size) override;
    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    // Queues one custom command that draws the rectangle with the corner
    // colours, at the node's global z order, blended with getBlendFunc().
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Corner data, in the order (0, 0), (w, 0), (0, h), (w, h).
    const Vec2* getSquareVertices() const { return _squareVertices; }
    const Color4F* getSquareColors() const { return _squareColors; }
    // The corners as the last draw placed them in view space.
    const Vec3* getNoMVPVertices() const { return _noMVPVertices; }

    // Every corner gets the displayed colour and opacity, each / 255.
    void updateColor() override;

protected:
    // The draw callback the custom command runs; counts one draw call and
    // four vertices in the renderer that queued it.
    void onDraw(Renderer* renderer, const Mat4& transform, uint32_t flags);

    BlendFunc _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
    CustomCommand _customCommand;
    Vec3 _noMVPVertices[4];
};

class LayerGradient : public LayerColor {
public:
    // Opaque black to opaque black along (0, -1), the size of the window;
    // null on failure.
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    LayerGradient();
    ~LayerGradient() override;

    // initWithColor((0, 0, 0, 255), (0, 0, 0, 255)).
    bool init() override;
    // Along (0, -1).
    virtual bool initWithColor(const Color4B& start, const Color4B& end);
    // End colour and opacity, start opacity, vector; compressed
    // interpolation on; then the colour layer with the start colour, opaque.
    virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);
    using LayerColor::initWithColor;

    // "<LayerGradient | Tag = %d>"
    std::string getDescription() const override;

    // The start colour is the node's colour.
    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return _realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(uint8_t opacity);
    uint8_t getStartOpacity() const { return _startOpacity; }
    void setEndOpacity(uint8_t opacity);
    uint8_t getEndOpacity() const { return _endOpacity; }
    // Direction from the start colour to the end colour.
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return _alongVector; }
    // Stretch the gradient so that a diagonal direction still reaches the
    // full start and end colours at the corners.
    void setCompressedInterpolation(bool compressed);
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

    // Sets the corner colours: start colour and opacity blended into the end
    // ones along the direction vector, each scaled by the displayed opacity.
    void updateColor() override;

protected:
    Color3B _endColor = Color3B::BLACK;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _alongVector = Vec2(0.0f, -1.0f);
    bool _compressedInterpolation = true;
};

} // namespace kite
