/*
 * Builds and maintains a SpriteBatchNode: it is created from a texture or an image file, holds a
 * TextureAtlas of quads, and keeps a flat _descendants list whose entry i is the sprite with atlas
 * index i. Adding a child appends that sprite and its sprite descendants at the end of the atlas,
 * growing the atlas by about a third when it is full. Removing a child takes those sprites out and
 * shifts the later indices down. A z-order change only sets _reorderChildDirty; the next visit
 * sorts the children and renumbers the atlas slots in drawing order by swapping quads and list
 * entries, and draw then submits one batch command for the whole atlas.
 */
#include "2d/SpriteBatchNode.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/RefCreate.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace kite {

namespace {

// Walks the whole tree, through non-sprite nodes too, so every nested sprite that still names a
// batch node is cut loose; the getBatchNode test skips sprites already detached.
void detachSubtree(const Vector<Node*>& children) {
    for (Node* child : children) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            if (sprite->getBatchNode()) sprite->setBatchNode(nullptr);
        }
        detachSubtree(child->getChildren());
    }
}

// A premultiplied texture gets PREMULTIPLIED_ALPHA; a null texture or one with straight alpha gets
// STRAIGHT_ALPHA.
BlendFunc blendFor(const Texture2D* texture) {
    return texture && texture->hasPremultipliedAlpha() ? BlendFunc::PREMULTIPLIED_ALPHA : BlendFunc::STRAIGHT_ALPHA;
}

} // namespace

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, int64_t capacity) {
    auto* node = new (std::nothrow) SpriteBatchNode();
    if (!node) {
        log("SpriteBatchNode::createWithTexture: out of memory");
        return nullptr;
    }
    return finishCreate(node, node->initWithTexture(texture, capacity));
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, int64_t capacity) {
    auto* node = new (std::nothrow) SpriteBatchNode();
    if (!node) {
        log("SpriteBatchNode::create: out of memory");
        return nullptr;
    }
    return finishCreate(node, node->initWithFile(fileImage, capacity));
}

SpriteBatchNode::SpriteBatchNode() = default;

SpriteBatchNode::~SpriteBatchNode() {
    // A child sprite that someone else keeps alive must not point at this
    // node's atlas afterwards. Only the tree is walked: sprites placed
    // without being children (a label's letters) belong to the subclass,
    // which may have freed them already.
    detachSubtree(_children);
    KT_SAFE_RELEASE(_textureAtlas);
}

bool SpriteBatchNode::init() {
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) {
        log("SpriteBatchNode::init: out of memory");
        return false;
    }
    texture->autorelease();
    // A capacity of 0 makes initWithTexture use DEFAULT_CAPACITY.
    return initWithTexture(texture, 0);
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, int64_t capacity) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(fileImage) : nullptr;
    if (!texture) {
        log("SpriteBatchNode: cannot load %s", fileImage.c_str());
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, int64_t capacity) {
    if (!texture) {
        log("SpriteBatchNode::initWithTexture: no texture");
        return false;
    }
    _blendFunc = blendFor(texture);
    // A capacity of 0 means DEFAULT_CAPACITY (29); any other value, negative included, goes to the
    // atlas, which may refuse it.
    if (capacity == 0) capacity = DEFAULT_CAPACITY;

    auto* atlas = new (std::nothrow) TextureAtlas();
    if (!atlas) {
        log("SpriteBatchNode::initWithTexture: out of memory");
        return false;
    }
    // On failure the new atlas is released, and any atlas the node already had stays in place.
    if (!atlas->initWithTexture(texture, capacity)) {
        atlas->release();
        return false;
    }
    // The old atlas is released only after the new one has initialised, so a failed re-init never
    // leaves the node with no atlas.
    KT_SAFE_RELEASE(_textureAtlas);
    _textureAtlas = atlas;

    // Recomputes the blend function from the atlas's texture and sets opacity-modifies-RGB to
    // match its premultiplied alpha.
    updateBlendFunc();
    // Reserving to the atlas capacity avoids reallocating either list until more sprites than that
    // are added.
    _children.reserve(static_cast<long>(capacity));
    _descendants.reserve(static_cast<size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return true;
}

Texture2D* SpriteBatchNode::getTexture() const { return _textureAtlas ? _textureAtlas->getTexture() : nullptr; }

void SpriteBatchNode::setTexture(Texture2D* texture) {
    // Without an atlas, meaning init never succeeded, there is nowhere to store a texture, so the
    // call does nothing.
    if (!_textureAtlas) return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

void SpriteBatchNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    _blendFunc = blendFor(texture);
    // A premultiplied texture carries opacity in its colour channels, so the node is told to scale
    // RGB by opacity.
    Node::setOpacityModifyRGB(texture && texture->hasPremultipliedAlpha());
}

bool SpriteBatchNode::increaseAtlasCapacity() {
    const int64_t capacity = _textureAtlas->getCapacity();
    if (capacity >= TextureAtlas::MAX_CAPACITY) {
        log("SpriteBatchNode: the atlas is full (%lld quads)", static_cast<long long>(capacity));
        return false;
    }
    // Grows by about a third, plus one so that a capacity of 0 still grows: 29 becomes 30 × 4 / 3
    // = 40, 40 becomes 54, and 0 becomes 1, never past MAX_CAPACITY.
    const int64_t grown = std::min<int64_t>((capacity + 1) * 4 / 3, TextureAtlas::MAX_CAPACITY);
    if (!_textureAtlas->resizeCapacity(grown)) {
        log("SpriteBatchNode: the atlas could not grow to %lld quads", static_cast<long long>(grown));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Children

bool SpriteBatchNode::acceptsChild(Node* child) const {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log("SpriteBatchNode: refusing a child that is not a sprite");
        return false;
    }
    // Textures are compared by pointer, so the same image loaded as two Texture2D objects is
    // refused.
    if (sprite->getTexture() != getTexture()) {
        log("SpriteBatchNode: refusing a sprite of another texture");
        return false;
    }
    return true;
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    if (!acceptsChild(child)) return;
    Node::addChild(child, zOrder, tag);
    // Node::addChild can refuse the child without a return value; only a child now parented here
    // gets atlas quads.
    if (child->getParent() != this) return;  // refused by Node (logged)
    // If the atlas cannot make room, the child is detached again with cleanup.
    if (!appendChild(static_cast<Sprite*>(child))) Node::removeChild(child, true);
}

void SpriteBatchNode::addChild(Node* child, int zOrder, const std::string& name) {
    if (!acceptsChild(child)) return;
    Node::addChild(child, zOrder, name);
    if (child->getParent() != this) return;
    if (!appendChild(static_cast<Sprite*>(child))) Node::removeChild(child, true);
}

bool SpriteBatchNode::appendChild(Sprite* sprite) {
    // A full atlas is grown first, because each appended sprite needs one free quad.
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity() && !increaseAtlasCapacity()) {
        // Leaves the sprite and everything already appended before it as
        // they are; this sprite draws nothing from the batch.
        return false;
    }
    // Appended quads sit at the end whatever their z, so the next visit must sort and renumber.
    _reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);

    // The sprite is pushed first and its index is then size − 1, so entry i keeps atlas index i:
    // the fourth sprite gets index 3.
    _descendants.push_back(sprite);
    const int64_t index = static_cast<int64_t>(_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(sprite->getQuad(), index);

    bool ok = true;
    for (Node* child : sprite->getChildren()) {
        auto* childSprite = dynamic_cast<Sprite*>(child);
        if (!childSprite) {
            log("SpriteBatchNode: a batched sprite's child is not a sprite; it is not drawn");
            continue;
        }
        // appendChild is written before && ok, so one failure does not stop the later children
        // from being appended; the result is false if any of them failed.
        ok = appendChild(childSprite) && ok;
    }
    return ok;
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    const int64_t index = sprite->getAtlasIndex();
    // An unset (negative) or out-of-range index skips the atlas removal, but the sprite still
    // leaves the batch and the list.
    if (index >= 0 && index < _textureAtlas->getTotalQuads()) _textureAtlas->removeQuadAtIndex(index);
    sprite->setBatchNode(nullptr);

    auto it = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (it != _descendants.end()) {
        // Each later entry's atlas index drops by one so that entry i keeps index i after the
        // erase: removing index 2 of 5 turns 3 and 4 into 2 and 3.
        for (auto later = it + 1; later != _descendants.end(); ++later) {
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        }
        _descendants.erase(it);
    }

    // Sprite children leave recursively; non-sprite children were never given quads.
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(childSprite);
    }
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    // A null node or a node not parented here is ignored without a log line.
    if (!child || child->getParent() != this) return;
    if (auto* sprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Every listed sprite, including any placed without being a child, is detached before Node
    // frees the children, because the list holds weak pointers.
    for (Sprite* sprite : _descendants) sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    _textureAtlas->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int zOrder) {
    if (!child || child->getParent() != this) {
        log("SpriteBatchNode::reorderChild: not a child of this batch node");
        return;
    }
    // No shortcut for an unchanged z: Node::setLocalZOrder stores the new
    // z before it asks the parent to reorder.
    Node::reorderChild(child, zOrder);
}

void SpriteBatchNode::sortAllChildren() {
    // With no pending reorder, the atlas order already equals the drawing order.
    if (!_reorderChildDirty) return;
    // Orders of arrival are unique and kept, so equal z-orders keep their
    // order from one sort to the next.
    sortNodesForDrawing(_children.data());

    if (!_children.empty()) {
        // Each child sorts its own subtree first, so updateAtlasIndex reads the children in their
        // final z order.
        for (Node* child : _children) child->sortAllChildren();
        // Slots are handed out from 0 in drawing order across all the children's subtrees.
        int64_t index = 0;
        for (Node* child : _children) updateAtlasIndex(static_cast<Sprite*>(child), &index);
    }
    _reorderChildDirty = false;
}

// Depth-first in drawing order: children with negative z take slots before the sprite, then the
// sprite, then the rest. For children at z −1 and 2 the order is child(−1), sprite, child(2).
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, int64_t* curIndex) {
    // takeSlot gives s the slot *curIndex, swapping it with the sprite that holds that slot when s
    // was elsewhere, then advances the counter.
    auto takeSlot = [this, curIndex](Sprite* s) {
        const int64_t oldIndex = s->getAtlasIndex();
        s->setAtlasIndex(*curIndex);
        if (oldIndex != *curIndex) swap(oldIndex, *curIndex);
        ++*curIndex;
    };

    const Vector<Node*>& children = sprite->getChildren();
    if (children.empty()) {
        takeSlot(sprite);
        return;
    }
    bool needsSlot = true;
    // The children are already sorted, so if the first one is not negative, no child comes before
    // the sprite.
    if (children.front()->getLocalZOrder() >= 0) {
        takeSlot(sprite);
        needsSlot = false;
    }
    for (Node* child : children) {
        if (needsSlot && child->getLocalZOrder() >= 0) {
            takeSlot(sprite);
            needsSlot = false;
        }
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) updateAtlasIndex(childSprite, curIndex);
    }
    // When every child is negative, the sprite comes after all of them.
    if (needsSlot) takeSlot(sprite);
}

// Exchanges two atlas slots and their list entries; the sprite leaving newIndex is told its new
// index, oldIndex, while the caller has already set the index of the sprite moving in.
void SpriteBatchNode::swap(int64_t oldIndex, int64_t newIndex) {
    const auto count = static_cast<int64_t>(_descendants.size());
    KT_ASSERT(oldIndex >= 0 && oldIndex < count && newIndex >= 0 && newIndex < count,
              "SpriteBatchNode::swap: index outside the descendants");
    // The assert may be compiled out; this check still keeps out-of-range indices away from the
    // quad array.
    if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex >= count) return;

    TexturedQuad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    _descendants[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(_descendants[static_cast<size_t>(oldIndex)], _descendants[static_cast<size_t>(newIndex)]);
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, int64_t index) {
    KT_ASSERT(sprite != nullptr, "SpriteBatchNode::insertQuadFromSprite needs a sprite");
    if (!sprite || index < 0) return;
    // Grows until index lies inside the capacity and one slot is free, returning silently if the
    // atlas cannot grow.
    while (index >= _textureAtlas->getCapacity() ||
           _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
        if (!increaseAtlasCapacity()) return;
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    // An index up to the current quad count inserts the quad there; an index beyond the end writes
    // it directly with updateQuad.
    if (index <= _textureAtlas->getTotalQuads()) {
        _textureAtlas->insertQuad(sprite->getQuad(), index);
    } else {
        _textureAtlas->updateQuad(sprite->getQuad(), index);
    }
    sprite->setDirty(true);
    sprite->updateTransform();
}

SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* sprite, int z, int tag) {
    KT_ASSERT(sprite != nullptr, "SpriteBatchNode::addSpriteWithoutQuad needs a sprite");
    if (!sprite) return this;
    // The index is set to z before the search, so the sprite lands before the first listed sprite
    // whose index is z or more, keeping the list ordered: z 3 among indices 0, 2, 5 goes between 2
    // and 5.
    sprite->setAtlasIndex(z);
    auto it = std::find_if(_descendants.begin(), _descendants.end(),
                           [z](const Sprite* s) { return s->getAtlasIndex() >= z; });
    _descendants.insert(it, sprite);
    Node::addChild(sprite, z, tag);
    // Clears the reorder flag, so the next visit neither sorts nor renumbers these hand-placed
    // indices.
    reorderBatch(false);
    return this;
}

// ---------------------------------------------------------------------------
// Drawing

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A hidden node, or one the visiting camera skips, draws nothing and does not sort.
    if (!_visible || !isVisitableByVisitingCamera()) return;
    // Sorting first keeps the atlas order equal to the drawing order for this frame.
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The model-view matrix is pushed and loaded with this node's transform around draw, then
    // popped to restore the parent's.
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStackType::MODELVIEW);
    director->loadMatrix(MatrixStackType::MODELVIEW, _modelViewTransform);
    draw(renderer, _modelViewTransform, flags);
    director->popMatrix(MatrixStackType::MODELVIEW);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    // An empty atlas queues no command.
    if (_textureAtlas->getTotalQuads() == 0) return;
    // The children are all sprites (addChild takes nothing else), asked
    // for ahead of their turn as the visit asks for a node's children.
    const std::vector<Node*>& children = _children.data();
    // Each direct child updates its transform before the single command is queued.
    for (size_t i = 0; i < children.size(); ++i) {
        lookAhead(children, 0, i, [](const Node* child) { static_cast<const Sprite*>(child)->prefetchBatchFields(); });
        children[i]->updateTransform();
    }
    // One command carries the whole atlas with the global z, the shader and the blend function.
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform);
    renderer->addCommand(&_batchCommand);
}

std::string SpriteBatchNode::getDescription() const {
    // 64 bytes hold the fixed text and any int tag; snprintf truncates rather than overflows.
    char text[64];
    std::snprintf(text, sizeof(text), "<SpriteBatchNode | tag = %d>", _tag);
    return text;
}

} // namespace kite
