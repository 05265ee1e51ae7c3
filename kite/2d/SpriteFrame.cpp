/*
 * Implements SpriteFrame's storage of one sprite-sheet image in both pixels and points. Each init
 * and setter stores the form it is given and derives the other by dividing or multiplying by the
 * director's content scale factor as read at that moment. Values set under different scale factors
 * can therefore disagree. The texture is either a retained Texture2D or a file name that is
 * resolved through the texture cache on every getTexture call.
 */
#include "2d/SpriteFrame.h"

#include <new>

#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/RefCreate.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kite {

namespace {

// Read anew on each call; nothing caches it.
float directorScale() { return Director::getInstance()->getContentScaleFactor(); }

// Pixels to points: with scale 2, (10, 20, 64, 32) becomes (5, 10, 32, 16).
Rect divided(const Rect& r, float s) {
    return Rect(r.origin.x / s, r.origin.y / s, r.size.width / s, r.size.height / s);
}
Rect multiplied(const Rect& r, float s) {
    return Rect(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
}


} // namespace

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                            const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (!frame) {
        log("SpriteFrame::createWithTexture: out of memory");
        return nullptr;
    }
    // initWithTexture always returns true, so its result is not checked.
    frame->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    return autoreleased(frame);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels) {
    return createWithTexture(texture, rectInPixels, false, Vec2::ZERO, rectInPixels.size);
}

SpriteFrame* SpriteFrame::create(const std::string& textureFilename, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (!frame) {
        log("SpriteFrame::create: out of memory");
        return nullptr;
    }
    frame->initWithTextureFilename(textureFilename, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    return autoreleased(frame);
}

SpriteFrame::~SpriteFrame() { KT_SAFE_RELEASE(_texture); }

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    setTexture(texture);
    const float s = directorScale();
    _rectInPixels = rectInPixels;
    _rect = divided(rectInPixels, s);
    _offsetInPixels = offsetInPixels;
    _offset = Vec2(offsetInPixels.x / s, offsetInPixels.y / s);
    _originalSizeInPixels = originalSizeInPixels;
    _originalSize = Size(originalSizeInPixels.width / s, originalSizeInPixels.height / s);
    _rotated = rotated;
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    // Drops any texture object, so getTexture falls back to the file name.
    KT_SAFE_RELEASE_NULL(_texture);
    _textureFilename = filename;
    const float s = directorScale();
    _rectInPixels = rectInPixels;
    _rect = divided(rectInPixels, s);
    _offsetInPixels = offsetInPixels;
    _offset = Vec2(offsetInPixels.x / s, offsetInPixels.y / s);
    _originalSizeInPixels = originalSizeInPixels;
    _originalSize = Size(originalSizeInPixels.width / s, originalSizeInPixels.height / s);
    _rotated = rotated;
    return true;
}

// The point values are derived again from the pixels with the current scale, and then the texture
// object, if any, is shared by retaining it.
SpriteFrame* SpriteFrame::clone() const {
    auto* copy = new (std::nothrow) SpriteFrame();
    if (!copy) {
        log("SpriteFrame::clone: out of memory");
        return nullptr;
    }
    copy->initWithTextureFilename(_textureFilename, _rectInPixels, _rotated, _offsetInPixels,
                                  _originalSizeInPixels);
    copy->setTexture(_texture);
    return autoreleased(copy);
}

Texture2D* SpriteFrame::getTexture() const {
    // A texture object takes precedence over a file name.
    if (_texture) return _texture;
    if (!_textureFilename.empty()) {
        TextureCache* cache = Director::getInstance()->getTextureCache();
        // The result is not stored, so each call goes back to the cache.
        return cache ? cache->addImage(_textureFilename) : nullptr;
    }
    return nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture) {
    // Setting the texture already held changes no reference counts.
    if (_texture == texture) return;
    // The new texture is retained before the old one is released.
    KT_SAFE_RETAIN(texture);
    KT_SAFE_RELEASE(_texture);
    _texture = texture;
}

void SpriteFrame::setRect(const Rect& rect) {
    _rect = rect;
    // Points to pixels: with scale 2, (5, 10, 32, 16) becomes (10, 20, 64, 32).
    _rectInPixels = multiplied(rect, directorScale());
}

void SpriteFrame::setRectInPixels(const Rect& rectInPixels) {
    _rectInPixels = rectInPixels;
    _rect = divided(rectInPixels, directorScale());
}

void SpriteFrame::setOffset(const Vec2& offset) {
    _offset = offset;
    const float s = directorScale();
    // With scale 2, an offset of (3, −1) points becomes (6, −2) pixels.
    _offsetInPixels = Vec2(offset.x * s, offset.y * s);
}

void SpriteFrame::setOffsetInPixels(const Vec2& offsetInPixels) {
    _offsetInPixels = offsetInPixels;
    const float s = directorScale();
    _offset = Vec2(offsetInPixels.x / s, offsetInPixels.y / s);
}

void SpriteFrame::setOriginalSize(const Size& size) {
    _originalSize = size;
    const float s = directorScale();
    _originalSizeInPixels = Size(size.width * s, size.height * s);
}

void SpriteFrame::setOriginalSizeInPixels(const Size& sizeInPixels) {
    _originalSizeInPixels = sizeInPixels;
    const float s = directorScale();
    _originalSize = Size(sizeInPixels.width / s, sizeInPixels.height / s);
}

} // namespace kite
