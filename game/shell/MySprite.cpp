/*
 * Lets a sprite be placed by a matrix handed in from outside: the create functions switch the
 * sprite to its stored matrix, and getNodeToParentTransform returns that matrix instead of the one
 * computed from position, rotation and scale.
 */
#include "shell/MySprite.h"

#include <new>

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/RefCreate.h"

MySprite* MySprite::createWithSpriteFrame(kite::SpriteFrame* spriteFrame) {
    if (spriteFrame == nullptr) return nullptr;
    MySprite* sprite = kite::finishCreate(new (std::nothrow) MySprite(), [spriteFrame](MySprite* created) {
        return created->initWithSpriteFrame(spriteFrame);
    });
    // Only sprites built by these create functions use their own matrix; m_ownTransform stays
    // false otherwise.
    if (sprite != nullptr) sprite->m_ownTransform = true;
    return sprite;
}

MySprite* MySprite::createWithSpriteFrameName(const char* spriteFrameName) {
    if (spriteFrameName == nullptr) return nullptr;
    kite::SpriteFrame* frame = kite::SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    return createWithSpriteFrame(frame);
}

void MySprite::SetNodeToParentTransform(const kite::Mat4& transform) {
    m_nodeToParentTransform = transform;
    markTransformDirty();
}

const kite::Mat4& MySprite::getNodeToParentTransform() const {
    if (m_ownTransform) return m_nodeToParentTransform;
    return kite::Sprite::getNodeToParentTransform();
}
