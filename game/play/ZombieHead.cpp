/*
 * Runs a severed head from launch to removal: flight under gravity, a few bounces, a roll, a rest,
 * a fade, and a burst. init creates and holds a head sprite and an eye sprite for each look. Spawn
 * resets the state and adds the chosen look's two sprites to the layer, and the spawner then calls
 * SetLaunchDirection. Each frame UpdateObject moves the head through its phases and returns false
 * to have it removed. Hit takes hit points, lights the eye fuse, sprays blood and pushes the head.
 * The fuse running out, or hit points reaching zero, leads to Explode, which m_exploded limits to
 * one burst per spawn.
 */
#include "play/ZombieHead.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "play/FieldMath.h"
#include "play/GameRandom.h"
#include "play/PlayLayer.h"
#include "play/ZombieRules.h"
#include "shell/GameManagerBase.h"

namespace {

using game_random::Fraction;
using game_random::Uniform;

// These lengths and speeds are multiplied by FieldScale wherever they are used.
constexpr float kRadius = 45.0f;        // times s
constexpr float kGravity = 1050.0f;     // times s, per second squared
constexpr float kRollDrag = 25.0f;      // times s, per second
constexpr float kMaxRoll = 225.0f;      // times s
constexpr float kPushAlong = 50.0f;     // times s
constexpr float kLeaveMargin = 45.0f;   // times s
constexpr float kHitDamage = 5.0f;
// The fuse lights once hit points fall below 0.6 of the maximum, which is 90 of 150. A head
// spawned at 100 lights on its third hit (95, 90, 85).
constexpr float kFuseFraction = 0.6f;
// The eye's opacity change per second, raised by kFuseSpeedUp on each later hit.
constexpr float kFuseSpeed = 2.0f;
constexpr float kFuseSpeedUp = 0.5f;
// The head bursts after the eye completes this many pulses; at speed 2, each pulse up and down
// takes one second.
constexpr int kFusePulses = 3;
// A fuse burst scores as bowling only if the last hit came at most 0.5 s before.
constexpr float kBowlingWindow = 0.5f;

// Returns a sprite holding one extra reference, or null when the frame is absent; Release gives
// that reference back.
kite::Sprite* RetainedFlippedSprite(const std::string& frame, float scale) {
    kite::Sprite* sprite = kite::Sprite::createWithSpriteFrameName(frame);
    if (sprite == nullptr) {
        kite::log("ZombieHead: no sprite frame \"%s\" is loaded", frame.c_str());
        return nullptr;
    }
    sprite->setScale(scale);
    sprite->setFlippedX(true);
    sprite->retain();
    return sprite;
}

// Detaches the sprite, drops the reference and nulls the pointer, so a second call does nothing.
void Release(kite::Sprite*& sprite) {
    if (sprite == nullptr) return;
    sprite->removeFromParentAndCleanup(true);
    sprite->release();
    sprite = nullptr;
}

} // namespace

ZombieHead* ZombieHead::create() { return kite::finishCreate(new (std::nothrow) ZombieHead()); }

// The qualified call runs this class's DestroySprite directly, which is also what a virtual call
// made from a destructor would reach.
ZombieHead::~ZombieHead() { ZombieHead::DestroySprite(); }

void ZombieHead::DestroySprite() {
    GameObject::DestroySprite();
    // This also releases the sprites that a failed init had already created.
    for (int i = 0; i < kLooks; ++i) {
        Release(m_heads[i]);
        Release(m_eyes[i]);
    }
}

bool ZombieHead::init() {
    if (!GameObject::init()) return false;
    const float s = FieldScale();
    for (int look = 0; look < kLooks; ++look) {
        const std::string stem = "zombie" + std::to_string(look + 1);
        m_heads[look] = RetainedFlippedSprite(stem + "_head.psd", s);
        m_eyes[look] = RetainedFlippedSprite(stem + "_head_eye.psd", s);
        // Stops at the first missing frame; the sprites made so far stay held until DestroySprite.
        if (m_heads[look] == nullptr || m_eyes[look] == nullptr) return false;
    }
    m_minLaunchSpeed = 300.0f * s;
    m_maxLaunchSpeed = 500.0f * s;
    m_groundY = 0.0f;
    // The maximum is fixed, so the fuse threshold in Hit is 90 whatever hit points a spawn draws.
    m_maxHitPoints = 150.0f;
    // Shown until the first spawn picks a look.
    SetSprite(m_heads[0]);
    return true;
}

float ZombieHead::GetRadius() const { return kRadius * FieldScale(); }

void ZombieHead::Spawn(kite::Node* layer, int priority, int look, int lane) {
    const float s = FieldScale();
    Activate(layer, priority);
    // Starting hit points are 100 to 150, never above the maximum.
    m_hitPoints = static_cast<float>(100.0 + (150.0 - 100.0) * Fraction());
    m_timeSinceHit = 0.0f;
    m_fuseLit = false;
    m_exploded = false;
    // A head stays bowling until a hit lands while it is in flight after the grace period.
    m_bowling = true;
    m_lane = zombie_rules::ClampLane(lane);
    m_groundY = zombie_rules::PartsLaneY(m_lane, s);
    SetFacingRight(false);
    // For one second after spawning, hits in flight keep the bowling flag.
    m_airHitGrace = 1.0f;
    // After rolling, the head lies still for 1 to 3 seconds before fading.
    m_restTime = static_cast<float>(1.0 + 2.0 * Fraction());
    SetAngularSpeed(static_cast<float>(50.0 + 200.0 * Fraction()));
    m_groundTouches = 0;
    // The head bounces 1 to 4 times; the flight ends on the ground touch after the last bounce.
    m_maxTouches = std::rand() % 4 + 1;
    m_gravity.set(0.0f, -kGravity * s);
    // SetLaunchDirection sets the spin anew; this draw keeps its turn.
    if (std::rand() % 100 + 1 <= 49) SetAngularSpeed(-GetAngularSpeed());
    m_velocityX = 0.0f;
    for (int i = 0; i < kLooks; ++i) {
        m_heads[i]->setOpacity(255);
        // The eyes stay hidden until Hit lights the fuse.
        m_eyes[i]->setVisible(false);
    }
    m_look = std::clamp(look, 0, kLooks - 1);
    // m_sprite becomes the chosen look's head, so the base object's updates move that sprite.
    SetSprite(m_heads[m_look]);
    m_sprite->setRotation(0.0f);
    m_shapeType[0] = kShapeCircle;
    m_shapeRadius[0] = GetRadius();
    m_shapeOffset[0] = kite::Vec2::ZERO;
    const int z = PlayLayer::GetLaneZOrder(m_lane);
    // The eye is drawn one layer above its head within the lane.
    layer->addChild(m_sprite, z + 3);
    layer->addChild(m_eyes[m_look], z + 4);
}

void ZombieHead::SetLaunchDirection(const kite::Vec2& direction) {
    m_velocity = direction;
    // A launch straight up or straight down counts as leftwards.
    m_directionSign = direction.x > 0.0f ? 1.0f : -1.0f;
    SetAngularSpeed(m_directionSign * static_cast<float>(50.0 + 200.0 * Fraction()));
    const float speed =
        m_minLaunchSpeed == m_maxLaunchSpeed ? m_minLaunchSpeed : Uniform(m_minLaunchSpeed, m_maxLaunchSpeed);
    m_velocity = m_velocity * speed;
}

void ZombieHead::SetFacingRight(bool right) {
    for (int i = 0; i < kLooks; ++i) {
        // The sprites were created flipped, so the flip is cleared only when facing right.
        m_heads[i]->setFlippedX(!right);
        m_eyes[i]->setFlippedX(!right);
    }
}

bool ZombieHead::UpdateObject(float dt) {
    const float s = FieldScale();
    if (!GameObject::UpdateObject(dt)) return false;
    kite::Vec2 p = m_position;
    // A head that burst by a hit leaves here.
    if (m_hitPoints <= 0.0f) return false;
    m_airHitGrace -= dt;
    m_timeSinceHit += dt;

    // IsInFlight holds while the ground touches do not exceed m_maxTouches.
    if (IsInFlight()) {
        m_velocity += m_gravity * dt;
        p += m_velocity * dt;
        if (p.y <= m_groundY) {
            p.y = m_groundY;
            // With m_maxTouches at 2, touches 1 and 2 bounce and touch 3 ends the flight.
            const int n = ++m_groundTouches;
            if (n == m_maxTouches + 1) {
                // The flight ends: it rolls on, faster the flatter it came.
                const kite::Vec2 u = m_velocity.getNormalized();
                // The rolling speed is 25*s plus up to 200*s, depending on how horizontal the
                // impact was. A unit x of 0.5 gives 125*s, which drag stops in 5 seconds.
                m_velocityX = 25.0f * s + 200.0f * s * std::abs(u.x);
                SetAngularSpeed(m_directionSign * 2.5f * m_velocityX);
            } else {
                // Each bounce leaves at 0.20 to 0.40 sideways against 1 upward, towards the
                // direction sign.
                const float sideways = static_cast<float>(std::rand() % 21 + 20) / 100.0f * m_directionSign;
                kite::Vec2 v = kite::Vec2(sideways, 1.0f).getNormalized();
                if (n == 1) {
                    // Drawn only on the first touch, so the later bounces scale the same speed.
                    m_bounceSpeed = m_minLaunchSpeed == m_maxLaunchSpeed
                                        ? m_minLaunchSpeed
                                        : Uniform(m_minLaunchSpeed, m_maxLaunchSpeed);
                }
                static const float kLater[] = {1.0f, 1.0f, 0.8f, 0.7f, 0.6f};
                // Touch 1 bounces at full speed, touch 2 at 0.8, touch 3 at 0.7 and touch 4 at
                // 0.6; index 0 is never used.
                const float speed = m_bounceSpeed * (n < 5 ? kLater[n] : kLater[4]);
                m_velocity = v * speed;
            }
        }
    } else if (m_velocityX > 0.0f) {
        p.x += m_velocityX * m_directionSign * dt;
        // The roll loses 25*s of speed per second; when the speed crosses zero, both the roll and
        // the spin stop.
        m_velocityX -= kRollDrag * s * dt;
        if (m_velocityX < 0.0f) {
            m_velocityX = 0.0f;
            SetAngularSpeed(0.0f);
        } else {
            SetAngularSpeed(2.5f * m_velocityX * m_directionSign);
        }
    } else if (m_restTime > 0.0f) {
        // The head is resting; IsFading turns true once this time reaches zero.
        m_restTime -= dt;
    } else {
        // Fades from the sprite's current opacity at one full opacity per second, so a fully
        // opaque head fades in one second.
        const float o = static_cast<float>(m_sprite->getOpacity()) / 255.0f - dt;
        if (o <= 0.0f) return false;
        m_sprite->setOpacity(static_cast<uint8_t>(o * 255.0f));
    }

    SetPosition(p);
    const float margin = kLeaveMargin * s;
    // Leaving the field by more than the margin on either side removes the head without a burst.
    if (m_position.x < -margin || m_position.x > GameManagerBase::GetInstance()->GetDesignWidth() + margin) {
        return false;
    }

    if (m_fuseLit) {
        kite::Sprite* eye = m_eyes[m_look];
        // The eye's opacity rises and falls between 0 and 1 at m_pulseSpeed per second; a pulse is
        // counted each time it bottoms out.
        float o = static_cast<float>(eye->getOpacity()) / 255.0f + m_pulseDirection * dt * m_pulseSpeed;
        if (o < 0.0f) {
            m_pulseDirection = 1.0f;
            ++m_pulseCount;
            o = 0.0f;
        } else if (o > 1.0f) {
            m_pulseDirection = -1.0f;
            o = 1.0f;
        }
        eye->setOpacity(static_cast<uint8_t>(o * 255.0f));
        if (m_pulseCount >= kFusePulses) {
            PlayLayer* layer = GetPlayLayer();
            // The bowling hook is called before Explode, and only if the head has not burst, is
            // still bowling and was last hit within the window.
            if (m_bowling && m_timeSinceHit <= kBowlingWindow && layer != nullptr && !m_exploded) {
                layer->OnHeadBowlingKill();
            }
            Explode();
            return false;
        }
    }
    return true;
}

void ZombieHead::Hit(const kite::Vec2& point) {
    // A head that has burst lets the rest of the shot pass.
    if (m_hitPoints <= 0.0f || m_exploded) return;
    const float s = FieldScale();
    m_hitPoints -= kHitDamage;
    m_timeSinceHit = 0.0f;

    if (m_fuseLit) {
        // Each hit after the fuse is lit quickens the pulse by 0.5 per second.
        m_pulseSpeed += kFuseSpeedUp;
    } else if (m_hitPoints < kFuseFraction * m_maxHitPoints) {
        m_fuseLit = true;
        m_pulseSpeed = kFuseSpeed;
        m_pulseCount = 0;
        m_pulseDirection = 1.0f;
        // The eye starts transparent and pulses up from zero.
        m_eyes[m_look]->setVisible(true);
        m_eyes[m_look]->setOpacity(0);
    }
    // A hit in flight after the first second ends bowling, even when this same hit bursts the
    // head.
    if (IsInFlight() && m_airHitGrace <= 0.0f) m_bowling = false;

    PlayLayer* layer = GetPlayLayer();
    if (m_hitPoints <= 0.0f) {
        Explode();
        // Unlike a fuse burst, a burst by hits scores bowling with no time window.
        if (m_bowling && layer != nullptr) layer->OnHeadBowlingKill();
        return;
    }

    // Unit vector from the head's centre to the pellet; the blood angle uses its y negated.
    const kite::Vec2 d = (point - m_position).getNormalized();
    const float a = field_math::Degrees(std::atan2(-d.y, d.x));
    if (layer != nullptr) {
        const float e = 10.0f * s;
        // Five drops at -10, -5, 0, 5 and 10 degrees from that angle.
        for (int offset = -10; offset <= 10; offset += 5) {
            const float x = m_position.x + Uniform(-e, e);
            const float y = m_position.y + Uniform(-e, e);
            layer->SpawnBloodDrop(x, y, a + static_cast<float>(offset), m_groundY + Uniform(-e, e));
        }
    }

    if (IsInFlight()) {
        // In flight, the head is pushed away from the pellet by a quarter of a launch speed drawn
        // from the range, and the direction sign follows the new velocity.
        m_velocity += (-d) * (Uniform(m_minLaunchSpeed, m_maxLaunchSpeed) * 0.25f);
        m_directionSign = m_velocity.x > 0.0f ? 1.0f : -1.0f;
    } else {
        // Along the ground a pellet always pushes towards +x.
        float v = m_velocityX + kPushAlong * s * m_directionSign;
        // A push against the roll that outweighs it turns the head around and keeps the excess as
        // its speed, without the cap: a head rolling at 20*s with sign -1 ends up at 30*s towards
        // +x. A push along the roll is capped at 225*s.
        if (v < 0.0f) {
            m_directionSign = -m_directionSign;
        } else {
            v = std::min(v, kMaxRoll * s);
        }
        m_velocityX = std::abs(v);
        SetAngularSpeed(2.5f * m_velocityX * m_directionSign);
    }
}

void ZombieHead::Explode() {
    // This guard limits the scoring hooks to one burst, even when the fuse path and the hit path
    // both reach here.
    if (m_exploded) return;
    m_exploded = true;
    PlayLayer* layer = GetPlayLayer();
    // OnHeadKill comes before the blood and OnHeadExploded after it; both need a play layer.
    if (layer != nullptr) layer->OnHeadKill(this);
    PlaySound("explode_head");
    if (layer != nullptr) {
        const float e = 10.0f * FieldScale();
        const float x = m_position.x;
        const float y = m_position.y;
        // 12 drops from -5 to -170 degrees and 12 streaks every 30 degrees.
        for (int k = 0; k < 12; ++k) {
            const float fromX = x + Uniform(-e, e);
            const float fromY = y + Uniform(-e, e);
            const float angle = static_cast<float>(-5 - 15 * k + std::rand() % 11);
            layer->SpawnBloodDrop(fromX, fromY, angle, m_groundY + Uniform(-e, e));
        }
        for (int k = 0; k < 12; ++k) {
            const float angle = static_cast<float>(-5 + 30 * k + std::rand() % 11);
            layer->SpawnBloodStreak(x, y, angle, static_cast<float>(1.5 + Fraction()));
        }
        layer->OnHeadExploded(this);
    }
}

void ZombieHead::OnPositionChanged() {
    GameObject::OnPositionChanged();
    // The eye is a separate child of the layer, so it copies the head's position here and its
    // rotation below.
    if (m_eyes[m_look] != nullptr) m_eyes[m_look]->setPosition(m_position.x, m_position.y);
}

void ZombieHead::OnRotationChanged() {
    GameObject::OnRotationChanged();
    if (m_eyes[m_look] != nullptr) m_eyes[m_look]->setRotation(m_rotation);
}

void ZombieHead::Deactivate() {
    kite::Sprite* eye = m_eyes[m_look];
    // The eye has its own parent link, so it is detached here before the base deactivation.
    if (eye != nullptr && eye->getParent() != nullptr) eye->getParent()->removeChild(eye, true);
    GameObject::Deactivate();
}
