/*
 * Implements the grenade's life on the field. Init loads its sprite and one circle shape, and
 * Spawn starts a throw with a random spin and launch direction. Each update then adds gravity,
 * moves it, and handles the landings, while the fuse runs down the whole time. When the fuse ends,
 * or on a tap, Explode asks the play layer for the blast and the explosion.
 */
#include "play/Grenade.h"

#include "2d/Sprite.h"
#include "play/FieldMath.h"
#include "play/GameRandom.h"
#include "play/PlayLayer.h"

Grenade* Grenade::create() { return kite::finishCreate(new (std::nothrow) Grenade()); }

bool Grenade::init() {
    if (!GameObject::init()) return false;
    const float s = FieldScale();
    kite::Sprite* sprite = CreateFrameSprite("grenade.psd");
    if (sprite == nullptr) return false;
    SetSprite(sprite);
    sprite->setScale(s);
    m_shapeType[0] = kShapeCircle;
    m_shapeRadius[0] = GetScaledHeight() / 2.0f;
    m_minSpeed = 900.0f * s;
    m_maxSpeed = 1000.0f * s;
    return true;
}

void Grenade::Spawn(kite::Node* layer, int priority, int lane) {
    const float s = FieldScale();
    Activate(layer, priority);
    m_flying = true;
    m_lane = lane;
    m_fuse = kFuseSeconds;
    m_bounceCount = 0;

    // Spin is 150 to 250 degrees per second, turned negative in 49 draws out of 100.
    float spin = static_cast<float>(150.0 + 100.0 * game_random::Fraction());
    if (game_random::Below50()) spin = -spin;
    SetAngularSpeed(spin);
    m_gravity.set(0.0f, -3000.0f * s);
    // With x from 0.75 to 1 and y at 1, the throw climbs to the right: x 0.75 normalizes to (0.6,
    // 0.8), about 53 degrees up, and x 1 gives 45 degrees.
    const kite::Vec2 direction =
        kite::Vec2(static_cast<float>(0.75 + 0.25 * game_random::Fraction()), 1.0f).getNormalized();
    m_velocity = direction * game_random::Uniform(m_minSpeed, m_maxSpeed);

    layer->addChild(m_sprite, PlayLayer::GetLaneZOrder(lane));
}

bool Grenade::UpdateObject(float dt) {
    if (!GameObject::UpdateObject(dt)) return false;

    if (m_flying) {
        m_velocity += m_gravity * dt;
        kite::Vec2 p = m_position + m_velocity * dt;
        // Reaching the ground line clamps it there. The first landing bounces it up again, and the
        // second ends its flight and spin.
        if (p.y <= m_groundY) {
            p.y = m_groundY;
            ++m_bounceCount;
            PlaySound("grenade_bounce");
            if (m_bounceCount == 1) {
                // Up again, a little forward, turned either way by up to 15
                // degrees, at three quarters of a fresh throw speed.
                float turn = static_cast<float>(15.0 * game_random::Fraction());
                if (game_random::Below50()) turn = -turn;
                const kite::Vec2 direction = field_math::Turned(kite::Vec2(0.5f, 1.0f).getNormalized(), turn);
                m_velocity = direction * (0.75f * game_random::Uniform(m_minSpeed, m_maxSpeed));
            } else {
                m_flying = false;
                SetAngularSpeed(0.0f);
            }
        }
        SetPosition(p);
    }

    // The fuse runs in flight and at rest; its end explodes with no points, and false hands the
    // object back.
    m_fuse -= dt;
    if (m_fuse > 0.0f) return true;
    Explode(0);
    return false;
}

void Grenade::Explode(int points) {
    const float s = FieldScale();
    PlayLayer* layer = GetPlayLayer();
    if (layer != nullptr) {
        layer->ApplyBlast(points, nullptr, m_position.x, m_position.y, 200.0f * s, 50.0f, 300.0f);
        layer->SpawnExplosion(m_position.x, m_position.y, 0.0f, m_lane);
    }
    PlaySound("grenade_explode");
}

void Grenade::DetonateByTap() {
    // Setting killed first makes CollidesWith and IntersectsRect ignore the grenade from now on.
    m_killed = true;
    Explode(25);
}
