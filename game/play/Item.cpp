/*
 * Item pickups cross the field in one arch and fade out once picked. Spawn sets the image first,
 * because the start point, the travel length and the hit circle all come from the scaled width.
 * SetSpeedForWave only overrides the speed, so it has to follow Spawn, which resets it to 800 x
 * scale. UpdateObject moves the item by distance covered until it has travelled its length, or,
 * after PickUp, fades and shrinks it until it ends.
 */
#include "play/Item.h"

#include <algorithm>
#include <cmath>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "play/FieldMath.h"
#include "play/GameRandom.h"
#include "shell/GameManagerBase.h"

namespace {

// Indexed by ItemKind, so the order must match the enum.
const char* const kImages[Item::kKindCount] = {"item_life.psd",         "item_bullet.psd",
                                               "item_bonuspoints1.psd", "item_bonuspoints2.psd",
                                               "item_bonuspoints3.psd", "item_bonuspoints4.psd",
                                               "item_grenade.psd"};

} // namespace

Item* Item::create() { return kite::finishCreate(new (std::nothrow) Item()); }

// Negative kinds and kinds from kKindCount up give null, which Spawn rejects before changing any
// state.
const char* Item::GetImageName(int kind) { return kind >= 0 && kind < kKindCount ? kImages[kind] : nullptr; }

bool Item::init() {
    if (!GameObject::init()) return false;
    kite::Sprite* sprite = kite::Sprite::create();
    if (sprite == nullptr) return false;
    SetSprite(sprite);
    sprite->setScale(FieldScale());
    return true;
}

bool Item::Spawn(kite::Node* layer, int priority, int kind) {
    const char* image = GetImageName(kind);
    if (image == nullptr) {
        kite::log("Item: no item kind %d", kind);
        return false;
    }
    const float s = FieldScale();
    Activate(layer, priority);
    m_kind = kind;
    m_picked = false;
    // One random draw per successful spawn; moving or skipping it shifts every later random number
    // of a seeded game.
    SetAngularSpeed(-static_cast<float>(25.0 + 25.0 * game_random::Fraction()));

    // The image first: the start and the travel length follow its width.
    static_cast<kite::Sprite*>(m_sprite)->setSpriteFrame(image);
    SetOpacityLevel(1.0f);
    m_sprite->setScale(s);

    // Example: with design width 960 and scaled width 64, the start is 1024 and the travel length
    // 1088, so the crossing ends at x = -64, one full width past the left edge.
    const float designWidth = GameManagerBase::GetInstance()->GetDesignWidth();
    m_startX = designWidth + GetScaledWidth();
    m_baseY = 380.0f * s;
    m_speed = 800.0f * s;
    m_hopHeight = 150.0f * s;
    m_travelLength = designWidth + 2.0f * GetScaledWidth();
    m_distance = 0.0f;
    // The crossing ends the item once it has travelled its length; the
    // off-left check would end it half a width sooner.
    m_offLeftMargin = GetScaledWidth();
    SetPosition(m_startX, m_baseY);

    layer->addChild(m_sprite, 1);
    m_shapeType[0] = kShapeCircle;
    m_shapeRadius[0] = GetScaledWidth() / 2.0f;
    return true;
}

void Item::SetSpeedForWave(int wave) {
    const float s = FieldScale();
    switch (m_kind) {
    case kLife:
    case kAmmunition:
        // At scale 1, wave 5 gives 750 + 100 = 850 and wave 12 gives 990; from wave 13 on (750 +
        // 260 = 1010) the cap of 1000 holds.
        m_speed = std::min(750.0f * s + 20.0f * s * static_cast<float>(wave), 1000.0f * s);
        break;
    case kBonusPoints10:
        m_speed = 1000.0f * s;
        break;
    case kBonusPoints25:
        m_speed = 1100.0f * s;
        break;
    case kBonusPoints50:
        m_speed = 1200.0f * s;
        break;
    case kBonusPoints75:
        m_speed = 1300.0f * s;
        break;
    case kGrenade:
        m_speed = 800.0f * s;
        break;
    // Any other kind keeps the 800 x scale that Spawn set.
    default:
        break;
    }
}

void Item::PickUp() {
    m_picked = true;
    SetAngularSpeed(0.0f);
}

bool Item::UpdateObject(float dt) {
    if (!GameObject::UpdateObject(dt)) return false;
    if (!m_picked) {
        m_distance += m_speed * dt;
        // False ends the item, with no final position set.
        if (m_distance >= m_travelLength) return false;
        // One arch, highest halfway across.
        const float arc = std::sin(field_math::Radians(180.0f - 180.0f * m_distance / m_travelLength));
        SetPosition(m_startX - m_distance, m_baseY + m_hopHeight * arc);
        return true;
    }
    // Opacity drops 2 per second from 1, so a picked item lasts 0.5 s; with dt 0.1 the level
    // becomes 0.8 and the scale 0.8 x field scale.
    const float level = GetOpacityLevel() - 2.0f * dt;
    if (level <= 0.0f) return false;
    SetOpacityLevel(level);
    m_sprite->setScale(level * FieldScale());
    return true;
}
