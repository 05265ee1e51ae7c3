/*
 * One muzzle-flash sprite per shot. init loads and scales it once, and Activate resets the hold
 * time and opacity each time the object is reused. UpdateObject spends the hold first and then
 * fades until it returns false.
 */
#include "play/ShotgunFX.h"

#include <cstdlib>

#include "2d/Sprite.h"

ShotgunFX* ShotgunFX::create() { return kite::finishCreate(new (std::nothrow) ShotgunFX()); }

bool ShotgunFX::init() {
    if (!GameObject::init()) return false;
    kite::Sprite* sprite = CreateFrameSprite("fx_shotgun.psd");
    if (sprite == nullptr) return false;
    SetSprite(sprite);
    sprite->setScale(FieldScale());
    sprite->setAnchorPoint(kite::Vec2(0.0f, 0.5f));
    return true;
}

void ShotgunFX::Activate(kite::Node* layer, int priority) {
    GameObject::Activate(layer, priority);
    m_holdTime = kHoldSeconds;
    SetOpacityLevel(1.0f);
    static_cast<kite::Sprite*>(m_sprite)->setFlippedY(std::rand() % 2 == 1);
    layer->addChild(m_sprite, 79);
}

bool ShotgunFX::UpdateObject(float dt) {
    if (!GameObject::UpdateObject(dt)) return false;
    m_holdTime -= dt;
    if (m_holdTime <= 0.0f) {
        // Opacity falls 6 per second, so a full flash is gone about 1/6 s after the hold; a dt of
        // 0.02 takes 0.12 off.
        const float level = GetOpacityLevel() - 6.0f * dt;
        if (level <= 0.0f) return false;
        SetOpacityLevel(level);
    }
    return true;
}
