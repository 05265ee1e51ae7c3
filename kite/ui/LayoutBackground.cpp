// Layout: the background colour layers.
#include "2d/Layer.h"
#include "base/Log.h"
#include "ui/Layout.h"

namespace kite {
namespace ui {

namespace {
// Below the background image (-1) and every child.
constexpr int kBackGroundColorZOrder = -2;
constexpr int kBackGroundTag = -1;
} // namespace

void Layout::setBackGroundColorType(BackGroundColorType type) {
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

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
    _startColor = startColor;
    if (_gradientRender != nullptr) _gradientRender->setStartColor(startColor);
    _endColor = endColor;
    if (_gradientRender != nullptr) _gradientRender->setEndColor(endColor);
}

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

} // namespace ui
} // namespace kite
