/*
 * Implements three node kinds: Layer builds and drops its own touch, acceleration and keyboard
 * listeners whenever a switch changes, and each listener only forwards to the layer's virtual
 * handlers. LayerColor keeps four corner positions and four corner colours in step with its
 * content size and displayed colour. Each draw queues one custom command whose callback draws the
 * corners as a triangle strip, with the positions already moved into view space. LayerGradient
 * replaces updateColor to blend a start and an end colour across the corners. Because init paths
 * call the virtual setContentSize and updateColor, a subclass's fields must be set before its base
 * init runs.
 */
#include "2d/Layer.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouch.h"
#include "base/Log.h"
#include "base/RefCreate.h"
#include "base/math/Vec4.h"
#include "platform/Device.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace kite {

namespace {

// The draw callback hands these arrays to GL as tightly packed floats.
static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 must be three packed floats");
static_assert(sizeof(Color4F) == 4 * sizeof(float), "Color4F must be four packed floats");


// The 64-byte buffer holds the longest possible result with room to spare: "<LayerGradient | Tag =
// -2147483648>" is 35 characters.
std::string describe(const char* kind, int tag) {
    char text[64];
    std::snprintf(text, sizeof(text), "<%s | Tag = %d>", kind, tag);
    return text;
}

// Releases and forgets a listener the layer holds, after the dispatcher let
// go of it.
template <typename T>
void dropListener(EventDispatcher* dispatcher, T*& listener) {
    // A null listener means the switch is already off, so a second call does nothing.
    if (listener == nullptr) {
        return;
    }
    // Without a dispatcher, only the layer's own reference is released.
    if (dispatcher != nullptr) {
        dispatcher->removeEventListener(listener);
    }
    listener->release();
    // Clearing the pointer is what lets setTouchEnabled(true) see that a new listener must be
    // built.
    listener = nullptr;
}

} // namespace

// ---- Layer ----

Layer* Layer::create() {
    Layer* layer = new (std::nothrow) Layer();
    if (layer == nullptr) {
        log("Layer::create: out of memory");
        return nullptr;
    }
    return finishCreate(layer, layer->init());
}

Layer::Layer() {
    // Set in the constructor, so every layer kind has them before any init runs.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() {
    // The dispatcher drops the listeners with the node's other listeners;
    // only the layer's own references go here.
    KT_SAFE_RELEASE(_touchListener);
    KT_SAFE_RELEASE(_keyboardListener);
    KT_SAFE_RELEASE(_accelerationListener);
}

bool Layer::init() {
    // From LayerColor::initWithColor this virtual call reaches LayerColor::setContentSize, which
    // writes window-size corners that the caller then resets.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Layer::getDescription() const {
    return describe("Layer", _tag);
}

// Nothing in this file calls the legacy handlers; the listeners built below call only the on*
// handlers.
bool Layer::legacyTouchBegan(Touch* /*touch*/, Event* /*event*/) { return false; }
void Layer::legacyTouchMoved(Touch* /*touch*/, Event* /*event*/) {}
void Layer::legacyTouchEnded(Touch* /*touch*/, Event* /*event*/) {}
void Layer::legacyTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}
void Layer::legacyTouchesBegan(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
void Layer::legacyTouchesMoved(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
void Layer::legacyTouchesEnded(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
void Layer::legacyTouchesCancelled(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}

// Returning true makes a one-by-one listener claim every touch that reaches it; with swallowing
// on, other listeners then miss that touch.
bool Layer::onTouchBegan(Touch* /*touch*/, Event* /*event*/) { return true; }
void Layer::onTouchMoved(Touch* /*touch*/, Event* /*event*/) {}
void Layer::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {}
void Layer::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}
void Layer::onTouchesBegan(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
void Layer::onTouchesMoved(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
void Layer::onTouchesEnded(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}

void Layer::legacyAccelerate(Acceleration* /*acceleration*/) {}
void Layer::onAcceleration(Acceleration* /*acceleration*/, Event* /*event*/) {}
void Layer::legacyRegisterWithTouchDispatcher() {}

void Layer::legacyKeyBackClicked() {}
void Layer::legacyKeyMenuClicked() {}
void Layer::onKeyPressed(EventKeyboard::KeyCode /*keyCode*/, Event* /*event*/) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode /*keyCode*/, Event* /*event*/) {}
void Layer::legacyKeypadHook1() {}
void Layer::legacyKeypadHook2() {}

void Layer::setKeypadEnabled(bool enabled) {
    setKeyboardEnabled(enabled);
}

void Layer::setTouchEnabled(bool enabled) {
    // The early return keeps a repeated call from tearing down and rebuilding a working listener.
    if (_touchEnabled == enabled) {
        return;
    }
    _touchEnabled = enabled;
    if (!enabled) {
        dropListener(_eventDispatcher, _touchListener);
        return;
    }
    // Guards against registering a second listener for the same layer.
    if (_touchListener != nullptr) {
        return;
    }

    EventListener* listener = nullptr;
    // Every mode other than ALL_AT_ONCE gives a one-by-one listener, so a mode of 5 behaves like
    // ONE_BY_ONE.
    if (_touchMode != ALL_AT_ONCE) {
        EventListenerTouchOneByOne* oneByOne = EventListenerTouchOneByOne::create();
        if (oneByOne != nullptr) {
            // Swallowing is read only here, when the listener is made, which is why
            // setSwallowsTouches has to rebuild the listener.
            oneByOne->setSwallowTouches(_swallowsTouches);
            // Through the virtual handlers, so that subclasses' overrides run.
            oneByOne->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
            oneByOne->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
            oneByOne->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
            oneByOne->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        }
        listener = oneByOne;
    } else {
        EventListenerTouchAllAtOnce* allAtOnce = EventListenerTouchAllAtOnce::create();
        if (allAtOnce != nullptr) {
            // The all-at-once listener has no swallowing setting; each callback forwards the whole
            // touch list to the virtual handler.
            allAtOnce->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* event) {
                onTouchesBegan(touches, event);
            };
            allAtOnce->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event* event) {
                onTouchesMoved(touches, event);
            };
            allAtOnce->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) {
                onTouchesEnded(touches, event);
            };
            allAtOnce->onTouchesCancelled = [this](const std::vector<Touch*>& touches, Event* event) {
                onTouchesCancelled(touches, event);
            };
        }
        listener = allAtOnce;
    }
    // Rolls back the flag set above, so isTouchEnabled reports false and a later call tries again.
    if (listener == nullptr) {
        log("Layer::setTouchEnabled: no touch listener (out of memory)");
        _touchEnabled = false;
        return;
    }
    // The layer's own reference, separate from the one the dispatcher takes when the listener is
    // added.
    listener->retain();
    _touchListener = listener;
    // Scene-graph priority ties the listener to this node, so the node's place in the tree decides
    // its turn.
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

void Layer::setTouchMode(int32_t mode) {
    if (_touchMode == mode) {
        return;
    }
    _touchMode = mode;
    if (_touchEnabled) {
        // Off then on, in that order: turning on alone would stop at the same-value check, and
        // turning off drops the listener built with the old mode.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches) {
    if (_swallowsTouches == swallowsTouches) {
        return;
    }
    _swallowsTouches = swallowsTouches;
    if (_touchEnabled) {
        // Same rebuild as for the touch mode, so that the new listener reads the new swallowing
        // value.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setAccelerometerEnabled(bool enabled) {
    if (_accelerometerEnabled == enabled) {
        return;
    }
    _accelerometerEnabled = enabled;
    Device::setAccelerometerEnabled(enabled);

    // When switching on, the listener is normally already null here, so this drop does nothing.
    dropListener(_eventDispatcher, _accelerationListener);
    if (!enabled) {
        return;
    }
    EventListenerAcceleration* listener = EventListenerAcceleration::create(
        [this](Acceleration* acceleration, Event* event) { onAcceleration(acceleration, event); });
    if (listener == nullptr) {
        log("Layer::setAccelerometerEnabled: no acceleration listener (out of memory)");
        return;
    }
    listener->retain();
    _accelerationListener = listener;
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

void Layer::setAccelerometerInterval(double interval) {
    // Outside these conditions the interval is discarded and not kept for later.
    if (_accelerometerEnabled && _running) {
        Device::setAccelerometerInterval(static_cast<float>(interval));
    }
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (_keyboardEnabled == enabled) {
        return;
    }
    _keyboardEnabled = enabled;

    // When switching on, the listener is normally already null here, so this drop does nothing.
    dropListener(_eventDispatcher, _keyboardListener);
    if (!enabled) {
        return;
    }
    EventListenerKeyboard* listener = EventListenerKeyboard::create();
    if (listener == nullptr) {
        log("Layer::setKeyboardEnabled: no keyboard listener (out of memory)");
        return;
    }
    // The handlers are attached before registration, so no key event reaches a listener without
    // them.
    listener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* event) { onKeyPressed(key, event); };
    listener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) { onKeyReleased(key, event); };
    listener->retain();
    _keyboardListener = listener;
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

// ---- LayerColor ----

LayerColor* LayerColor::create() {
    LayerColor* layer = new (std::nothrow) LayerColor();
    if (layer == nullptr) {
        log("LayerColor::create: out of memory");
        return nullptr;
    }
    // init is the virtual LayerColor::init, so this gives transparent black at window size.
    return finishCreate(layer, layer->init());
}

LayerColor* LayerColor::create(const Color4B& color) {
    LayerColor* layer = new (std::nothrow) LayerColor();
    if (layer == nullptr) {
        log("LayerColor::create: out of memory");
        return nullptr;
    }
    return finishCreate(layer, layer->initWithColor(color));
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* layer = new (std::nothrow) LayerColor();
    if (layer == nullptr) {
        log("LayerColor::create: out of memory");
        return nullptr;
    }
    return finishCreate(layer, layer->initWithColor(color, width, height));
}

LayerColor::LayerColor() = default;

LayerColor::~LayerColor() = default;

bool LayerColor::init() {
    const Size& winSize = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), winSize.width, winSize.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size& winSize = Director::getInstance()->getWinSize();
    return initWithColor(color, winSize.width, winSize.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Runs the base init first; its virtual setContentSize call writes corners that the loop below
    // resets.
    if (!Layer::init()) {
        return false;
    }
    // Replaces the premultiplied-alpha default that the member initialiser gives.
    _blendFunc = BlendFunc::STRAIGHT_ALPHA;

    // The real and displayed colour start equal; the alpha byte becomes the opacity.
    _displayedColor.r = _realColor.r = color.r;
    _displayedColor.g = _realColor.g = color.g;
    _displayedColor.b = _realColor.b = color.b;
    _displayedOpacity = _realOpacity = color.a;

    // setContentSize writes only some coordinates, so the rest must already be 0; for size (100,
    // 50) the corners end as (0, 0), (100, 0), (0, 50), (100, 50).
    for (Vec2& vertex : _squareVertices) {
        vertex = Vec2(0.0f, 0.0f);
    }
    // A virtual call, so a LayerGradient runs its own updateColor here; the colours do not depend
    // on the size set next.
    updateColor();
    setContentSize(Size(width, height));

    // A program without a model-view matrix, to match the view-space corners that draw computes.
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    return true;
}

std::string LayerColor::getDescription() const {
    return describe("LayerColor", _tag);
}

void LayerColor::setContentSize(const Size& size) {
    // Corner 0 is never written and stays at the origin, as the zeroing in initWithColor left it.
    _squareVertices[1].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3].x = size.width;
    _squareVertices[3].y = size.height;
    Layer::setContentSize(size);
}

void LayerColor::changeWidth(float width) {
    // Keeps the current height by reading the stored content size.
    setContentSize(Size(width, _contentSize.height));
}

void LayerColor::changeHeight(float height) {
    setContentSize(Size(_contentSize.width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height) {
    setContentSize(Size(width, height));
}

void LayerColor::updateColor() {
    // Each byte maps to [0, 1]; for example 128 / 255 gives about 0.502.
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        _displayedOpacity / 255.0f);
    for (Color4F& corner : _squareColors) {
        corner = color;
    }
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // The member command is set up again on every draw, so each layer queues exactly one command
    // per frame.
    _customCommand.init(_globalZOrder);
    // The transform is captured by value because the callback runs later, when the renderer
    // processes its queue.
    _customCommand.func = [this, renderer, transform, flags]() { onDraw(renderer, transform, flags); };
    renderer->addCommand(&_customCommand);

    // The corners go to GL already in view space, so the program needs no
    // model-view matrix. They lie in the node's own z = 0 plane: the
    // model-view already carries the node's position Z.
    for (int i = 0; i < 4; ++i) {
        Vec4 position(_squareVertices[i].x, _squareVertices[i].y, 0.0f, 1.0f);
        _modelViewTransform.transformVector(&position);
        // Dividing by w keeps the result correct even for a matrix with a projective row; for an
        // affine model-view, w stays 1.
        _noMVPVertices[i] = Vec3(position.x / position.w, position.y / position.w, position.z / position.w);
    }
}

void LayerColor::onDraw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    GLProgram* program = getGLProgram();
    // Without a program, nothing is drawn and nothing is counted.
    if (program == nullptr) {
        return;
    }
    program->use();
    // The positions are already in view space, so the transform given here only fills the built-in
    // uniforms.
    program->setUniformsForBuiltinsWithMatrix(transform);

    GLStateCache::enableVertexAttribs(GLStateCache::VERTEX_ATTRIB_FLAG_POSITION | GLStateCache::VERTEX_ATTRIB_FLAG_COLOR);
    // A stride of 0 means tightly packed data, which the static_asserts at the top of the file
    // make sure of.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _noMVPVertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);
    GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);
    // With the corner order (0, 0), (w, 0), (0, h), (w, h), the strip draws two triangles that
    // cover the rectangle.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    // The renderer that queued the command is the director's.
    if (renderer != nullptr) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }
}

// ---- LayerGradient ----

LayerGradient* LayerGradient::create() {
    LayerGradient* layer = new (std::nothrow) LayerGradient();
    if (layer == nullptr) {
        log("LayerGradient::create: out of memory");
        return nullptr;
    }
    return finishCreate(layer, layer->init());
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    LayerGradient* layer = new (std::nothrow) LayerGradient();
    if (layer == nullptr) {
        log("LayerGradient::create: out of memory");
        return nullptr;
    }
    return finishCreate(layer, layer->initWithColor(start, end));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    LayerGradient* layer = new (std::nothrow) LayerGradient();
    if (layer == nullptr) {
        log("LayerGradient::create: out of memory");
        return nullptr;
    }
    return finishCreate(layer, layer->initWithColor(start, end, vector));
}

LayerGradient::LayerGradient() = default;

LayerGradient::~LayerGradient() = default;

bool LayerGradient::init() {
    // Both colours are opaque black, so the result looks like a flat black layer.
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    return initWithColor(start, end, Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector) {
    // These fields must be set before the base init, because that init calls the virtual
    // LayerGradient::updateColor, which reads them.
    _endColor.r = end.r;
    _endColor.g = end.g;
    _endColor.b = end.b;
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = vector;
    _compressedInterpolation = true;
    // The start colour is passed as opaque, so the displayed opacity begins at 255 and the start
    // alpha lives only in _startOpacity.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

std::string LayerGradient::getDescription() const {
    return describe("LayerGradient", _tag);
}

void LayerGradient::setEndColor(const Color3B& color) {
    // Each setter recomputes the corner colours at once, so the next draw uses them.
    _endColor = color;
    updateColor();
}

void LayerGradient::setStartOpacity(uint8_t opacity) {
    _startOpacity = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(uint8_t opacity) {
    _endOpacity = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector) {
    _alongVector = vector;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compressed) {
    _compressedInterpolation = compressed;
    updateColor();
}

void LayerGradient::updateColor() {
    LayerColor::updateColor();

    const float h = _alongVector.length();
    // A zero vector has no direction, so the corners keep the flat colour that
    // LayerColor::updateColor just wrote.
    if (h == 0.0f) {
        return;
    }

    // The square root of 2, the half-diagonal of a square whose corners are at plus or minus 1.
    const float c = 1.4142135f;
    Vec2 u(_alongVector.x / h, _alongVector.y / h);
    if (_compressedInterpolation) {
        // The scaling makes |u.x| + |u.y| equal c. For (0, -1), u becomes (0, -1.414), so the
        // corner shares are exactly 0 and 1; without scaling they are 0.146 and 0.854. A diagonal
        // such as (1, 1) already has a sum of c and is not changed.
        const float scale = c / (std::fabs(u.x) + std::fabs(u.y));
        u.x *= scale;
        u.y *= scale;
    }

    // The displayed opacity scales both alphas; for example, displayed 255 and a start opacity of
    // 128 give a start alpha of about 0.502.
    const float opacity = _displayedOpacity / 255.0f;
    const Color4F start(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        opacity * _startOpacity / 255.0f);
    const Color4F end(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f,
                      opacity * _endOpacity / 255.0f);

    // Share of the start colour at each corner, in the corner order
    // (0, 0), (w, 0), (0, h), (w, h).
    const float twoC = 2.828427f;
    // Each share is (c − u·d) / 2c, where d is the corner's direction from the centre in plus or
    // minus 1. Because |u·d| is at most c in both modes, every share lies in [0, 1]. The share is
    // 0 at the corner the vector points toward.
    const float shares[4] = {
        (c + u.x + u.y) / twoC,
        (c - u.x + u.y) / twoC,
        (c + u.x - u.y) / twoC,
        (c - u.x - u.y) / twoC,
    };
    for (int i = 0; i < 4; ++i) {
        const float t = shares[i];
        // Moves from the end colour toward the start colour by t: t = 1 gives the start colour and
        // t = 0 gives the end colour.
        _squareColors[i] = Color4F(end.r + (start.r - end.r) * t, end.g + (start.g - end.g) * t,
                                   end.b + (start.b - end.b) * t, end.a + (start.a - end.a) * t);
    }
}

} // namespace kite
