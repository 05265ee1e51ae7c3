#include "shell/MySprite.h"

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Log.h"

MySprite* MySprite::createWithSpriteFrame(kite::SpriteFrame* spriteFrame) {
    if (spriteFrame == nullptr) return nullptr;
    auto* sprite = new (std::nothrow) MySprite();
    if (sprite == nullptr) {
        kite::log("MySprite::createWithSpriteFrame: out of memory");
        return nullptr;
    }
    if (!sprite->initWithSpriteFrame(spriteFrame)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    sprite->m_ownTransform = true;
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
