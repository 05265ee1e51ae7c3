/*
 * Flying body parts for the explosion containers: each flies under gravity from a launch velocity,
 * bounces on its lane's ground line a random number of times at falling speeds, then lies still,
 * waits and fades, setting m_finished for its container to count. Spawn readies the part for a
 * lane; the subclass Launch then sets sprite, speed, direction, spin and bounce limits.
 * ZombieExplodePart keeps one retained sprite per look and shows the chosen one; PlayerExplodePart
 * has one sprite set by SetPartImage.
 */
#include "play/BodyExplodePart.h"

#include <cstdio>
#include <cstdlib>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "play/FieldMath.h"
#include "play/GameRandom.h"
#include "play/PlayLayer.h"

namespace {

// A part's image (autoreleased), flipped horizontally as all parts are
// drawn, at the field scale; null with a log line when the frame is missing.
kite::Sprite* CreatePartSprite(const char* frameName, float scale) {
    kite::Sprite* sprite = kite::Sprite::createWithSpriteFrameName(frameName);
    if (sprite == nullptr) {
        kite::log("BodyExplodePart: no sprite frame \"%s\" is loaded", frameName);
        return nullptr;
    }
    sprite->setFlippedX(true);
    sprite->setScale(scale);
    return sprite;
}

} // namespace

// ---------------------------------------------------------------------------
// BodyExplodePart

bool BodyExplodePart::init() {
    if (!GameObject::init()) return false;
    const float s = FieldScale();
    // Defaults: Spawn replaces the ground line, and each Launch sets its own bounce limits.
    m_groundY = 45.0f * s;
    m_spread = 25.0f;
    m_minSpeed = 500.0f * s;
    m_maxSpeed = 1000.0f * s;
    m_bounceLimitLow = 1;
    m_bounceLimitHigh = 3;
    return true;
}

void BodyExplodePart::Spawn(kite::Node* layer, int priority, int lane) {
    const float s = FieldScale();
    Activate(layer, priority);
    m_bounceCount = 0;
    m_gravity.set(0.0f, -1050.0f * s);
    m_lane = lane;
    // The ground line rises with the lane: lane 5 gives 90 times the scale.
    m_groundY = (5.0f * lane + 65.0f) * s;
    SetRotation(0.0f);
    // A zombie part's m_sprite is null here after Deactivate, so its sprite reaches the layer in
    // Launch instead.
    if (m_sprite != nullptr) layer->addChild(m_sprite, PlayLayer::GetLaneZOrder(lane));
}

kite::Vec2 BodyExplodePart::LaunchDirection(float horizontalDirection, float spread, float offset) {
    // A turn of offset plus up to spread, its sign flipped when Below50 holds, away from the
    // diagonal (horizontalDirection, 1); for direction 1 that base points up and right at 45
    // degrees.
    float turn = static_cast<float>(spread * game_random::Fraction() + offset);
    if (game_random::Below50()) turn = -turn;
    kite::Vec2 direction = field_math::Turned(kite::Vec2(horizontalDirection, 1.0f).getNormalized(), turn);
    direction.normalize();
    return direction;
}

void BodyExplodePart::SpinWithFlight() {
    const float spin = static_cast<float>(50.0 + 200.0 * game_random::Fraction());
    // Between 50 and 250, with the sign of the horizontal velocity.
    SetAngularSpeed(m_velocity.x > 0.0f ? spin : -spin);
}

bool BodyExplodePart::UpdateObject(float dt) {
    // When the base update ends the object, the part only marks itself finished and keeps
    // returning true; the container's count decides when it goes.
    if (!GameObject::UpdateObject(dt)) {
        m_finished = true;
        return true;
    }

    if (!m_flying) {
        m_fadeDelay -= dt;
        // After the rest delay, opacity falls 0.75 per second, so a fully opaque part fades out in
        // about 1.33 s.
        if (m_fadeDelay <= 0.0f) {
            const float level = GetOpacityLevel() - 0.75f * dt;
            if (level < 0.0f) {
                SetOpacityLevel(0.0f);
                m_finished = true;
            } else {
                SetOpacityLevel(level);
            }
        }
        return true;
    }

    m_velocity += m_gravity * dt;
    kite::Vec2 p = m_position + m_velocity * dt;
    if (p.y <= m_groundY) {
        p.y = m_groundY;
        ++m_bounceCount;
        // Redrawn in [low, high] at every landing, and the part rests once the landing count
        // exceeds it: limits 1 to 3 give one to three bounces, and 0 and 0 rest it at the first
        // landing.
        const int limit = m_bounceLimitLow + std::rand() % (m_bounceLimitHigh - m_bounceLimitLow + 1);
        if (limit < m_bounceCount) {
            // Lies still; the fade delay starts.
            SetPosition(p);
            SetAngularSpeed(0.0f);
            m_flying = false;
        } else {
            // The vertical component is reflected and only the direction kept; the speed comes
            // from m_bounceSpeed below.
            m_velocity.y = -m_velocity.y;
            m_velocity.normalize();
            if (m_bounceCount == 1) {
                const float s = FieldScale();
                // Drawn once per flight, on the first bounce, from 300 to 500 times the scale.
                m_bounceSpeed = static_cast<float>(300.0 * s + game_random::Fraction() * 200.0 * s);
            }
            float factor = 1.0f;
            if (m_bounceCount == 2) {
                factor = 0.8f;
            } else if (m_bounceCount == 3) {
                factor = 0.7f;
            } else if (m_bounceCount >= 4) {
                factor = 0.6f;
            }
            // With a bounce speed of 400 times the scale, the second bounce leaves at 320 and the
            // fourth or later at 240, times the scale.
            m_velocity *= m_bounceSpeed * factor;
        }
    }
    SetPosition(p);
    return true;
}

// ---------------------------------------------------------------------------
// ZombieExplodePart

ZombieExplodePart* ZombieExplodePart::create() { return kite::finishCreate(new (std::nothrow) ZombieExplodePart()); }

ZombieExplodePart::~ZombieExplodePart() { ReleaseLookSprites(); }

void ZombieExplodePart::ReleaseLookSprites() {
    for (kite::Sprite*& sprite : m_lookSprites) {
        if (sprite == nullptr) continue;
        sprite->removeFromParentAndCleanup(true);
        sprite->release();
        sprite = nullptr;
    }
}

bool ZombieExplodePart::SetPartImage(int type) {
    m_partType = type;
    ReleaseLookSprites();
    for (int look = 0; look < kLooks; ++look) {
        char name[40];
        // Types 0 to 5 are body parts drawn per look; higher types are blood drops with one image
        // for every look.
        if (type <= 5) {
            std::snprintf(name, sizeof name, "zombie%i_part%i.psd", look + 1, type + 1);
        } else {
            std::snprintf(name, sizeof name, "fx_blooddrop.psd");
        }
        kite::Sprite* sprite = CreatePartSprite(name, FieldScale());
        if (sprite == nullptr) return false;
        // Each look sprite keeps this reference until ReleaseLookSprites, whichever of them is
        // shown.
        sprite->retain();
        m_lookSprites[look] = sprite;
    }
    return true;
}

void ZombieExplodePart::Launch(int look, float x, float y, float horizontalDirection, BurstKind kind) {
    m_look = look;
    SetSprite(m_lookSprites[look]);
    // Undoes a bombie tint left from this object's previous use.
    m_sprite->setColor(kite::Color3B(255, 255, 255));
    SetOpacityLevel(1.0f);
    if (m_parentLayer != nullptr) m_parentLayer->addChild(m_sprite, PlayLayer::GetLaneZOrder(m_lane));

    m_horizontalDirection = horizontalDirection;
    m_fadeDelay = static_cast<float>(1.0 + 2.0 * game_random::Fraction());
    m_flying = true;
    m_finished = false;
    SetPosition(x, y);

    // Types 6 and up are drops, which in a burst rest at their first landing; body parts bounce
    // one to three times.
    const bool drop = m_partType >= 6;
    switch (kind) {
    case kBurst:
    case kBurstStrong: {
        m_spread = kind == kBurstStrong ? 40.0f : 25.0f;
        const kite::Vec2 direction = LaunchDirection(horizontalDirection, m_spread, 0.0f);
        m_bounceLimitLow = drop ? 0 : 1;
        m_bounceLimitHigh = drop ? 0 : 3;
        float speed = game_random::Uniform(m_minSpeed, m_maxSpeed);
        if (kind == kBurstStrong) speed *= 2.0f;
        m_velocity = direction * speed;
        SpinWithFlight();
        break;
    }
    case kCollapse: {
        m_spread = 25.0f;
        const kite::Vec2 direction = LaunchDirection(horizontalDirection, m_spread, 25.0f);
        m_bounceLimitLow = 0;
        m_bounceLimitHigh = 0;
        // A quarter of the burst speed and a turn of 25 to 50 off the diagonal, so the parts slump
        // rather than fly.
        const float speed = game_random::Uniform(m_minSpeed, m_maxSpeed) / 4.0f;
        m_velocity = direction * speed;
        float rotation = static_cast<float>(45.0 * game_random::Fraction());
        // rand() % 100 + 1 runs from 1 to 100 and exceeds 49 for 51 of those values.
        if (std::rand() % 100 + 1 > 49) rotation = -rotation;
        SetRotation(rotation);
        float spin = static_cast<float>(100.0 + 100.0 * game_random::Fraction());
        if (std::rand() % 100 + 1 > 49) spin = -spin;
        SetAngularSpeed(spin);
        break;
    }
    }
}

void ZombieExplodePart::Deactivate() {
    GameObject::Deactivate();
    // The shown sprite was one of the look sprites, which keep their own
    // references.
    if (m_sprite != nullptr) {
        m_sprite->release();
        m_sprite = nullptr;
    }
    for (kite::Sprite* sprite : m_lookSprites) {
        // Any look sprite still on the layer is taken off, so none lingers while the part waits
        // for reuse.
        if (sprite != nullptr && sprite->getParent() != nullptr) sprite->removeFromParentAndCleanup(true);
    }
}

void ZombieExplodePart::DestroySprite() {
    GameObject::DestroySprite();
    ReleaseLookSprites();
}

// ---------------------------------------------------------------------------
// PlayerExplodePart

PlayerExplodePart* PlayerExplodePart::create() { return kite::finishCreate(new (std::nothrow) PlayerExplodePart()); }

bool PlayerExplodePart::init() {
    if (!BodyExplodePart::init()) return false;
    const float s = FieldScale();
    m_minSpeed = 300.0f * s;
    m_maxSpeed = 500.0f * s;
    return true;
}

bool PlayerExplodePart::SetPartImage(int type) {
    m_partType = type;
    char name[40];
    // Types 0 to 6 are player pieces; 7 to 9 are blood drops.
    if (type <= 6) {
        std::snprintf(name, sizeof name, "player_part%i.psd", type + 1);
    } else {
        std::snprintf(name, sizeof name, "fx_blooddrop.psd");
    }
    kite::Sprite* sprite = CreatePartSprite(name, FieldScale());
    if (sprite == nullptr) return false;
    // One sprite for the part's whole life, unlike the zombie parts' one per look.
    SetSprite(sprite);
    return true;
}

void PlayerExplodePart::Launch(float x, float y, float horizontalDirection) {
    SetOpacityLevel(1.0f);
    m_horizontalDirection = horizontalDirection;
    m_fadeDelay = static_cast<float>(2.0 + 2.0 * game_random::Fraction());
    m_flying = true;
    m_finished = false;
    // Limits redrawn at each landing: part 0 bounces two to four times, the others none or once.
    m_bounceLimitLow = m_partType == 0 ? 2 : 0;
    m_bounceLimitHigh = m_partType == 0 ? 4 : 1;
    SetPosition(x, y);
    const kite::Vec2 direction = LaunchDirection(horizontalDirection, 25.0f, 0.0f);
    // Speed from 300 to 500 times the scale.
    m_velocity = direction * static_cast<float>((300.0 + 200.0 * game_random::Fraction()) * FieldScale());
    SpinWithFlight();
}
