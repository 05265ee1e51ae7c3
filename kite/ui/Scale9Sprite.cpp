/*
 * Builds a nine-slice image node. A factory or init call gets a sprite from a file, a sprite
 * frame, a cache name or a batch-node texture and hands it to updateWithSprite. That call retains
 * the sprite as the source image and, with nine-slicing on, has createSlicedSprites cut up to nine
 * slice sprites from its texture. Layout is lazy: size, inset and switch changes set
 * _positionsAreDirty, and the next visit runs sortAllProtectedChildren, which calls
 * updatePositions to anchor the corners and scale the edges and centre to the content size. The
 * slices sit in the node's own _protectedChildren list, so the node passes lifecycle calls, colour
 * and opacity to them and draws them among its ordinary children itself.
 */
#include "ui/Scale9Sprite.h"

#include <cmath>
#include <new>

#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Log.h"
#include "base/ScriptSupport.h"
#include "base/math/AffineTransform.h"
#include "renderer/Texture2D.h"

namespace kite {
namespace ui {

namespace {

// Shared tail of every create function. A failed allocation logs and gives null. A failed init
// releases the fresh sprite and gives null. A success hands the sprite to the autorelease pool.
template <class F>
Scale9Sprite* made(Scale9Sprite* sprite, F&& init) {
    if (sprite == nullptr) {
        log("Scale9Sprite: out of memory");
        return nullptr;
    }
    if (!init(sprite)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

// The rectangle cut down to `bounds`; an empty result keeps zero size.
Rect intersect(const Rect& r, const Rect& bounds) {
    const float x = std::max(r.origin.x, bounds.origin.x);
    const float y = std::max(r.origin.y, bounds.origin.y);
    const float right = std::min(r.getMaxX(), bounds.getMaxX());
    const float top = std::min(r.getMaxY(), bounds.getMaxY());
    // Example: r (0,0,30,20) against bounds (5,4,80,52) gives (5,4,25,16). r (0,0,4,4) against
    // bounds (10,0,5,5) gives x 10 and right 4, so the width is max(0,-6) = 0.
    return Rect(x, y, std::max(0.0f, right - x), std::max(0.0f, top - y));
}

} // namespace

// ---- creation ----

Scale9Sprite::Scale9Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

// Slices are exited (when running) and released first; the source image is released last.
Scale9Sprite::~Scale9Sprite() {
    cleanupSlicedSprites();
    KT_SAFE_RELEASE_NULL(_scale9Image);
}

Scale9Sprite* Scale9Sprite::create() {
    // A plain init passes a null sprite, so updateWithSprite is never called and creation cannot
    // fail after allocation.
    return made(new (std::nothrow) Scale9Sprite(), [](Scale9Sprite* s) { return s->init(); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return made(new (std::nothrow) Scale9Sprite(),
                [&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return made(new (std::nothrow) Scale9Sprite(), [&](Scale9Sprite* s) { return s->initWithFile(capInsets, file); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect) {
    return made(new (std::nothrow) Scale9Sprite(), [&](Scale9Sprite* s) { return s->initWithFile(file, rect); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return made(new (std::nothrow) Scale9Sprite(), [&](Scale9Sprite* s) { return s->initWithFile(file); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    // A zero inset rect is later replaced by thirds of the original size in createSlicedSprites.
    return createWithSpriteFrame(spriteFrame, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    return made(new (std::nothrow) Scale9Sprite(),
                [&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrameName(name, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return made(new (std::nothrow) Scale9Sprite(),
                [&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name, capInsets); });
}

bool Scale9Sprite::init() { return init(nullptr, Rect::ZERO, Rect::ZERO); }

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    return init(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
    return init(sprite, rect, false, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                        const Size& originalSize, const Rect& capInsets) {
    // A null sprite skips the update, so the result is true with no image; when a sprite is given,
    // updateWithSprite's result is ignored here.
    if (sprite != nullptr) updateWithSprite(sprite, rect, rotated, offset, originalSize, capInsets);
    return true;
}

bool Scale9Sprite::initFromFileSprite(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Sprite* sprite = Sprite::create(file);
    if (sprite == nullptr) {
        log("Scale9Sprite: cannot load \"%s\"", file.c_str());
        return false;
    }
    // The rect and insets apply to the loaded image; a zero rect selects its whole texture.
    if (!updateWithSprite(sprite, rect, false, Vec2::ZERO, rect.size, capInsets)) {
        log("Scale9Sprite: cannot cut \"%s\"", file.c_str());
        return false;
    }
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return initFromFileSprite(file, rect, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) {
    return initFromFileSprite(file, rect, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file) {
    return initFromFileSprite(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file) { return initFromFileSprite(file, Rect::ZERO, Rect::ZERO); }

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    if (spriteFrame == nullptr) {
        log("Scale9Sprite: no sprite frame");
        return false;
    }
    Sprite* sprite = Sprite::createWithSpriteFrame(spriteFrame);
    if (sprite == nullptr) return false;
    // The frame's rect, rotation, trim offset and untrimmed size are passed on unchanged, so
    // createSlicedSprites can map insets given in untrimmed-image coordinates onto the sheet.
    return updateWithSprite(sprite, spriteFrame->getRect(), spriteFrame->isRotated(), spriteFrame->getOffset(),
                            spriteFrame->getOriginalSize(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) { return initWithSpriteFrame(spriteFrame, Rect::ZERO); }

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (frame == nullptr) {
        log("Scale9Sprite: no sprite frame named \"%s\"", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrameName(name, Rect::ZERO);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                     const Rect& capInsets) {
    // A null batch node and a batch node without a texture end in the same logged failure.
    Texture2D* texture = batchNode != nullptr ? batchNode->getTexture() : nullptr;
    Sprite* sprite = texture != nullptr ? Sprite::createWithTexture(texture) : nullptr;
    if (sprite == nullptr) {
        log("Scale9Sprite: the batch node has no texture");
        return false;
    }
    // The rect is a region of the batch node's texture, and with no trim its size also serves as
    // the original size.
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets) {
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

// ---- the image and its slices ----

void Scale9Sprite::cleanupSlicedSprites() {
    // Running slices are exited before they are released, since a release here may destroy them.
    Sprite* slices[] = {_topLeft, _top, _topRight, _left, _centre, _right, _bottomLeft, _bottomRight, _bottom};
    for (Sprite* slice : slices) {
        if (slice != nullptr && slice->isRunning()) slice->onExit();
    }
    KT_SAFE_RELEASE_NULL(_topLeft);
    KT_SAFE_RELEASE_NULL(_top);
    KT_SAFE_RELEASE_NULL(_topRight);
    KT_SAFE_RELEASE_NULL(_left);
    KT_SAFE_RELEASE_NULL(_centre);
    KT_SAFE_RELEASE_NULL(_right);
    KT_SAFE_RELEASE_NULL(_bottomLeft);
    KT_SAFE_RELEASE_NULL(_bottomRight);
    KT_SAFE_RELEASE_NULL(_bottom);
    // After this every slice slot is null and getSlices is empty, which createSlicedSprites relies
    // on when it leaves slots for empty cells untouched.
    _protectedChildren.clear();
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& textureRect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets) {
    // Colour and opacity are read before the old slices go, so they can be reapplied to the new
    // ones at the end.
    const uint8_t opacity = getOpacity();
    const Color3B color = getColor();

    cleanupSlicedSprites();

    // The new sprite is retained before the old one is released; passing the current image leaves
    // it untouched, and a null sprite clears it.
    if (sprite != _scale9Image) {
        KT_SAFE_RETAIN(sprite);
        KT_SAFE_RELEASE(_scale9Image);
        _scale9Image = sprite;
    }
    // From here on, a false result leaves the node with no slices but with the image still set.
    if (_scale9Image == nullptr) return false;
    Texture2D* texture = _scale9Image->getTexture();
    if (texture == nullptr || _scale9Image->getSpriteFrame() == nullptr) return false;

    Rect rect = textureRect;
    // A zero rect means the whole texture; for example, a 256 x 128 texture gives (0,0,256,128).
    if (rect.equals(Rect::ZERO)) {
        const Size textureSize = texture->getContentSize();
        rect = Rect(0.0f, 0.0f, textureSize.width, textureSize.height);
    }
    Size size = originalSize;
    // The untrimmed size defaults to the rect's size, which means no trim.
    if (size.equals(Size::ZERO)) size = rect.size;
    // _capInsets keeps the caller's insets for later re-cuts, while _capInsetsInternal may be
    // replaced by the thirds default during cutting.
    _capInsets = capInsets;

    _spriteRect = rect;
    _offset = offset;
    _spriteFrameRotated = rotated;
    _originalSize = size;
    _capInsetsInternal = capInsets;

    // With nine-slicing off, no slices are made and visit draws _scale9Image whole.
    if (_scale9Enabled) createSlicedSprites();

    // Every update resets the content size to the untrimmed size, so callers that want to keep a
    // size save it and restore it around this call.
    setContentSize(size);

    // The node's colour and opacity reach the new slices (also on the first
    // cut, so a node faded before it had an image stays faded).
    setOpacity(opacity);
    setColor(color);
    _spritesGenerated = true;
    return true;
}

// Needs _scale9Image with a texture; updateWithSprite checks both before it calls here.
void Scale9Sprite::createSlicedSprites() {
    Texture2D* texture = _scale9Image->getTexture();
    const float w0 = _originalSize.width;
    const float h0 = _originalSize.height;
    const float x = _spriteRect.origin.x;
    const float y = _spriteRect.origin.y;
    const float w = _spriteRect.size.width;
    const float h = _spriteRect.size.height;

    // Where the trimmed region sits in the untrimmed image.
    const float offX = std::ceil(_offset.x + (w0 - w) * 0.5f);
    // Example: a 90 x 60 frame trimmed to 80 x 50 with zero offset gives offX = ceil(5) = 5 and
    // offY = ceil(5) = 5, the trimmed region's corner inside the untrimmed image.
    const float offY = std::ceil(_offset.y + (h0 - h) * 0.5f);

    if (_capInsetsInternal.equals(Rect::ZERO)) {
        // Zero insets mean thirds: for 90 x 60 the insets are (30,20,30,20), so each column is 30
        // wide and each row 20 high.
        _capInsetsInternal = Rect(w0 / 3.0f, h0 / 3.0f, w0 / 3.0f, h0 / 3.0f);
    }
    const Rect& insets = _capInsetsInternal;
    const float leftWidth = insets.origin.x;
    const float centerWidth = insets.size.width;
    // The right column and bottom row take whatever width and height the insets leave.
    const float rightWidth = w0 - (leftWidth + centerWidth);
    const float topHeight = insets.origin.y;
    const float centerHeight = insets.size.height;
    const float bottomHeight = h0 - (topHeight + centerHeight);

    // In the untrimmed image, y downwards.
    const float cx = leftWidth, rx = leftWidth + centerWidth;
    const float cy = topHeight, by = topHeight + centerHeight;
    Rect topLeft(0, 0, leftWidth, topHeight), top(cx, 0, centerWidth, topHeight), topRight(rx, 0, rightWidth, topHeight);
    Rect left(0, cy, leftWidth, centerHeight), centre(cx, cy, centerWidth, centerHeight),
        right(rx, cy, rightWidth, centerHeight);
    Rect bottomLeft(0, by, leftWidth, bottomHeight), bottom(cx, by, centerWidth, bottomHeight),
        bottomRight(rx, by, rightWidth, bottomHeight);
    // Unclipped copies of three cells keep the full grid sizes; they set the layout sizes and the
    // centre's shift after clipping.
    Rect topLeftOrig = topLeft, centreOrig = centre, bottomRightOrig = bottomRight;

    Rect* all[] = {&topLeft, &top, &topRight, &left, &centre, &right, &bottomLeft, &bottom, &bottomRight};
    // Clipping to the trimmed region, (5,5,80,50) in the example, turns the top-left cell
    // (0,0,30,20) into (5,5,25,15) and makes any cell lying wholly in a trimmed margin zero-sized.
    if (insets.origin.x + insets.size.width <= w0 || insets.origin.y + insets.size.height <= h0) {
        // Slices lying in trimmed-away margins become empty.
        const Rect trimmed(offX, offY, w, h);
        for (Rect* r : all) *r = intersect(*r, trimmed);
    }

    Rect* withCopies[] = {&topLeft, &top, &topRight, &left, &centre, &right, &bottomLeft, &bottom, &bottomRight,
                          &topLeftOrig, &centreOrig, &bottomRightOrig};
    // Unrotated frames: each rect shifts from untrimmed-image to texture coordinates. With the
    // frame at (100,40) and offX = offY = 5, the clipped top-left moves from (5,5) to (100,40).
    if (!_spriteFrameRotated) {
        for (Rect* r : withCopies) {
            r->origin.x += x - offX;
            r->origin.y += y - offY;
        }
    } else {
        // Rotated frames: a quarter-turn transform maps each origin into the sheet, where the
        // region lies turned. Only the origins change; widths and heights stay as in the untrimmed
        // image.
        AffineTransform t = AffineTransform::IDENTITY;
        t = AffineTransformTranslate(t, h0 + x - offY, y - offX);
        t = AffineTransformRotate(t, 1.57079633f);
        for (Rect* r : withCopies) {
            const Rect turned = RectApplyAffineTransform(*r, t);
            r->origin = turned.origin;
        }
    }

    // Layout sizes come from the unclipped cells, so corners and edges keep the untrimmed image's
    // spacing even when trimming emptied part of them.
    _topLeftSize = topLeftOrig.size;
    _centerSize = centreOrig.size;
    _bottomRightSize = bottomRightOrig.size;

    // The clipped centre's midpoint minus the unclipped one's, with the y difference taken the
    // other way because grid rows run downwards. In the example the centre (30,20,30,20) is
    // untouched by clipping, so the offset is (0,0).
    if (!_spriteFrameRotated) {
        _centerOffset = Vec2((centre.origin.x + centre.size.width / 2) - (centreOrig.origin.x + centreOrig.size.width / 2),
                             (centreOrig.origin.y + centreOrig.size.height / 2) - (centre.origin.y + centre.size.height / 2));
    } else {
        // The rotated form swaps width and height in the midpoints and turns the difference back
        // by a quarter turn.
        const float dx = (centre.origin.x + centre.size.height / 2) - (centreOrig.origin.x + centreOrig.size.height / 2);
        const float dy = (centreOrig.origin.y + centreOrig.size.width / 2) - (centre.origin.y + centre.size.width / 2);
        _centerOffset = Vec2(-dy, dx);
    }

    struct Cut {
        Sprite** slot;
        const Rect* rect;
    };
    // The order centre, top, bottom, left, right, then the corners, sets the order of the list
    // that getSlices returns.
    const Cut cuts[] = {{&_centre, &centre},   {&_top, &top},           {&_bottom, &bottom},
                        {&_left, &left},       {&_right, &right},       {&_topLeft, &topLeft},
                        {&_topRight, &topRight}, {&_bottomLeft, &bottomLeft}, {&_bottomRight, &bottomRight}};
    for (const Cut& cut : cuts) {
        // A zero-sized cell gets no sprite and its slot stays null, which updatePositions checks
        // before placing each slice.
        if (cut.rect->size.width <= 0.0f || cut.rect->size.height <= 0.0f) continue;
        Sprite* slice = Sprite::createWithTexture(texture, *cut.rect, _spriteFrameRotated);
        if (slice == nullptr) {
            log("Scale9Sprite: a slice could not be made");
            continue;
        }
        // The slot holds its own reference, released in cleanupSlicedSprites; the dirty flag makes
        // the next sort include the new entries.
        slice->retain();
        *cut.slot = slice;
        _protectedChildren.pushBack(slice);
        _reorderProtectedChildDirty = true;
    }
    // Placement waits for the next sortAllProtectedChildren.
    _positionsAreDirty = true;
}

// Corners keep their size; edges and centre scale to fill the rest. Example: content 200 x 100
// with 30 x 20 corners and a 30 x 20 centre leaves 140 x 60 to fill, so the scales are 140/30 ≈
// 4.67 and 3.
void Scale9Sprite::updatePositions() {
    const Size size = _contentSize;
    const float sizableWidth = size.width - _topLeftSize.width - _bottomRightSize.width;
    const float sizableHeight = size.height - _topLeftSize.height - _bottomRightSize.height;
    // An empty centre cannot stretch: its axis scales by 0.
    const float horizontalScale = _centerSize.width > 0.0f ? sizableWidth / _centerSize.width : 0.0f;
    const float verticalScale = _centerSize.height > 0.0f ? sizableHeight / _centerSize.height : 0.0f;

    // l and b are the left column's width and the bottom row's height; sw and sh are the stretched
    // centre's size. A content width below the two corners' widths gives a negative sizable width
    // and so a negative scale.
    const float l = _topLeftSize.width;
    const float b = _bottomRightSize.height;
    const float sw = _centerSize.width * horizontalScale;
    const float sh = _centerSize.height * verticalScale;
    // The centre's trim shift is stretched along with it, so the edges and the centre stay aligned
    // over the trimmed region.
    const float dx = _centerOffset.x * horizontalScale;
    const float dy = _centerOffset.y * verticalScale;

    // Each corner is anchored at the corner it shares with the centre. In the example,
    // bottom-left's top-right corner sits at (30,20) and top-right's bottom-left corner at
    // (170,80).
    if (_bottomLeft) {
        _bottomLeft->setAnchorPoint(Vec2(1, 1));
        _bottomLeft->setPosition(Vec2(l, b));
    }
    if (_bottomRight) {
        _bottomRight->setAnchorPoint(Vec2(0, 1));
        _bottomRight->setPosition(Vec2(l + sw, b));
    }
    if (_topLeft) {
        _topLeft->setAnchorPoint(Vec2(1, 0));
        _topLeft->setPosition(Vec2(l, b + sh));
    }
    if (_topRight) {
        _topRight->setAnchorPoint(Vec2(0, 0));
        _topRight->setPosition(Vec2(l + sw, b + sh));
    }
    // Edges are anchored on the side facing the centre and scaled along one axis only.
    if (_left) {
        _left->setAnchorPoint(Vec2(1, 0.5f));
        _left->setPosition(Vec2(l, b + sh / 2 + dy));
        _left->setScaleY(verticalScale);
    }
    if (_right) {
        _right->setAnchorPoint(Vec2(0, 0.5f));
        _right->setPosition(Vec2(l + sw, b + sh / 2 + dy));
        _right->setScaleY(verticalScale);
    }
    if (_top) {
        _top->setAnchorPoint(Vec2(0.5f, 0));
        _top->setPosition(Vec2(l + sw / 2 + dx, b + sh));
        _top->setScaleX(horizontalScale);
    }
    if (_bottom) {
        _bottom->setAnchorPoint(Vec2(0.5f, 1));
        _bottom->setPosition(Vec2(l + sw / 2 + dx, b));
        _bottom->setScaleX(horizontalScale);
    }
    if (_centre) {
        _centre->setAnchorPoint(Vec2(0.5f, 0.5f));
        _centre->setPosition(Vec2(l + sw / 2 + dx, b + sh / 2 + dy));
        _centre->setScaleX(horizontalScale);
        _centre->setScaleY(verticalScale);
    }
    // Used when nine-slicing is off. The image sits at the node's anchor point within its content,
    // e.g. (100,50) for 200 x 100 with anchor (0.5,0.5), and setAnchorPoint gives it the same
    // anchor.
    if (_scale9Image) {
        const Vec2& ap = _scale9Image->getAnchorPoint();
        _scale9Image->setPosition(Vec2(size.width * ap.x, size.height * ap.y));
    }
    _positionsAreDirty = false;
}

// Called from visit, so layout happens once per draw however many size changes came before it.
void Scale9Sprite::sortAllProtectedChildren() {
    if (_positionsAreDirty) updatePositions();
    sortChildList(_protectedChildren, _reorderProtectedChildDirty);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    if (spriteFrame == nullptr) return;
    // The new sprite covers the frame's texture, and the frame's rect, rotation and trim then pick
    // the region; a failed update is not reported.
    Sprite* sprite = Sprite::createWithTexture(spriteFrame->getTexture());
    updateWithSprite(sprite, spriteFrame->getRect(), spriteFrame->isRotated(), spriteFrame->getOffset(),
                     spriteFrame->getOriginalSize(), capInsets);
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    // updateWithSprite resets the content size to the original size, so the current size is saved
    // first and restored afterwards.
    const Size size = _contentSize;
    updateWithSprite(_scale9Image, _spriteRect, _spriteFrameRotated, _offset, _originalSize, capInsets);
    setContentSize(size);
}

void Scale9Sprite::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled) return;
    _scale9Enabled = enabled;
    // The old slices go whichever way the switch turns; when turned off, only _scale9Image is left
    // for visit to draw.
    cleanupSlicedSprites();
    markTransformDirty();
    if (_scale9Enabled && _scale9Image != nullptr) {
        // Cutting again keeps the size the node was given.
        const Size size = _contentSize;
        // Re-cuts with the caller's insets rather than the thirds default that may have replaced
        // the internal copy.
        updateWithSprite(_scale9Image, _spriteRect, _spriteFrameRotated, _offset, _originalSize, _capInsets);
        setContentSize(size);
    }
    _positionsAreDirty = true;
}

// ---- size, anchor, flips ----

void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    // This only marks the layout; the slices move at the next visit.
    _positionsAreDirty = true;
}

void Scale9Sprite::setAnchorPoint(const Vec2& anchorPoint) {
    Node::setAnchorPoint(anchorPoint);
    // Only the unsliced image follows the anchor; updatePositions places the slices without
    // reading it.
    if (!_scale9Enabled && _scale9Image != nullptr) {
        _scale9Image->setAnchorPoint(anchorPoint);
        _positionsAreDirty = true;
    }
}

// A flipped axis is stored as the negated scale: setting 2 while flipped stores -2, and getScaleX
// removes the sign again and reads 2.
void Scale9Sprite::setScaleX(float scaleX) { Node::setScaleX(_flippedX ? -scaleX : scaleX); }

float Scale9Sprite::getScaleX() const {
    const float s = Node::getScaleX();
    return _flippedX ? -s : s;
}

void Scale9Sprite::setScaleY(float scaleY) { Node::setScaleY(_flippedY ? -scaleY : scaleY); }

float Scale9Sprite::getScaleY() const {
    const float s = Node::getScaleY();
    return _flippedY ? -s : s;
}

// Unlike the two-argument form, this also sets the z scale.
void Scale9Sprite::setScale(float scale) {
    setScaleX(scale);
    setScaleY(scale);
    setScaleZ(scale);
}

void Scale9Sprite::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

// Reads the x scale only, even when x and y differ.
float Scale9Sprite::getScale() const { return getScaleX(); }

void Scale9Sprite::setFlippedX(bool flippedX) {
    // The unsigned scale is read under the old flag and written back under the new one, so only
    // the sign changes.
    const float unflipped = getScaleX();
    _flippedX = flippedX;
    setScaleX(unflipped);
}

void Scale9Sprite::setFlippedY(bool flippedY) {
    const float unflipped = getScaleY();
    _flippedY = flippedY;
    setScaleY(unflipped);
}

// ---- lifecycle ----

void Scale9Sprite::onEnter() {
    // When the script engine takes a JavaScript node's enter event, neither the node nor its
    // slices are entered here.
    if (_scriptType == kScriptTypeJavascript &&
        ScriptEngineManager::sendNodeEventToScriptExtended(this, kNodeOnEnter)) {
        return;
    }
    Node::onEnter();
    // Slices are entered after the node; the source image is not passed this call.
    forEachInCopy(_protectedChildren, [](Node* slice) { slice->onEnter(); });
}

void Scale9Sprite::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    forEachInCopy(_protectedChildren, [](Node* slice) { slice->onEnterTransitionDidFinish(); });
}

void Scale9Sprite::onExit() {
    Node::onExit();
    forEachInCopy(_protectedChildren, [](Node* slice) { slice->onExit(); });
}

void Scale9Sprite::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    forEachInCopy(_protectedChildren, [](Node* slice) { slice->onExitTransitionDidStart(); });
}

void Scale9Sprite::cleanup() {
    Node::cleanup();
    forEachInCopy(_protectedChildren, [](Node* slice) { slice->cleanup(); });
}

// ---- drawing ----

void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // An invisible node returns before beginVisit, so neither its children nor its slices are
    // drawn.
    if (!_visible) return;
    const uint32_t flags = beginVisit(parentTransform, parentFlags);
    // Sorting the slices also applies any pending layout.
    sortAllChildren();
    sortAllProtectedChildren();

    // Children below 0, the slices (or, unsliced, the image) below 0, this
    // node, the rest of the slices or the image, the rest of the children.
    const long ordinary = visitChildList(_children, 0, true, renderer, _modelViewTransform, flags);
    long slices = 0;
    if (_scale9Enabled) {
        slices = visitChildList(_protectedChildren, 0, true, renderer, _modelViewTransform, flags);
    } else if (_scale9Image != nullptr && _scale9Image->getLocalZOrder() < 0) {
        _scale9Image->visit(renderer, _modelViewTransform, flags);
    }

    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);

    if (_scale9Enabled) {
        visitChildList(_protectedChildren, slices, false, renderer, _modelViewTransform, flags);
    } else if (_scale9Image != nullptr && _scale9Image->getLocalZOrder() >= 0) {
        _scale9Image->visit(renderer, _modelViewTransform, flags);
    }
    visitChildList(_children, ordinary, false, renderer, _modelViewTransform, flags);
    endVisit();
}

// ---- colour and opacity ----

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor) {
    // The node's own colour and its children's, then the image and slices
    // (they are not children, so the node's step leaves them).
    Node::updateDisplayedColor(parentColor);
    if (_scale9Image != nullptr) _scale9Image->updateDisplayedColor(_displayedColor);
    for (Node* slice : _protectedChildren) slice->updateDisplayedColor(_displayedColor);
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    if (_scale9Image != nullptr) _scale9Image->updateDisplayedOpacity(_displayedOpacity);
    for (Node* slice : _protectedChildren) slice->updateDisplayedOpacity(_displayedOpacity);
}

void Scale9Sprite::disableCascadeColor() {
    Node::disableCascadeColor();
    // Slices and image go back to a white base, so they show their own colour.
    for (Node* slice : _protectedChildren) slice->updateDisplayedColor(Color3B::WHITE);
    if (_scale9Image != nullptr) _scale9Image->updateDisplayedColor(Color3B::WHITE);
}

void Scale9Sprite::disableCascadeOpacity() {
    Node::disableCascadeOpacity();
    // Slices go back to full opacity, 255, so they show their own.
    for (Node* slice : _protectedChildren) slice->updateDisplayedOpacity(255);
}

} // namespace ui
} // namespace kite
