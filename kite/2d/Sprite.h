// kite::Sprite: a node showing one rectangle of a texture, usually a frame of
// a sprite sheet (kite::SpriteFrame). It is the base of nearly every visible
// object of the game.
//
// A sprite draws in one of two modes:
// - on its own (the normal case): draw() queues one kite::QuadCommand over
//   the sprite's own quad; the renderer merges the quads of consecutive
//   sprites that share texture, blend factors and program into one draw call;
// - in a batch: once a kite::SpriteBatchNode has taken it, its quad lives in
//   the batch node's kite::TextureAtlas and the batch node has the sprite
//   write it there (updateTransform) in the batch node's space. A change
//   marks the sprite (and tells its batch node) for that rewrite at the
//   next draw; the mark stays (isDirty) until then.
//
// Colours follow the texture: a texture with premultiplied alpha draws with
// (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) and colours multiplied by the displayed
// opacity; one with straight alpha with (GL_SRC_ALPHA,
// GL_ONE_MINUS_SRC_ALPHA) and colours as they are.
//
// Ownership: create* functions return autoreleased sprites, null when the
// init fails. A sprite retains its texture (never null while it is not
// batched: a missing texture stands for the shared 2 x 2 white texture, which
// the texture cache holds under "/kt_2x2_white_image"). The batch node and
// its atlas are weak links, valid while the batch node holds the sprite.
// getSpriteFrame() returns a new autoreleased frame.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Node.h"
#include "2d/TextureProtocol.h"
#include "base/Types.h" // BlendFunc, TexturedQuad
#include "base/math/Geometry.h"
#include "base/math/Mat4.h"
#include "renderer/QuadCommand.h"

namespace kite {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

class Sprite : public Node, public TextureProtocol {
public:
    // Index of a sprite that has no quad in an atlas.
    static constexpr int64_t INDEX_NOT_INITIALIZED = -1;
    // The texture cache key of the shared white texture.
    static const char* const WHITE_TEXTURE_KEY;

    // The shared 2 x 2 white texture, made and cached on first use; null
    // when the director has no texture cache or the upload fails.
    static Texture2D* getWhiteTexture();

    // The white texture, a zero rectangle, content size (0, 0).
    static Sprite* create();
    // The whole image file (through the texture cache); null when it cannot
    // be loaded.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    // Null for a null texture (logged).
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    // Null for a null frame (logged).
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    // Null for a name the sprite-frame cache does not know (logged).
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    Sprite();
    // Releases the texture, then the node part runs.
    ~Sprite() override;

    // ---- batch mode ----
    virtual SpriteBatchNode* getBatchNode() const { return _batchNode; }
    // Entering a batch: the batch node's atlas becomes the sprite's. Leaving
    // (null): no atlas index, and the sprite's own quad is computed again.
    virtual void setBatchNode(SpriteBatchNode* batchNode);
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }
    int64_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(int64_t atlasIndex) { _atlasIndex = atlasIndex; }

    // ---- texture ----
    // Loads the file through the texture cache and shows the whole of it
    // (a zero rectangle when it cannot be loaded).
    virtual void setTexture(const std::string& filename);
    // Null means the shared white texture. A batched sprite keeps its
    // texture. The blend function follows the new texture.
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return _texture; }

    // The part of the texture shown, in points; the content size becomes the
    // rectangle's size.
    virtual void setTextureRect(const Rect& rect);
    // The same for a rectangle stored rotated and an untrimmed size.
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { _rect = rect; }
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }

    // ---- frames ----
    // The frame of that name from the sprite-frame cache; an unknown name is
    // ignored (logged).
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    // Shows the frame: its texture, rectangle, rotation, offset and untrimmed
    // size. A null frame is ignored (logged).
    virtual void setSpriteFrame(SpriteFrame* newFrame);
    virtual void setDisplayFrame(SpriteFrame* newFrame) { setSpriteFrame(newFrame); }
    // Same rectangle (within FLT_EPSILON), same GL texture, same offset.
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // A new autoreleased frame describing what the sprite shows now.
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    // Shows frame `frameIndex` of the animation cache's animation of that
    // name; an unknown name or an index outside its frames is ignored (logged).
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, long frameIndex);

    // ---- dirty marks (meaningful in batch mode) ----
    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }

    // ---- blending ----
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // ---- initialisers ----
    bool init() override;
    // False (logged) for a null texture.
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    // False (logged) for a null frame.
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    // False (logged) for a name the sprite-frame cache does not know.
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    // ---- flips ----
    void setFlippedX(bool flippedX);
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flippedY);
    bool isFlippedY() const { return _flippedY; }

    // Lower-left corner of the shown rectangle inside the content box.
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    const TexturedQuad& getQuad() const { return _quad; }
    // The draw() culling result of the last transform change.
    bool isInsideBounds() const { return _insideBounds; }

    // ---- node overrides ----
    // "<Sprite | Tag = %d, TextureID = %d>"
    std::string getDescription() const override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPositionZ(float positionZ) override;
    void setAnchorPoint(const Vec2& anchor) override;
    void ignoreAnchorPointForPosition(bool value) override;
    void setVisible(bool visible) override;

    using Node::addChild;
    // A batched sprite takes only Sprite children of its batch node's
    // texture (others are refused, logged) and adds them to the batch too.
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void reorderChild(Node* child, int zOrder) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void sortAllChildren() override;

    // Queues the sprite's quad unless it lies outside the window.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Batch mode: rewrites the quad in the atlas when dirty, then passes the
    // call on to the children.
    void updateTransform() override;

    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
    void updateColor() override;

    // ---- used by the batch node ----
    // The batch node's look-ahead: the frame fields (the marks and the quad
    // among them) and the lines of the batch state the rewrite of the quad
    // reads and writes (atlas, slot, rectangle, transform to the batch). No
    // effect on results.
    void prefetchBatchFields() const;
    virtual void setTextureCoords(const Rect& rect);
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

protected:
    // The shared set-up of the initialisers; `texture` may be null (white).
    bool initSprite(Texture2D* texture, const Rect& rect, bool rotated);
    // Marks this sprite (and once, its children) for rewriting in the batch.
    // Inline: a sprite drawing on its own has nothing to mark, and the
    // geometry setters call it on every change.
    void setDirtyAfterGeometryChange() {
        if (_batchNode) markBatchDirtyAfterGeometryChange();
    }
    void markBatchDirtyAfterGeometryChange();
    // The blend factors the quad is drawn with: none at all when the texture
    // has no alpha, the sprite is fully opaque and the factors would only
    // write the source over whatever is below (same picture, no reads of
    // the target) under the sprite's own program.
    const BlendFunc& blendFuncForDraw() const;
    // A Sprite of the batch node's texture; logs and answers false otherwise.
    bool acceptsBatchChild(Node* child) const;
    // The vertices of the sprite's own quad from the offset position and the
    // vertex rectangle.
    void setQuadVertices();

    // Touched by every frame of a moving sprite, continuing the node's hot
    // block: the batch marks a move sets, what draw reads, the quad and the
    // command the renderer reads.
    SpriteBatchNode* _batchNode = nullptr;  // weak
    bool _dirty = false;
    bool _recursiveDirty = false;
    bool _insideBounds = true;
    BlendFunc _blendFunc;
    Texture2D* _texture = nullptr;  // retained
    // The program state initSprite gave the sprite (retained): only under it
    // does the texture's alpha alone decide the quad's.
    GLProgramState* _ownProgramState = nullptr;
    TexturedQuad _quad;
    QuadCommand _quadCommand;

    // Set when the frame, flips or batch node change
    TextureAtlas* _textureAtlas = nullptr;  // weak: the batch node's
    int64_t _atlasIndex = INDEX_NOT_INITIALIZED;
    bool _shouldBeHidden = false;
    bool _rectRotated = false;
    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;
    Rect _rect;  // vertex rectangle, points
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    Mat4 _transformToBatch;
};

} // namespace kite
