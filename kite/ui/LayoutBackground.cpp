// Layout: the background colour layers and image.
#include "2d/Layer.h"
#include "base/Log.h"
#include "ui/Layout.h"
#include "ui/Scale9Sprite.h"

namespace kite {
namespace ui {

namespace {
// Below the background image (-1) and every child.
constexpr int kBackGroundColorZOrder = -2;
// Over the colour layers, below every child.
constexpr int kBackGroundImageZOrder = -1;
constexpr int kBackGroundTag = -1;
} // namespace

// Changing the type discards both colour layers and builds at most one new one, so a layout never
// holds a solid and a gradient layer at once.
void Layout::setBackGroundColorType(BackGroundColorType type) {
    // Setting the current type again keeps the existing layer and its settings untouched.
    if (_colorType == type) return;
    // Whatever layers exist belong to the old type.
    if (_colorRender != nullptr) {
        removeProtectedChild(_colorRender, true);
        _colorRender = nullptr;
    }
    if (_gradientRender != nullptr) {
        removeProtectedChild(_gradientRender, true);
        _gradientRender = nullptr;
    }
    // The type is stored before the layer is made, so if creation fails the type stays set with no
    // layer; every setter below checks for a null layer.
    _colorType = type;
    switch (_colorType) {
    case BackGroundColorType::NONE:
        break;
    case BackGroundColorType::SOLID: {
        LayerColor* layer = LayerColor::create();
        if (layer == nullptr) {
            log("Layout: no colour layer could be made for the background");
            break;
        }
        // The new layer takes the values stored by the setters, so a colour or opacity set while
        // the type was NONE shows once a type is chosen.
        layer->setContentSize(_contentSize);
        layer->setOpacity(_colorOpacity);
        layer->setColor(_color);
        addProtectedChild(layer, kBackGroundColorZOrder, kBackGroundTag);
        _colorRender = layer;
        break;
    }
    case BackGroundColorType::GRADIENT: {
        LayerGradient* layer = LayerGradient::create();
        if (layer == nullptr) {
            log("Layout: no gradient layer could be made for the background");
            break;
        }
        layer->setContentSize(_contentSize);
        layer->setOpacity(_colorOpacity);
        layer->setStartColor(_startColor);
        layer->setEndColor(_endColor);
        layer->setVector(_alongVector);
        addProtectedChild(layer, kBackGroundColorZOrder, kBackGroundTag);
        _gradientRender = layer;
        break;
    }
    }
}

void Layout::setBackGroundColor(const Color3B& color) {
    _color = color;
    if (_colorRender != nullptr) _colorRender->setColor(color);
}

// Both ends are stored regardless of the current type and read again when a GRADIENT layer is
// built.
void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
    _startColor = startColor;
    if (_gradientRender != nullptr) _gradientRender->setStartColor(startColor);
    _endColor = endColor;
    if (_gradientRender != nullptr) _gradientRender->setEndColor(endColor);
}

// One opacity serves both kinds of layer; it is kept for whichever type is chosen next.
void Layout::setBackGroundColorOpacity(uint8_t opacity) {
    _colorOpacity = opacity;
    switch (_colorType) {
    case BackGroundColorType::SOLID:
        if (_colorRender != nullptr) _colorRender->setOpacity(opacity);
        break;
    case BackGroundColorType::GRADIENT:
        if (_gradientRender != nullptr) _gradientRender->setOpacity(opacity);
        break;
    case BackGroundColorType::NONE:
        break;
    }
}

void Layout::setBackGroundColorVector(const Vec2& vector) {
    _alongVector = vector;
    if (_gradientRender != nullptr) _gradientRender->setVector(vector);
}

// ---- the image ----

void Layout::addBackGroundImage() {
    // Creates an empty image node with nine-slicing off; the callers load the picture and set the
    // nine-slice flag afterwards.
    Scale9Sprite* image = Scale9Sprite::create();
    if (image == nullptr) {
        log("Layout: no background image node could be made");
        return;
    }
    image->setScale9Enabled(false);
    addProtectedChild(image, kBackGroundImageZOrder, kBackGroundTag);
    _backGroundImage = image;
    centreBackGroundImage();
}

void Layout::centreBackGroundImage() {
    if (_backGroundImage != nullptr) {
        // Content size 200x100 puts the image at (100, 50).
        _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    }
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
    // Toggling to the current value does nothing, so the image is not rebuilt or resized
    // needlessly.
    if (_backGroundScale9Enabled == enabled) return;
    _backGroundScale9Enabled = enabled;
    // With no image yet, a node is made and the stored name reloaded; an empty stored name makes
    // setBackGroundImage return at once, leaving a bare node.
    if (_backGroundImage == nullptr) {
        addBackGroundImage();
        setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
    }
    if (_backGroundImage != nullptr) {
        _backGroundImage->setScale9Enabled(_backGroundScale9Enabled);
        // Cut again, the image is back at its own size: stretch it to the
        // container's now rather than at the next size change.
        if (_backGroundScale9Enabled) _backGroundImage->setPreferredSize(_contentSize);
    }
    // Reapplies the stored insets, which only reach the image while nine-slicing is on.
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImage(const std::string& name, BackGroundImageSource source) {
    // An empty name is ignored: no node is made and the stored name is kept.
    if (name.empty()) return;
    if (_backGroundImage == nullptr) {
        addBackGroundImage();
        if (_backGroundImage == nullptr) return;
        // addBackGroundImage turns nine-slicing off, so the node is brought in line with the
        // stored flag.
        _backGroundImage->setScale9Enabled(_backGroundScale9Enabled);
    }
    // Name and source are kept so setBackGroundImageScale9Enabled can rebuild the image from them.
    _backGroundImageFileName = name;
    _bgImageTexType = source;
    switch (source) {
    case BackGroundImageSource::LOCAL_FILE:
        _backGroundImage->initWithFile(name);
        break;
    case BackGroundImageSource::SPRITE_FRAME:
        _backGroundImage->initWithSpriteFrameName(name);
        break;
    }
    // Loading resets the node to the picture's own size, so the stretch to the container is
    // applied after it.
    if (_backGroundScale9Enabled) _backGroundImage->setPreferredSize(_contentSize);
    centreBackGroundImage();
    // Colour and opacity are reapplied after the load.
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets) {
    _backGroundImageCapInsets = capInsets;
    // The insets are always stored, but passed to the image only while nine-slicing is on.
    if (_backGroundScale9Enabled && _backGroundImage != nullptr) _backGroundImage->setCapInsets(capInsets);
}

void Layout::setBackGroundImageColor(const Color3B& color) {
    _backGroundImageColor = color;
    if (_backGroundImage != nullptr) _backGroundImage->setColor(color);
}

void Layout::setBackGroundImageOpacity(uint8_t opacity) {
    _backGroundImageOpacity = opacity;
    if (_backGroundImage != nullptr) _backGroundImage->setOpacity(opacity);
}

} // namespace ui
} // namespace kite
