/*
 * Implements the shotgun pellet. init loads the pellet and trail sprites and fixes the speed and
 * the single circle shape. Activate puts both sprites on the layer with random flips, and
 * SetDirection then gives the velocity. Each frame UpdateObject moves the pellet, and
 * OnPositionChanged drags the trail along. Once the pellet passes the right or top edge, it is
 * handed to the play layer's ResolvePellet. The trail is released by DestroySprite or by the
 * destructor, whichever runs first, because each one nulls the pointer.
 */
#include "play/Bullet.h"

#include <cstdlib>

#include "2d/Sprite.h"
#include "play/FieldMath.h"
#include "play/GameRandom.h"
#include "play/PlayLayer.h"
#include "shell/GameManagerBase.h"

Bullet* Bullet::create() { return kite::finishCreate(new (std::nothrow) Bullet()); }

Bullet::~Bullet() {
    // Skipped when DestroySprite has already released and nulled the trail, so the trail's
    // reference is dropped only once.
    if (m_trail != nullptr) {
        m_trail->removeFromParentAndCleanup(true);
        m_trail->release();
        m_trail = nullptr;
    }
}

bool Bullet::init() {
    if (!GameObject::init()) return false;
    const float s = FieldScale();
    kite::Sprite* sprite = CreateFrameSprite("bullet.psd");
    kite::Sprite* trail = CreateFrameSprite("fx_bullet.psd");
    // A missing frame has already been logged by CreateFrameSprite.
    if (sprite == nullptr || trail == nullptr) return false;
    SetSprite(sprite);
    sprite->setScale(s);
    m_trail = trail;
    // The pellet keeps its own reference to the trail, while SetSprite takes the reference to the
    // pellet sprite.
    m_trail->retain();
    m_trail->setScale(s);
    m_trail->setAnchorPoint(kite::Vec2(1.0f, 0.5f));
    // With a design width of 2048 the scale is 2, so the speed is 5000 per second.
    m_speed = 2500.0f * s;
    m_shapeType[0] = kShapeCircle;
    // This runs after setScale so the radius follows the scaled size.
    m_shapeRadius[0] = GetScaledWidth() / 2.0f;
    return true;
}

void Bullet::Activate(kite::Node* layer, int priority) {
    GameObject::Activate(layer, priority);
    auto* sprite = static_cast<kite::Sprite*>(m_sprite);
    // A pooled pellet keeps its flips from its last flight, so both are reset before the new roll.
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    // One roll picks among three cases: remainder 2 flips horizontally, 1 flips vertically, and 0
    // leaves the sprite as it is.
    const int r = std::rand();
    if (r % 3 == 2) {
        sprite->setFlippedX(true);
    } else if (r % 3 == 1) {
        sprite->setFlippedY(true);
    }
    m_trail->setFlippedY(std::rand() % 2 == 1);
    // The trail sits one z-order below so it is drawn under the pellet.
    layer->addChild(m_trail, 74);
    layer->addChild(m_sprite, 75);
}

void Bullet::Deactivate() {
    // The trail is detached only when it is still on a layer.
    if (m_trail->getParent() != nullptr) m_trail->removeFromParentAndCleanup(true);
    GameObject::Deactivate();
}

void Bullet::DestroySprite() {
    GameObject::DestroySprite();
    if (m_trail != nullptr) {
        m_trail->removeFromParentAndCleanup(true);
        m_trail->release();
        m_trail = nullptr;
    }
}

void Bullet::SetDirection(float degrees) {
    // With a speed of 2500 the pellet flies at 2375 to 2625.
    const float speed = m_speed * game_random::Uniform(0.95f, 1.05f);
    const kite::Vec2 velocity = field_math::Direction(degrees) * speed;
    m_velocityX = velocity.x;
    m_velocityY = velocity.y;
    // The angle is negated for the node's rotation so the trail, anchored at its right end, lies
    // back along the flight.
    m_trail->setRotation(-degrees);
}

bool Bullet::UpdateObject(float dt) {
    // The base applies any spin, and its false ends the pellet.
    if (!GameObject::UpdateObject(dt)) return false;
    SetPosition(m_position.x + m_velocityX * dt, m_position.y + m_velocityY * dt);

    GameManagerBase* manager = GameManagerBase::GetInstance();
    const float trailWidth = m_trail->getContentSize().width * m_trail->getScaleX();
    const float trailHeight = m_trail->getContentSize().height * m_trail->getScaleY();
    // The trail's length is allowed past each edge so the trail has left the screen first: with a
    // width of 1024 and a trail 100 wide, the pellet ends once x passes 1124.
    if (m_position.x <= manager->GetDesignWidth() + trailWidth &&
        m_position.y <= manager->GetDesignHeight() + trailHeight) {
        return true;
    }
    // Gone past the right or the top edge without a hit.
    if (PlayLayer* layer = GetPlayLayer()) layer->ResolvePellet(this);
    // A false return makes GameObject::update recycle the pellet.
    return false;
}

void Bullet::OnPositionChanged() {
    GameObject::OnPositionChanged();
    // The null test covers positions set before init loads the trail or after DestroySprite.
    if (m_trail != nullptr) m_trail->setPosition(m_position);
}
