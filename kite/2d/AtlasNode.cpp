/*
 * Draws the leading quads of a TextureAtlas whose texture is cut into a grid of equal items.
 * initWithTexture builds the atlas, picks the blend function from the texture's premultiplied
 * alpha and counts the grid; draw hands the quads to the renderer as one command. With opacity
 * modifying RGB, the colour given to Node is the requested colour scaled by the displayed opacity
 * while _colorUnmodified keeps the requested one, so colour, opacity and mode changes each
 * recompute it.
 */
#include "2d/AtlasNode.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "base/Macros.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace kite {

AtlasNode* AtlasNode::create(Texture2D* texture, int itemWidth, int itemHeight, int itemsToRender) {
    AtlasNode* node = new (std::nothrow) AtlasNode();
    if (node == nullptr) {
        log("AtlasNode::create: out of memory");
        return nullptr;
    }
    if (!node->initWithTexture(texture, itemWidth, itemHeight, itemsToRender)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

AtlasNode::AtlasNode() = default;

AtlasNode::~AtlasNode() { KT_SAFE_RELEASE(_textureAtlas); }

bool AtlasNode::initWithTexture(Texture2D* texture, int itemWidth, int itemHeight, int itemsToRender) {
    if (texture == nullptr) {
        log("AtlasNode: no texture");
        return false;
    }
    if (itemWidth < 1 || itemHeight < 1) {
        // A grid of empty cells has no item count.
        log("AtlasNode: item size %d x %d is not a grid", itemWidth, itemHeight);
        return false;
    }
    if (itemsToRender < 0) {
        log("AtlasNode: %d items to render", itemsToRender);
        return false;
    }

    TextureAtlas* atlas = new (std::nothrow) TextureAtlas();
    if (atlas == nullptr) {
        log("AtlasNode: out of memory");
        return false;
    }
    if (!atlas->initWithTexture(texture, itemsToRender)) {
        // Logged by the atlas; an atlas without room or texture cannot draw.
        atlas->release();
        return false;
    }
    // The old atlas is released only after the new one is ready, so a failed init keeps any
    // previous atlas.
    KT_SAFE_RELEASE(_textureAtlas);
    _textureAtlas = atlas;

    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _colorUnmodified = Color3B::WHITE;
    // Set before updateBlendFunc so that getColor, read inside setOpacityModifyRGB, returns the
    // white just stored rather than Node's colour.
    _isOpacityModifyRGB = true;
    _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;

    updateBlendFunc();
    _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
    calculateMaxItems();
    // Not clamped here; it is the same count the atlas was made for.
    _quadsToDraw = itemsToRender;

    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

void AtlasNode::updateAtlasValues() {}

void AtlasNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    if (texture != nullptr && texture->hasPremultipliedAlpha()) {
        // The opacity-modifies-RGB mode follows the texture, on for premultiplied alpha and off
        // for straight alpha; switching it reapplies the colour.
        _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::STRAIGHT_ALPHA;
        setOpacityModifyRGB(false);
    }
}

void AtlasNode::calculateMaxItems() {
    Texture2D* texture = getTexture();
    if (texture == nullptr || _itemWidth < 1 || _itemHeight < 1) {
        _itemsPerRow = _itemsPerColumn = 0;
        return;
    }
    // Example: a 256 x 128 texture with 32 x 16 items gives 8 per row and 8 per column; a width of
    // 100 with 32-wide items truncates to 3.
    const Size size = _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    _itemsPerColumn = static_cast<int>(size.height / static_cast<float>(_itemHeight));
    _itemsPerRow = static_cast<int>(size.width / static_cast<float>(_itemWidth));
}

Texture2D* AtlasNode::getTexture() const { return _textureAtlas ? _textureAtlas->getTexture() : nullptr; }

void AtlasNode::setTexture(Texture2D* texture) {
    if (texture == nullptr) {
        log("AtlasNode: a null texture is refused");
        return;
    }
    if (_textureAtlas == nullptr) {
        log("AtlasNode: setTexture before init does nothing");
        return;
    }
    // The grid counts are not recomputed for the new texture here.
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
    _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
}

void AtlasNode::setQuadsToDraw(int64_t quadsToDraw) {
    const int64_t capacity = _textureAtlas ? _textureAtlas->getCapacity() : 0;
    // Clamped to 0..capacity: with capacity 10, 15 gives 10 and -3 gives 0; without an atlas it is
    // always 0.
    _quadsToDraw = std::max<int64_t>(0, std::min(quadsToDraw, capacity));
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    Texture2D* texture = getTexture();
    if (texture == nullptr) {
        return; // not initialised
    }
    // The command is a member, so the pointer given to the renderer stays valid after draw
    // returns.
    _quadCommand.init(_globalZOrder, texture->getNameForDrawing(), getGLProgramState(), _blendFunc,
                      _textureAtlas->getQuads(), _quadsToDraw, transform);
    renderer->addCommand(&_quadCommand);
}

const Color3B& AtlasNode::getColor() const {
    // In that mode Node's colour holds the scaled value, so the requested colour is returned
    // instead.
    return _isOpacityModifyRGB ? _colorUnmodified : Node::getColor();
}

void AtlasNode::setColor(const Color3B& color) {
    _colorUnmodified = color;
    Color3B shown = color;
    if (_isOpacityModifyRGB) {
        // Example: red 200 at displayed opacity 128 becomes 200 * 128 / 255 = 100 in integer
        // arithmetic.
        shown.r = static_cast<uint8_t>(color.r * _displayedOpacity / 255);
        shown.g = static_cast<uint8_t>(color.g * _displayedOpacity / 255);
        shown.b = static_cast<uint8_t>(color.b * _displayedOpacity / 255);
    }
    Node::setColor(shown);
}

void AtlasNode::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (_isOpacityModifyRGB) {
        // Reapplies the requested colour so the RGB scaling follows the new opacity.
        setColor(_colorUnmodified);
    }
}

void AtlasNode::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    if (_isOpacityModifyRGB) {
        // The same rescaling for an opacity inherited from the parent.
        setColor(_colorUnmodified);
    }
}

void AtlasNode::setOpacityModifyRGB(bool value) {
    // Read under the old mode, so it is the requested colour in either mode, then reapplied under
    // the new one.
    const Color3B color = getColor();
    _isOpacityModifyRGB = value;
    setColor(color);
}

} // namespace kite
