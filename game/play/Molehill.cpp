/*
 * Molehills grow from nothing, stand for their lifetime and then fade out.
 */
#include "play/Molehill.h"

#include <algorithm>

#include "2d/Sprite.h"
#include "play/PlayLayer.h"

Molehill* Molehill::create() { return kite::finishCreate(new (std::nothrow) Molehill()); }

bool Molehill::init() {
    if (!GameObject::init()) return false;
    kite::Sprite* sprite = CreateFrameSprite("molehill.psd");
    if (sprite == nullptr) return false;
    SetSprite(sprite);
    sprite->setScale(FieldScale());
    // Only the vertical anchor changes; the horizontal one is kept.
    sprite->setAnchorPoint(kite::Vec2(sprite->getAnchorPoint().x, 0.55f));
    return true;
}

void Molehill::Spawn(kite::Node* layer, int priority, int lane) {
    Activate(layer, priority);
    m_lifetime = kLifetime;
    m_growth = 0.0f;
    SetOpacityLevel(1.0f);
    // Starting at scale 0 makes the first updates grow the mound.
    m_sprite->setScale(0.0f);
    layer->addChild(m_sprite, PlayLayer::GetLaneZOrder(lane) + 5);
}

bool Molehill::UpdateObject(float dt) {
    if (!GameObject::UpdateObject(dt)) return false;
    if (m_growth < 1.0f) {
        // Growth is 5 per second: dt 0.05 gives 0.25, and full size comes after 0.2 s.
        m_growth = std::min(m_growth + 5.0f * dt, 1.0f);
        m_sprite->setScale(m_growth * FieldScale());
        return true;
    }
    // The lifetime only counts down once growth has reached 1.
    m_lifetime -= dt;
    if (m_lifetime <= 0.0f) {
        // Fades at 1 per second once the lifetime is spent.
        const float level = GetOpacityLevel() - dt;
        if (level <= 0.0f) return false;
        SetOpacityLevel(level);
    }
    return true;
}
