// MySprite: a sprite placed in its parent by one whole matrix set from
// outside (SetNodeToParentTransform) instead of position, rotation, scale and
// anchor. The player rebuilds the matrices of its body and hands every frame.
//
// A MySprite made by the create functions uses its own matrix from the start:
// the identity, so until a matrix is set it is drawn at its parent's origin,
// unscaled and unrotated, wherever its position says it is.
//
// Ownership: the create functions return autoreleased sprites; the caller
// retains them or adds them to a parent. Main thread only.
#pragma once

#include "2d/Sprite.h"
#include "base/math/Mat4.h"

namespace kite {
class SpriteFrame;
} // namespace kite

class MySprite : public kite::Sprite {
public:
    // Null (nothing kept) for a null frame or when the sprite cannot be set
    // up with it.
    static MySprite* createWithSpriteFrame(kite::SpriteFrame* spriteFrame);
    // The frame of that name from the sprite-frame cache; null for an unknown
    // name.
    static MySprite* createWithSpriteFrameName(const char* spriteFrameName);

    // Copies the matrix and marks the transform dirty, so the next visit
    // places the sprite with it.
    void SetNodeToParentTransform(const kite::Mat4& transform);
    // The stored matrix while the sprite uses its own; the node's own
    // computation otherwise.
    const kite::Mat4& getNodeToParentTransform() const override;

    bool UsesOwnTransform() const { return m_ownTransform; }

protected:
    MySprite() = default;

    kite::Mat4 m_nodeToParentTransform;  // the identity until set
    bool m_ownTransform = false;
};
