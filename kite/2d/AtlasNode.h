// kite::AtlasNode: a node that draws the quads of a texture atlas whose
// texture is a grid of equal cells ("items"), all with one quad command. The
// character-map label (LabelAtlas) builds on it.
//
// Colour: with "opacity modifies RGB" (set for textures with premultiplied
// alpha) the node's colour is the requested colour multiplied by the
// displayed opacity, and is kept so whenever the displayed opacity changes;
// getColor() then answers the requested colour.
//
// Ownership: create() returns an autoreleased node (null when init fails).
// The node owns its texture atlas (one reference), which retains the
// texture; getTexture() and getTextureAtlas() answer without a reference,
// valid while the node keeps them. It keeps the shared program state of
// "ShaderPositionTextureColor_noMVP" (retained). The quad command is a
// member and points into the atlas's quads.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "2d/TextureProtocol.h"
#include "base/Types.h" // BlendFunc, Color3B
#include "renderer/QuadCommand.h"

namespace kite {

class Texture2D;
class TextureAtlas;

class AtlasNode : public Node, public TextureProtocol {
public:
    // A node initialised with initWithTexture; null on failure.
    static AtlasNode* create(Texture2D* texture, int itemWidth, int itemHeight, int itemsToRender);

    AtlasNode();
    // Releases the atlas.
    ~AtlasNode() override;

    // Cells of itemWidth x itemHeight points (pixels when the content scale
    // factor is ignored) and an atlas with room for itemsToRender quads.
    // False, with a log line, for a null texture, a cell width or height
    // below 1, a negative count, or an atlas that cannot be made.
    virtual bool initWithTexture(Texture2D* texture, int itemWidth, int itemHeight, int itemsToRender);

    // Rebuilds the quads; nothing here.
    virtual void updateAtlasValues();

    // ---- TextureProtocol ----
    Texture2D* getTexture() const override;
    // Hands the texture to the atlas (a null texture is refused with a log
    // line) and takes its blending; the grid is not recomputed.
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // ---- Node ----
    // Queues one quad command for the first getQuadsToDraw() quads; no culling.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;
    // Keeps the premultiplied colour in step with a cascaded opacity.
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

    // Stores the flag only: it takes effect at the next grid computation,
    // so set it before the initialisation that should honour it.
    void setIgnoreContentScaleFactor(bool ignore) { _ignoreContentScaleFactor = ignore; }
    bool isIgnoreContentScaleFactor() const { return _ignoreContentScaleFactor; }

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    int64_t getQuadsToDraw() const { return _quadsToDraw; }
    // Held to 0 .. the atlas's capacity.
    void setQuadsToDraw(int64_t quadsToDraw);

    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }

protected:
    // Premultiplied texture: (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) and opacity
    // modifying RGB; otherwise straight alpha without.
    void updateBlendFunc();
    // The grid from the texture's size (points, or pixels when the content
    // scale factor is ignored) and the cell size.
    void calculateMaxItems();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    // The colour last set, before the opacity is multiplied in.
    Color3B _colorUnmodified;
    TextureAtlas* _textureAtlas = nullptr;
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;
    int64_t _quadsToDraw = 0;
    bool _ignoreContentScaleFactor = false;
    QuadCommand _quadCommand;
};

} // namespace kite
