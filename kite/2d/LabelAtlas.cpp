/*
 * Builds and refreshes a character-map label's quads. create and initWithString size an AtlasNode
 * atlas for the text; setString then grows the atlas when needed, stores the text and calls
 * updateAtlasValues. That pass maps each byte to a grid cell and writes one quad per byte at x =
 * index × item width. updateColor later rewrites only the colours of those quads. The map's first
 * character and item size must be set before setString, because updateAtlasValues reads them.
 */
#include "2d/LabelAtlas.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "base/Director.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace kite {

LabelAtlas* LabelAtlas::create() {
    LabelAtlas* label = new (std::nothrow) LabelAtlas();
    if (label == nullptr) {
        log("LabelAtlas::create: out of memory");
        return nullptr;
    }
    label->autorelease();
    return label;
}

LabelAtlas* LabelAtlas::create(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                               int startCharMap) {
    LabelAtlas* label = new (std::nothrow) LabelAtlas();
    if (label == nullptr) {
        log("LabelAtlas::create: out of memory");
        return nullptr;
    }
    if (!label->initWithString(text, texture, itemWidth, itemHeight, startCharMap)) {
        // The label was never autoreleased, so it is deleted here rather than left to the pool.
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

LabelAtlas::LabelAtlas() = default;

LabelAtlas::~LabelAtlas() = default;

bool LabelAtlas::initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap) {
    // Checked before initWithTexture so that the text length, passed on as an int capacity, stays
    // within what an atlas can hold.
    if (text.size() > static_cast<size_t>(TextureAtlas::MAX_CAPACITY)) {
        log("LabelAtlas: a text of %zu characters is longer than an atlas holds", text.size());
        return false;
    }
    if (!initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(text.size()))) {
        return false;
    }
    // Set before setString, because its quad pass subtracts this value from every byte.
    _mapStartChar = startCharMap;
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    if (_textureAtlas == nullptr) {
        log("LabelAtlas: setString before init does nothing");
        return;
    }
    const int64_t length = static_cast<int64_t>(text.size());
    // The atlas grows whenever the text has more bytes than quads in use. A text no longer than
    // that reuses the current quads.
    if (length > _textureAtlas->getTotalQuads()) {
        if (length > TextureAtlas::MAX_CAPACITY) {
            log("LabelAtlas: a text of %lld characters is longer than an atlas holds", static_cast<long long>(length));
            return;
        }
        if (!_textureAtlas->resizeCapacity(length)) {
            // Out of memory: the atlas is now empty, so is the label.
            _string.clear();
            _quadsToDraw = 0;
            setContentSize(Size(0.0f, static_cast<float>(_itemHeight)));
            return;
        }
    }

    // The text is stored before updateAtlasValues, which reads its bytes from _string. Content
    // size is in points: five bytes of 16-point cells give a width of 80 and the item height.
    _string = text;
    updateAtlasValues();

    setContentSize(Size(static_cast<float>(length * _itemWidth), static_cast<float>(_itemHeight)));
    _quadsToDraw = length;
}

std::string LabelAtlas::getDescription() const {
    return StringUtils::format("<LabelAtlas | Tag = %d, Label = '%s'>", _tag, _string.c_str());
}

void LabelAtlas::updateAtlasValues() {
    // Without items per row, the modulo and division below would divide by zero, so nothing is
    // written.
    if (_itemsPerRow == 0 || _textureAtlas == nullptr) {
        return;
    }
    Texture2D* texture = _textureAtlas->getTexture();
    const int64_t length = static_cast<int64_t>(_string.size());
    if (texture == nullptr || length > _textureAtlas->getCapacity()) {
        return;
    }

    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    float cellWide = static_cast<float>(_itemWidth);
    float cellHigh = static_cast<float>(_itemHeight);
    // Cells are measured in texture pixels, so the point size is scaled by the content scale
    // factor unless the node ignores it; the vertices stay in points. For example, 16-point items
    // at factor 2 in a 256-pixel-wide texture give column 3 the horizontal coordinates 0.375 to
    // 0.5.
    if (!_ignoreContentScaleFactor) {
        const float scale = Director::getInstance()->getContentScaleFactor();
        cellWide *= scale;
        cellHigh *= scale;
    }

    const Color4B colour(_displayedColor, _displayedOpacity);
    TexturedQuad* quads = _textureAtlas->getQuads();
    for (int64_t i = 0; i < length; ++i) {
        // The byte minus the first character wraps to 0–255. With a first character of 48 and 10
        // items per row, byte 67 gives cell 19, which is column 9, row 1.
        const uint8_t cell = static_cast<uint8_t>(static_cast<uint8_t>(_string[static_cast<size_t>(i)]) - _mapStartChar);
        const int column = cell % _itemsPerRow;
        const int row = cell / _itemsPerRow;
        TexturedQuad& quad = quads[i];
        const float x0 = static_cast<float>(static_cast<int>(i) * _itemWidth);
        const float x1 = static_cast<float>(static_cast<int>(i) * _itemWidth + _itemWidth);

        if (row >= _itemsPerColumn) {
            // No such cell: an empty quad, which covers no pixel.
            quad = TexturedQuad();
            quad.tl.vertices = quad.bl.vertices = quad.tr.vertices = quad.br.vertices = Vec3(x0, 0.0f, 0.0f);
            quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = colour;
            continue;
        }

        const float left = cellWide * static_cast<float>(column) / textureWide;
        const float right = left + cellWide / textureWide;
        const float top = cellHigh * static_cast<float>(row) / textureHigh;
        const float bottom = top + cellHigh / textureHigh;

        // The top vertices take the cell's smaller vertical texture coordinate, and the bottom
        // vertices take the larger one.
        quad.tl.texCoords = {left, top};
        quad.tr.texCoords = {right, top};
        quad.bl.texCoords = {left, bottom};
        quad.br.texCoords = {right, bottom};

        const float height = static_cast<float>(_itemHeight);
        quad.bl.vertices = Vec3(x0, 0.0f, 0.0f);
        quad.br.vertices = Vec3(x1, 0.0f, 0.0f);
        quad.tl.vertices = Vec3(x0, height, 0.0f);
        quad.tr.vertices = Vec3(x1, height, 0.0f);

        quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = colour;
    }

    // Total quads only grows here; setString records how many of them the text uses in
    // _quadsToDraw.
    if (length > 0) {
        _textureAtlas->getQuads(); // marks the quads for upload
        const int64_t inUse = _textureAtlas->getTotalQuads();
        if (length > inUse) {
            _textureAtlas->increaseTotalQuadsWith(length - inUse);
        }
    }
}

void LabelAtlas::updateColor() {
    if (_textureAtlas == nullptr) {
        return;
    }
    // With opacity modifying RGB the node's colour already carries the
    // displayed opacity (AtlasNode keeps it so): multiplying again would
    // darken the text twice.
    const Color4B colour(_displayedColor, _displayedOpacity);
    // Clamped to the atlas capacity so that the loop never indexes past its quads.
    const int64_t length = std::min<int64_t>(static_cast<int64_t>(_string.size()), _textureAtlas->getCapacity());
    TexturedQuad* quads = _textureAtlas->getQuads();
    for (int64_t i = 0; i < length; ++i) {
        // Each quad is copied, recoloured and written back through updateQuad rather than edited
        // in place.
        TexturedQuad quad = quads[i];
        quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = colour;
        _textureAtlas->updateQuad(quad, i);
    }
}

} // namespace kite
