/*
 * Builds the blast animation once at init and reruns the same retained Animate at every spawn.
 * UpdateObject keeps the explosion alive while its sprite still runs an action. When none is left,
 * the base's update recycles it.
 */
#include "play/Explosion.h"

#include <cstdio>

#include "2d/Animate.h"
#include "2d/Animation.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Log.h"
#include "base/Vector.h"
#include "play/PlayLayer.h"

Explosion* Explosion::create() { return kite::finishCreate(new (std::nothrow) Explosion()); }

Explosion::~Explosion() {
    if (m_animation != nullptr) m_animation->release();
}

bool Explosion::init() {
    if (!GameObject::init()) return false;
    kite::Sprite* sprite = kite::Sprite::create();
    if (sprite == nullptr) return false;
    SetSprite(sprite);
    sprite->setScale(FieldScale());

    kite::Vector<kite::SpriteFrame*> frames;
    for (int i = 1; i <= kFrameCount; ++i) {
        char name[40];
        // The frame number is zero-padded below 10: 7 gives "grenade_explosion07.png" and 12 gives
        // "grenade_explosion12.png".
        std::snprintf(name, sizeof name, i < 10 ? "grenade_explosion0%i.png" : "grenade_explosion%i.png", i);
        kite::SpriteFrame* frame = kite::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        if (frame == nullptr) {
            kite::log("Explosion: no sprite frame \"%s\" is loaded", name);
            return false;
        }
        frames.pushBack(frame);
    }
    kite::Animation* animation = kite::Animation::createWithSpriteFrames(frames, kFrameSeconds);
    if (animation == nullptr) return false;
    // The sprite is left on the last frame rather than snapping back before the recycle.
    animation->setRestoreOriginalFrame(false);
    m_animation = kite::Animate::create(animation);
    if (m_animation == nullptr) return false;
    // The extra reference keeps the action across spawns; the destructor releases it.
    m_animation->retain();
    return true;
}

void Explosion::Spawn(kite::Node* layer, int priority) {
    Activate(layer, priority);
    // The anchor is set after Activate on every spawn, so the blast rises from near its base.
    m_sprite->setAnchorPoint(kite::Vec2(0.5f, 0.15f));
    m_sprite->runAction(m_animation);
    // Drawn at 3 whatever the device: this replaces the field scale.
    m_sprite->setScale(3.0f);
    // The sprite is added here, not by Activate, so it takes this fixed z-order above the lanes.
    layer->addChild(m_sprite, PlayLayer::GetLaneZOrder(0) + 6);
}

bool Explosion::UpdateObject(float dt) {
    // The base runs first and applies any spin before the action count is checked.
    return GameObject::UpdateObject(dt) && m_sprite->getNumberOfRunningActions() > 0;
}
