// kite::ui::Scale9Sprite: draws an image at any size while keeping its
// borders undistorted. Cap insets cut the image (a file, a sprite frame, or a
// region of a texture) into a 3 x 3 grid: the corners keep their size, the
// top and bottom edges stretch across, the left and right edges up and
// down, and the centre both ways. Trimmed and rotated sprite-sheet frames are
// handled. With nine-slicing off the whole image is drawn once, unstretched,
// at the anchor.
//
// Ownership: create functions return autoreleased sprites (null when an
// image was asked for and cannot be loaded or cut). The node retains its
// source sprite and its slice sprites; they are not its children and have no
// parent: the node enters, colours and draws them itself, in its own
// coordinate space. A slice pointer stays valid until the next update of the
// image, insets or nine-slice switch.
//
// Main thread only.
#pragma once

#include <string>

#include "2d/Node.h"
#include "base/Vector.h"

namespace kite {

class Sprite;
class SpriteBatchNode;
class SpriteFrame;

namespace ui {

class Scale9Sprite : public Node {
public:
    // No image: draws nothing but its ordinary children.
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect);
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);

    // A zero rect means the whole image; zero insets cut it in thirds.
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    // False (nothing changed) when the sprite-frame cache has no such frame.
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& name);
    // True in every case; a null sprite leaves the node without an image.
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                      const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);
    bool init() override;

    // Replaces the image and cuts it again; false when there is no usable
    // image (a null sprite clears image and slices).
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    virtual void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets = Rect::ZERO);

    // Cuts the current image again with new insets, keeping the size.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return _contentSize; }
    const Size& getOriginalSize() const { return _originalSize; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // The source image, or null.
    Sprite* getSprite() const { return _scale9Image; }
    // The slices, in creation order (centre, top, bottom, left, right,
    // top-left, top-right, bottom-left, bottom-right; absent ones skipped).
    const Vector<Node*>& getSlices() const { return _protectedChildren; }

    // ---- flipping and scale (a flipped axis is kept as a negative scale) ----
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    float getScale() const override;
    void setScale(float scaleX, float scaleY) override;

    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setContentSize(const Size& size) override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

    // Places the slices when the size or cut changed, then sorts them.
    virtual void sortAllProtectedChildren();

    ~Scale9Sprite() override;

protected:
    Scale9Sprite();

private:
    void cleanupSlicedSprites();
    void createSlicedSprites();
    void updatePositions();
    // The file forms' common end: false (logged) when the file cannot be
    // loaded or cut.
    bool initFromFileSprite(const std::string& file, const Rect& rect, const Rect& capInsets);

    bool _spritesGenerated = false;
    Rect _spriteRect;
    bool _spriteFrameRotated = false;
    Rect _capInsetsInternal;
    bool _positionsAreDirty = true;

    Sprite* _scale9Image = nullptr;
    Sprite* _topLeft = nullptr;
    Sprite* _top = nullptr;
    Sprite* _topRight = nullptr;
    Sprite* _left = nullptr;
    Sprite* _centre = nullptr;
    Sprite* _right = nullptr;
    Sprite* _bottomLeft = nullptr;
    Sprite* _bottom = nullptr;
    Sprite* _bottomRight = nullptr;

    bool _scale9Enabled = true;
    Size _topLeftSize;
    Size _centerSize;
    Size _bottomRightSize;
    Vec2 _centerOffset;
    Size _originalSize;
    Vec2 _offset;
    Rect _capInsets;
    Vector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;
    bool _flippedX = false;
    bool _flippedY = false;
};

} // namespace ui
} // namespace kite
