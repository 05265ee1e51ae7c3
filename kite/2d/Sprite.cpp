/*
 * Draws a textured quad in one of two modes: on its own, where draw() queues the quad in local
 * coordinates with the node transform in a quad command, or inside a SpriteBatchNode, where
 * updateTransform() writes the corners already transformed into the batch node's space and copies
 * the quad into the atlas slot at _atlasIndex. Texture, rectangle, frame and flip changes all go
 * through setTextureRect, which recomputes the content size, the offset of the trimmed rectangle
 * and the texture coordinates. Geometry setters call the Node setter, then mark the batched quad
 * for rewriting. Batched children must be sprites on the batch node's texture, and each add,
 * reorder and remove is mirrored in the batch node's atlas.
 */
#include "2d/Sprite.h"

#include <algorithm>
#include <cstddef> // offsetof
#include <cstdio>
#include <cstring>
#include <new>

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/RefCreate.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace kite {

// Texture cache key under which getWhiteTexture stores the texture it builds, so it is built once
// and later calls find it.
const char* const Sprite::WHITE_TEXTURE_KEY = "/kt_2x2_white_image";

namespace {

// Logs with the caller's name when allocation fails, so each create function needs only one null
// check.
Sprite* allocate(const char* who) {
    auto* sprite = new (std::nothrow) Sprite();
    if (!sprite) log("%s: out of memory", who);
    return sprite;
}

// Scales a rectangle's origin and size by the content scale factor, e.g. factor 2 turns (1, 2, 3,
// 4) into (2, 4, 6, 8).
Rect pointsToPixels(const Rect& r) {
    const float s = Director::getInstance()->getContentScaleFactor();
    return Rect(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
}

} // namespace

// ---------------------------------------------------------------------------
// Creation

Texture2D* Sprite::getWhiteTexture() {
    // Without a texture cache there is nowhere to keep the white texture, so the answer is null.
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!cache) return nullptr;
    if (Texture2D* texture = cache->getTextureForKey(WHITE_TEXTURE_KEY)) return texture;

    // Sixteen 0xFF bytes make 2 x 2 pixels at four bytes each, all components at full value,
    // matching the size and 8 bits per component passed below.
    unsigned char pixels[16];
    std::memset(pixels, 0xFF, sizeof(pixels));
    auto* image = new (std::nothrow) Image();
    if (!image) {
        log("Sprite: out of memory for the white texture");
        return nullptr;
    }
    Texture2D* texture = nullptr;
    if (image->initWithRawData(pixels, sizeof(pixels), 2, 2, 8, false)) {
        texture = cache->addImageForKey(image, WHITE_TEXTURE_KEY);
    }
    // The image is released whether or not a texture was made.
    image->release();
    return texture;
}

Sprite* Sprite::create() {
    Sprite* sprite = allocate("Sprite::create");
    return sprite ? finishCreate(sprite, sprite->init()) : nullptr;
}

Sprite* Sprite::create(const std::string& filename) {
    Sprite* sprite = allocate("Sprite::create");
    return sprite ? finishCreate(sprite, sprite->initWithFile(filename)) : nullptr;
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    Sprite* sprite = allocate("Sprite::create");
    return sprite ? finishCreate(sprite, sprite->initWithFile(filename, rect)) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    Sprite* sprite = allocate("Sprite::createWithTexture");
    return sprite ? finishCreate(sprite, sprite->initWithTexture(texture)) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    Sprite* sprite = allocate("Sprite::createWithTexture");
    return sprite ? finishCreate(sprite, sprite->initWithTexture(texture, rect, rotated)) : nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    Sprite* sprite = allocate("Sprite::createWithSpriteFrame");
    return sprite ? finishCreate(sprite, sprite->initWithSpriteFrame(spriteFrame)) : nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    Sprite* sprite = allocate("Sprite::createWithSpriteFrameName");
    return sprite ? finishCreate(sprite, sprite->initWithSpriteFrameName(spriteFrameName)) : nullptr;
}

Sprite::Sprite() {
    // _frameFieldsEnd holds the byte offset just past _quadCommand in a uint16_t, so the whole
    // object must fit in 16 bits for that offset to be exact.
    static_assert(sizeof(Sprite) <= UINT16_MAX, "the end of the frame fields is counted in 16 bits");
    _frameFieldsEnd =
        static_cast<uint16_t>(reinterpret_cast<const char*>(&_quadCommand + 1) - reinterpret_cast<const char*>(this));
}

Sprite::~Sprite() {
    KT_SAFE_RELEASE(_texture);
    KT_SAFE_RELEASE(_ownProgramState);
}

// ---------------------------------------------------------------------------
// Initialisers

bool Sprite::init() { return initSprite(nullptr, Rect::ZERO, false); }

// The rectangle covers the whole texture in points, e.g. a texture whose content size is 64 x 32
// gives (0, 0, 64, 32).
bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) {
        log("Sprite::initWithTexture: no texture");
        return false;
    }
    const Size size = texture->getContentSize();
    return initWithTexture(texture, Rect(0.0f, 0.0f, size.width, size.height));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) {
        log("Sprite::initWithTexture: no texture");
        return false;
    }
    return initSprite(texture, rect, rotated);
}

// The texture cache loads the file, or returns its cached texture.
bool Sprite::initWithFile(const std::string& filename) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    if (!texture) {
        log("Sprite::initWithFile: cannot load %s", filename.c_str());
        return false;
    }
    const Size size = texture->getContentSize();
    return initWithTexture(texture, Rect(0.0f, 0.0f, size.width, size.height));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    if (!texture) {
        log("Sprite::initWithFile: cannot load %s", filename.c_str());
        return false;
    }
    return initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    SpriteFrame* frame = cache ? cache->getSpriteFrameByName(spriteFrameName) : nullptr;
    if (!frame) {
        log("Sprite: no sprite frame named %s", spriteFrameName.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) {
        log("Sprite::initWithSpriteFrame: no frame");
        return false;
    }
    Texture2D* texture = spriteFrame->getTexture();
    if (!texture) {
        log("Sprite::initWithSpriteFrame: the frame has no texture");
        return false;
    }
    // The texture and rectangle are set first; setSpriteFrame then applies the frame's offset,
    // rotation and original size on top, but the result returned is initWithTexture's.
    const bool result = initWithTexture(texture, spriteFrame->getRect());
    setSpriteFrame(spriteFrame);
    return result;
}

// Shared by every initialiser; a null texture becomes the white texture through setTexture.
bool Sprite::initSprite(Texture2D* texture, const Rect& rect, bool rotated) {
    bool result = false;
    if (Node::init()) {
        _batchNode = nullptr;
        _recursiveDirty = false;
        // Cleared so that setTexture and setTextureRect below start from an unmarked sprite; the
        // marks are set again once initialisation ends.
        setDirty(false);
        _opacityModifyRGB = true;
        _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;
        _flippedX = _flippedY = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        _offsetPosition = Vec2::ZERO;

        _quad = TexturedQuad();
        const Color4B white(255, 255, 255, 255);
        _quad.bl.colors = white;
        _quad.br.colors = white;
        _quad.tl.colors = white;
        _quad.tr.colors = white;

        // The sprite's own program state is retained and remembered in _ownProgramState, which
        // blendFuncForDraw compares against to tell whether a caller has replaced it.
        setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
        KT_SAFE_RETAIN(getGLProgramState());
        KT_SAFE_RELEASE(_ownProgramState);
        _ownProgramState = getGLProgramState();
        // The texture comes before the rectangle because setTextureCoords needs its pixel size;
        // with no texture the coordinates stay as they are.
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        // Resets the atlas index and writes the quad's vertices in local space.
        setBatchNode(nullptr);
        result = true;
    }
    // Runs even when Node::init fails, so the sprite always ends initialisation marked dirty.
    _recursiveDirty = true;
    setDirty(true);
    return result;
}

// ---------------------------------------------------------------------------
// Texture

void Sprite::setTexture(const std::string& filename) {
    // A file that cannot be loaded leaves a null texture, so the sprite gets the white texture and
    // a zero rectangle.
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    if (!texture) log("Sprite::setTexture: cannot load %s", filename.c_str());
    setTexture(texture);
    Rect rect = Rect::ZERO;
    if (texture) {
        const Size size = texture->getContentSize();
        rect.size = size;
    }
    setTextureRect(rect);
}

void Sprite::setTexture(Texture2D* texture) {
    // Null means the white texture, so an unbatched sprite always has some texture after this when
    // the cache exists.
    if (!texture) texture = getWhiteTexture();
    // A batched sprite draws with the batch node's texture.
    if (!_batchNode && _texture != texture) {
        KT_SAFE_RETAIN(texture);
        KT_SAFE_RELEASE(_texture);
        _texture = texture;
        // Only a real change of texture re-derives the blend function and RGB mode.
        updateBlendFunc();
    }
}

void Sprite::updateBlendFunc() {
    // Premultiplied textures need the colour scaled by the opacity, so opacity modifies RGB;
    // straight-alpha textures keep the colour as it is.
    if (_texture && _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::STRAIGHT_ALPHA;
        setOpacityModifyRGB(false);
    }
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// untrimmedSize becomes the content size, while rect is the trimmed region actually drawn; the
// difference, plus the frame offset, places the quad inside the content box.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    Vec2 relativeOffset = _unflippedOffsetPositionFromCenter;
    if (_flippedX) relativeOffset.x = -relativeOffset.x;
    if (_flippedY) relativeOffset.y = -relativeOffset.y;
    // E.g. content 100 x 80, rect 60 x 40, frame offset (5, -3) and flippedX: the offset becomes
    // (-5, -3), so _offsetPosition is (-5 + 20, -3 + 20) = (15, 17).
    _offsetPosition.x = relativeOffset.x + (_contentSize.width - _rect.size.width) / 2;
    _offsetPosition.y = relativeOffset.y + (_contentSize.height - _rect.size.height) / 2;

    if (_batchNode) {
        // updateTransform writes the vertices in the batch node's space.
        setDirty(true);
        return;
    }
    // Unbatched, the quad's vertices are in local space and the node transform is applied when
    // drawing.
    setQuadVertices();
}

// Corners in the sprite's local space, from the offset of the trimmed rectangle; no transform is
// applied here.
void Sprite::setQuadVertices() {
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    _quad.bl.vertices = Vec3(x1, y1, 0.0f);
    _quad.br.vertices = Vec3(x2, y1, 0.0f);
    _quad.tl.vertices = Vec3(x1, y2, 0.0f);
    _quad.tr.vertices = Vec3(x2, y2, 0.0f);
}

void Sprite::setTextureCoords(const Rect& rectInPoints) {
    // Texture coordinates are fractions of the texture's pixel size, so the rectangle moves from
    // points to pixels first.
    const Rect rect = pointsToPixels(rectInPoints);
    // A batched sprite samples the batch node's atlas texture rather than its own.
    Texture2D* texture = _batchNode ? (_textureAtlas ? _textureAtlas->getTexture() : nullptr) : _texture;
    if (!texture) return;

    const float atlasWidth = static_cast<float>(texture->getPixelsWide());
    const float atlasHeight = static_cast<float>(texture->getPixelsHigh());
    // A zero-size texture would divide by zero, so the old coordinates are kept instead.
    if (atlasWidth <= 0.0f || atlasHeight <= 0.0f) return;

    float left, right, top, bottom;
    if (_rectRotated) {
        // Stored turned 90 degrees clockwise: the texture region is
        // height x width.
        left = rect.origin.x / atlasWidth;
        // E.g. pixel rect (20, 40, 60, 80) in a 256 x 256 texture gives left 20/256, right (20 +
        // 80)/256, top 40/256 and bottom (40 + 60)/256, because the stored region is turned.
        right = (rect.origin.x + rect.size.height) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.width) / atlasHeight;
        // With the region turned, a horizontal flip of the sprite runs along the texture's
        // vertical axis, so the axes for the two flips are swapped.
        if (_flippedX) std::swap(top, bottom);
        if (_flippedY) std::swap(left, right);
        _quad.bl.texCoords = Tex2F{left, top};
        _quad.br.texCoords = Tex2F{left, bottom};
        _quad.tl.texCoords = Tex2F{right, top};
        _quad.tr.texCoords = Tex2F{right, bottom};
    } else {
        // E.g. pixel rect (20, 40, 60, 80) in a 256 x 256 texture gives left 0.078, right 0.3125,
        // top 0.156 and bottom 0.469; top is the smaller texture row, so the quad's bottom corners
        // take bottom.
        left = rect.origin.x / atlasWidth;
        right = (rect.origin.x + rect.size.width) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.height) / atlasHeight;
        if (_flippedX) std::swap(left, right);
        if (_flippedY) std::swap(top, bottom);
        _quad.bl.texCoords = Tex2F{left, bottom};
        _quad.br.texCoords = Tex2F{right, bottom};
        _quad.tl.texCoords = Tex2F{left, top};
        _quad.tr.texCoords = Tex2F{right, top};
    }
}

// ---------------------------------------------------------------------------
// Frames

void Sprite::setSpriteFrame(const std::string& spriteFrameName) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    SpriteFrame* frame = cache ? cache->getSpriteFrameByName(spriteFrameName) : nullptr;
    if (!frame) {
        log("Sprite::setSpriteFrame: no sprite frame named %s", spriteFrameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* newFrame) {
    if (!newFrame) {
        log("Sprite::setSpriteFrame: ignoring a null frame");
        return;
    }
    // Set before setTextureRect, which reads it to place the quad.
    _unflippedOffsetPositionFromCenter = newFrame->getOffset();

    Texture2D* texture = newFrame->getTexture();
    // For a batched sprite setTexture changes nothing, so the frame must use the batch node's
    // texture.
    if (texture != _texture) setTexture(texture);

    _rectRotated = newFrame->isRotated();
    setTextureRect(newFrame->getRect(), _rectRotated, newFrame->getOriginalSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    Texture2D* texture = frame->getTexture();
    // Compares the rectangle, the texture's drawing name and the offset only; rotation and
    // original size are not part of the test.
    return frame->getRect().equals(_rect) && texture && _texture &&
           texture->getNameForDrawing() == _texture->getNameForDrawing() &&
           frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    const float s = Director::getInstance()->getContentScaleFactor();
    // Builds a new frame from the current state each call, scaling rectangle, offset and content
    // size from points to pixels.
    return SpriteFrame::createWithTexture(
        _texture, pointsToPixels(_rect), _rectRotated,
        Vec2(_unflippedOffsetPositionFromCenter.x * s, _unflippedOffsetPositionFromCenter.y * s),
        Size(_contentSize.width * s, _contentSize.height * s));
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, long frameIndex) {
    AnimationCache* cache = AnimationCache::getInstance();
    Animation* animation = cache ? cache->getAnimation(animationName) : nullptr;
    if (!animation) {
        log("Sprite::setDisplayFrameWithAnimationName: no animation named %s", animationName.c_str());
        return;
    }
    const auto& frames = animation->getFrames();
    // An index outside the animation's frames logs and leaves the current frame in place.
    if (frameIndex < 0 || frameIndex >= frames.size()) {
        log("Sprite::setDisplayFrameWithAnimationName: animation %s has no frame %ld", animationName.c_str(),
            frameIndex);
        return;
    }
    setSpriteFrame(frames.at(frameIndex)->getSpriteFrame());
}

// ---------------------------------------------------------------------------
// Batch mode

void Sprite::setBatchNode(SpriteBatchNode* batchNode) {
    _batchNode = batchNode;
    if (_batchNode) {
        // Starts from identity until the first updateTransform computes the real transform to the
        // batch node.
        _transformToBatch = Mat4::IDENTITY;
        _textureAtlas = _batchNode->getTextureAtlas();
    } else {
        // Leaving a batch node: its atlas slot no longer belongs to this sprite, and the quad,
        // last written in the batch node's space, is rewritten in local space.
        _atlasIndex = INDEX_NOT_INITIALIZED;
        _textureAtlas = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        setQuadVertices();
    }
}

void Sprite::setDirtyRecursively(bool value) {
    _recursiveDirty = value;
    setDirty(value);
    // Only Sprite children carry the marks, so other node children are skipped.
    for (Node* child : _children) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setDirtyRecursively(true);
    }
}

void Sprite::markBatchDirtyAfterGeometryChange() {
    // The marks only tell a batch node which quads to rewrite: a sprite
    // drawing on its own (and so its children) has nothing to mark (the
    // inline caller checks), and its batch node marks it when it takes it.
    if (_recursiveDirty) return;  // already marked since the last rewrite
    // _recursiveDirty doubles as a guard, so several setters in one frame walk the children once.
    _recursiveDirty = true;
    setDirty(true);
    if (!_children.empty()) setDirtyRecursively(true);
}

void Sprite::setReorderChildDirtyRecursively() {
    if (_reorderChildDirty) return;
    _reorderChildDirty = true;
    // Marks each sprite ancestor up to, but not including, the batch node; the early return stops
    // the walk at one already marked.
    for (Node* node = _parent; node && node != _batchNode; node = node->getParent()) {
        if (auto* sprite = dynamic_cast<Sprite*>(node)) sprite->setReorderChildDirtyRecursively();
    }
}

void Sprite::updateTransform() {
    // A clean sprite keeps its atlas quad and only passes on to Node::updateTransform.
    if (isDirty()) {
        auto* spriteParent = (_parent && _parent != _batchNode) ? dynamic_cast<Sprite*>(_parent) : nullptr;
        // A hidden sprite, or one whose sprite parent is hidden, collapses all four corners to the
        // origin so its atlas slot draws nothing; _shouldBeHidden passes this on to its own
        // children.
        if (!_visible || (spriteParent && spriteParent->_shouldBeHidden)) {
            _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices = Vec3(0, 0, 0);
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            if (!spriteParent) {
                // A direct child of the batch node uses its own local transform as its transform
                // to the batch node.
                _transformToBatch = getNodeToParentTransform();
            } else {
                // The parent's transform to the batch node must already be current, which is why
                // it is composed here rather than recomputed.
                _transformToBatch = spriteParent->_transformToBatch * getNodeToParentTransform();
            }
            const float* m = _transformToBatch.m;
            const float x1 = _offsetPosition.x;
            const float y1 = _offsetPosition.y;
            const float x2 = x1 + _rect.size.width;
            const float y2 = y1 + _rect.size.height;
            // Uses only the 2D part of the matrix; e.g. a pure translation by (100, 50) maps (x1,
            // y1) to (x1 + 100, y1 + 50), with z taken from _positionZ.
            auto corner = [m, this](float x, float y) {
                return Vec3(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], _positionZ);
            };
            _quad.bl.vertices = corner(x1, y1);
            _quad.br.vertices = corner(x2, y1);
            _quad.tl.vertices = corner(x1, y2);
            _quad.tr.vertices = corner(x2, y2);
        }
        // A sprite without an atlas slot yet keeps its quad for when it gets one.
        if (_textureAtlas && _atlasIndex >= 0) _textureAtlas->updateQuad(_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

void Sprite::prefetchBatchFields() const {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The compile-time checks make sure the prefetched ranges really cover the fields named, so
    // moving a field out of order breaks the build rather than the prefetch.
    static_assert(fieldsInOrder(sizeof(Node),
                                {offsetof(Sprite, _batchNode), offsetof(Sprite, _dirty),
                                 offsetof(Sprite, _insideBounds), offsetof(Sprite, _texture), offsetof(Sprite, _quad)},
                                offsetof(Sprite, _quadCommand)),
                  "the draw state and the batch marks lie before the end of the frame fields, the command");
    static_assert(fieldsInOrder(offsetof(Sprite, _textureAtlas),
                                {offsetof(Sprite, _atlasIndex), offsetof(Sprite, _shouldBeHidden),
                                 offsetof(Sprite, _rect), offsetof(Sprite, _offsetPosition),
                                 offsetof(Sprite, _transformToBatch)},
                                sizeof(Sprite)),
                  "the batch state lies from the atlas pointer to the transform to the batch");
#pragma GCC diagnostic pop
    prefetchFrameFields();
    // Prefetches from the atlas pointer to the last byte of _transformToBatch, the batch state
    // checked above.
    prefetchLines(&_textureAtlas, reinterpret_cast<const char*>(&_transformToBatch + 1) - 1);
}

// Reads _batchNode without a check, so callers must call it only for a batched sprite.
bool Sprite::acceptsBatchChild(Node* child) const {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log("Sprite: a batched sprite takes only sprites as children; refused");
        return false;
    }
    if (sprite->getTexture() != _batchNode->getTexture()) {
        log("Sprite: a batched sprite's child must use the batch node's texture; refused");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Children

namespace {

// Whether Node::addChild will take the child (it logs when it does not).
bool adoptable(const Node* parent, const Node* child) {
    // Refuses a null child, one that already has a parent, or this sprite or any of its ancestors,
    // which would make a cycle.
    if (!child || child->getParent()) return false;
    for (const Node* n = parent; n; n = n->getParent()) {
        if (n == child) return false;
    }
    return true;
}

} // namespace

void Sprite::addChild(Node* child, int zOrder, int tag) {
    // The batch node is told only when Node::addChild will take the child, so the atlas and the
    // tree stay in step; otherwise Node::addChild does the refusing and logging.
    if (_batchNode && adoptable(this, child)) {
        // A refused child is not added to the tree either.
        if (!acceptsBatchChild(child)) return;
        _batchNode->appendChild(static_cast<Sprite*>(child));
        if (!_reorderChildDirty) setReorderChildDirtyRecursively();
    }
    Node::addChild(child, zOrder, tag);
}

void Sprite::addChild(Node* child, int zOrder, const std::string& name) {
    if (_batchNode && adoptable(this, child)) {
        if (!acceptsBatchChild(child)) return;
        _batchNode->appendChild(static_cast<Sprite*>(child));
        if (!_reorderChildDirty) setReorderChildDirtyRecursively();
    }
    Node::addChild(child, zOrder, name);
}

void Sprite::reorderChild(Node* child, int zOrder) {
    if (!child || child->getParent() != this) {
        log("Sprite::reorderChild: not a child of this sprite");
        return;
    }
    // Only the first reorder since the last sort asks the batch node to reorder.
    if (_batchNode && !_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        _batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, zOrder);
}

void Sprite::removeChild(Node* child, bool cleanup) {
    // Only a direct child is removed; anything else is ignored without logging.
    if (!child || child->getParent() != this) return;
    if (_batchNode) {
        // The atlas slot is freed before the node leaves the tree.
        if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup) {
    if (_batchNode) {
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::sortAllChildren() {
    // Nothing to sort unless a child was added or reordered since the last sort.
    if (!_reorderChildDirty) return;
    sortNodesForDrawing(_children.data());
    if (_batchNode) {
        // Batched children have their own children sorted too, so the atlas order follows the
        // whole subtree.
        for (Node* child : _children) child->sortAllChildren();
    }
    _reorderChildDirty = false;
}

// ---------------------------------------------------------------------------
// Geometry setters: each marks the batched quad for rewriting

void Sprite::setPosition(const Vec2& position) {
    // Node's form calls the (x, y) one below, which does the batch's part.
    Node::setPosition(position);
}

// Every path that moves the sprite, including setPosition(Vec2), ends here and marks the quad.
void Sprite::setPosition(float x, float y) {
    Node::setPosition(x, y);
    setDirtyAfterGeometryChange();
}

void Sprite::setRotation(float rotation) {
    Node::setRotation(rotation);
    setDirtyAfterGeometryChange();
}

void Sprite::setRotationSkewX(float rotationX) {
    Node::setRotationSkewX(rotationX);
    setDirtyAfterGeometryChange();
}

void Sprite::setRotationSkewY(float rotationY) {
    Node::setRotationSkewY(rotationY);
    setDirtyAfterGeometryChange();
}

void Sprite::setSkewX(float skewX) {
    Node::setSkewX(skewX);
    setDirtyAfterGeometryChange();
}

void Sprite::setSkewY(float skewY) {
    Node::setSkewY(skewY);
    setDirtyAfterGeometryChange();
}

void Sprite::setScaleX(float scaleX) {
    Node::setScaleX(scaleX);
    setDirtyAfterGeometryChange();
}

void Sprite::setScaleY(float scaleY) {
    Node::setScaleY(scaleY);
    setDirtyAfterGeometryChange();
}

void Sprite::setScale(float scale) {
    Node::setScale(scale);
    setDirtyAfterGeometryChange();
}

void Sprite::setScale(float scaleX, float scaleY) {
    Node::setScale(scaleX, scaleY);
    setDirtyAfterGeometryChange();
}

void Sprite::setPositionZ(float positionZ) {
    Node::setPositionZ(positionZ);
    setDirtyAfterGeometryChange();
}

void Sprite::setAnchorPoint(const Vec2& anchor) {
    Node::setAnchorPoint(anchor);
    setDirtyAfterGeometryChange();
}

void Sprite::ignoreAnchorPointForPosition(bool value) {
    // Toggling changes where the anchor sits relative to the position.
    Node::ignoreAnchorPointForPosition(value);
    // It moves the quad as much as a new position does.
    setDirtyAfterGeometryChange();
}

void Sprite::setVisible(bool visible) {
    // updateTransform reads _visible to collapse or restore the batched quad.
    Node::setVisible(visible);
    setDirtyAfterGeometryChange();
}

void Sprite::setFlippedX(bool flippedX) {
    if (_flippedX == flippedX) return;
    _flippedX = flippedX;
    // Same rectangle and content size: only the offset and texture coordinates change with the
    // flip.
    setTextureRect(_rect, _rectRotated, _contentSize);
}

void Sprite::setFlippedY(bool flippedY) {
    if (_flippedY == flippedY) return;
    _flippedY = flippedY;
    setTextureRect(_rect, _rectRotated, _contentSize);
}

// ---------------------------------------------------------------------------
// Colour

void Sprite::updateColor() {
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_opacityModifyRGB) {
        // E.g. colour (200, 100, 50) at opacity 128 gives a factor of about 0.502 and the
        // premultiplied colour (100, 50, 25).
        const float factor = _displayedOpacity / 255.0f;
        color.r = static_cast<uint8_t>(color.r * factor);
        color.g = static_cast<uint8_t>(color.g * factor);
        color.b = static_cast<uint8_t>(color.b * factor);
    }
    _quad.bl.colors = color;
    _quad.br.colors = color;
    _quad.tl.colors = color;
    _quad.tr.colors = color;

    if (_batchNode) {
        // With an atlas slot the quad is copied straight in; otherwise the sprite is marked so
        // updateTransform writes it later.
        if (_atlasIndex != INDEX_NOT_INITIALIZED && _textureAtlas) {
            _textureAtlas->updateQuad(_quad, _atlasIndex);
        } else {
            setDirty(true);
        }
    }
}

void Sprite::setOpacityModifyRGB(bool modify) {
    // Unchanged mode skips recolouring the quad.
    if (_opacityModifyRGB == modify) return;
    _opacityModifyRGB = modify;
    updateColor();
}

// ---------------------------------------------------------------------------
// Drawing

const BlendFunc& Sprite::blendFuncForDraw() const {
    // With alpha 1 everywhere, (1, 1 - src alpha) and (src alpha, 1 - src
    // alpha) both give the source itself.
    if (_displayedOpacity == 255 && _texture != nullptr && _texture->isOpaque() &&
        getGLProgramState() == _ownProgramState &&
        (_blendFunc == BlendFunc::PREMULTIPLIED_ALPHA || _blendFunc == BlendFunc::STRAIGHT_ALPHA)) {
        // Only for a fully opaque sprite on an opaque texture that still uses the program state it
        // created itself, so a program state set by a caller keeps the sprite's blend function.
        return BlendFunc::OFF;
    }
    return _blendFunc;
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (flags & FLAGS_TRANSFORM_DIRTY) {
        // Visibility is recomputed only when the transform changed; otherwise the last answer in
        // _insideBounds stands.
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }
    if (!_insideBounds) return;
    // The command is a member reused every frame; it points at _quad, so the quad must stay
    // unchanged until the renderer has drawn it.
    _quadCommand.init(_globalZOrder, _texture ? _texture->getNameForDrawing() : 0, getGLProgramState(), blendFuncForDraw(),
                      &_quad, 1, transform);
    renderer->addCommand(&_quadCommand);
}

std::string Sprite::getDescription() const {
    // A batched sprite reports the atlas texture, the one it actually draws with.
    const Texture2D* texture = _batchNode ? (_textureAtlas ? _textureAtlas->getTexture() : nullptr) : _texture;
    // snprintf cuts the text to fit the buffer, so a long description is truncated rather than
    // overflowing.
    char text[96];
    std::snprintf(text, sizeof(text), "<Sprite | Tag = %d, TextureID = %d>", _tag,
                  texture ? static_cast<int>(texture->getName()) : 0);
    return text;
}

} // namespace kite
