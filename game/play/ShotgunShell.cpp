/*
 * Flies one ejected shell with its own velocity and gravity. init fixes the scaled bounce speeds,
 * and Activate gives it a random spin of 50 to 250 either way and an upward kick of 250 to 350 ×
 * scale. UpdateObject moves it, bounces it at the ground line and ends it by bounce count or at
 * the left edge.
 */
#include "play/ShotgunShell.h"

#include <cstdlib>

#include "2d/Sprite.h"
#include "play/FieldMath.h"
#include "play/GameRandom.h"

ShotgunShell* ShotgunShell::create() { return kite::finishCreate(new (std::nothrow) ShotgunShell()); }

bool ShotgunShell::init() {
    if (!GameObject::init()) return false;
    const float s = FieldScale();
    kite::Sprite* sprite = CreateFrameSprite("shotgun_shell.psd");
    if (sprite == nullptr) return false;
    SetSprite(sprite);
    sprite->setScale(s);
    m_groundY = kGroundY;
    m_minBounceSpeed = 250.0f * s;
    m_maxBounceSpeed = 350.0f * s;
    return true;
}

void ShotgunShell::Activate(kite::Node* layer, int priority) {
    const float s = FieldScale();
    GameObject::Activate(layer, priority);
    float spin = static_cast<float>(50.0 + 200.0 * game_random::Fraction());
    if (game_random::Below50()) spin = -spin;
    SetAngularSpeed(spin);
    m_bounceCount = 0;
    m_gravity.set(0.0f, -1050.0f * s);
    // Up and slightly to the left.
    const float lean = -static_cast<float>(5 + std::rand() % 16) / 100.0f;
    const kite::Vec2 direction = kite::Vec2(lean, 1.0f).getNormalized();
    m_velocity = direction * static_cast<float>((250.0 + 100.0 * game_random::Fraction()) * s);
    layer->addChild(m_sprite, 84);
}

bool ShotgunShell::UpdateObject(float dt) {
    m_velocity += m_gravity * dt;
    kite::Vec2 p = m_position + m_velocity * dt;
    if (p.y <= m_groundY) {
        p.y = m_groundY;
        // The landings before this one: 0 always bounces, 1 bounces only when rand()%2 is 1, and 2
        // exceeds either draw, so the third landing ends the shell.
        const int landingsBefore = m_bounceCount;
        ++m_bounceCount;
        if (landingsBefore > std::rand() % 2) return false;
        const float lean = -static_cast<float>(10 + std::rand() % 21) / 100.0f;
        float turn = static_cast<float>(15.0 * game_random::Fraction());
        if (game_random::Below50()) turn = -turn;
        const kite::Vec2 direction = field_math::Turned(kite::Vec2(lean, 1.0f).getNormalized(), turn);
        float speed = game_random::Uniform(m_minBounceSpeed, m_maxBounceSpeed);
        // Second bounces keep three quarters of the speed: 300 becomes 225.
        if (m_bounceCount >= 2) speed *= 0.75f;
        m_velocity = direction * speed;
    }
    SetPosition(p);
    // Checked after the move, so a shell ends as soon as its centre is half a scaled width past
    // the left edge, before the base's step.
    if (m_position.x < -GetScaledWidth() / 2.0f) return false;
    return GameObject::UpdateObject(dt);
}
