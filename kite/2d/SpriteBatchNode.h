// kite::SpriteBatchNode: draws all of its sprite descendants, which share its
// one texture, with a single kite::BatchCommand over one kite::TextureAtlas -
// one draw call however many sprites. Its sprites run in batch mode (see
// kite::Sprite): each owns a slot of the atlas, its atlas index, and writes
// its quad there when it changed. The batch node keeps a flat list of its
// descendants in atlas order and keeps that order equal to the drawing order
// of the sprite tree (children with negative z before their parent, the rest
// after it), renumbering after any reorder, just before it draws.
//
// Ownership: create* return autoreleased nodes (null when init fails). The
// batch node owns its atlas (one reference) and retains its children as any
// node does; the descendants list holds weak pointers, valid while the
// sprites are in the tree under this node (or were placed with
// insertQuadFromSprite / addSpriteWithoutQuad by their owner, who keeps them
// alive). Children must be Sprites of the batch node's texture: others are
// refused with a log line.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/TextureProtocol.h"
#include "base/Types.h" // BlendFunc
#include "renderer/BatchCommand.h"

namespace kite {

class Sprite;
class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node, public TextureProtocol {
public:
    // Capacity used when none (0) is asked for.
    static constexpr int64_t DEFAULT_CAPACITY = 29;

    // Null (logged) for a null texture or a capacity the atlas refuses.
    static SpriteBatchNode* createWithTexture(Texture2D* texture, int64_t capacity = DEFAULT_CAPACITY);
    // The texture of an image file through the texture cache; null when it
    // cannot be loaded.
    static SpriteBatchNode* create(const std::string& fileImage, int64_t capacity = DEFAULT_CAPACITY);

    SpriteBatchNode();
    ~SpriteBatchNode() override;

    // A new empty texture and the default capacity.
    bool init() override;
    bool initWithTexture(Texture2D* texture, int64_t capacity = DEFAULT_CAPACITY);
    bool initWithFile(const std::string& fileImage, int64_t capacity = DEFAULT_CAPACITY);

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    // Sprites in atlas order: entry i has atlas index i.
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

    // ---- TextureProtocol ----
    Texture2D* getTexture() const override;
    // The atlas's texture, then the blend function follows it.
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // ---- children ----
    using Node::addChild;
    // Node's addChild, then the sprite and its sprite descendants take
    // quads at the end of the atlas. Refused (logged) for a child that is
    // not a Sprite or uses another texture.
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void reorderChild(Node* child, int zOrder) override;
    // The sprite and its descendants leave the atlas (they draw on their own
    // again), then Node's removeChild.
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // After a reorder: sorts the children and renumbers the atlas in drawing
    // order.
    void sortAllChildren() override;

    // Draws the atlas (never visits the children: their quads are in it).
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // "<SpriteBatchNode | tag = %d>"
    std::string getDescription() const override;

    // ---- used by sprites and labels ----
    // Gives the sprite (and its sprite children) quads at the end of the
    // atlas. False (logged) when the atlas cannot grow; the sprite then
    // stays out of the batch.
    bool appendChild(Sprite* sprite);
    // Takes the sprite's quad (and its children's) out of the atlas; the
    // later sprites move down one slot.
    void removeSpriteFromAtlas(Sprite* sprite);
    // Places the sprite's quad at `index` without making it a child (the
    // label's letters). The caller keeps the sprite alive while it is here.
    void insertQuadFromSprite(Sprite* sprite, int64_t index);
    // Makes the sprite a child at atlas index `z` without giving it a quad.
    SpriteBatchNode* addSpriteWithoutQuad(Sprite* sprite, int z, int tag);
    // Stores the reorder flag: the next visit sorts and renumbers.
    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }

    // Grows the atlas to (capacity + 1) x 4 / 3 quads (capped at the atlas
    // maximum). False (logged) when it cannot.
    bool increaseAtlasCapacity();

protected:
    void updateBlendFunc();
    // Gives each sprite of the subtree its slot in drawing order.
    void updateAtlasIndex(Sprite* sprite, int64_t* curIndex);
    void swap(int64_t oldIndex, int64_t newIndex);
    // A Sprite of this batch node's texture that Node::addChild will take;
    // logs why not otherwise.
    bool acceptsChild(Node* child) const;

    TextureAtlas* _textureAtlas = nullptr;  // owned (one reference)
    BlendFunc _blendFunc;
    BatchCommand _batchCommand;
    std::vector<Sprite*> _descendants;  // weak, in atlas order
};

} // namespace kite
