/*
 * Blood particles for the play field: a shared base sets up the sprite and size, and three kinds
 * move it in their own ways. Each subclass init runs Blood::init and then overwrites m_baseSpeed
 * and m_size, which Spawn reads to reset speed and scale on every reuse. BloodStreak moves
 * straight for a fixed time; BloodDrop flies under gravity with Fly down to its ground line, rests
 * and fades; BloodStreak2 reuses the drop's spawn and flight but ends as soon as it touches the
 * ground.
 */
#include "play/Blood.h"

#include <cmath>

#include "2d/Sprite.h"
#include "play/FieldMath.h"
#include "play/GameRandom.h"
#include "shell/GameManagerBase.h"

// ---------------------------------------------------------------------------
// Blood

bool Blood::init() {
    if (!GameObject::init()) return false;
    m_size = kite::Size(16.0f, 16.0f);
    kite::Sprite* sprite = CreateFrameSprite("fx_bloodstreak.psd");
    if (sprite == nullptr) return false;
    SetSprite(sprite);
    sprite->setScale(FieldScale());
    return true;
}

void Blood::Spawn(kite::Node* layer, int priority, int z) {
    Activate(layer, priority);
    SetOpacityLevel(1.0f);
    layer->addChild(m_sprite, z);
    // Speed, ground line and scale are reset on each spawn so a reused object carries nothing
    // over; the spawner sets the ground line afterwards.
    m_speed = m_baseSpeed;
    m_groundY = 0.0f;
    SetSize(m_size.width, m_size.height);
}

void Blood::SetSize(float width, float height) {
    const float s = FieldScale();
    const kite::Size& content = m_sprite->getContentSize();
    // The scale is the wanted size over the frame's size, times the field scale: a 32-wide frame
    // drawn 40 wide at scale 2 gets scaleX 2.5.
    m_sprite->setScaleX(width / content.width * s);
    m_sprite->setScaleY(height / content.height * s);
}

void Blood::RandomizeSize(float a, float b) {
    // The factor applies to the kind's size, not to the current scale, so repeated calls do not
    // compound.
    const float f = game_random::Uniform(a, b);
    SetSize(m_size.width * f, m_size.height * f);
}

void Blood::RandomizeSpeed(float a, float b) { m_speed = m_baseSpeed * game_random::Uniform(a, b); }

// ---------------------------------------------------------------------------
// BloodStreak

BloodStreak* BloodStreak::create() { return kite::finishCreate(new (std::nothrow) BloodStreak()); }

bool BloodStreak::init() {
    if (!Blood::init()) return false;
    m_baseSpeed = 1250.0f * FieldScale();
    m_size = kite::Size(40.0f, 12.0f);
    return true;
}

void BloodStreak::SpawnAt(kite::Node* layer, int priority, float x, float y, float angle) {
    Spawn(layer, priority, 77);
    m_timeLeft = kLifetime;
    m_direction = field_math::Direction(angle);
    SetPosition(x, y);
    SetRotation(field_math::Degrees(std::atan2(-m_direction.y, m_direction.x)));
}

bool BloodStreak::UpdateObject(float dt) {
    GameObject::UpdateObject(dt);
    m_timeLeft -= dt;
    // No move on the last frame; at base speed 1250 times the scale for 0.25 s a streak travels
    // about 312 units times the scale.
    if (m_timeLeft > 0.0f) SetPosition(m_position + m_direction * (m_speed * dt));
    return m_timeLeft > 0.0f;
}

// ---------------------------------------------------------------------------
// BloodDrop

BloodDrop* BloodDrop::create() { return kite::finishCreate(new (std::nothrow) BloodDrop()); }

bool BloodDrop::init() {
    if (!Blood::init()) return false;
    m_baseSpeed = 700.0f * FieldScale();
    m_size = kite::Size(16.0f, 16.0f);
    return true;
}

void BloodDrop::SpawnAt(kite::Node* layer, int priority, float x, float y, float angle) {
    Spawn(layer, priority, 78);
    // Rest time on the ground: 1.5 s plus up to 1.5 s more.
    m_timeLeft = static_cast<float>(1.5 + 1.5 * game_random::Fraction());
    m_landed = false;
    m_defaultDirection.set(0.0f, 1.0f);
    m_gravity.set(0.0f, -1500.0f * FieldScale());
    SetPosition(x, y);
    SetRotation(angle);
    Launch();
}

void BloodDrop::Launch() {
    const float r = GetRotation();
    // Only an angle of exactly 0 takes the default direction, straight up for a drop.
    const kite::Vec2 direction = r != 0.0f ? field_math::Direction(r) : m_defaultDirection;
    m_velocity = direction * m_speed;
}

void BloodDrop::Fly(float dt) {
    m_velocity += m_gravity * dt;
    kite::Vec2 p = m_position + m_velocity * dt;
    // Clamped to the ground line, so IsOnGround holds on the next update.
    if (p.y < m_groundY) p.y = m_groundY;
    SetRotation(field_math::Wrapped360(field_math::Degrees(std::atan2(-m_velocity.y, m_velocity.x))));
    SetPosition(p);
}

bool BloodDrop::UpdateObject(float dt) {
    GameObject::UpdateObject(dt);
    if (IsOnGround()) {
        if (!m_landed) {
            // Lies behind the field's objects from now on.
            if (m_sprite->getParent() != nullptr) m_sprite->getParent()->reorderChild(m_sprite, 2);
            m_landed = true;
        }
        m_timeLeft -= dt;
        if (m_timeLeft <= 0.0f) {
            // Once the rest runs out, opacity falls 0.75 per second, so from full it reaches zero
            // and ends in about 1.33 s.
            const float level = GetOpacityLevel() - 0.75f * dt;
            if (level <= 0.0f) return false;
            SetOpacityLevel(level);
        }
    } else {
        Fly(dt);
    }
    const float halfWidth = GetScaledWidth() / 2.0f;
    return m_position.x + halfWidth >= 0.0f &&
           m_position.y - halfWidth <= GameManagerBase::GetInstance()->GetDesignWidth();
}

// ---------------------------------------------------------------------------
// BloodStreak2

BloodStreak2* BloodStreak2::create() { return kite::finishCreate(new (std::nothrow) BloodStreak2()); }

bool BloodStreak2::init() {
    if (!BloodDrop::init()) return false;
    m_baseSpeed = 1000.0f * FieldScale();
    m_size = kite::Size(50.0f, 12.0f);
    return true;
}

void BloodStreak2::SpawnAt(kite::Node* layer, int priority, float x, float y, float angle) {
    // The drop's spawn already launched with the drop's default and gravity; the values below
    // replace them and Launch runs again, so angle 0 now goes rightwards.
    BloodDrop::SpawnAt(layer, priority, x, y, angle);
    layer->reorderChild(m_sprite, 76);
    m_defaultDirection.set(1.0f, 0.0f);
    m_gravity.set(0.0f, -300.0f * FieldScale());
    Launch();
}

bool BloodStreak2::UpdateObject(float dt) {
    // Its result is ignored: this gives one flight step while airborne, and the ground check below
    // ends the streak instead of letting it rest.
    BloodDrop::UpdateObject(dt);
    if (IsOnGround()) return false;
    // A second flight step, so this kind moves twice per frame.
    Fly(dt);
    GameManagerBase* manager = GameManagerBase::GetInstance();
    const float halfWidth = GetScaledWidth() / 2.0f;
    return !IsOnGround() && m_position.x + halfWidth >= 0.0f && m_position.y - halfWidth <= manager->GetDesignWidth() &&
           m_position.y <= manager->GetDesignHeight() + GetScaledHeight() / 2.0f;
}
