// kite::SpriteFrame: one image inside a texture - a rectangle of a sprite
// sheet, possibly stored turned 90 degrees clockwise, possibly trimmed of its
// transparent borders (then it carries the offset of the trimmed image's
// centre from the whole image's centre, and the whole image's size, so a
// sprite can place it as if it were whole).
//
// Every value is kept in pixels as given and in points (pixels divided by the
// director's content scale factor at init).
//
// Ownership: a frame retains its texture object when it has one; a frame
// given only a texture file name asks the director's texture cache for the
// texture on every getTexture() and keeps nothing (the cache holds it).
// create* and clone return autoreleased frames; the sprite-frame cache,
// sprites (through their texture) and animation frames retain them.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/math/Geometry.h" // Rect, Size
#include "base/math/Vec2.h"

namespace kite {

class Texture2D;

class SpriteFrame : public Ref, public Clonable {
public:
    // An autoreleased frame of `texture` (retained; null stands for none);
    // null only when memory runs out.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels);
    // The same with the whole texture (no offset, untrimmed size = rect size).
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels);
    // An autoreleased frame naming its texture by file (loaded on demand).
    static SpriteFrame* create(const std::string& textureFilename, const Rect& rectInPixels, bool rotated,
                               const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    SpriteFrame() = default;
    ~SpriteFrame() override;

    // Stores the texture (retained) and the pixel values and derives the
    // point values. True.
    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                         const Size& originalSizeInPixels);
    // The same with no texture object and the file name kept instead.
    bool initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    // A new autoreleased frame with the same values, sharing the texture.
    SpriteFrame* clone() const override;

    // The texture object when there is one; else, with a file name, the
    // texture cache's texture of that file (asked again on every call); else
    // null.
    Texture2D* getTexture() const;
    // Retains the new texture and releases the old one.
    void setTexture(Texture2D* texture);
    const std::string& getTextureFilename() const { return _textureFilename; }

    // Points.
    const Rect& getRect() const { return _rect; }
    const Vec2& getOffset() const { return _offset; }
    const Size& getOriginalSize() const { return _originalSize; }
    // Pixels.
    const Rect& getRectInPixels() const { return _rectInPixels; }
    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }
    bool isRotated() const { return _rotated; }

    // Setters keep the point and pixel forms in step.
    void setRect(const Rect& rect);
    void setRectInPixels(const Rect& rectInPixels);
    void setOffset(const Vec2& offset);
    void setOffsetInPixels(const Vec2& offsetInPixels);
    void setOriginalSize(const Size& size);
    void setOriginalSizeInPixels(const Size& sizeInPixels);
    void setRotated(bool rotated) { _rotated = rotated; }

private:
    Vec2 _offset;
    Size _originalSize;
    Rect _rectInPixels;
    bool _rotated = false;
    Rect _rect;
    Vec2 _offsetInPixels;
    Size _originalSizeInPixels;
    Texture2D* _texture = nullptr;  // retained
    std::string _textureFilename;
};

} // namespace kite
